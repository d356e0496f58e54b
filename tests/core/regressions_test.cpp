// Faults found by the fuzz targets (tests/fuzz) and the hostile-input work,
// each kept as an ordinary test with the input that showed it.
#include "archives.h"
#include "textfiles.h"

#include "core/pictures/BmpCodec.h"
#include "core/pictures/Pictures.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/FileNames.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeConfig.h"
#include "core/formats/IniFile.h"
#include "core/formats/CpioArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// fuzz_theme_config: when the first bracketed text of gfxboot.cfg lay outside
// a header line, the section check rewrote the file at every load, one more
// line end longer each time, although no header needed renaming.
// fuzz_cpio: a file member whose name ends with "/" (or "/.") was extracted
// under the name without it, while list.txt kept the name as written, which
// the next save then could not pack.
TEST(Regressions, FileMemberWithAFoldersNameIsRefused)
{
    QTemporaryDir dir;
    for (const char* name : {"sub/", "back.jpg/", "a/.", "%u/"}) {
        const QString archive = dir.filePath(QStringLiteral("a.cpio"));
        ASSERT_TRUE(writeTestFile(archive, buildCpio({{"back.jpg", 0100644, "x"}, {name, 0100644, "f"}},
                                                     CpioFormat::BinLittle)));
        const platform::Result<CpioInspection> r = extractCpioArchive(archive, dir.filePath(QStringLiteral("out")));
        ASSERT_FALSE(r) << name;
        EXPECT_TRUE(r.error().contains(QStringLiteral("是文件，却用了文件夹的名字"))) << r.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out")))) << name;
        // As a folder the same name is fine.
        ASSERT_TRUE(writeTestFile(archive, buildCpio({{"other.jpg", 0100644, "x"}, {name, 040755, {}}},
                                                     CpioFormat::BinLittle)));
        EXPECT_TRUE(inspectCpioArchive(archive)) << name;
    }
}

TEST(Regressions, GfxbootCfgLoadedAgainAndAgainStaysAsTheFirstLoadLeftIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gfxboot.cfg"));
    const struct {
        const char* what;
        QByteArray file;
        double menuX; // 800 x 600; 0: not looked at
    } cases[] = {
        {"two bracketed texts on the first line", "[Config] [x]\r\nmenu_text_normal=red\r\nmenu_start_x=100\r\n",
         0},
        {"a bracketed value before the header", "help=[F1]\r\n[Config]\r\nmenu_start_x=100\r\n", 113},
        {"a bracketed value before a header to rename", "help=[F1]\r\n[Main]\r\nmenu_start_x=100\r\n", 113},
        {"a header in other letter case", "[CONFIG]\nmenu_start_x=100\n", 113},
        {"no bracketed text at all", "menu_start_x=100", 113},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.file);
        ThemeSettings first = settingsForScreen(800, 600);
        ASSERT_TRUE(loadThemeConfig(first, path));
        const QByteArray afterFirst = readTestFile(path);
        for (int i = 0; i < 3; ++i) {
            ThemeSettings again = settingsForScreen(800, 600);
            ASSERT_TRUE(loadThemeConfig(again, path));
            EXPECT_EQ(readTestFile(path), afterFirst) << "load " << i + 2 << " changed the file";
            EXPECT_EQ(again.menuX, first.menuX);
        }
        if (c.menuX != 0) {
            EXPECT_EQ(first.menuX, c.menuX);
        }
    }
}

// fuzz_ini: a key made only of the ideographic space U+3000 was kept by the
// reader, which trimmed ASCII blanks, while the writer's name cleaning took
// every Unicode space off, so writing the key added an empty key and reading
// it gave the old value. Reader and writer now trim the space and the tab
// only; a name or value with U+3000 at either end keeps it.
TEST(Regressions, KeyOfIdeographicSpacesReadsBackWhatWasWritten)
{
    const struct {
        const char* what;
        QByteArray file;
        QString section;
        QString key;
    } cases[] = {
        {"GB18030 file, empty section name", QByteArray("\x5b\x5d\x0a\xa1\xa1\x3d", 6), QString(),
         QStringLiteral("\u3000")},
        {"UTF-8 file", "[s]\n\xe3\x80\x80=1\n", QStringLiteral("s"), QStringLiteral("\u3000")},
        {"item name with an ideographic space at its end", "[Kestovan]\r\n\xe9\xa1\xb9\xe3\x80\x80=0\r\n",
         QStringLiteral("Kestovan"), QStringLiteral("\u9879\u3000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = IniFile::fromBytes(c.file);
        ASSERT_EQ(ini.keys(c.section), QStringList{c.key});
        ini.write(c.section, c.key, QStringLiteral("v42"));
        EXPECT_EQ(ini.read(c.section, c.key, QString()), QStringLiteral("v42"));
        EXPECT_EQ(ini.keys(c.section), QStringList{c.key}) << "no second key was added";
        const IniFile again = IniFile::fromBytes(ini.bytes());
        EXPECT_EQ(again.read(c.section, c.key, QString()), QStringLiteral("v42"));
    }
    // A name with U+3000 inside a key is not the same key as one without it.
    IniFile ini = IniFile::fromBytes("[s]\r\nk=1\r\n");
    ini.write(QStringLiteral("s"), QStringLiteral("k\u3000"), QStringLiteral("2"));
    EXPECT_EQ(ini.read(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.read(QStringLiteral("s"), QStringLiteral("k\u3000"), QString()), QStringLiteral("2"));
    // Space and tab stay blanks around names and values.
    ini.write(QStringLiteral(" s\t"), QStringLiteral("\tk "), QStringLiteral(" 3"));
    EXPECT_EQ(ini.bytes(), QByteArray("[s]\r\nk=3\r\nk\xe3\x80\x80=2\r\n"));
}

// fuzz_ini: a file whose last line ends with a lone CR read that line's value
// with the CR once CR stopped counting as a blank; a key added after it made
// the CR half of a CR LF, and the value read changed. A CR that ends the file
// ends its line, and a key added after it completes the CR LF.
TEST(Regressions, LastLineEndingWithACrKeepsItsValueWhenAKeyIsAdded)
{
    const QByteArray file("[\x0b\xe3\x30\x08\n[NoP[Config]\r\nshow=i0\r", 28);
    for (const bool newSection : {false, true}) {
        IniFile ini = IniFile::fromBytes(file);
        ASSERT_EQ(ini.read(QStringLiteral("NoP[Config"), QStringLiteral("show"), QString()), QStringLiteral("i0"));
        ini.write(newSection ? QStringLiteral("Other") : QStringLiteral("NoP[Config"), QStringLiteral("k"),
                  QStringLiteral("v42"));
        const IniFile again = IniFile::fromBytes(ini.bytes());
        EXPECT_EQ(again.read(QStringLiteral("NoP[Config"), QStringLiteral("show"), QString()), QStringLiteral("i0"));
        EXPECT_TRUE(ini.bytes().startsWith(file + '\n')) << ini.bytes().toHex().constData();
    }
}

// fuzz_menu_file: a menu file with a UTF-8 byte-order mark whose text is not
// UTF-8 (GBK lines pasted into it) is edited as bytes; the walk over its
// GB18030 characters took the mark's last byte and the "t" of "timeout" for
// one character, so the first keyword line was never rewritten although the
// menu reads it.
// fuzz_theme_config: a quoted typeface with a blank at its end keeps the
// blank when read (the quotes go, the inside stays), but values are written
// unquoted and read trimmed, so the blank goes with the next save. The name
// itself, and every other value, survives.
TEST(Regressions, QuotedTypefaceLosesOnlyItsOuterBlanksInASave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gfxboot.cfg"));
    writeBytes(path, "[Config]\r\nmenu_font=\"Noto Sans\t\"\r\nmenu_text_normal=0x00FF00\r\nfont_size=13.5\r\n");
    ThemeSettings first = settingsForScreen(800, 600);
    ASSERT_TRUE(loadThemeConfig(first, path));
    EXPECT_EQ(first.menuFont, QStringLiteral("Noto Sans\t"));
    ASSERT_TRUE(saveThemeConfig(first, path));
    ThemeSettings second = settingsForScreen(800, 600);
    ASSERT_TRUE(loadThemeConfig(second, path));
    EXPECT_EQ(second.menuFont, QStringLiteral("Noto Sans"));
    EXPECT_EQ(second.menuTextColor, first.menuTextColor);
    EXPECT_EQ(second.menuFontSize, first.menuFontSize);
}

TEST(Regressions, MenuFileWithByteOrderMarkAndGbkTextGetsItsFirstLineRewritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MENU.LST"));
    // "title 【01】启动" in GBK: not UTF-8.
    const QByteArray gbkTitle("title \xA1\xBE" "01" "\xA1\xBF\xC6\xF4\xB6\xAF\r\n");
    const QByteArray bom("\xEF\xBB\xBF");
    writeBytes(path, bom + "timeout 5\r\ndefault 0\r\n" + gbkTitle + "default 3\r\n");
    ASSERT_TRUE(updateMenuFile(path, MenuChange{1, 9}));
    // The default line inside the entry is a command of that entry: it stays.
    EXPECT_EQ(readTestFile(path), bom + "timeout 9\r\ndefault 1\r\n" + gbkTitle + "default 3\r\n");
    ThemeSettings s;
    static_cast<void>(readMenuValues(s, path, path));
    EXPECT_EQ(s.timeout, QStringLiteral("9"));
    EXPECT_EQ(s.defaultEntry, QStringLiteral("1"));
    EXPECT_EQ(s.menuTitleCount, 1);
}

// fuzz_bmp, fuzz_picture_files: a BMP with the short 16-byte header of OS/2
// 2.x, ending with the file, had its compression field read from behind the
// end of the data.
TEST(Regressions, ShortOs2BmpHeaderAtTheEndOfTheFile)
{
    const QByteArray found = QByteArray::fromHex("424db6003f007600000028010000100000000800000001000400000000000000")
                                 .left(30);
    // The same header, but a picture size the checks let through.
    QByteArray small = found;
    small[22] = 1;
    small[24] = 0;
    for (const QByteArray& bmp : {found, small}) {
        ASSERT_EQ(bmp.size(), 30);
        const platform::Result<QSize> size = readBmpSize(bmp);
        EXPECT_FALSE(size);
        EXPECT_FALSE(size.error().isEmpty());
        const platform::Result<QImage> img = decodeBmp(bmp);
        EXPECT_FALSE(img);
        EXPECT_FALSE(img.error().isEmpty());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("os2.bmp"));
    writeBytes(path, found);
    const platform::Result<QImage> img = loadPicture(path);
    EXPECT_FALSE(img);
    EXPECT_TRUE(img.error().contains(QDir::toNativeSeparators(path))) << qPrintable(img.error());
}

// kill_during_save_test: a save killed while it copied a result into Custom
// left the partial copy there under a hidden temporary name, for good. The
// copy is now written without a name until it is complete, and temporaries
// that an older interruption left are removed by the next replacement.
TEST(Regressions, InterruptedReplacementLeavesNothingForLong)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("MESSAGE"));
    writeBytes(target, "old archive");
    writeBytes(dir.filePath(QStringLiteral(".MESSAGE.kestovan-tmp-Ab3xZ9")), "partial copy of an interrupted save");
    writeBytes(dir.filePath(QStringLiteral(".MESSAGE.keep")), "not a temporary of ours");
    writeBytes(dir.filePath(QStringLiteral(".MYSET.kestovan-tmp-Qw12er")), "another file's temporary");
    const platform::Result<void> written = platform::writeFileAtomic(target, "new archive");
    ASSERT_TRUE(written) << qPrintable(written.error());
    EXPECT_EQ(readTestFile(target), QByteArray("new archive"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".MESSAGE.keep"), QStringLiteral(".MYSET.kestovan-tmp-Qw12er"),
                                 QStringLiteral("MESSAGE")}));
}

// A picture the user picks may be a name that leads to a device with no end
// (or a file that keeps growing after its size was looked at): the read stops
// at its limit instead of taking all memory.
TEST(Regressions, ReadingAFileThatNeverEndsStopsAtTheLimit)
{
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    // Windows makes a shortcut file, not a link to a device.
    if (platform::entryKind(endless) != platform::EntryKind::Link)
        GTEST_SKIP() << "this system has no symbolic link to an endless device";
    const platform::Result<QByteArray> endlessRead = platform::readWholeFile(endless, 1 << 20);
    EXPECT_FALSE(endlessRead);
    EXPECT_TRUE(endlessRead.error().contains(QStringLiteral("太大"))) << qPrintable(endlessRead.error());

    // A file exactly at the limit is read whole; one byte more is refused.
    const QString exact = dir.filePath(QStringLiteral("exact"));
    writeBytes(exact, QByteArray(4096, 'x'));
    const platform::Result<QByteArray> whole = platform::readWholeFile(exact, 4096);
    EXPECT_TRUE(whole) << qPrintable(whole.error());
    EXPECT_EQ(whole ? whole->size() : 0, 4096);
    EXPECT_FALSE(platform::readWholeFile(exact, 4095));
}

} // namespace
