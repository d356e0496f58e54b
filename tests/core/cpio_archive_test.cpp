// The in-process theme archive against GNU cpio: the writer gives cpio's
// bytes for the same files in the same order, the extractor unpacks what cpio
// writes in every format (and cpio unpacks what the writer writes), and
// extraction never reaches outside its folder.
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "core/formats/CpioArchive.h"
#include "core/platform/Process.h"
#include "core/session/BootLimits.h"
#include "core/session/Workspace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtEndian>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A modification time past 2^16 seconds in both words, the same for every
// file of a case.
const QDateTime kTime = QDateTime::fromSecsSinceEpoch(1718793025);

// GNU cpio run in folder with the names on its standard input; its archive.
QByteArray cpioOut(const QString& folder, const QStringList& names, const QStringList& extra = {})
{
    platform::ProgramRun run;
    run.program = QStringLiteral("cpio");
    run.args = QStringList{QStringLiteral("-o"), QStringLiteral("-H"), QStringLiteral("bin"), QStringLiteral("--quiet")}
        + extra;
    run.workFolder = folder;
    run.stdinData = (names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    run.timeoutMs = 60000;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    EXPECT_TRUE(r && r->succeeded()) << (r ? r->err.toStdString() : r.error().toStdString());
    return r ? r->out : QByteArray();
}

// The archive with the device and inode words of every header set to zero:
// what stays when the numbers of the machine's file system are left out.
QByteArray withoutDeviceAndInode(QByteArray a)
{
    qsizetype pos = 0;
    while (pos + 26 <= a.size()) {
        const auto word = [&](int i) { return qFromLittleEndian<quint16>(a.constData() + pos + 2 * i); };
        if (word(0) != 070707)
            break;
        const qsizetype nameSize = word(10);
        const qsizetype fileSize = (qsizetype(word(11)) << 16) | word(12);
        const bool trailer = a.mid(pos + 26, nameSize - 1) == "TRAILER!!!";
        for (int i = 2; i < 6; ++i)
            a[pos + i] = 0;
        pos += 26 + nameSize + (nameSize & 1);
        pos += fileSize + (fileSize & 1);
        if (trailer)
            break;
    }
    return a;
}

struct Member {
    const char* name;
    int size = -1;         // -1: a folder
    int mode = 0644;       // permission bits
    const char* linkOf = nullptr; // a hard link of an earlier member
};

// Makes the members in folder (data: a pattern of the given size), every
// entry with kTime as its modification time.
void makeMembers(const QString& folder, const QList<Member>& members)
{
    for (const Member& m : members) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(m.name);
        if (m.linkOf) {
            ASSERT_EQ(::link(QFile::encodeName(folder + QLatin1Char('/') + QString::fromUtf8(m.linkOf)).constData(),
                             QFile::encodeName(path).constData()),
                      0);
            continue;
        }
        if (m.size < 0) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QByteArray data(m.size, '\0');
            for (int i = 0; i < m.size; ++i)
                data[i] = char('a' + (i * 7 + m.size) % 26);
            ASSERT_TRUE(writeTestFile(path, data));
        }
    }
    // Times last, deepest first, so making an entry does not touch its
    // folder's time afterwards; permissions last of all.
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(members[i].name);
        QFile f(path);
        if (members[i].size >= 0 || members[i].linkOf) {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(kTime, QFileDevice::FileModificationTime));
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
            struct timespec times[2] = {{kTime.toSecsSinceEpoch(), 0}, {kTime.toSecsSinceEpoch(), 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    }
    for (const Member& m : members) {
        if (!m.linkOf) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder + QLatin1Char('/') + QString::fromUtf8(m.name)).constData(),
                              m.size < 0 ? 0755 : m.mode),
                      0);
        }
    }
}

QStringList namesOf(const QList<Member>& members)
{
    QStringList names;
    for (const Member& m : members)
        names << QString::fromUtf8(m.name);
    return names;
}

} // namespace

// ---- the writer against GNU cpio ----

TEST(CpioWriter, SameBytesAsGnuCpioForTheSameMembers)
{
    struct Case {
        const char* what;
        QList<Member> members;
    };
    const QList<Case> cases = {
        {"one empty file", {{"empty", 0}}},
        {"names of odd and even lengths",
         {{"a", 1}, {"ab", 2}, {"abc", 3}, {"abcd", 4}, {"abcde", 5}}},
        {"sizes around the block and the 16-bit word",
         {{"s511", 511}, {"s512", 512}, {"s513", 513}, {"s65535", 65535}, {"s65536", 65536}, {"s70001", 70001}}},
        {"folders before and after their files, modes",
         {{"dir", -1}, {"dir/inner.txt", 10}, {"dir/sub", -1}, {"dir/sub/x", 1, 0600}, {"run.sh", 12, 0755},
          {"ro", 3, 0444}}},
        {"a file listed before its folder", {{"late/file", 7}, {"late", -1}}},
        {"hard links share an inode number", {{"one", 9}, {"other", 4}, {"two", 0, 0644, "one"}}},
        {"names that are not ASCII", {{"中文 名字.txt", 6}, {"ü", 1}}},
        {"an archive ending exactly on a block",
         // 26 + 8 + 414 = 448 for the member, + 26 + 12 trailer = 486; then 26
         // more bytes of data fill the block.
         {{"exactly", 440}}},
        {"the sample kit's members",
         {{"back.jpg", 39400}, {"gfxboot.cfg", 315}, {"16x16.fnt", 436734}, {"bar.jpg", 1292}, {"init", 46899}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        makeMembers(dir.path(), c.members);
        const QStringList names = namesOf(c.members);
        const platform::Result<QList<CpioBinEntry>> entries = cpioBinEntriesFromFiles(dir.path(), names);
        ASSERT_TRUE(entries) << entries.error().toStdString();
        const QByteArray ours = writeCpioBin(*entries);
        // cpio's device-independent form: device 0, inodes numbered from 0.
        const QByteArray reproducible = cpioOut(dir.path(), names, {QStringLiteral("--reproducible")});
        EXPECT_EQ(ours.size(), reproducible.size());
        EXPECT_TRUE(ours == reproducible) << "first difference at byte "
                                          << std::mismatch(ours.begin(), ours.end(), reproducible.begin()).first
                - ours.begin();
        // Plain "cpio -o -H bin" differs only in the device and inode words.
        const QByteArray plain = cpioOut(dir.path(), names);
        EXPECT_EQ(withoutDeviceAndInode(ours), withoutDeviceAndInode(plain));
        EXPECT_EQ(ours.size() % 512, 0);
        // The size the save predicts before packing (the boot loader's
        // 1 MiB) is the size written.
        QList<PackedMember> sizes;
        for (const CpioBinEntry& e : *entries)
            sizes.append({QString::fromUtf8(e.name), e.data.size()});
        EXPECT_EQ(cpioBinArchiveSize(sizes), ours.size());
    }
}

TEST(CpioWriter, TheSampleKitsArchiveIsWhatGnuCpioMakesOfItsMembers)
{
    // The theme archive of the kit, unpacked and packed again from the same
    // files: the same bytes as cpio gives, and the same members as the kit's.
    QTemporaryDir dir;
    const QString msg = sampleKitTemplate() + QStringLiteral("/MSG");
    const platform::Result<CpioInspection> unpacked = extractCpioArchive(msg, dir.path());
    ASSERT_TRUE(unpacked) << unpacked.error().toStdString();
    EXPECT_EQ(unpacked->members, (QStringList{QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"),
                                              QStringLiteral("16x16.fnt"), QStringLiteral("bar.jpg"),
                                              QStringLiteral("gbk.map"), QStringLiteral("init")}));
    const platform::Result<QList<CpioBinEntry>> entries = cpioBinEntriesFromFiles(dir.path(), unpacked->members);
    ASSERT_TRUE(entries) << entries.error().toStdString();
    const QByteArray ours = writeCpioBin(*entries);
    EXPECT_EQ(ours, cpioOut(dir.path(), unpacked->members, {QStringLiteral("--reproducible")}));
    // Every member's data is the kit's.
    QTemporaryDir again;
    ASSERT_TRUE(writeTestFile(again.path() + QStringLiteral("/a.cpio"), ours));
    ASSERT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("--quiet"), QStringLiteral("-F"),
                                               again.path() + QStringLiteral("/a.cpio")},
                      again.path()),
              0);
    for (const QString& m : unpacked->members)
        EXPECT_EQ(readTestFile(again.path() + QLatin1Char('/') + m), readTestFile(dir.path() + QLatin1Char('/') + m))
            << m.toStdString();
}

TEST(CpioWriter, RefusesWhatTheFormatCannotHold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeTestFile(dir.path() + QStringLiteral("/real"), "x"));
    ASSERT_EQ(::symlink("real", QFile::encodeName(dir.path() + QStringLiteral("/link")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"gone", "\"gone\" 不存在"},
        {"link", "\"link\" 不是普通文件或文件夹"},
        {"pipe", "\"pipe\" 不是普通文件或文件夹"},
    };
    for (const auto& c : cases) {
        const platform::Result<QList<CpioBinEntry>> r =
            cpioBinEntriesFromFiles(dir.path(), {QStringLiteral("real"), QString::fromUtf8(c.name)});
        ASSERT_FALSE(r) << c.name;
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.reason))) << r.error().toStdString();
    }
}

// ---- the extractor against GNU cpio ----

TEST(CpioExtractor, UnpacksWhatGnuCpioWritesInEveryFormat)
{
    const QList<Member> members = {{"back.jpg", 1001}, {"sub", -1}, {"sub/deep.txt", 33, 0600},
                                   {"odd", 1},         {"empty", 0}, {"link-of-odd", 0, 0644, "odd"}};
    for (const char* format : {"bin", "odc", "newc", "crc"}) {
        SCOPED_TRACE(format);
        QTemporaryDir src, ours, theirs;
        makeMembers(src.path(), members);
        platform::ProgramRun run;
        run.program = QStringLiteral("cpio");
        run.args = {QStringLiteral("-o"), QStringLiteral("--quiet"), QStringLiteral("-H"), QString::fromLatin1(format)};
        run.workFolder = src.path();
        run.stdinData = (namesOf(members).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        run.stdoutFile = src.path() + QStringLiteral("/../") + QFileInfo(src.path()).fileName() + QStringLiteral(".cpio");
        const QString archive = run.stdoutFile;
        const platform::Result<platform::ProgramOutcome> made = platform::runProgram(run);
        ASSERT_TRUE(made && made->succeeded());

        const platform::Result<CpioInspection> got = extractCpioArchive(archive, ours.path());
        ASSERT_TRUE(got) << got.error().toStdString();
        EXPECT_EQ(got->format, QString::fromLatin1(format));
        // In archive order, as cpio lists it (newc and crc put the links of
        // one file together at the end).
        QByteArray listing;
        ASSERT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-t"), QStringLiteral("--quiet"), QStringLiteral("-F"),
                                                   archive},
                          src.path(), &listing),
                  0);
        EXPECT_EQ(got->members.join(QLatin1Char('\n')) + QLatin1Char('\n'), QString::fromUtf8(listing));
        QStringList sorted = got->members;
        sorted.sort();
        QStringList expected = namesOf(members);
        expected.sort();
        EXPECT_EQ(sorted, expected);
        ASSERT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("--quiet"),
                                                   QStringLiteral("-F"), archive},
                          theirs.path()),
                  0);
        // The same files with the same data (a hard link's data included,
        // which newc and crc carry with the last link only) and modes.
        EXPECT_EQ(folderFiles(ours.path()), folderFiles(theirs.path()));
        EXPECT_EQ(folderFiles(ours.path()), folderFiles(src.path()));
        for (const Member& m : members) {
            const QFileInfo a(ours.path() + QLatin1Char('/') + QString::fromUtf8(m.name));
            EXPECT_FALSE(a.isSymLink()) << m.name;
            EXPECT_EQ(a.isDir(), m.size < 0) << m.name;
            EXPECT_EQ(a.permissions(),
                      QFileInfo(theirs.path() + QLatin1Char('/') + QString::fromUtf8(m.name)).permissions())
                << m.name;
        }
        QFile::remove(archive);
    }
}

TEST(CpioExtractor, ChecksTheCrcFormatsSums)
{
    QByteArray archive = buildCpio({{"back.jpg", 0100644, "picture bytes"}}, CpioFormat::Crc);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.cpio");
    ASSERT_TRUE(writeTestFile(path, archive));
    ASSERT_TRUE(inspectCpioArchive(path));
    archive[archive.indexOf("picture")] = 'P';
    ASSERT_TRUE(writeTestFile(path, archive));
    const platform::Result<CpioInspection> r = extractCpioArchive(path, dir.path() + QStringLiteral("/out"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(QStringLiteral("\"back.jpg\" 的校验和不符"))) << r.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/out")));
}

TEST(CpioExtractor, NeverFollowsOrReplacesWhatIsThere)
{
    // A link in the target folder that leads outside, and a file already
    // there: members that would pass through or onto them are refused, and
    // nothing outside changes.
    QTemporaryDir outside, target;
    ASSERT_TRUE(writeTestFile(outside.path() + QStringLiteral("/keep.txt"), "outside"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(target.path() + QStringLiteral("/away")).constData()),
              0);
    ASSERT_TRUE(writeTestFile(target.path() + QStringLiteral("/there.txt"), "there"));
    const struct {
        QList<CpioMember> members;
        const char* reason;
    } cases[] = {
        {{{"away/keep.txt", 0100644, "replaced"}}, "\"away\" 挡在路上"},
        {{{"away/new.txt", 0100644, "new"}}, "\"away\" 挡在路上"},
        {{{"away", 040755, {}}}, "\"away\" 挡在路上"},
        {{{"there.txt", 0100644, "replaced"}}, "\"there.txt\" 无法写入"},
        {{{"there.txt/x", 0100644, "x"}}, "\"there.txt\" 挡在路上"},
    };
    const QString archive = outside.path() + QStringLiteral("/../hostile.cpio");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_TRUE(writeTestFile(archive, buildCpio(c.members, CpioFormat::BinLittle)));
        const platform::Result<CpioInspection> r = extractCpioArchive(archive, target.path());
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.reason))) << r.error().toStdString();
        EXPECT_EQ(folderFiles(outside.path()), (QMap<QString, QByteArray>{{QStringLiteral("keep.txt"), "outside"}}));
        EXPECT_EQ(readTestFile(target.path() + QStringLiteral("/there.txt")), QByteArray("there"));
    }
    QFile::remove(archive);
}

// The archive's reasons are the program's own texts: Chinese, and English
// with the English translation; a reason completing "压缩包…" reads whole in
// the theme's unpacking message in both languages.
TEST(CpioReasons, AreInTheUsersLanguage)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data/");
    const QString theme = dir.path() + QStringLiteral("/theme");
    ASSERT_TRUE(QDir().mkpath(data));
    const QByteArray whole = buildCpio({{"back.jpg", 0100644, QByteArray(600, 'b')}}, CpioFormat::BinLittle);
    auto unpacked = [&](const QByteArray& archive) {
        writeTestFile(data + QStringLiteral("MSG"), archive);
        QDir(theme).removeRecursively();
        const platform::Result<void> r = unpackThemeArchive(theme, data);
        return r ? QString() : r.error();
    };
    const QString tree = dir.path() + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(tree));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree + QStringLiteral("/pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        std::function<QString()> reason;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"an empty archive", [&] { return unpacked({}); }, "压缩包是空的。", "The archive is empty."},
        {"a cut archive", [&] { return unpacked(whole.left(200)); }, "压缩包在成员 \"back.jpg\" 处被截断。",
         "The archive is truncated in member \"back.jpg\"."},
        {"a member named twice",
         [&] { return unpacked(buildCpio({{"back.jpg", 0100644, "a"}, {"./BACK.jpg", 0100644, "b"}}, CpioFormat::Odc)); },
         "压缩包成员 \"./BACK.jpg\" 出现了两次。", "The archive member \"./BACK.jpg\" appears twice."},
        {"a member leading up",
         [&] { return unpacked(buildCpio({{"../up.txt", 0100644, "x"}}, CpioFormat::Newc)); },
         "压缩包成员 \"../up.txt\" 名字里有“..”。", "The archive member \"../up.txt\" has a \"..\" part in its name."},
        {"a member to pack that is gone",
         [&] {
             const platform::Result<QList<CpioBinEntry>> r = cpioBinEntriesFromFiles(tree, {QStringLiteral("gone")});
             return r ? QString() : r.error();
         },
         "成员 \"gone\" 不存在", "member \"gone\" is missing"},
        {"an unpacked pipe",
         [&] {
             const platform::Result<void> r = checkExtractedTree(tree);
             return r ? QString() : r.error();
         },
         "\"pipe\" 不是普通文件或文件夹", "\"pipe\" is not a plain file or folder"},
    };
    auto hasHan = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/kestovan_en.qm")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chinese = c.reason();
        EXPECT_TRUE(chinese.contains(QString::fromUtf8(c.chinese))) << chinese.toStdString();
        // Apart from the quoted names and paths, no English is left.
        QString words = chinese.section(QStringLiteral("\n\n"), -1);
        words.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[a-z]{3,}")))) << chinese.toStdString();

        ASSERT_TRUE(QCoreApplication::installTranslator(&english));
        const QString translated = c.reason();
        QCoreApplication::removeTranslator(&english);
        EXPECT_TRUE(translated.contains(QString::fromUtf8(c.english))) << translated.toStdString();
        EXPECT_FALSE(hasHan(translated)) << translated.toStdString();
    }
}
