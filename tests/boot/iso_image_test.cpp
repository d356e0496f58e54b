// The boot disc image made in-process, read back by xorriso (the reference
// ISO 9660 reader and writer here): every folder and file with its own name,
// size and bytes, the El Torito entry pointing at the boot file, the boot
// information table a loader such as isolinux reads itself with, and the
// boot screen our disc boots to against the one xorriso's disc boots to.
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "boot/IsoImage.h"
#include "kit.h"
#include "core/platform/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated, and different
// seeds make mixed-up file contents show.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// xorriso on the image; its standard output.
QString xorriso(const QStringList& args)
{
    platform::ProgramRun run;
    run.program = platform::findProgram(QStringLiteral("xorriso"));
    // The names are exchanged as UTF-8 whatever the locale, which the Chinese paths and the
    // fromUtf8 below depend on.
    run.args = QStringList{QStringLiteral("-charset"), QStringLiteral("UTF-8")} + args;
    run.timeoutMs = 60000;
    run.maxOutput = 16 << 20;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    // EXPECT is used because ASSERT needs a function returning void. After a failed start the
    // caller gets an empty string.
    EXPECT_TRUE(r && r->succeeded()) << (r ? r->err.toStdString() : r.error().toStdString());
    // xorriso finds nothing wrong with the image.
    if (r) {
        // xorriso can report a problem and still exit with success, so its messages are searched
        // for the severity words as well.
        for (const char* word : {" : WARNING : ", " : SORRY : ", " : FAILURE : ", " : MISHAP : "})
            EXPECT_FALSE(r->err.contains(word)) << r->err.toStdString();
    }
    return r ? QString::fromUtf8(r->out) : QString();
}

// Reads a little-endian 32-bit number: the bytes 10 00 00 00 in hex give 16. The caller must make
// sure that four bytes exist from at onwards.
quint32 le32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    // The cast to quint8 comes first because a char may be signed: 0xFF would otherwise widen to
    // 0xFFFFFFFF and spoil the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(b[at + i])) << (8 * i);
    return v;
}

// A tree that tries the naming: letter case and two names that fold into
// one short name, Chinese names, dots and blanks, an empty file, a file of
// many sectors, and a folder whose records fill more than one sector.
QList<boot::IsoFile> sample()
{
    // The sizes probe the 2048-byte sector edges: 2048 fills one sector exactly, 4097 runs one
    // byte into a third, and 0 has no data at all.
    QList<boot::IsoFile> files{
        {QStringLiteral("/grldr"), noise(9000, 1)},
        {QStringLiteral("/menu.lst"), "timeout 30\ngfxmenu /boot/kestovan/message\ntitle a\nreboot\n"},
        {QStringLiteral("/boot/kestovan/message"), noise(700000, 2)},
        {QStringLiteral("/Boot/Message"), noise(10, 3)},
        {QStringLiteral("/主题/背景 图片.jpg"), noise(4097, 4)},
        {QStringLiteral("/a.b.c.tar.gz"), noise(2048, 5)},
        {QStringLiteral("/empty"), QByteArray()},
    };
    // An ISO 9660 folder record takes 33 bytes besides its name, so 70 records need over 2310
    // bytes, more than one sector of 2048.
    for (int i = 0; i < 70; ++i)
        files.append({QStringLiteral("/many/entry-number-%1.txt").arg(i), QByteArray::number(i)});
    return files;
}

bool haveXorriso()
{
    return !platform::findProgram(QStringLiteral("xorriso")).isEmpty();
}

} // namespace

// Checks the image in two passes: the listing proves names, sizes and folders, then an extraction
// proves the contents.
TEST(IsoImage, XorrisoReadsEveryFolderAndFileWithItsNameSizeAndBytes)
{
    // A machine without the tool reports the test as skipped, not as failed.
    if (!haveXorriso())
        GTEST_SKIP() << "xorriso is not installed";
    const QList<boot::IsoFile> files = sample();
    // Boots /grldr with a load size of 4 sectors and without the boot information table; the next
    // test varies these two values.
    const platform::Result<QByteArray> image = boot::buildIsoImage(files, {QStringLiteral("/grldr"), 4, false});
    ASSERT_TRUE(image) << image.error().toStdString();
    QTemporaryDir dir;
    const QString iso = dir.path() + QStringLiteral("/t.iso");
    QFile out(iso);
    // A short write would look like a faulty image later, so the full byte count is required here.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(*image) == image->size());
    // Closing flushes what QFile still buffers, before another process opens the file by name.
    out.close();

    // The listing: every file with its size, every folder.
    const QString listing =
        xorriso({QStringLiteral("-indev"), iso, QStringLiteral("-find"), QStringLiteral("/"), QStringLiteral("-exec"),
                 QStringLiteral("lsdl")});
    QMap<QString, qint64> listed;
    QSet<QString> folders;
    // Captures the type letter, the size and the quoted path. A line starting with "-r--r--r--"
    // with size 9000 and ending in '/grldr' yields "-", 9000 and /grldr. The last group runs to
    // the final quote, so blanks in a name are kept.
    static const QRegularExpression line(QStringLiteral(R"(^([d-])\S+\s+\d+\s+\S+\s+\S+\s+(\d+)\s+.*?'(.*)'$)"));
    for (const QString& l : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l);
        // A line of another form stops the test, since skipping it could hide an entry.
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        if (m.captured(1) == QLatin1String("d"))
            folders.insert(m.captured(3));
        else
            listed.insert(m.captured(3), m.captured(2).toLongLong());
    }
    QMap<QString, qint64> expected;
    for (const boot::IsoFile& f : files)
        expected.insert(f.path, f.data.size());
    // Comparing whole maps finds missing files, extra files and wrong sizes at once. The keys are
    // case-sensitive, so a folded name fails too.
    EXPECT_EQ(listed, expected);
    for (const char* f : {"/", "/boot", "/boot/kestovan", "/Boot", "/\u4e3b\u9898", "/many"})
        EXPECT_TRUE(folders.contains(QString::fromUtf8(f))) << f;
    // With the six names found above, a count of six rules out stray folders. /boot and /Boot must
    // both be there as separate entries.
    EXPECT_EQ(folders.size(), 6);

    // The bytes, as xorriso copies them out.
    const QString tree = dir.path() + QStringLiteral("/out");
    // xorriso writes files to the disk only after -osirrox on has allowed it.
    xorriso({QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"), iso, QStringLiteral("-extract"),
             QStringLiteral("/"), tree});
    // The paths in the sample start with a slash, so they can be appended to the output folder
    // directly.
    for (const boot::IsoFile& f : files) {
        QFile copy(tree + f.path);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << f.path.toStdString();
        // Comparing inside EXPECT_TRUE keeps the contents, up to 700000 bytes, out of a failure
        // message.
        EXPECT_TRUE(copy.readAll() == f.data) << f.path.toStdString();
    }
}

// Takes the load size and start sector from xorriso's report, then cuts the boot file out of the
// image at that sector. This ties the boot entry to the actual bytes, and the table is compared
// with values worked out here.
TEST(IsoImage, TheBootEntryLoadsTheBootFileAndItsInformationTableIsRight)
{
    if (!haveXorriso())
        GTEST_SKIP() << "xorriso is not installed";
    struct Case {
        bool infoTable;
        quint16 sectors;
    };
    // Without the table the file must be stored unchanged; with it, both load sizes are tried, so
    // the size in the entry cannot be a constant.
    for (const Case c : {Case{false, 4}, Case{true, 4}, Case{true, 8}}) {
        SCOPED_TRACE(::testing::Message() << "info table " << c.infoTable << ", " << c.sectors << " sectors");
        QList<boot::IsoFile> files = sample();
        // 24 * 1024 + 6 is 24582 bytes, which leaves 2 over after division by 4, so the checksum
        // has to deal with an incomplete last word.
        const QByteArray loader = noise(24 * 1024 + 6, 9); // not a whole number of words
        files.append({QStringLiteral("/isolinux/isolinux.bin"), loader});
        const platform::Result<QByteArray> image =
            boot::buildIsoImage(files, {QStringLiteral("/isolinux/isolinux.bin"), c.sectors, c.infoTable});
        ASSERT_TRUE(image) << image.error().toStdString();
        QTemporaryDir dir;
        const QString iso = dir.path() + QStringLiteral("/t.iso");
        QFile out(iso);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(*image) == image->size());
        out.close();

        // "El Torito boot img :   1  BIOS  y   none  0x0000  0x00      4       LBA"
        const QString report =
            xorriso({QStringLiteral("-indev"), iso, QStringLiteral("-report_el_torito"), QStringLiteral("plain")});
        // The fixed part demands a bootable BIOS entry without emulation, with load segment and
        // system type 0. The two groups are the load size and the start sector.
        static const QRegularExpression entry(
            QStringLiteral(R"(El Torito boot img :\s+1\s+BIOS\s+y\s+none\s+0x0000\s+0x00\s+(\d+)\s+(\d+))"));
        const QRegularExpressionMatch m = entry.match(report);
        ASSERT_TRUE(m.hasMatch()) << report.toStdString();
        // El Torito counts the load size in 512-byte sectors, so 4 stands for 2048 bytes.
        EXPECT_EQ(m.captured(1).toInt(), c.sectors);
        const qint64 lba = m.captured(2).toLongLong();
        // The start address counts 2048-byte sectors: sector 30 would begin at byte 61440.
        const QByteArray onDisc = image->mid(lba * 2048, loader.size());
        if (!c.infoTable) {
            EXPECT_TRUE(onDisc == loader);
            continue;
        }
        // Bytes 8 to 63 hold the table, every other byte is the file's.
        EXPECT_TRUE(onDisc.left(8) == loader.left(8));
        EXPECT_TRUE(onDisc.mid(64) == loader.mid(64));
        // The table's first four words are the sector of the primary volume descriptor, which ISO
        // 9660 puts at 16, then the boot file's sector, its length and its checksum.
        EXPECT_EQ(le32(onDisc, 8), 16u);
        EXPECT_EQ(le32(onDisc, 12), quint32(lba));
        // The length is that of the file itself, 24582 here, without the padding used for the sum.
        EXPECT_EQ(le32(onDisc, 16), quint32(loader.size()));
        QByteArray padded = loader;
        // Fills up to a whole word: 24582 % 4 is 2, so 2 zero bytes are added. The outer remainder
        // turns 4 into 0 for a length that already fits.
        padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
        quint32 sum = 0;
        // The sum starts at byte 64, behind the table, so it does not depend on the table's own
        // contents. It wraps at 32 bits.
        for (qsizetype i = 64; i < padded.size(); i += 4)
            sum += le32(padded, i);
        EXPECT_EQ(le32(onDisc, 20), sum);
        // The four words end at byte 23, and the remaining 40 bytes up to byte 63 must be zero.
        EXPECT_TRUE(onDisc.mid(24, 40) == QByteArray(40, '\0'));
    }
}

// Gives buildIsoImage one faulty tree at a time and expects an error with a text, not an image.
TEST(IsoImage, TreesThatCannotBeWrittenAreRefused)
{
    struct Case {
        const char* what;
        QList<boot::IsoFile> files;
        QString bootPath;
    };
    // The content is a single byte, because these cases turn on the paths alone.
    const auto F = [](const char* path) { return boot::IsoFile{QString::fromUtf8(path), "x"}; };
    // The 151 characters form one path component; the slash is added in the table below.
    const QString longName(151, QLatin1Char('n'));
    // Except in the row about the boot file, the boot path exists, so the refusal has to come from
    // the named fault. The clash between a file and a folder appears in both orders: the file
    // first with /grldr, the folder first with /boot.
    const Case cases[] = {
        {"two files of one path", {F("/grldr"), F("/grldr")}, QStringLiteral("/grldr")},
        {"a file where a folder goes", {F("/grldr"), F("/grldr/x")}, QStringLiteral("/grldr")},
        {"a folder where a file goes", {F("/grldr"), F("/boot/x"), F("/boot")}, QStringLiteral("/grldr")},
        {"no such boot file", {F("/grldr")}, QStringLiteral("/isolinux.bin")},
        {"a name too long", {F("/grldr"), {QLatin1Char('/') + longName, "b"}}, QStringLiteral("/grldr")},
        {"a file with no name", {F("/grldr"), F("/")}, QStringLiteral("/grldr")},
    };
    for (const Case& c : cases) {
        const platform::Result<QByteArray> image = boot::buildIsoImage(c.files, {c.bootPath, 4, false});
        EXPECT_FALSE(image) << c.what;
        if (!image) {
            // The error text is read only when there is an error.
            EXPECT_FALSE(image.error().isEmpty()) << c.what;
        }
    }
}

// The sample kit's saved theme booted from our disc and from xorriso's disc
// of the same files: the settled screens are the same to the byte, with the
// kit's loader (GRUB4DOS) and with isolinux.
TEST(IsoImage, OurDiscBootsToTheScreenXorrisosDiscOfTheSameFilesBootsTo)
{
    const boot::BootTools tools = boot::findBootTools();
    // This test really boots the discs, so it needs the boot tools as well as xorriso.
    if (!haveXorriso() || !tools.ok())
        GTEST_SKIP() << "xorriso, QEMU or syslinux is not installed";
    const platform::Result<QString> grldr = boot::findGrldr(QString::fromUtf8(KESTOVAN_GRLDR_DEFAULT));
    ASSERT_TRUE(grldr) << grldr.error().toStdString();
    const QString kit = sampleKitTemplate();
    const platform::Result<boot::SavedTheme> theme = boot::findSavedTheme(kit);
    ASSERT_TRUE(theme) << theme.error().toStdString();
    QFile menuFile(theme->menuPath);
    ASSERT_TRUE(menuFile.open(QIODevice::ReadOnly));
    // Without its countdown the screen stands still once drawn.
    const QByteArray menu = boot::menuWithoutCountdown(menuFile.readAll());
    // The place of the archive comes from the menu itself, so the tree made for xorriso holds it
    // where the loader will look.
    const platform::Result<QString> archiveOnDisc = boot::gfxmenuPath(menu);
    ASSERT_TRUE(archiveOnDisc) << archiveOnDisc.error().toStdString();
    platform::Result<boot::BootMenu> bootMenu = boot::readBootMenu(theme->menuPath);
    ASSERT_TRUE(bootMenu) << bootMenu.error().toStdString();
    // The isolinux disc is built from this structure and not from the menu text, so its timeout is
    // set separately.
    bootMenu->timeoutSeconds = 0;

    QTemporaryDir dir;
    // QFile::copy creates no folders and does not overwrite, hence the mkpath first; the targets
    // lie in a new temporary folder.
    auto copy = [](const QString& from, const QString& to) {
        return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
    };
    // Unlike copy, this creates no folder, so one must exist before it is called.
    auto write = [](const QString& to, const QByteArray& bytes) {
        QFile f(to);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // One row per loader: ours builds the disc with the code under test, stage lays the same files
    // out in a folder, and xorrisoBoot holds the boot options for making a disc of that folder.
    struct Host {
        const char* name;
        std::function<platform::Result<void>(const QString& iso)> ours;
        std::function<bool(const QString& tree)> stage; // the same files in a folder
        QStringList xorrisoBoot;
    };
    // The lambdas hold references to the locals above, so the table must not outlive this test
    // body.
    const Host hosts[] = {
        {"GRUB4DOS",
         [&](const QString& iso) { return boot::makeGrub4dosDisc(tools, *grldr, theme->archivePath, menu, iso); },
         [&](const QString& tree) {
             // The order matters: copying grldr creates the tree folder that writing menu.lst then
             // needs.
             return copy(*grldr, tree + QStringLiteral("/grldr")) && write(tree + QStringLiteral("/menu.lst"), menu)
                 && copy(theme->archivePath, tree + *archiveOnDisc);
         },
         {QStringLiteral("-b"), QStringLiteral("grldr"), QStringLiteral("-no-emul-boot"),
          QStringLiteral("-boot-load-size"), QStringLiteral("4"), QStringLiteral("-R"), QStringLiteral("-J")}},
        {"isolinux",
         [&](const QString& iso) { return boot::makeBootDisc(tools, theme->archivePath, *bootMenu, iso); },
         [&](const QString& tree) {
             // Here too a copy comes before the write, so the isolinux folder exists when
             // isolinux.cfg is written.
             const QString d = tree + QStringLiteral("/isolinux/");
             bool ok = copy(theme->archivePath, d + QStringLiteral("msg"))
                 && copy(tools.isolinuxBin, d + QStringLiteral("isolinux.bin"))
                 && write(d + QStringLiteral("isolinux.cfg"), boot::isolinuxConfig(*bootMenu));
             // After the first failure the remaining copies are skipped, and the false result
             // fails the assertion on stage.
             for (const char* m : {"ldlinux.c32", "libcom32.c32", "libutil.c32", "gfxboot.c32"})
                 ok = ok && copy(tools.modulesDir + QLatin1Char('/') + QLatin1String(m), d + QLatin1String(m));
             return ok;
         },
         {QStringLiteral("-b"), QStringLiteral("isolinux/isolinux.bin"), QStringLiteral("-c"),
          QStringLiteral("isolinux/boot.cat"), QStringLiteral("-no-emul-boot"), QStringLiteral("-boot-load-size"),
          QStringLiteral("4"), QStringLiteral("-boot-info-table")}},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        // The loader's name is part of each path, so the second round does not meet files left by
        // the first.
        const QString ours = dir.path() + QStringLiteral("/%1-ours.iso").arg(QLatin1String(host.name));
        const QString theirs = dir.path() + QStringLiteral("/%1-xorriso.iso").arg(QLatin1String(host.name));
        const QString tree = dir.path() + QStringLiteral("/%1-tree").arg(QLatin1String(host.name));
        const platform::Result<void> made = host.ours(ours);
        ASSERT_TRUE(made) << made.error().toStdString();
        ASSERT_TRUE(host.stage(tree));
        // In this mode xorriso takes mkisofs options, and the boot file is named relative to the
        // root of the tree.
        xorriso(QStringList{QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                            QStringLiteral("-o"), theirs}
                + host.xorrisoBoot + QStringList{tree});
        QImage frames[2];
        for (int i = 0; i < 2; ++i) {
            // The machine lives for one pass of the loop, so the second disc starts on a new one;
            // the frame is kept outside to outlast it.
            boot::BootMachine machine;
            const platform::Result<void> started = machine.start(tools, i == 0 ? ours : theirs);
            ASSERT_TRUE(started) << started.error().toStdString();
            const boot::BootMachine::Wait w = machine.waitForScreen(30000, {}, 800);
            // A picture that is still changing cannot be compared, so an unsettled screen ends the
            // test with the disc named.
            ASSERT_TRUE(w.stable) << (i == 0 ? "ours " : "xorriso's ") << w.error.toStdString();
            frames[i] = w.frame;
        }
        // Two boots that stopped at the same text screen, or two empty images, would compare
        // equal; the 800 by 600 size rules those out.
        EXPECT_EQ(frames[0].size(), QSize(800, 600));
        EXPECT_TRUE(frames[0] == frames[1]) << "the boot screens differ";
    }
}
