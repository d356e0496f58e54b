// The sample kit generator, run for real with the installed 7zz; its theme
// archive is read back with the in-process reader (compared with GNU cpio by
// cpio_archive_test), so the test runs on both systems.
#include "core/formats/BootFont.h"
#include "core/formats/CpioArchive.h"
#include "core/platform/Settings.h"
#include "core/session/GbkMap.h"
#include "tests/support/JpegLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// An exit code of -1 stands for a program that did not start, ran out of time or crashed, so a
// test for 0 covers those cases too.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams. The input is handed over in full and
// the channel then closed, which is how the tests answer the password prompt of 7zz. A start
// failure or timeout returns with empty streams, so a failed check may print no message; a crash
// keeps what was written.
ProgramRun runProgram(const QString& program, const QStringList& args, const QString& workDir = {},
               const QByteArray& input = {}, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    ProgramRun r;
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return r;
    p.write(input);
    // Without the close, a child reading standard input to its end, or prompting when no input was
    // given, would wait until the timeout.
    p.closeWriteChannel();
    // Ten minutes, as a generator run includes making the font and packing the archives.
    if (!p.waitForFinished(600000)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        p.waitForFinished();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// The path is a macro that the build must define for this test.
QString kitExe()
{
    return QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE);
}

// A missing file and an empty file both give an empty array, so tests that compare contents should
// also make sure that something was read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A final CR LF yields an empty last element, and a lone LF stays inside its line.
QStringList crlfLines(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
}

// INI sections in file order, each with its keys.
QList<QPair<QString, QMap<QString, QString>>> parseIni(const QByteArray& bytes)
{
    // A list and not a map, because the catalogue test relies on the order of sections. Within a
    // section a repeated key keeps its last value.
    QList<QPair<QString, QMap<QString, QString>>> sections;
    for (const QString& raw : QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const QString line = raw.trimmed();
        // Lines that are neither a header nor a key are skipped, as are keys before the first
        // header. The value is all that follows the first equals sign: "a=b=c" gives key "a" and
        // value "b=c".
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (line.contains(QLatin1Char('=')) && !sections.isEmpty())
            sections.last().second.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return sections;
}

// One kit for the whole suite: the generator is run once.
class SampleKit : public ::testing::Test {
protected:
    // Runs before the first test of the suite. The target lies two folders below the temporary one
    // and neither exists yet, so the generator has to create the whole path. The trailing slash
    // lets kit() simply append a file name.
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_kit = s_root->path() + QStringLiteral("/data/Kestovan/");
        s_run = new ProgramRun(runProgram(kitExe(), {s_kit}));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the kit from disk, so no path from kit() is
        // valid after this.
        delete s_run;
        delete s_root;
    }
    // Repeated before each test because the run happened in the static set-up. A fatal failure
    // here skips the body, so the tests never examine a kit whose generator failed. The executable
    // is checked first, since a program that cannot start leaves an exit code of -1 and no error
    // text.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kitExe()).isExecutable()) << "build the kestovan-sample-kit target first";
        ASSERT_EQ(s_run->exitCode, 0) << s_run->err.constData();
    }

    static QString kit(const char* name) { return s_kit + QString::fromUtf8(name); }

    // Extracts MSG into a fresh folder.
    static QString unpackTheme(QTemporaryDir& dir)
    {
        const platform::Result<CpioInspection> r = extractCpioArchive(kit("MSG"), dir.path());
        EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().toStdString());
        return dir.path() + QLatin1Char('/');
    }

    // Shared by all tests of the suite, which only read the kit. A test that has to change a kit
    // makes its own, as the failure and rerun tests below do.
    static QTemporaryDir* s_root;
    static QString s_kit;
    static ProgramRun* s_run;
};

QTemporaryDir* SampleKit::s_root = nullptr;
QString SampleKit::s_kit;
ProgramRun* SampleKit::s_run = nullptr;

TEST_F(SampleKit, WritesEveryFileTheEditorRequires)
{
    for (const char* name : {"Desk.tmp", "Back.tmp", "gfba", "MENU.LST", "MSG", "MYSET", "Res.7z"}) {
        const QFileInfo info(kit(name));
        EXPECT_TRUE(info.isFile()) << name;
        EXPECT_GT(info.size(), 0) << name;
    }
}

TEST_F(SampleKit, FactoryPicturesAreBootLoaderJpegsOf800x600)
{
    for (const char* name : {"Desk.tmp", "Back.tmp"}) {
        const QByteArray bytes = readAll(kit(name));
        const JpegLayout layout = readJpegLayout(bytes);
        EXPECT_TRUE(layout.bootLoaderReadable()) << name;
        QImage img;
        ASSERT_TRUE(img.loadFromData(bytes, "JPEG")) << name;
        EXPECT_EQ(img.size(), QSize(800, 600)) << name;
    }
    // Two distinct pictures are wanted, not one file written under both names.
    EXPECT_NE(readAll(kit("Desk.tmp")), readAll(kit("Back.tmp")));
}

TEST_F(SampleKit, ThemeArchiveIsOldBinaryCpioWithTheFiveMembers)
{
    const QByteArray msg = readAll(kit("MSG"));
    ASSERT_GE(msg.size(), 26);
    const quint16 le = qFromLittleEndian<quint16>(msg.constData());
    const quint16 be = qFromBigEndian<quint16>(msg.constData());
    EXPECT_TRUE(le == 0x71C7 || be == 0x71C7);

    const platform::Result<CpioInspection> list = inspectCpioArchive(kit("MSG"));
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    EXPECT_EQ(list->format, QStringLiteral("bin"));
    const QStringList names = list->members;
    // The boot screen program comes last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"), QStringLiteral("16x16.fnt"),
                                  QStringLiteral("bar.jpg"), QStringLiteral("gbk.map"), QStringLiteral("init")}));
}

TEST_F(SampleKit, GbkTableMapsEveryCharacterOfTheFontThatGbkHas)
{
    QTemporaryDir dir;
    const QString theme = unpackTheme(dir);
    BootFont font;
    ASSERT_TRUE(font.loadFile(theme + QStringLiteral("16x16.fnt")));
    const QByteArray map = readAll(theme + QStringLiteral("gbk.map"));
    EXPECT_EQ(map, gbkMapFor(font));
    ASSERT_EQ(map.size() % 4, 0);
    // Sorted by GBK code, each entry the code of its character: decoding
    // the code gives the character, which the font holds.
    QStringDecoder gbk("GB18030");
    ASSERT_TRUE(gbk.isValid());
    int previous = -1;
    QString menuChars;
    for (qsizetype i = 0; i < map.size(); i += 4) {
        const int code = quint8(map[i]) << 8 | quint8(map[i + 1]);
        const char16_t ch = char16_t(quint8(map[i + 2]) | quint8(map[i + 3]) << 8);
        EXPECT_GT(code, previous);
        previous = code;
        const QString decoded = gbk.decode(map.mid(i, 2));
        ASSERT_EQ(decoded, QString(QChar(ch))) << "GBK " << std::hex << code;
        EXPECT_TRUE(font.contains(ch));
        menuChars += QChar(ch);
    }
    // Every character of the kit's menu titles that is not ASCII is there.
    for (const QByteArray& line : readAll(kit("MENU.LST")).split('\n')) {
        if (!line.startsWith("title "))
            continue;
        for (const QChar c : QString::fromUtf8(line.mid(6)).trimmed()) {
            if (c.unicode() >= 0x80) {
                EXPECT_TRUE(menuChars.contains(c)) << QString(c).toStdString();
            }
        }
    }
    // A few thousand characters: tens of kilobytes.
    EXPECT_GT(map.size(), 4 * 3000);
    EXPECT_LT(map.size(), 4 * 30000);
}

TEST_F(SampleKit, ThemeBackgroundCarriesTheTitleThatTheFactoryBackgroundLacks)
{
    QTemporaryDir dir;
    const QString theme = unpackTheme(dir);
    const QByteArray bytes = readAll(theme + QStringLiteral("back.jpg"));
    EXPECT_TRUE(readJpegLayout(bytes).bootLoaderReadable());
    QImage titled;
    QImage clean;
    ASSERT_TRUE(titled.loadFromData(bytes, "JPEG"));
    ASSERT_TRUE(clean.loadFromData(readAll(kit("Back.tmp")), "JPEG"));
    // Both sizes are settled before pixels are compared, so the areas below stay inside both
    // pictures.
    ASSERT_EQ(titled.size(), QSize(800, 600));
    ASSERT_EQ(clean.size(), QSize(800, 600));

    // Count clearly different pixels inside the title's place (from the
    // default position 202, 42) and far away from it.
    const auto differing = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor a = titled.pixelColor(x, y);
                const QColor b = clean.pixelColor(x, y);
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 120)
                    ++n;
            }
        return n;
    };
    // The area is 300 by 40, or 12000 pixels, of which the strokes of the title must change more
    // than 500. The second area, from row 200 to the bottom, must not show a single clear
    // difference.
    EXPECT_GT(differing(QRect(202, 42, 300, 40)), 500);
    EXPECT_EQ(differing(QRect(0, 200, 800, 400)), 0);
}

TEST_F(SampleKit, ThemeConfigurationHoldsTheLayoutKeys)
{
    QTemporaryDir dir;
    const QString theme = unpackTheme(dir);
    const QByteArray cfg = readAll(theme + QStringLiteral("gfxboot.cfg"));
    // Also proves that the file has no byte order mark and that its first line ends in CR LF.
    ASSERT_TRUE(cfg.startsWith("[Config]\r\n"));
    const auto sections = parseIni(cfg);
    ASSERT_EQ(sections.size(), 1);
    const QMap<QString, QString> keys = sections.first().second;
    // Lookups in the map are case-sensitive, so the mixed spelling counts: timeout_bar_x but
    // timeout_bar_Y. This check also backs the range checks below, where a missing key would read
    // as 0.
    for (const char* key : {"menu_start_x", "menu_start_y", "menu_text_normal", "menu_font", "Font_Color", "font_size",
                            "Water_x", "Water_y", "timeout_bar_x", "timeout_bar_Y", "timeout_bar_width",
                            "timeout_bar_height", "custom_width", "custom_height", "timeout_digit_x",
                            "timeout_digit_y"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    EXPECT_EQ(keys.value(QStringLiteral("menu_font")), QStringLiteral("黑体"));
    EXPECT_EQ(keys.value(QStringLiteral("font_size")), QStringLiteral("12"));
    EXPECT_EQ(keys.value(QStringLiteral("timeout_bar_width")), QStringLiteral("300"));
    EXPECT_EQ(keys.value(QStringLiteral("timeout_bar_height")), QStringLiteral("10"));
    EXPECT_EQ(keys.value(QStringLiteral("custom_width")), QStringLiteral("800"));
    EXPECT_EQ(keys.value(QStringLiteral("custom_height")), QStringLiteral("600"));

    // Everything placed on the screen lies inside 800 x 600.
    for (const char* key : {"menu_start_x", "timeout_bar_x", "timeout_digit_x", "Water_x"})
        EXPECT_LT(keys.value(QString::fromUtf8(key)).toDouble(), 800) << key;
    for (const char* key : {"menu_start_y", "timeout_bar_Y", "timeout_digit_y", "Water_y"})
        EXPECT_LT(keys.value(QString::fromUtf8(key)).toDouble(), 600) << key;
    // 300 is the bar width checked above, so the bar may start at 500 at the latest.
    EXPECT_LE(keys.value(QStringLiteral("timeout_bar_x")).toDouble() + 300, 800);
}

TEST_F(SampleKit, ThemeTimeoutBarIsTheProgramsBar)
{
    QTemporaryDir dir;
    const QString theme = unpackTheme(dir);
    QFile res(QStringLiteral(":/res/bar"));
    ASSERT_TRUE(res.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the theme must carry the resource itself; a picture that was
    // decoded and saved again would fail.
    EXPECT_EQ(readAll(theme + QStringLiteral("bar.jpg")), res.readAll());
}

TEST_F(SampleKit, BootFontIsAGfxbootFontWithTheCharacterList)
{
    QTemporaryDir dir;
    const QString theme = unpackTheme(dir);
    const QByteArray fnt = readAll(theme + QStringLiteral("16x16.fnt"));
    ASSERT_GE(fnt.size(), 16);
    // The font magic as it lies in the file, 0xD2828E06 when read as a little-endian number.
    EXPECT_TRUE(fnt.startsWith("\x06\x8E\x82\xD2"));
    // The whole archive fits the boot loader's 1 MiB buffer.
    EXPECT_LE(QFileInfo(kit("MSG")).size(), 1024 * 1024);
    // The entry count follows the magic: the ASCII range and every
    // distinct hanzi of the character list at least.
    const quint32 entries = qFromLittleEndian<quint32>(fnt.constData() + 4);
    // 95 is the number of printable ASCII characters, 0x20 to 0x7E, and 3752 the distinct hanzi of
    // the character list once its repeats are taken out. Together the font needs at least 3847
    // entries; more are allowed.
    EXPECT_GE(entries, 95u + 3752u);
}

TEST_F(SampleKit, MenusHaveSixChineseTitlesTimeoutFiveDefaultZero)
{
    const QByteArray menu = readAll(kit("MENU.LST"));
    const QByteArray values = readAll(kit("gfba"));
    for (const QByteArray& bytes : {menu, values}) {
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "not UTF-8";
        // Each LF must be the second half of a CR LF pair for the two counts to agree.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "a line end other than CR LF";
    }
    // Keeps the title, timeout and default lines in file order. Comparing the results for both
    // files shows that they agree in wording and order, while their other lines may differ.
    const auto keywordLines = [](const QByteArray& bytes) {
        QStringList out;
        for (const QString& line : crlfLines(bytes)) {
            if (line.startsWith(QLatin1String("title ")) || line.startsWith(QLatin1String("timeout "))
                || line.startsWith(QLatin1String("default ")))
                out << line;
        }
        return out;
    };
    const QStringList lines = keywordLines(menu);
    EXPECT_EQ(keywordLines(values), lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("timeout 5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("default 0")));
    const QStringList titles = lines.filter(QRegularExpression(QStringLiteral("^title ")));
    EXPECT_EQ(titles.size(), 6);
    for (const QString& t : titles)
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << t.toStdString();
    // The leading CR LF ties the keyword to the start of a line, which also means that it cannot
    // be the first line of the menu.
    EXPECT_TRUE(menu.contains("\r\ngfxmenu "));
}

TEST_F(SampleKit, CatalogueIsEncryptedAndOpensWithThePassword)
{
    const QString archive = kit("Res.7z");
    // The six signature bytes that open every 7z archive.
    EXPECT_TRUE(readAll(archive).startsWith("7z\xBC\xAF\x27\x1C"));

    // Without the password even the listing fails (names are encrypted too).
    const ProgramRun locked = runProgram(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("--"), archive});
    // No input is passed, so the password prompt meets the end of standard input and 7zz gives up
    // instead of waiting.
    EXPECT_NE(locked.exitCode, 0);
    EXPECT_FALSE(locked.out.contains("Config.ini"));
    const ProgramRun wrong =
        runProgram(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("--"), archive}, {}, "000000000000\n");
    EXPECT_NE(wrong.exitCode, 0);

    // The password goes through standard input, ended by a newline as if typed, which keeps it off
    // the command line.
    const QByteArray password = platform::resArchivePassword().toUtf8() + '\n';
    const ProgramRun listing = runProgram(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), archive},
                                   {}, password);
    ASSERT_EQ(listing.exitCode, 0) << listing.err.constData();
    // With -slt, 7zz prints one property per line. The newlines on both sides make the match cover
    // the whole line, so a longer path ending in the same name does not count.
    EXPECT_TRUE(listing.out.contains("\nPath = Config.ini\n"));
    EXPECT_TRUE(listing.out.contains("\nEncrypted = +\n"));
}

TEST_F(SampleKit, CatalogueItemsHavePicturesAndMatchMyset)
{
    QTemporaryDir dir;
    // 7zz takes the -o folder without a space in between, and -y answers its questions, so nothing
    // waits for input.
    const ProgramRun x = runProgram(QStringLiteral("7zz"),
                             {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + dir.path(),
                              QStringLiteral("--"), kit("Res.7z")},
                             {}, platform::resArchivePassword().toUtf8() + '\n');
    ASSERT_EQ(x.exitCode, 0) << x.err.constData();

    // Section 0 must be Config, the general settings; each later section describes one item. The
    // loop below therefore starts at 1.
    const auto sections = parseIni(readAll(dir.path() + QStringLiteral("/Config.ini")));
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections.first().first, QStringLiteral("Config"));
    EXPECT_EQ(sections.first().second.value(QStringLiteral("show")), QStringLiteral("1"));

    const auto myset = parseIni(readAll(kit("MYSET")));
    ASSERT_EQ(myset.size(), 1);
    EXPECT_EQ(myset.first().first, QStringLiteral("Kestovan"));
    const QMap<QString, QString> choice = myset.first().second;

    int items = 0;
    for (qsizetype i = 1; i < sections.size(); ++i) {
        const QString name = sections[i].first;
        const QMap<QString, QString> keys = sections[i].second;
        ++items;
        EXPECT_TRUE(name.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << name.toStdString();
        const QString png = keys.value(QStringLiteral("png"));
        ASSERT_FALSE(png.isEmpty()) << name.toStdString();
        EXPECT_FALSE(QDir::isAbsolutePath(png));
        // The png value is relative to the folder the archive was unpacked into, which is why an
        // absolute path is refused above.
        const QByteArray pic = readAll(dir.path() + QLatin1Char('/') + png);
        EXPECT_TRUE(pic.startsWith("\x89PNG\r\n\x1a\n")) << png.toStdString();
        QImage img;
        EXPECT_TRUE(img.loadFromData(pic, "PNG")) << png.toStdString();
        EXPECT_EQ(img.size(), QSize(180, 40)) << png.toStdString();
        for (const char* key : {"show", "sel"})
            EXPECT_TRUE(keys.value(QString::fromUtf8(key)) == QLatin1String("1")
                        || keys.value(QString::fromUtf8(key)) == QLatin1String("0"))
                << name.toStdString() << " " << key;
        // MYSET holds the factory selection of every item.
        EXPECT_EQ(choice.value(name), keys.value(QStringLiteral("sel"))) << name.toStdString();
    }
    EXPECT_GE(items, 3);
    // With every item already found in MYSET, equal counts mean that it holds no further keys. Two
    // items with the same name would fail here too, because the map keeps only one of them.
    EXPECT_EQ(choice.size(), items);
}

// ---- failures ----------------------------------------------------------------

// A PATH holding links to the one outside program the kit needs (7zz),
// unless that is the one missing.
QProcessEnvironment environmentWithout(const QString& missing, const QString& binDir)
{
    // The folder must exist before links can be made in it. Passing an empty name for the missing
    // tool leaves nothing out.
    QDir().mkpath(binDir);
    for (const QString& tool : {QStringLiteral("7zz")}) {
        if (tool == missing)
            continue;
        // Searches the PATH of the test process itself, which the environment built below does not
        // alter.
        const QString real = QStandardPaths::findExecutable(tool);
        EXPECT_FALSE(real.isEmpty()) << tool.toStdString();
        QFile::link(real, binDir + QLatin1Char('/') + tool);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces PATH instead of extending it, so the generator finds by name only what is linked in
    // this folder.
    env.insert(QStringLiteral("PATH"), binDir);
    return env;
}

TEST(SampleKitFailures, MissingToolIsNamedWithItsPackageAndNothingIsWritten)
{
    const struct {
        const char* tool;
        const char* package;
    } cases[] = {{"7zz", "7zip"}};
    for (const auto& c : cases) {
        // A new folder for each case, so links or output of one cannot affect the next.
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/kit");
        const ProgramRun r = runProgram(kitExe(), {target}, {}, {},
                                 environmentWithout(QString::fromUtf8(c.tool), dir.path() + QStringLiteral("/bin")));
        EXPECT_NE(r.exitCode, 0) << c.tool;
        EXPECT_TRUE(r.err.contains(c.tool)) << r.err.constData();
        EXPECT_TRUE(r.err.contains(QByteArray("Debian package: ") + c.package)) << r.err.constData();
        // The target folder itself must be absent, so the generator has to look for its tools
        // before it creates anything.
        EXPECT_FALSE(QFileInfo::exists(target)) << c.tool;
    }
}

TEST(SampleKitFailures, NeedsNoProgramButSevenZip)
{
    // Without cpio and gfxboot-font on PATH the kit is made all the same:
    // its archive and boot font are made in-process.
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/kit");
    const ProgramRun r =
        runProgram(kitExe(), {target}, {}, {}, environmentWithout(QString(), dir.path() + QStringLiteral("/bin")));
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // Success alone is not enough: the size rules out an archive that was written without its font
    // and pictures.
    EXPECT_GT(QFileInfo(target + QStringLiteral("/MSG")).size(), 100000);
}

TEST(SampleKitFailures, NoCjkFontFailsNamingTheFontPackage)
{
    // fontconfig reading a configuration without any font folder sees no
    // installed font at all.
    QTemporaryDir dir;
    const QString conf = dir.path() + QStringLiteral("/fonts.conf");
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n");
    // Closed before the generator starts, so that the text is on disk when fontconfig reads it.
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FONTCONFIG_FILE makes fontconfig load this file in place of the system configuration. Only
    // the child sees the setting.
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    const QString target = dir.path() + QStringLiteral("/kit");
    const ProgramRun r = runProgram(kitExe(), {target}, {}, {}, env);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("fonts-wqy-zenhei")) << r.err.constData();
    // As with a missing tool, the failure has to come before the target folder is made.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(SampleKitFailures, UnusableTargetFailsWithAMessage)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/plain-file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The target names an existing plain file, where a folder cannot be created.
    const ProgramRun r = runProgram(kitExe(), {file});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.err.trimmed().isEmpty());
    // The failed run must leave the user's file as it was.
    EXPECT_EQ(readAll(file), QByteArray("x"));

    // Without a target the generator must explain itself on the error stream and fail, not fall
    // back to some default folder.
    const ProgramRun usage = runProgram(kitExe(), {});
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_TRUE(usage.err.contains("usage"));
}

TEST(SampleKitRerun, ReplacesAnExistingKitKeepingOneSpellingPerFile)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/kit/");
    QDir().mkpath(target);
    // A kit folder whose files are spelled in other letter cases.
    for (const char* name : {"msg", "Menu.lst", "myset"}) {
        // The QFile is destroyed at the end of each round, which writes out and closes the file
        // before the generator runs.
        QFile f(target + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const ProgramRun r = runProgram(kitExe(), {target});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    // On a case-sensitive file system "msg" and "MSG" can exist side by side, so the real
    // directory entries are listed instead of asking whether one name exists.
    const QStringList entries = QDir(target).entryList(QDir::Files);
    for (const char* name : {"MSG", "MENU.LST", "MYSET"}) {
        // Matches the whole name in any letter case. Escaping keeps the dot of MENU.LST from
        // matching any other character.
        const QStringList same = entries.filter(QRegularExpression(
            QStringLiteral("^") + QRegularExpression::escape(QString::fromUtf8(name)) + QStringLiteral("$"),
            QRegularExpression::CaseInsensitiveOption));
        ASSERT_EQ(same.size(), 1) << name << ": " << entries.join(QLatin1Char(' ')).toStdString();
        // Which spelling survives is left open, so the file is read under the name that was found.
        // The content must no longer be the "old" written above.
        EXPECT_NE(readAll(target + same.first()), QByteArray("old")) << name;
    }
    // Taking the first match is sound because the loop has already asserted that there is exactly
    // one.
    const QByteArray msg = readAll(target + entries.filter(QRegularExpression(QStringLiteral("^msg$"),
                                                                            QRegularExpression::CaseInsensitiveOption))
                                                .first());
    // A valid magic shows that the old file was replaced by a real archive. Only the little-endian
    // form is accepted here.
    EXPECT_EQ(qFromLittleEndian<quint16>(msg.constData()), 0x71C7);
}

} // namespace
