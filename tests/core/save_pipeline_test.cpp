// The display-free save: folder listing, the font search, the boot font built
// from hostile font file names, the font file check, and whole saves on a
// copy of the sample kit (archives read back with the in-process reader),
// including failing steps that must keep the last good results whole. The
// probe fonts lie in a folder whose name holds Chinese characters and a space.
#include "JpegLayout.h"
#include "SystemFeatures.h"
#include "archives.h"
#include "jpegbytes.h"
#include "kit.h"
#include "probe_fonts.h"
#include "reference_tools.h"

#include "core/formats/BootFont.h"
#include "core/formats/CpioArchive.h"
#include "core/pictures/JpegCodec.h"
#include "core/session/ItemCatalogue.h"
#include "core/session/CaseFolder.h"
#include "core/session/FontFile.h"
#include "core/session/PreviewFont.h"
#include "core/session/SavePipeline.h"
#include "core/session/GbkMap.h"
#include "core/formats/BootFont.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/Workspace.h"
#include "core/platform/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string_view>

namespace {

// Probe fonts, each with a typeface only it carries. The hostile names would
// each create a file named PWNED if any part of them reached the shell as
// code.
struct Probe {
    const char* file;
    const char* family;
};
const Probe kProbes[] = {
    {"probe-a.ttf", "Kestovan Probe A"},
    {"a';touch PWNED;'.ttf", "Kestovan Probe B"},
    {"x&touch PWNED&.ttf", "Kestovan Probe C"},
    {"y;touch PWNED;.ttf", "Kestovan Probe D"},
    {"$(touch PWNED)`touch PWNED`.ttf", "Kestovan Probe E"},
    {"doomed.ttf", "Kestovan Probe F"},
    {"UPPER.TTF", "Kestovan Probe G"},
    {"probe-h.otf", "Kestovan Probe H"},
    {"-dash.ttf", "Kestovan Probe I"},
};

QTemporaryDir& probeDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/探针 字体-XXXXXX"));
    return dir;
}

QString probePath(const char* file)
{
    return probeDir().path() + QLatin1Char('/') + QString::fromUtf8(file);
}

// Made before any test runs, so the program's list of installed fonts (read
// once per run) holds the probes.
class ProbeFontEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(probeDir().isValid());
        for (const Probe& p : kProbes) {
            const platform::Result<void> probe = writeProbeFont(probePath(p.file), QString::fromUtf8(p.family));
            ASSERT_TRUE(probe) << qPrintable(probe.error());
        }
        ASSERT_TRUE(installFontFolder(probeDir().path()));
    }
    void TearDown() override { uninstallFontFolder(probeDir().path()); }
};

[[maybe_unused]] ::testing::Environment* const kProbeEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProbeFontEnvironment);

QByteArray resourcePicture(const QString& name)
{
    QFile f(QStringLiteral(":/res/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool anyFileNamed(const QString& root, const QString& name)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).fileName() == name)
            return true;
    }
    return false;
}

// The outcome of a whole save; a file step that failed (no step's outcome)
// is a test failure of its own.
StepOutcome runToOutcome(SavePipeline& p)
{
    const platform::Result<StepOutcome> result = p.runAll();
    if (!result) {
        ADD_FAILURE() << "a file step failed: " << result.error().toStdString();
        return platform::fail(result.error());
    }
    return result.value();
}

// What the text of a failed step names: the step and what went wrong.
struct FailedStep {
    QString step;
    QString detail;
};

FailedStep failedStepOf(const StepOutcome& r)
{
    FailedStep out;
    static const QRegularExpression failed(QStringLiteral("^保存没有完成：“(.+?)”这一步失败了，上次保存的结果保持不变。"
                                                          "\\r\\n\\r\\n(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = failed.match(r.error()); m.hasMatch()) {
        out.step = m.captured(1);
        out.detail = m.captured(2);
    }
    return out;
}

// The sample kit's workspace prepared as the window prepares it on show.
class KitWorkspace {
public:
    KitWorkspace()
    {
        appData = kit.dataPath();
        defaultDir = appData + QStringLiteral("Default");
        modifyDir = appData + QStringLiteral("Modify");
        const platform::Result<void> folders = prepareWorkspaceFolders(appData, defaultDir, modifyDir);
        prepared = folders.ok();
        EXPECT_TRUE(prepared) << folders.error().toStdString();
        // The window copies the factory desktop picture at start.
        QFile::copy(appData + QStringLiteral("Desk.tmp"), appData + QStringLiteral("DeskTop.jpg"));
        settings = settingsForScreen(800, 600);
        if (prepared) {
            const platform::Result<void> loaded = loadThemeConfig(settings, modifyDir + QStringLiteral("/gfxboot.cfg"));
            EXPECT_TRUE(loaded) << loaded.error().toStdString();
            prepared = loaded.ok();
        }
        static_cast<void>(readMenuValues(settings, appData + QStringLiteral("gfba"), appData + QStringLiteral("MENU.LST")));
    }

    SaveRequest request(const QString& entry = QStringLiteral("1"), const QString& timeout = QStringLiteral("5"))
    {
        SaveRequest r;
        r.settings = settings;
        r.appDataPath = appData;
        r.modifyDir = modifyDir;
        r.tempBackgroundNew = kit.tempPath() + QStringLiteral("/Backnew.jpg");
        r.tempDesktopNew = kit.tempPath() + QStringLiteral("/Desk.jpg");
        r.entryText = entry;
        r.timeoutText = timeout;
        return r;
    }

    StepOutcome save(const SaveRequest& r, bool* fontRan = nullptr)
    {
        SavePipeline p(r);
        StepOutcome result = runToOutcome(p);
        if (fontRan)
            *fontRan = p.fontToolRan();
        return result;
    }

    QString mod(const QString& name) const { return modifyDir + QLatin1Char('/') + name; }

    KitFolder kit;
    QString appData, defaultDir, modifyDir;
    ThemeSettings settings;
    bool prepared = false;
};

// A saved archive read back with the in-process reader (the byte-for-byte
// comparison with GNU cpio is ArchiveAndFontAreWhatTheReferenceProgramsMake):
// its member names in order, and the members unpacked.
struct ReadArchive {
    QStringList members;
    QMap<QString, QByteArray> files;
};

ReadArchive readBack(const QByteArray& archive)
{
    ReadArchive out;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("archive.cpio"));
    const QString folder = dir.filePath(QStringLiteral("members"));
    EXPECT_TRUE(writeTestFile(file, archive));
    const platform::Result<CpioInspection> read = extractCpioArchive(file, folder);
    EXPECT_TRUE(read) << read.error().toStdString();
    if (!read)
        return out;
    EXPECT_EQ(read->format, QStringLiteral("bin"));
    out.members = read->members;
    out.files = folderFiles(folder);
    return out;
}

QStringList cpioListing(const QByteArray& archive)
{
    return readBack(archive).members;
}

QByteArray archiveMember(const QByteArray& archive, const QString& member)
{
    const ReadArchive read = readBack(archive);
    EXPECT_TRUE(read.files.contains(member)) << member.toStdString() << " is not in the archive";
    return read.files.value(member);
}

// Renames a file of folder to another spelling of its name, through a third
// name: a rename that changes only the letter case is not carried out by
// every file system layer (Wine's keeps the old spelling). True when the
// folder then lists the new spelling.
bool renameInFolder(const QString& folder, const QString& from, const QString& to)
{
    const QString between = QStringLiteral("renaming.tmp");
    return QFile::rename(folder + from, folder + between) && QFile::rename(folder + between, folder + to)
        && QDir(folder).entryList(QDir::Files).contains(to);
}

QStringList listLines(const QString& path)
{
    return QString::fromUtf8(readTestFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs body with PATH pointing at an empty folder (so no outside program is
// found), PATH restored afterwards.
template <typename F>
void withoutPrograms(F&& body)
{
    QTemporaryDir empty;
    const QString old = environmentText("PATH");
    setEnvironmentText("PATH", empty.path());
    body();
    setEnvironmentText("PATH", old);
}

} // namespace

// ---- listFolderEntries ----

struct ListCase {
    const char* folderSuffix; // appended to the folder
    const char* mask;
    bool prefix;
    int kind;
    std::vector<const char*> expected; // bare names; the folder is put in front when prefix
};

TEST(ListFolderEntries, MasksKindsPrefixAndRefusals)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/a.ttf"), "x"));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/B.TTF"), "x"));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/c.txt"), "x"));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/.hidden"), "x"));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/sub.ttf")));
    ASSERT_TRUE(writeTestFile(dir + QStringLiteral("/sub.ttf/inner.ttf"), "x"));
    // Links (a dead one and one to a font file) where this system makes them.
    const bool links = makeSymbolicLink(QStringLiteral("gone"), dir + QStringLiteral("/dead.ttf"));
    if (links) {
        ASSERT_TRUE(makeSymbolicLink(QStringLiteral("a.ttf"), dir + QStringLiteral("/link.ttf")));
    }

    const QString p = dir + QLatin1Char('/');
    const ListCase cases[] = {
        {"", "*", false, 1, {".hidden", "a.ttf", "B.TTF", "c.txt", "link.ttf"}},
        {"", "*", false, 0, {".hidden", "a.ttf", "B.TTF", "c.txt", "link.ttf", "sub.ttf"}},
        {"", "*", false, 2, {"sub.ttf"}},
        {"", "*.ttf", false, 1, {"a.ttf", "B.TTF", "link.ttf"}}, // letter case of the mask does not count
        {"", "?.t*", false, 0, {"a.ttf", "B.TTF", "c.txt"}},
        {"///", "*.txt", false, 1, {"c.txt"}},                // a run of separators at the end
        {"", "*.txt", true, 1, {"c.txt"}}, // folder prefix
        {"//", "sub*", true, 2, {"sub.ttf"}},
        {"", "*", false, 3, {}},  // unknown kind
        {"", "*", false, -1, {}},
        {"", "", false, 0, {}},   // empty mask
        {"", "  ", false, 0, {}}, // white space only
        {"", "a/b", false, 0, {}},
        {"", "a\\b", false, 0, {}},
        {"", "c:*", false, 0, {}},
        {"", "*>x", false, 0, {}},
        {"", "*<x", false, 0, {}},
        {"", "*|x", false, 0, {}},
        {"/missing", "*", false, 0, {}},
    };
    for (const ListCase& c : cases) {
        const QString folder = dir + QString::fromUtf8(c.folderSuffix);
        const QString mask = QString::fromUtf8(c.mask);
        QStringList expected;
        for (const char* name : c.expected) {
            if (links || std::string_view(name) != "link.ttf")
                expected << (c.prefix ? p : QString()) + QString::fromUtf8(name);
        }
        EXPECT_EQ(listFolderEntries(folder, mask, c.prefix, c.kind), expected)
            << "folder suffix '" << c.folderSuffix << "' mask '" << c.mask << "' kind " << c.kind;
    }
}

// ---- findFontFile ----

TEST(FindFontFile, RulesOfTheSearch)
{
    using platform::FontFileInfo;
    const QList<FontFileInfo> files = {
        {QStringLiteral("/f/upper.TTC"), QStringLiteral("upper.TTC"), QStringLiteral("Upper Face")},
        {QStringLiteral("/f/open.otf"), QStringLiteral("open.otf"), QStringLiteral("Open Face")},
        {QStringLiteral("/f/col.ttc"), QStringLiteral("col.ttc"), QStringLiteral("First&Second Face&第三")},
        {QStringLiteral("/f/multi.ttf"), QStringLiteral("multi.ttf"), QStringLiteral("Multi&多语")},
        {QStringLiteral("/f/old.fon"), QStringLiteral("old.fon"), QStringLiteral("Old Face")},
        {QStringLiteral("/f/dup1.ttf"), QStringLiteral("dup1.ttf"), QStringLiteral("Dup")},
        {QStringLiteral("/f/dup2.ttf"), QStringLiteral("dup2.ttf"), QStringLiteral("Dup")},
        {QStringLiteral("/f:x/colon.ttf"), QStringLiteral("colon.ttf"), QStringLiteral("Colon Face")},
        {QStringLiteral("/g/colon.ttf"), QStringLiteral("colon.ttf"), QStringLiteral("Colon Face")},
        {QStringLiteral("/h/hei.ttc"), QStringLiteral("hei.ttc"), QStringLiteral("Installed Hei&正黑")},
        {QStringLiteral("/h/real.ttf"), QStringLiteral("real.ttf"), QStringLiteral("黑体")},
    };
    const QMap<QString, QStringList> aliases = {
        {QStringLiteral("SimHei"), {QStringLiteral("Not Here"), QStringLiteral("Installed Hei")}},
        {QStringLiteral("黑体"), {QStringLiteral("Installed Hei")}},
    };
    struct Case {
        const char* face;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"Second Face", "/f", "col.ttc"},  // a piece of a collection
        {"第三", "/f", "col.ttc"},
        {"Second", "", ""},                // pieces compare whole
        {" Second Face", "", ""},          // spaces count
        {"second face", "", ""},           // letter case counts
        {"Upper Face", "", ""},            // extension in capitals: skipped
        {"Open Face", "", ""},             // other extensions: skipped
        {"多语", "/f", "multi.ttf"},       // a single font's name in another language
        {"Multi", "/f", "multi.ttf"},
        {"Old Face", "/f", "old.fon"},
        {"Dup", "/f", "dup1.ttf"},         // the first in the list order
        {"Colon Face", "/f:x", "colon.ttf"}, // a ":" in the path is a character like any other
        {"simhei", "/h", "hei.ttc"},       // alias keys match without regard to letter case
        {"黑体", "/h", "real.ttf"},        // a face that is installed itself needs no alias
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const FoundFontFile f = findFontFile(QString::fromUtf8(c.face), files, aliases);
        EXPECT_EQ(f.folder, QString::fromUtf8(c.folder)) << c.face;
        EXPECT_EQ(f.fileName, QString::fromUtf8(c.file)) << c.face;
    }
}

TEST(FindFontFile, InstalledFontsOfTheSystem)
{
    // The Hei face of the kit's gfxboot.cfg is found through its alias, and
    // the installed collection by any of its names.
    for (const char* face : {"黑体", "WenQuanYi Zen Hei", "文泉驿正黑", "WenQuanYi Zen Hei Mono"}) {
        const FoundFontFile f = findFontFile(QString::fromUtf8(face));
        EXPECT_EQ(f.fileName, QStringLiteral("wqy-zenhei.ttc")) << face;
        EXPECT_TRUE(QFileInfo(f.folder + QLatin1Char('/') + f.fileName).isFile()) << face;
    }
    // Probe fonts (each face only in its own file), file names as they are.
    for (const Probe& p : kProbes) {
        const QString file = QString::fromUtf8(p.file);
        const FoundFontFile f = findFontFile(QString::fromUtf8(p.family));
        const bool searchable = file.endsWith(QLatin1String(".ttf"));
        EXPECT_EQ(f.fileName, searchable ? file : QString()) << p.file;
        if (searchable) {
            EXPECT_EQ(f.folder, probeDir().path());
        }
    }
    EXPECT_TRUE(findFontFile(QStringLiteral("No Such Typeface Anywhere")).isEmpty());
}

// ---- the boot font's size and font file names ----

TEST(BootFontSize, SizeIsMenuSizePlusSixCutTowardZero)
{
    const std::pair<double, const char*> cases[] = {
        {12, "18"}, {12.5, "18"}, {13, "19"}, {12.999, "18"}, {0, "6"}, {-5.5, "0"}, {-7, "-1"}, {1e6, "1000006"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(fontToolSize(size), QString::fromLatin1(text)) << size;
}

TEST(BuildMenuBootFont, HostileFontFileNamesAreJustNames)
{
    // Names with shell characters, quotes, a leading dash: the font is read
    // from the file as named, and nothing else happens.
    for (const Probe& p : kProbes) {
        const QString file = QString::fromUtf8(p.file);
        if (!file.endsWith(QLatin1String(".ttf")) || file == QLatin1String("doomed.ttf"))
            continue;
        const FoundFontFile font{probeDir().path(), file};
        const platform::Result<BuiltBootFont> built = buildMenuBootFont(font, 12, false, QStringLiteral("Probe"));
        ASSERT_TRUE(built) << p.file << ": " << built.error().toStdString();
        BootFont read;
        const platform::Result<void> loaded = read.load(built->bytes);
        ASSERT_TRUE(loaded) << p.file << ": " << loaded.error().toStdString();
        for (const char32_t c : std::u32string_view(U"Probe AZaz09")) {
            EXPECT_TRUE(read.contains(c)) << p.file << " lacks " << uint(c);
        }
        EXPECT_FALSE(anyFileNamed(probeDir().path(), QStringLiteral("PWNED"))) << p.file;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("PWNED"))) << p.file;
    }
}

// ---- the font file check ----

TEST(CheckBootFont, MagicEntriesAndSize)
{
    QTemporaryDir tmp;
    auto font = [](quint32 magic, quint32 entries, qsizetype size) {
        QByteArray b(size, '\0');
        if (size >= 8) {
            qToLittleEndian(magic, b.data());
            qToLittleEndian(entries, b.data() + 4);
        }
        return b;
    };
    struct Case {
        const char* name;
        QByteArray data;
        bool ok;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"short", QByteArray("\x06\x8e\x82\xd2", 4), false},
        {"wrong-magic", font(0x12345678u, 5000, 64), false},
        {"no-font-found", font(kBootFontMagic, 0, 11), false},
        {"ascii-only", font(kBootFontMagic, 95, 64), false},
        {"just-enough", font(kBootFontMagic, 96, 64), true},
        {"cjk", font(kBootFontMagic, 3900, 300000), true},
        // A large font alone is fine for the boot loader (a 970 KB one boots).
        {"large", font(kBootFontMagic, 3755, 970000), true},
    };
    for (const Case& c : cases) {
        const QString path = tmp.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        ASSERT_TRUE(writeTestFile(path, c.data));
        const platform::Result<void> checked = checkBootFont(path);
        EXPECT_EQ(checked.ok(), c.ok) << c.name;
        EXPECT_EQ(checked.error().isEmpty(), c.ok) << c.name;
    }
    const platform::Result<void> missing = checkBootFont(tmp.path() + QStringLiteral("/missing"));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());
}

// ---- whole saves on the sample kit ----

TEST(SavePipeline, WithoutFontChangeRunsNoFontToolAndWritesAllResults)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const QByteArray fontBefore = readTestFile(ws.mod(QStringLiteral("16x16.fnt")));
    ASSERT_FALSE(fontBefore.isEmpty());
    // Only bold changes: that alone does not rebuild the font.
    SaveRequest request = ws.request(QStringLiteral("3"), QStringLiteral("9"));
    request.settings.menuFontBold = !request.settings.menuFontBold;

    bool fontRan = true;
    const StepOutcome r = ws.save(request, &fontRan);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_FALSE(fontRan);
    EXPECT_FALSE(QFileInfo::exists(ws.mod(QStringLiteral("chs.txt"))));
    EXPECT_FALSE(QFileInfo::exists(ws.mod(QStringLiteral("mkblfont.dll"))));
    EXPECT_EQ(readTestFile(ws.mod(QStringLiteral("16x16.fnt"))), fontBefore);

    // The new archive: old binary cpio, the members of list.txt in its order.
    const QByteArray msg = readTestFile(ws.appData + QStringLiteral("msg.ok"));
    ASSERT_GE(msg.size(), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(msg.constData()), 0x71C7);
    const QStringList list = listLines(ws.mod(QStringLiteral("list.txt")));
    EXPECT_EQ(list, (QStringList{QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"), QStringLiteral("16x16.fnt"),
                                 QStringLiteral("bar.jpg"), QStringLiteral("gbk.map"), QStringLiteral("init")}));
    EXPECT_EQ(cpioListing(msg), list);
    EXPECT_EQ(archiveMember(msg, QStringLiteral("gfxboot.cfg")), readTestFile(ws.mod(QStringLiteral("gfxboot.cfg"))));
    EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("msg.ok.new")));

    // MENU.LST: the default and timeout lines rewritten, nothing else.
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("MENU.LST")),
              readTestFile(ws.appData + QStringLiteral("gfba"))
                  .replace("timeout 5\r\n", "timeout 9\r\n")
                  .replace("default 0\r\n", "default 2\r\n"));

    // Custom holds the four results.
    const QString custom = ws.appData + QStringLiteral("Custom/");
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MESSAGE")), msg);
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MENU.LST")), readTestFile(ws.appData + QStringLiteral("MENU.LST")));
    EXPECT_EQ(readTestFile(custom + QStringLiteral("Desk.jpg")), readTestFile(ws.appData + QStringLiteral("Desk.tmp")));
    EXPECT_EQ(readTestFile(custom + QStringLiteral("MYSET")), readTestFile(ws.appData + QStringLiteral("MYSET")));
    EXPECT_EQ(QDir(custom).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(SavePipeline, NewPicturesGoIntoTheThemeAndCustom)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    SaveRequest request = ws.request();
    const QByteArray background = readTestFile(ws.appData + QStringLiteral("Back.tmp"));
    ASSERT_TRUE(writeTestFile(request.tempBackgroundNew, background));
    const QByteArray desktop = readTestFile(ws.appData + QStringLiteral("Desk.tmp")) + QByteArray("new");
    ASSERT_TRUE(writeTestFile(request.tempDesktopNew, desktop));

    const StepOutcome r = ws.save(request);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(readTestFile(ws.mod(QStringLiteral("back.jpg"))), background);
    EXPECT_EQ(archiveMember(readTestFile(ws.appData + QStringLiteral("msg.ok")), QStringLiteral("back.jpg")), background);
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("DeskTop.jpg")), desktop);
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("Custom/Desk.jpg")), desktop);
}

// The results step copies what earlier steps made and what the kit holds: a
// missing archive or menu file is a failure naming it, never a step passed
// over; a desktop picture nobody chose is left out.
TEST(SavePipeline, ResultsStepFailsOnAMissingArchiveOrMenuAndPassesOverAnUnchosenPicture)
{
    struct Case {
        const char* missing; // in the data folder
        bool fails;
    };
    const Case cases[] = {{"msg.ok", true}, {"MENU.LST", true}, {"DeskTop.jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        KitWorkspace ws;
        ASSERT_TRUE(ws.prepared);
        ASSERT_TRUE(writeTestFile(ws.appData + QStringLiteral("msg.ok"), readTestFile(ws.appData + QStringLiteral("MSG"))));
        ASSERT_TRUE(QFile::remove(ws.appData + QLatin1String(c.missing)));
        SavePipeline pipeline(ws.request()); // no new desktop picture: its file is missing
        ASSERT_FALSE(QFileInfo::exists(pipeline.request().tempDesktopNew));
        const platform::Result<void> installed = pipeline.installResults();
        EXPECT_EQ(installed.ok(), !c.fails);
        if (c.fails) {
            EXPECT_TRUE(installed.error().contains(QLatin1String(c.missing))) << qPrintable(installed.error());
        }
        const QString custom = ws.appData + QStringLiteral("Custom/");
        if (!c.fails) {
            EXPECT_EQ(readTestFile(custom + QStringLiteral("MESSAGE")), readTestFile(ws.appData + QStringLiteral("msg.ok")));
            EXPECT_EQ(readTestFile(custom + QStringLiteral("MENU.LST")), readTestFile(ws.appData + QStringLiteral("MENU.LST")));
            EXPECT_FALSE(QFileInfo::exists(custom + QStringLiteral("Desk.jpg")));
        }
    }
}

TEST(SavePipeline, SizeOrTypefaceChangeRebuildsTheFont)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const QByteArray factory = readTestFile(ws.mod(QStringLiteral("16x16.fnt")));
    ASSERT_EQ(ws.settings.menuFont, QStringLiteral("黑体"));

    struct Change {
        const char* what;
        const char* font;
        double size;
        bool factorySize; // builds what the kit was built with (size 12 + 6)
    };
    const Change changes[] = {
        {"size", "黑体", 14, false},
        {"typeface", "Kestovan Probe A", 14, false},
        {"half a point", "黑体", 12.5, true},
    };
    QList<QByteArray> seen{factory};
    for (const Change& c : changes) {
        SaveRequest request = ws.request();
        request.settings.menuFont = QString::fromUtf8(c.font);
        request.settings.menuFontSize = c.size;
        bool fontRan = false;
        const StepOutcome r = ws.save(request, &fontRan);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().toStdString();
        EXPECT_TRUE(fontRan) << c.what;
        const QByteArray font = readTestFile(ws.mod(QStringLiteral("16x16.fnt")));
        const platform::Result<void> checked = checkBootFont(ws.mod(QStringLiteral("16x16.fnt")));
        EXPECT_TRUE(checked) << c.what << ": " << checked.error().toStdString();
        if (c.factorySize) {
            EXPECT_EQ(font, factory) << c.what;
        } else {
            EXPECT_FALSE(seen.contains(font)) << c.what << ": the font did not change";
        }
        seen.append(font);
        EXPECT_EQ(archiveMember(readTestFile(ws.appData + QStringLiteral("msg.ok")), QStringLiteral("16x16.fnt")), font) << c.what;
        EXPECT_EQ(readTestFile(ws.mod(QStringLiteral("chs.txt"))), resourcePicture(QStringLiteral("chs")));
        EXPECT_FALSE(QFileInfo::exists(ws.mod(QStringLiteral("16x16.fnt.new"))));
    }
}

TEST(SavePipeline, TypefaceWithoutFontFileKeepsTheFontSilently)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const QByteArray factory = readTestFile(ws.mod(QStringLiteral("16x16.fnt")));
    for (const char* face : {"No Such Typeface Anywhere", "Kestovan Probe G" /* UPPER.TTF */}) {
        SaveRequest request = ws.request();
        request.settings.menuFont = QString::fromUtf8(face);
        bool fontRan = true;
        const StepOutcome r = ws.save(request, &fontRan);
        EXPECT_TRUE(r.ok()) << face;
        EXPECT_FALSE(fontRan) << face;
        EXPECT_EQ(readTestFile(ws.mod(QStringLiteral("16x16.fnt"))), factory) << face;
    }
}

TEST(SavePipeline, HostileFontFileNameBuildsTheFontAndRunsNothingElse)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    for (const char* face : {"Kestovan Probe B", "Kestovan Probe C", "Kestovan Probe D", "Kestovan Probe E",
                             "Kestovan Probe I"}) {
        SaveRequest request = ws.request();
        request.settings.menuFont = QString::fromUtf8(face);
        bool fontRan = false;
        const StepOutcome r = ws.save(request, &fontRan);
        ASSERT_TRUE(r.ok()) << face << ": " << r.error().toStdString();
        EXPECT_TRUE(fontRan) << face;
        EXPECT_FALSE(anyFileNamed(ws.kit.root(), QStringLiteral("PWNED"))) << face;
        EXPECT_FALSE(anyFileNamed(probeDir().path(), QStringLiteral("PWNED"))) << face;
    }
}

TEST(SavePipeline, FailingPackKeepsTheLastGoodResults)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    ASSERT_TRUE(ws.save(ws.request(QStringLiteral("2"), QStringLiteral("7"))).ok());
    const QMap<QString, QByteArray> custom = folderFiles(ws.appData + QStringLiteral("Custom"));
    const QByteArray msg = readTestFile(ws.appData + QStringLiteral("msg.ok"));
    const QByteArray menu = readTestFile(ws.appData + QStringLiteral("MENU.LST"));
    ASSERT_EQ(custom.size(), 4);

    // A member named in list.txt is missing from the working copy.
    ASSERT_TRUE(QFile::remove(ws.mod(QStringLiteral("bar.jpg"))));
    const QByteArray desktop = readTestFile(ws.appData + QStringLiteral("Back.tmp"));
    SaveRequest request = ws.request(QStringLiteral("4"), QStringLiteral("3"));
    ASSERT_TRUE(writeTestFile(request.tempDesktopNew, desktop));
    const StepOutcome r = ws.save(request);
    EXPECT_FALSE(r.ok());
    const FailedStep failed = failedStepOf(r);
    EXPECT_EQ(failed.step, QStringLiteral("打包主题"));
    EXPECT_TRUE(failed.detail.contains(QStringLiteral("\"bar.jpg\" 不存在"))) << failed.detail.toStdString();
    const QString text = r.error();
    EXPECT_TRUE(text.contains(QStringLiteral("打包主题")) && text.contains(failed.detail)) << text.toStdString();

    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("msg.ok")), msg);
    EXPECT_EQ(folderFiles(ws.appData + QStringLiteral("Custom")), custom);
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("MENU.LST")), menu);
    EXPECT_NE(readTestFile(ws.appData + QStringLiteral("DeskTop.jpg")), desktop);
    EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("msg.ok.new")));
}

TEST(SavePipeline, FailingFontBuildKeepsTheFontAndTheLastGoodResults)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    ASSERT_TRUE(ws.save(ws.request()).ok());
    const QMap<QString, QByteArray> data = folderFiles(ws.appData);
    ASSERT_FALSE(data.isEmpty());
    // The font file the font list held at start is gone by the time of the
    // save: there is nothing to build the font from.
    const QString doomed = probePath("doomed.ttf");
    ASSERT_TRUE(QFile::remove(doomed));

    SaveRequest request = ws.request(QStringLiteral("4"), QStringLiteral("3"));
    request.settings.menuFont = QStringLiteral("Kestovan Probe F");
    bool fontRan = false;
    const StepOutcome r = ws.save(request, &fontRan);
    const platform::Result<void> probe = writeProbeFont(doomed, QStringLiteral("Kestovan Probe F"));
    ASSERT_TRUE(probe) << qPrintable(probe.error());

    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(fontRan);
    const FailedStep failed = failedStepOf(r);
    EXPECT_EQ(failed.step, QStringLiteral("生成字体"));
    EXPECT_TRUE(failed.detail.contains(QStringLiteral("doomed.ttf"))) << failed.detail.toStdString();
    // Only the working copy's gfxboot.cfg (written before the font step), the
    // character list and the mark of the pending font changed; the font,
    // msg.ok, MENU.LST and Custom did not.
    QMap<QString, QByteArray> after = folderFiles(ws.appData);
    after.remove(QStringLiteral("Modify/gfxboot.cfg"));
    after.remove(QStringLiteral("Modify/chs.txt"));
    EXPECT_TRUE(after.remove(QStringLiteral("Modify/16x16.fnt.pending")));
    QMap<QString, QByteArray> before = data;
    before.remove(QStringLiteral("Modify/gfxboot.cfg"));
    EXPECT_EQ(after, before);
}

TEST(SavePipeline, ASixteenPointMenuFontIsBuiltAndItsArchiveFitsTheBootLoader)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const qint64 factoryFont = QFileInfo(ws.mod(QStringLiteral("16x16.fnt"))).size();
    const qint64 factoryArchive = QFileInfo(ws.appData + QStringLiteral("MSG")).size();
    // 16 points build at 22 pixels: a font larger than 512 KiB, which the
    // boot loader takes as long as the whole archive fits its 1 MiB buffer.
    SaveRequest request = ws.request();
    request.settings.menuFontSize = 16;
    const StepOutcome r = ws.save(request);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    const qint64 font = QFileInfo(ws.mod(QStringLiteral("16x16.fnt"))).size();
    const qint64 archive = QFileInfo(ws.appData + QStringLiteral("msg.ok")).size();
    EXPECT_GT(font, factoryFont);
    EXPECT_LE(archive, kBootArchiveMaxBytes);
    std::printf("sample kit: font %lld -> %lld bytes, theme archive %lld -> %lld bytes with a 16 pt menu font\n",
                qlonglong(factoryFont), qlonglong(font), qlonglong(factoryArchive), qlonglong(archive));
}

TEST(SavePipeline, AnArchiveOverTheBootLoadersBufferIsRefusedBeforeAnythingIsReplaced)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    // A background of pure noise at quality 100: well over 1 MiB as JPEG.
    QImage noise(1024, 768, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    SaveRequest request = ws.request();
    const platform::Result<QByteArray> jpeg = encodeJpeg(noise, 100);
    ASSERT_TRUE(jpeg) << jpeg.error().toStdString();
    ASSERT_GT(jpeg->size(), kBootArchiveMaxBytes);
    ASSERT_TRUE(writeTestFile(request.tempBackgroundNew, *jpeg));
    const QMap<QString, QByteArray> before = folderFiles(ws.appData);

    const StepOutcome r = ws.save(request);
    EXPECT_FALSE(r.ok());
    const QString text = r.error();
    EXPECT_TRUE(text.contains(QStringLiteral("1,048,576"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("back.jpg：%1 字节").arg(QLocale(QLocale::English).toString(jpeg->size()))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("16x16.fnt："))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("较小的菜单字号"))) << text.toStdString();
    // Only gfxboot.cfg of the working copy was written; the background,
    // msg.ok, MENU.LST and Custom are as they were.
    QMap<QString, QByteArray> after = folderFiles(ws.appData);
    after.remove(QStringLiteral("Modify/gfxboot.cfg"));
    QMap<QString, QByteArray> expected = before;
    expected.remove(QStringLiteral("Modify/gfxboot.cfg"));
    EXPECT_EQ(after.keys(), expected.keys());
    EXPECT_TRUE(after == expected);
}

TEST(SavePipeline, ArchiveSizeIsTheOneCpioWrites)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    QList<PackedMember> members;
    for (const QString& name : listLines(ws.mod(QStringLiteral("list.txt"))))
        members.append({name.trimmed(), QFileInfo(ws.mod(name.trimmed())).size()});
    ASSERT_TRUE(ws.save(ws.request()).ok());
    EXPECT_EQ(cpioBinArchiveSize(members), QFileInfo(ws.appData + QStringLiteral("msg.ok")).size());
}

// Pictures the boot loader's decoder draws black, as a kit may carry them:
// each is encoded again before packing and the save says so.
TEST(SavePipeline, JpegsTheBootLoaderCannotDrawAreEncodedAgain)
{
    struct Case {
        const char* name;
        const char* member;
        std::function<void(jpeg_compress_struct&)> setup;
        const char* why;
    };
    const Case cases[] = {
        {"progressive", "back.jpg", [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); }, "渐进式"},
        {"444", "back.jpg",
         [](jpeg_compress_struct& c) {
             c.comp_info[0].h_samp_factor = 1;
             c.comp_info[0].v_samp_factor = 1;
         },
         "4:2:0"},
        {"422", "bar.jpg",
         [](jpeg_compress_struct& c) {
             c.comp_info[0].h_samp_factor = 2;
             c.comp_info[0].v_samp_factor = 1;
         },
         "4:2:0"},
        {"grey", "bar.jpg", [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_GRAYSCALE); }, "灰度"},
        {"restart", "back.jpg", [](jpeg_compress_struct& c) { c.restart_interval = 4; }, "restart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitWorkspace ws;
        ASSERT_TRUE(ws.prepared);
        const QString member = QString::fromLatin1(c.member);
        auto decoded = [](const QByteArray& bytes) {
            const platform::Result<QImage> img = decodeJpeg(bytes);
            EXPECT_TRUE(img) << img.error().toStdString();
            return img ? img->convertToFormat(QImage::Format_RGB32) : QImage();
        };
        const QImage original = decoded(readTestFile(ws.mod(member)));
        ASSERT_FALSE(original.isNull());
        const QImage rgb = original.convertToFormat(QImage::Format_RGB888);
        const QByteArray broken = libjpegFile(rgb.width(), rgb.height(), c.setup,
                                              [&](int y) { return rgb.constScanLine(y); });
        ASSERT_FALSE(readJpegLayout(broken).bootLoaderReadable());
        ASSERT_TRUE(writeTestFile(ws.mod(member), broken));

        SavePipeline p(ws.request());
        const StepOutcome r = runToOutcome(p);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        const QByteArray packed = archiveMember(readTestFile(ws.appData + QStringLiteral("msg.ok")), member);
        EXPECT_TRUE(readJpegLayout(packed).bootLoaderReadable());
        ASSERT_EQ(p.notes().size(), 1);
        EXPECT_TRUE(p.notes().front().startsWith(member)) << p.notes().front().toStdString();
        EXPECT_TRUE(p.notes().front().contains(QString::fromUtf8(c.why))) << p.notes().front().toStdString();
        // The same picture (the grey one stays grey), within JPEG's losses.
        const QImage again = decoded(packed);
        ASSERT_EQ(again.size(), original.size());
        qint64 sum = 0;
        for (int y = 0; y < again.height(); ++y)
            for (int x = 0; x < again.width(); ++x)
                sum += std::abs(qGray(again.pixel(x, y)) - qGray(original.pixel(x, y)));
        EXPECT_LT(double(sum) / (again.width() * again.height()), 6.0);
    }
}

// gfxboot.cfg names the new size before the font is built. When the font
// step fails, a later session must still rebuild the font rather than take
// gfxboot.cfg's size as the font's and keep the old font for good.
TEST(SavePipeline, AFontStepThatFailedIsTakenUpInTheNextSession)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const QByteArray factory = readTestFile(ws.mod(QStringLiteral("16x16.fnt")));
    SaveRequest fontChange = ws.request();
    fontChange.settings.menuFontSize = 13;
    fontChange.settings.menuFont = QStringLiteral("Kestovan Probe F");
    // The font file the font list held is gone when the font tool runs.
    const QString doomed = probePath("doomed.ttf");
    ASSERT_TRUE(QFile::remove(doomed));
    bool failedFontRan = false;
    const StepOutcome failed = ws.save(fontChange, &failedFontRan);
    const platform::Result<void> probe = writeProbeFont(doomed, QStringLiteral("Kestovan Probe F"));
    ASSERT_TRUE(probe) << qPrintable(probe.error());
    ASSERT_FALSE(failed.ok());
    ASSERT_TRUE(failedFontRan);
    EXPECT_TRUE(fontRebuildPending(CaseFolder(ws.modifyDir).file(fontPendingMarkerName())));

    // The next session reads size 13 from gfxboot.cfg and rebuilds the font.
    auto nextSession = [&ws] {
        SaveRequest r = ws.request();
        r.settings = settingsForScreen(800, 600);
        EXPECT_TRUE(loadThemeConfig(r.settings, ws.mod(QStringLiteral("gfxboot.cfg"))));
        return r;
    };
    const SaveRequest second = nextSession();
    EXPECT_EQ(second.settings.menuFontSize, 13);
    bool fontRan = false;
    ASSERT_TRUE(ws.save(second, &fontRan).ok());
    EXPECT_TRUE(fontRan);
    EXPECT_NE(readTestFile(ws.mod(QStringLiteral("16x16.fnt"))), factory);
    EXPECT_FALSE(fontRebuildPending(CaseFolder(ws.modifyDir).file(fontPendingMarkerName())));

    // Once the font matches, a session without changes leaves it alone.
    ASSERT_TRUE(ws.save(nextSession(), &fontRan).ok());
    EXPECT_FALSE(fontRan);
}

TEST(SavePipeline, NoOutsideProgramIsNeeded)
{
    // With nothing on PATH the font is built and the theme packed all the
    // same: both are made in-process.
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    SaveRequest fontChange = ws.request();
    fontChange.settings.menuFontSize = 15;
    StepOutcome font, pack;
    bool fontRan = false;
    QByteArray archive;
    withoutPrograms([&] {
        font = ws.save(fontChange, &fontRan);
        archive = readTestFile(ws.appData + QStringLiteral("msg.ok"));
        pack = ws.save(ws.request());
    });
    EXPECT_TRUE(font.ok()) << font.error().toStdString();
    EXPECT_TRUE(fontRan);
    EXPECT_TRUE(pack.ok()) << pack.error().toStdString();
    // The archive holds the members of list.txt with their bytes.
    const QStringList members = cpioListing(archive);
    EXPECT_EQ(members.join(QLatin1Char('\n')) + QLatin1Char('\n'),
              QString::fromUtf8(readTestFile(ws.mod(QStringLiteral("list.txt")))));
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("Custom/MESSAGE")),
              readTestFile(ws.appData + QStringLiteral("msg.ok")));
}

TEST(PreviewFont, BuiltIntoAFolderOfItsOwnAsTheSaveBuildsIt)
{
    // The folder is made on first use; the font is the save's font for the
    // same choices, found again by its name afterwards.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
    const PreviewFontRequest request{QStringLiteral("黑体"), 13, true, QStringLiteral("【01】运行 测试")};
    EXPECT_TRUE(findPreviewFont(folder, request).isEmpty());
    const platform::Result<QString> built = buildPreviewFont(folder, request);
    ASSERT_TRUE(built) << built.error().toStdString();
    EXPECT_EQ(findPreviewFont(folder, request), *built);
    const platform::Result<BuiltBootFont> same =
        buildMenuBootFont(findFontFile(request.face), request.size, request.bold, request.titles);
    ASSERT_TRUE(same);
    EXPECT_EQ(readTestFile(*built), same->bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(*built).fileName()});
    EXPECT_TRUE(previewFontLeftOut(*built).isEmpty());

    // A size whose font gives characters up for reach: the preview's font
    // keeps the list beside it, for the save to name.
    const PreviewFontRequest large{QStringLiteral("黑体"), 24, false, QStringLiteral("【01】运行 测试（新）")};
    const platform::Result<QString> largeBuilt = buildPreviewFont(folder, large);
    ASSERT_TRUE(largeBuilt) << largeBuilt.error().toStdString();
    const platform::Result<BuiltBootFont> largeSame =
        buildMenuBootFont(findFontFile(large.face), large.size, large.bold, large.titles);
    ASSERT_TRUE(largeSame);
    EXPECT_EQ(readTestFile(*largeBuilt), largeSame->bytes);
    EXPECT_FALSE(largeSame->leftOut.isEmpty());
    EXPECT_EQ(previewFontLeftOut(*largeBuilt), largeSame->leftOut);
}

TEST(SavePipeline, ArchiveAndFontAreWhatTheReferenceProgramsMake)
{
    // A save with a new menu size, bold and titles: its 16x16.fnt is the
    // font gfxboot-font builds from the same face, size, bold and titles, and
    // its msg.ok the archive "cpio -o -H bin --reproducible" makes of the
    // working copy's members in list.txt.
    for (const char* tool : {"gfxboot-font", "cpio"}) {
        if (platform::findProgram(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (it has no Windows build): the comparison runs on Linux";
    }
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    SaveRequest request = ws.request(QStringLiteral("2"), QStringLiteral("9"));
    request.settings.menuFontSize = 14.5;
    request.settings.menuFontBold = true;
    request.settings.menuTitles = QStringLiteral("【01】运行 测试工具\n【02】重新启动计算机");
    bool fontRan = false;
    const StepOutcome r = ws.save(request, &fontRan);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_TRUE(fontRan);

    const FoundFontFile font = findFontFile(request.settings.menuFont);
    ASSERT_FALSE(font.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(writeTestFile(dir.filePath(QStringLiteral("chs.txt")), resourcePicture(QStringLiteral("chs"))));
    ASSERT_TRUE(writeTestFile(dir.filePath(QStringLiteral("titles.txt")), request.settings.menuTitles.toUtf8() + '\n'));
    platform::ProgramRun tool = gfxbootFontRun(QStringLiteral("gfxboot-font"), font, 14.5, true,
                                               QStringLiteral("ref.fnt"), QStringLiteral("titles.txt"));
    tool.workFolder = dir.path();
    tool.timeoutMs = 120000;
    const platform::Result<platform::ProgramOutcome> built = platform::runProgram(tool);
    ASSERT_TRUE(built && built->succeeded());
    EXPECT_EQ(readTestFile(ws.mod(QStringLiteral("16x16.fnt"))), readTestFile(dir.filePath(QStringLiteral("ref.fnt"))));

    platform::ProgramRun pack;
    pack.program = QStringLiteral("cpio");
    pack.args = {QStringLiteral("-o"), QStringLiteral("-H"), QStringLiteral("bin"), QStringLiteral("--reproducible"),
                 QStringLiteral("--quiet")};
    pack.workFolder = ws.modifyDir;
    pack.stdinFile = ws.mod(QStringLiteral("list.txt"));
    pack.timeoutMs = 60000;
    const platform::Result<platform::ProgramOutcome> packed = platform::runProgram(pack);
    ASSERT_TRUE(packed && packed->succeeded());
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("msg.ok")), packed->out);
}

TEST(SavePipeline, ResultsKeepOneSpellingPerFile)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    // Files left in other spellings by earlier runs or by the kit.
    ASSERT_TRUE(writeTestFile(ws.appData + QStringLiteral("MSG.ok"), "old archive"));
    ASSERT_TRUE(renameInFolder(ws.appData, QStringLiteral("MENU.LST"), QStringLiteral("Menu.lst")));
    ASSERT_TRUE(writeTestFile(ws.appData + QStringLiteral("Custom/message"), "old"));
    ASSERT_TRUE(writeTestFile(ws.appData + QStringLiteral("Custom/Message"), "older"));
    ASSERT_TRUE(writeTestFile(ws.appData + QStringLiteral("Custom/myset"), "old"));

    ASSERT_TRUE(ws.save(ws.request(QStringLiteral("2"), QStringLiteral("8"))).ok());
    auto spellings = [](const QString& folder, const QString& name) {
        QStringList found;
        for (const QString& e : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                found << e;
        }
        return found;
    };
    EXPECT_EQ(spellings(ws.appData, QStringLiteral("msg.ok")).size(), 1);
    EXPECT_EQ(spellings(ws.appData, QStringLiteral("MENU.LST")), QStringList{QStringLiteral("Menu.lst")});
    EXPECT_EQ(spellings(ws.appData + QStringLiteral("Custom"), QStringLiteral("MESSAGE")).size(), 1);
    EXPECT_EQ(spellings(ws.appData + QStringLiteral("Custom"), QStringLiteral("MYSET")).size(), 1);
    const QString msg = ws.appData + spellings(ws.appData, QStringLiteral("msg.ok")).value(0);
    EXPECT_EQ(qFromLittleEndian<quint16>(readTestFile(msg).constData()), 0x71C7);
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("Custom/") + spellings(ws.appData + QStringLiteral("Custom"), QStringLiteral("MESSAGE")).value(0)),
              readTestFile(msg));
    EXPECT_TRUE(QString::fromUtf8(readTestFile(ws.appData + QStringLiteral("Menu.lst"))).contains(QStringLiteral("default 1")));
}

TEST(SavePipeline, EveryInputIsCheckedBeforeAnythingIsReplaced)
{
    const struct {
        const char* what;
        std::function<void(KitWorkspace&, SaveRequest&)> spoil;
        const char* named; // a part of the message
    } cases[] = {
        {"an entry that is no number",
         [](KitWorkspace&, SaveRequest& r) { r.entryText = QStringLiteral("x"); }, "默认启动"},
        {"a menu file over the size limit",
         [](KitWorkspace& ws, SaveRequest&) {
             ASSERT_TRUE(QFile(ws.appData + QStringLiteral("MENU.LST")).resize(kMaxMenuFileBytes + 1));
         },
         "MENU.LST"},
        {"a menu file that is a folder",
         [](KitWorkspace& ws, SaveRequest&) {
             ASSERT_TRUE(QFile::remove(ws.appData + QStringLiteral("MENU.LST")));
             ASSERT_TRUE(QDir().mkpath(ws.appData + QStringLiteral("MENU.LST/x")));
         },
         "MENU.LST"},
        {"a new background that is no JPEG",
         [](KitWorkspace&, SaveRequest& r) { ASSERT_TRUE(writeTestFile(r.tempBackgroundNew, "BM not a picture")); },
         "Backnew.jpg"},
        {"a desktop picture that is no picture",
         [](KitWorkspace&, SaveRequest& r) { ASSERT_TRUE(writeTestFile(r.tempDesktopNew, "garbage")); },
         "Desk.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KitWorkspace ws;
        ASSERT_TRUE(ws.prepared);
        SaveRequest request = ws.request(QStringLiteral("2"), QStringLiteral("9"));
        request.settings.menuFontSize = 15; // the font would be rebuilt too
        c.spoil(ws, request);
        const QMap<QString, QByteArray> before = folderFiles(ws.appData);
        const QMap<QString, QByteArray> working = folderFiles(ws.modifyDir);
        bool fontRan = true;
        const StepOutcome r = ws.save(request, &fontRan);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(fontRan);
        const QString text = r.error();
        EXPECT_TRUE(text.startsWith(QStringLiteral("保存没有开始"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.named))) << text.toStdString();
        EXPECT_EQ(folderFiles(ws.appData), before);
        EXPECT_EQ(folderFiles(ws.modifyDir), working);
        EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("msg.ok")));
        EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("Custom")));
    }
}

TEST(SavePipeline, LinkedResultFilesHaveTheirTargetsReplaced)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    // MENU.LST, MYSET and two files of Custom are links into another folder
    // (MENU.LST through a chain of two).
    const QString elsewhere = ws.kit.root() + QStringLiteral("/elsewhere/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    if (!makeSymbolicLink(QStringLiteral("probe"), elsewhere + QStringLiteral("link-probe")))
        GTEST_SKIP() << "this system makes no symbolic links here";
    ASSERT_TRUE(QFile::remove(elsewhere + QStringLiteral("link-probe")));
    ASSERT_TRUE(QDir().mkpath(ws.appData + QStringLiteral("Custom")));
    const QByteArray menu = readTestFile(ws.appData + QStringLiteral("MENU.LST"));
    auto linkTo = [&](const QString& file, const QString& target, const QByteArray& content) {
        ASSERT_TRUE(writeTestFile(elsewhere + target, content));
        QFile::remove(ws.appData + file);
        ASSERT_TRUE(makeSymbolicLink(elsewhere + target, ws.appData + file));
    };
    linkTo(QStringLiteral("MYSET"), QStringLiteral("myset"), readTestFile(ws.appData + QStringLiteral("MYSET")));
    linkTo(QStringLiteral("Custom/MENU.LST"), QStringLiteral("custom-menu"), "old");
    linkTo(QStringLiteral("Custom/MYSET"), QStringLiteral("custom-myset"), "old");
    ASSERT_TRUE(writeTestFile(elsewhere + QStringLiteral("menu"), menu));
    ASSERT_TRUE(makeSymbolicLink(elsewhere + QStringLiteral("menu"), elsewhere + QStringLiteral("menu-link")));
    ASSERT_TRUE(QFile::remove(ws.appData + QStringLiteral("MENU.LST")));
    ASSERT_TRUE(makeSymbolicLink(elsewhere + QStringLiteral("menu-link"), ws.appData + QStringLiteral("MENU.LST")));

    ItemCatalogue catalogue(ws.appData);
    CatalogueItem item;
    item.name = QStringLiteral("浏览器主页");
    item.selected = false;
    catalogue.items().push_back(item);
    SaveRequest request = ws.request(QStringLiteral("2"), QStringLiteral("5"));
    request.itemChoices = itemChoicesOf(catalogue);
    const StepOutcome r = ws.save(request);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();

    for (const char* link : {"MENU.LST", "MYSET", "Custom/MENU.LST", "Custom/MYSET"})
        EXPECT_TRUE(QFileInfo(ws.appData + QString::fromLatin1(link)).isSymLink()) << link;
    const QByteArray saved = QByteArray(menu).replace("default 0\r\n", "default 1\r\n");
    EXPECT_EQ(readTestFile(elsewhere + QStringLiteral("menu")), saved);
    EXPECT_EQ(readTestFile(elsewhere + QStringLiteral("custom-menu")), saved);
    const QByteArray myset = readTestFile(elsewhere + QStringLiteral("myset"));
    EXPECT_TRUE(QString::fromUtf8(myset).contains(QStringLiteral("浏览器主页=0"))) << myset.toStdString();
    EXPECT_EQ(readTestFile(elsewhere + QStringLiteral("custom-myset")), myset);
    // Nothing was left beside the targets.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
}

TEST(SavePipeline, ItemChoiceGoesIntoMysetAndCustom)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    ItemCatalogue catalogue(ws.appData);
    CatalogueItem item;
    item.name = QStringLiteral("装机必备软件");
    item.selected = true;
    catalogue.items().push_back(item);
    item.name = QStringLiteral("浏览器主页");
    item.selected = false;
    catalogue.items().push_back(item);
    SaveRequest request = ws.request();
    request.itemChoices = itemChoicesOf(catalogue);

    ASSERT_TRUE(ws.save(request).ok());
    const QString myset = QString::fromUtf8(readTestFile(ws.appData + QStringLiteral("MYSET")));
    EXPECT_TRUE(myset.contains(QStringLiteral("装机必备软件=1"))) << myset.toStdString();
    EXPECT_TRUE(myset.contains(QStringLiteral("浏览器主页=0"))) << myset.toStdString();
    EXPECT_TRUE(myset.contains(QStringLiteral("开机加速优化=1"))) << myset.toStdString();
    EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("Custom/MYSET")), readTestFile(ws.appData + QStringLiteral("MYSET")));
    EXPECT_TRUE(catalogue.selected(QStringLiteral("装机必备软件")));
    EXPECT_FALSE(catalogue.selected(QStringLiteral("浏览器主页")));
}

// ---- restore, the file side ----

TEST(WriteGbkMap, RebuildsTheTableOnlyForAThemeThatPacksOne)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const QString table = ws.mod(QStringLiteral("gbk.map"));
    const QString list = ws.mod(QStringLiteral("list.txt"));
    BootFont font;
    ASSERT_TRUE(font.loadFile(ws.mod(QStringLiteral("16x16.fnt"))));
    // The sample kit's theme packs one: a stale table is written again.
    ASSERT_TRUE(writeTestFile(table, "stale"));
    ASSERT_TRUE(writeGbkMap(ws.modifyDir));
    EXPECT_EQ(readTestFile(table), gbkMapFor(font));
    // A theme whose member list does not name it gets none.
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(writeTestFile(list, "back.jpg\ngfxboot.cfg\n16x16.fnt\nbar.jpg\ninit\n"));
    ASSERT_TRUE(writeGbkMap(ws.modifyDir));
    EXPECT_FALSE(QFileInfo::exists(table));
    // One that names it, whatever the letter case, with a font that cannot
    // be read: the failure says so and the save stops there.
    ASSERT_TRUE(writeTestFile(list, "back.jpg\r\nGBK.MAP\r\ninit\r\n"));
    ASSERT_TRUE(writeTestFile(ws.mod(QStringLiteral("16x16.fnt")), "no font"));
    EXPECT_FALSE(writeGbkMap(ws.modifyDir));
}

TEST(RestoreWorkspaceFiles, RemovesTheWorkAndBringsBackTheFactoryDesktop)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    SaveRequest request = ws.request(QStringLiteral("2"), QStringLiteral("8"));
    ASSERT_TRUE(writeTestFile(request.tempDesktopNew, readTestFile(ws.appData + QStringLiteral("Back.tmp"))));
    ASSERT_TRUE(writeTestFile(request.tempBackgroundNew, readTestFile(ws.appData + QStringLiteral("Back.tmp"))));
    const QString tempBack = ws.kit.tempPath() + QStringLiteral("/Back.jpg");
    ASSERT_TRUE(writeTestFile(tempBack, "working"));
    ASSERT_TRUE(ws.save(request).ok());
    ASSERT_TRUE(renameInFolder(ws.appData, QStringLiteral("msg.ok"), QStringLiteral("MSG.ok")));
    const QMap<QString, QByteArray> custom = folderFiles(ws.appData + QStringLiteral("Custom"));
    const QMap<QString, QByteArray> defaults = folderFiles(ws.defaultDir);
    const QByteArray menu = readTestFile(ws.appData + QStringLiteral("MENU.LST"));

    for (int round = 0; round < 2; ++round) {
        const platform::Result<void> restored =
            restoreWorkspaceFiles(ws.appData, ws.modifyDir, {request.tempBackgroundNew, tempBack, request.tempDesktopNew});
        EXPECT_TRUE(restored) << qPrintable(restored.error());
        EXPECT_FALSE(QFileInfo::exists(request.tempBackgroundNew));
        EXPECT_FALSE(QFileInfo::exists(request.tempDesktopNew));
        EXPECT_FALSE(QFileInfo::exists(tempBack));
        EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("MSG.ok")));
        EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("msg.ok")));
        EXPECT_FALSE(QFileInfo::exists(ws.modifyDir));
        EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("DeskTop.jpg")), readTestFile(ws.appData + QStringLiteral("Desk.tmp")));
        EXPECT_EQ(folderFiles(ws.appData + QStringLiteral("Custom")), custom);
        EXPECT_EQ(folderFiles(ws.defaultDir), defaults);
        EXPECT_EQ(readTestFile(ws.appData + QStringLiteral("MENU.LST")), menu);
    }
}

// The titles' characters go into the rebuilt font; one that the chosen face
// lacks is named after the save.
TEST(SavePipeline, TitleCharactersAreBuiltIntoTheFontAndMissingOnesNamed)
{
    KitWorkspace ws;
    ASSERT_TRUE(ws.prepared);
    const char32_t rare = U'\u5803';      // 堃: outside the character list, in WenQuanYi Zen Hei
    const char32_t absent = U'\U00010900'; // a Phoenician letter: in no installed CJK face
    const platform::Result<QList<char32_t>> before = readBootFontCharacters(ws.mod(QStringLiteral("16x16.fnt")));
    ASSERT_TRUE(before) << before.error().toStdString();
    ASSERT_FALSE(before->contains(rare));

    static_cast<void>(readMenuValues(ws.settings, ws.appData + QStringLiteral("gfba"), ws.appData + QStringLiteral("MENU.LST")));
    SaveRequest request = ws.request();
    request.settings.menuFontSize = 13;
    request.settings.menuTitles += QStringLiteral("【07】") + QString::fromUcs4(&rare, 1) + QStringLiteral(" 工具 ")
        + QString::fromUcs4(&absent, 1) + QStringLiteral("\r\n\r\n");
    SavePipeline p(request);
    const StepOutcome r = runToOutcome(p);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_TRUE(p.fontToolRan());

    const platform::Result<QList<char32_t>> after = readBootFontCharacters(ws.mod(QStringLiteral("16x16.fnt")));
    ASSERT_TRUE(after) << after.error().toStdString();
    EXPECT_TRUE(after->contains(rare));
    EXPECT_FALSE(after->contains(absent));
    EXPECT_EQ(missingCharacters(request.settings.menuTitles, *after), QList<char32_t>{absent});
    ASSERT_EQ(p.notes().size(), 1);
    EXPECT_TRUE(p.notes().front().contains(QStringLiteral("U+10900"))) << p.notes().front().toStdString();
    EXPECT_FALSE(p.notes().front().contains(QStringLiteral("U+5803"))) << p.notes().front().toStdString();

    // The GBK table the archive packs is the one of the new font: a GBK
    // menu's 堃 is drawn too.
    BootFont built;
    ASSERT_TRUE(built.loadFile(ws.mod(QStringLiteral("16x16.fnt"))));
    const QByteArray map = archiveMember(readTestFile(ws.appData + QStringLiteral("msg.ok")), QStringLiteral("gbk.map"));
    EXPECT_EQ(map, gbkMapFor(built));
    bool mapped = false;
    for (qsizetype i = 0; i + 3 < map.size(); i += 4)
        mapped = mapped || (quint8(map[i + 2]) | quint8(map[i + 3]) << 8) == 0x5803;
    EXPECT_TRUE(mapped);

    // The kit's own titles are all in its font: a save without a change notes nothing.
    KitWorkspace plain;
    ASSERT_TRUE(plain.prepared);
    static_cast<void>(readMenuValues(plain.settings, plain.appData + QStringLiteral("gfba"), plain.appData + QStringLiteral("MENU.LST")));
    ASSERT_EQ(plain.settings.menuTitleCount, 6);
    SavePipeline q(plain.request());
    ASSERT_TRUE(runToOutcome(q).ok());
    EXPECT_TRUE(q.notes().isEmpty()) << q.notes().join(QStringLiteral(" | ")).toStdString();
}

// The sizes that broke the boot loader's limits: a large menu font and a
// 1024x768 photo-like background. With the pictures optimised every one
// saves within 1 MiB, every title character reachable; without, the save is
// refused as too large and says so.
TEST(SavePipeline, LargeFontAndPhotoFitTheBootLoaderWhenPicturesAreOptimised)
{
    QImage photo(1024, 768, QImage::Format_RGB32);
    quint32 seed = 4242;
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 25) - 64;
            line[x] = qRgb(std::clamp(x / 4 + n, 0, 255), std::clamp(y / 3 + n, 0, 255), std::clamp(200 - n, 0, 255));
        }
    }
    const platform::Result<QByteArray> usual = encodeJpeg(photo, 100);
    ASSERT_TRUE(usual);
    for (const double size : {16.0, 28.0}) {
        for (const bool optimise : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << " pt, optimise " << optimise);
            KitWorkspace ws;
            ASSERT_TRUE(ws.prepared);
            static_cast<void>(
                readMenuValues(ws.settings, ws.appData + QStringLiteral("gfba"), ws.appData + QStringLiteral("MENU.LST")));
            SaveRequest request = ws.request();
            request.settings.menuFontSize = size;
            request.settings.customWidth = 1024;
            request.settings.customHeight = 768;
            request.optimisePictures = optimise;
            request.pictureOptimisationChoice = optimise;
            ASSERT_TRUE(writeTestFile(request.tempBackgroundNew, *usual));
            SavePipeline p(request);
            const StepOutcome r = runToOutcome(p);
            if (!optimise) {
                EXPECT_FALSE(r.ok());
                EXPECT_TRUE(p.archiveTooLarge());
                EXPECT_FALSE(QFileInfo::exists(ws.appData + QStringLiteral("msg.ok")));
                continue;
            }
            ASSERT_TRUE(r.ok()) << r.error().toStdString();
            EXPECT_FALSE(p.archiveTooLarge());
            const qint64 archive = QFileInfo(ws.appData + QStringLiteral("msg.ok")).size();
            EXPECT_LE(archive, kBootArchiveMaxBytes);
            EXPECT_GT(p.fittedQuality(), 0);
            EXPECT_LT(p.fittedQuality(), 100);
            const QByteArray back = readTestFile(ws.mod(QStringLiteral("back.jpg")));
            EXPECT_TRUE(jpegFitsBootLoader(back));
            EXPECT_TRUE(p.notes().join(QString()).contains(QStringLiteral("JPEG 质量 %1").arg(p.fittedQuality())))
                << p.notes().join(QStringLiteral(" | ")).toStdString();
            // Nothing fitted is left beside the working files.
            EXPECT_FALSE(QFileInfo::exists(ws.mod(QStringLiteral("back.jpg.fit"))));
            BootFont font;
            ASSERT_TRUE(font.loadFile(ws.mod(QStringLiteral("16x16.fnt"))));
            EXPECT_TRUE(font.unreachable().isEmpty());
            EXPECT_TRUE(font.missing(request.settings.menuTitles).isEmpty());
            EXPECT_TRUE(readTestFile(ws.appData + QStringLiteral("MYSET")).contains("PictureOptimisation=1"));
            std::printf("%g pt, 1024x768 photo: archive %lld bytes, back.jpg at quality %d\n", size,
                        qlonglong(archive), p.fittedQuality());
        }
    }
}
