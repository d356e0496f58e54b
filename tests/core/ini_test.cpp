// The private-profile INI rules the kit's settings files rely on, on real
// files in temporary folders.
#include "core/formats/ThemeConfig.h"
#include "core/formats/IniFile.h"
#include "core/formats/IniValue.h"
#include "core/platform/FileAttributes.h"
#include "core/session/CaseFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "textfiles.h"

#include <gtest/gtest.h>

namespace {

// Hidden names are listed too, so comparing this list with an expected one also shows a temporary
// file left behind. The order is by name, which makes the comparison repeatable.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One file text and one lookup in it. The bytes go to the reader as they stand, so a row controls
// line ends, blanks and byte-order mark exactly.
struct ReadCase {
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    QString expected; // "DEF" when the default is expected
};

TEST(IniFileTest, ReadingRules)
{
    // 3000 characters lie well above the 2047 that a read returns, so the last row shows the value
    // cut, not refused: 2047 times "v" comes back and the other 953 are dropped.
    const QByteArray longValue(3000, 'v');
    // Where a name occurs twice, the two values differ (1 and 2), so the result tells which one
    // was found. The row with keys before any section also guards against such a key slipping into
    // the section that follows it.
    const ReadCase cases[] = {
        {"section and key match in any letter case", "[CONFIG]\r\nMenu_Font=abc\r\n", "config", "MENU_FONT",
         QStringLiteral("abc")},
        {"missing key gives the default", "[Config]\r\na=1\r\n", "Config", "b", QStringLiteral("DEF")},
        {"missing section gives the default", "[Config]\r\na=1\r\n", "Other", "a", QStringLiteral("DEF")},
        {"empty file gives the default", "", "Config", "a", QStringLiteral("DEF")},
        {"value and name trimmed", "[A]\r\n  k \t=   v  v \t\r\n", "A", "k", QStringLiteral("v  v")},
        {"double quotes removed", "[A]\r\nk=\" a b \"\r\n", "A", "k", QStringLiteral(" a b ")},
        {"single quotes removed", "[A]\r\nk='x'\r\n", "A", "k", QStringLiteral("x")},
        {"unmatched quotes kept", "[A]\r\nk=\"x'\r\n", "A", "k", QStringLiteral("\"x'")},
        {"present empty value is empty, not the default", "[A]\r\nk=\r\n", "A", "k", QString()},
        {"equals sign inside the value", "[A]\r\nk=a=b\r\n", "A", "k", QStringLiteral("a=b")},
        {"first section of a name wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", QStringLiteral("1")},
        {"first key of a name wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", QStringLiteral("1")},
        {"keys before any section belong to none", "k=1\r\n[A]\r\n", "A", "k", QStringLiteral("DEF")},
        {"comment line is no key", "[A]\r\n;k=1\r\n", "A", ";k", QStringLiteral("DEF")},
        {"line without equals sign is no key", "[A]\r\nk\r\n", "A", "k", QStringLiteral("DEF")},
        {"header with blanks inside the brackets", "[ Config ]\r\nk=1\r\n", "Config", "k", QStringLiteral("1")},
        {"LF line ends", "[A]\nk=1\nj=2\n", "A", "j", QStringLiteral("2")},
        {"byte-order mark before the first header", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", QStringLiteral("1")},
        {"key of the next section not seen", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", QStringLiteral("DEF")},
        {"text read up to 2047 characters", "[A]\r\nk=" + longValue + "\r\n", "A", "k", QString(2047, u'v')},
    };
    for (const ReadCase& c : cases) {
        const IniFile ini = IniFile::fromBytes(c.file);
        // "DEF" stands in no file of the table, so getting it back means that nothing was found.
        // Comparing QString treats null and empty as equal, so the row with the present empty
        // value checks for empty text and not for a particular kind of it.
        EXPECT_EQ(ini.read(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("DEF")), c.expected)
            << c.what;
    }
}

// The file before and after one write. "after" is compared byte for byte, so a row also fixes what
// must stay: comments, blank lines, spelling of names and line ends.
struct WriteCase {
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

TEST(IniFileTest, WritingKeepsEveryOtherByte)
{
    // In the first row the value is everything after the equals sign and its blanks, "old ; x", so
    // the would-be comment goes with the old value while the indent and "k = " stay. A new line
    // takes the line end the file already uses, and CR LF when the file is empty.
    const WriteCase cases[] = {
        {"existing value replaced in place", "; top\r\n[A]\r\n  k = old ; x\r\nz=1\r\n\r\n[B]\r\nk=2\r\n", "a", "K",
         "new", "; top\r\n[A]\r\n  k = new\r\nz=1\r\n\r\n[B]\r\nk=2\r\n"},
        {"existing key in other letter case keeps its spelling", "[config]\r\nMENU_FONT=a\r\n", "Config",
         "menu_font", "b", "[config]\r\nMENU_FONT=b\r\n"},
        {"trailing blanks after the value stay", "[A]\r\nk=old  \r\n", "A", "k", "new", "[A]\r\nk=new  \r\n"},
        {"missing key goes after the last key line of its section",
         "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n", "A", "k", "v",
         "[A]\r\nx=1\r\nk=v\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
        {"section without keys gets the key right after its header", "[A]\r\n[B]\r\n", "A", "k", "v",
         "[A]\r\nk=v\r\n[B]\r\n"},
        {"last line without line end", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"missing section goes to the end", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"LF file keeps LF, end without line end", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
        {"empty file", "", "Config", "k", "v", "[Config]\r\nk=v\r\n"},
        {"same value leaves the bytes alone", "[A]\r\nk =  v\r\n", "A", "k", "v", "[A]\r\nk =  v\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "2", "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
        {"leading blanks of a value dropped", "[A]\r\n", "A", "k", "  v", "[A]\r\nk=v\r\n"},
        {"line breaks in a value cannot add lines", "[A]\r\n", "A", "k", "x\r\ny=1", "[A]\r\nk=x  y=1\r\n"},
    };
    for (const WriteCase& c : cases) {
        IniFile ini = IniFile::fromBytes(c.before);
        ini.write(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        // Checked before the value is read back, because a read alone would not notice damage to
        // other lines.
        EXPECT_EQ(ini.bytes(), c.after) << c.what;
        // The expected text repeats what writing does to a value: each CR and each LF becomes one
        // blank, then the ends are trimmed. "x\r\ny=1" thus reads back as "x  y=1" with two
        // blanks, and "  v" as "v".
        EXPECT_EQ(ini.read(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("DEF")),
                  QString::fromUtf8(c.value).replace(u'\r', u' ').replace(u'\n', u' ').trimmed())
            << c.what;
    }
}

TEST(IniFileTest, NamesFromOutsideStayOnTheirLine)
{
    IniFile ini = IniFile::fromBytes("[A]\r\nk=1\r\n");
    // Written unchanged, this section name would end its own header line and open a second [A]. CR
    // and LF turn into two blanks instead, and the LF in the key into one.
    ini.write(QStringLiteral("New\r\n[A]"), QStringLiteral("x\ny"), QStringLiteral("2"));
    EXPECT_EQ(ini.bytes(), QByteArray("[A]\r\nk=1\r\n[New  [A]]\r\nx y=2\r\n"));
    // The lookup must treat names as the write does: asked for with the original line breaks, the
    // value is still found under the flattened name.
    EXPECT_EQ(ini.read(QStringLiteral("New\r\n[A]"), QStringLiteral("x\ny"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ini.read(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));

    // A lone CR inside a name in the file: that section is the one written to.
    IniFile cr = IniFile::fromBytes("[a\rb]\r\nk=1\r\n");
    // If the CR were flattened in the requested name but not in the name from the file, the two
    // would not match and a second section would be added at the end. The new key landing right
    // below k=1 shows that they do match.
    cr.write(QStringLiteral("a\rb"), QStringLiteral("n"), QStringLiteral("2"));
    EXPECT_EQ(cr.bytes(), QByteArray("[a\rb]\r\nk=1\r\nn=2\r\n"));
    EXPECT_EQ(cr.read(QStringLiteral("a\rb"), QStringLiteral("k"), QString()), QStringLiteral("1"));
}

TEST(IniFileTest, SectionsAndKeysInFileOrder)
{
    // The last line lacks its closing bracket, and [b] repeats [B] in another letter case, so both
    // the rule for broken headers and the one for repeated names are met here.
    const IniFile ini = IniFile::fromBytes("[B]\r\nz=1\r\ny=2\r\nZ=3\r\n[A]\r\n[b]\r\nw=1\r\n[C\r\n");
    // A repeated section is listed once, in the spelling and at the place of its first header.
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    // Z is dropped as a repeat of z. The w of the second [b] is missing because keys come from the
    // first section of a name, just as values do in a read.
    EXPECT_EQ(ini.keys(QStringLiteral("b")), (QStringList{QStringLiteral("z"), QStringLiteral("y")}));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("a")));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("C")));
    EXPECT_TRUE(ini.hasKey(QStringLiteral("B"), QStringLiteral("Y")));
    // A key that a read could not reach must not be reported as present, so w under the second [b]
    // does not count.
    EXPECT_FALSE(ini.hasKey(QStringLiteral("B"), QStringLiteral("w")));
}

TEST(IniFileTest, Gb18030FileReadAndWrittenInItsEncoding)
{
    // A Chinese kit's file: GBK bytes, not valid UTF-8.
    const QByteArray before = gbk(u8("; 设置\r\n[配置]\r\n字体=黑体\r\n"));
    IniFile ini = IniFile::fromBytes(before);
    // The encoding is taken from the bytes: text that is not valid UTF-8 is treated as GB18030,
    // and the later writes have to stay in it.
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Gb18030);
    EXPECT_EQ(ini.read(u8("配置"), u8("字体"), QString()), u8("黑体"));

    ini.write(u8("配置"), u8("字体"), u8("宋体"));
    // The key is new, so its name as well as its value has to be encoded like the file. UTF-8
    // bytes here would mix two encodings in one file.
    ini.write(u8("配置"), u8("大小"), u8("12"));
    EXPECT_EQ(ini.bytes(), gbk(u8("; 设置\r\n[配置]\r\n字体=宋体\r\n大小=12\r\n")));

    // 0x5D (']') can be the second byte of a GBK character: "癩" is B0 5D.
    const IniFile trail = IniFile::fromBytes(gbk(u8("[A癩]\r\nk=1\r\n[B癩\r\nj=2\r\n")));
    // Searching bytes for 0x5D would close the header "[B癩" inside its last character and make a
    // section of it. Read as characters, that line has no closing bracket and is no header.
    EXPECT_EQ(trail.sections(), QStringList{u8("A癩")});
    // Since the broken header opens no section, j=2 below it still belongs to the section before.
    EXPECT_EQ(trail.read(u8("A癩"), QStringLiteral("j"), QStringLiteral("DEF")), QStringLiteral("2"));

    // Nothing in an empty file points to an encoding, so UTF-8 without a mark is the answer, and
    // this is what a new file is written in.
    EXPECT_EQ(IniFile::fromBytes(QByteArray()).encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(IniFile::fromBytes("\xEF\xBB\xBFk=1").encoding(), IniFile::Encoding::Utf8Bom);
}

TEST(IniValueTest, TypedReadsFollowTheIniReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("MYSET"));
    writeBytes(file, "[Items]\r\nhex=0x1F\r\nzero=0\r\nneg=-12\r\nword=yes\r\nempty=\r\nnum=12abc\r\n"
                     "float=2.5\r\nwhen=2024-03-05T06:07:08\r\ntext= hello \r\n");
    const QString sec = QStringLiteral("items");
    auto read = [&](const char* key, IniValueType t, const QVariant& def) {
        return readIniValue(file, sec, QString::fromLatin1(key), t, def);
    };
    EXPECT_EQ(read("hex", IniValueType::Bool, false), QVariant(true));
    EXPECT_EQ(read("zero", IniValueType::Bool, true), QVariant(false));
    EXPECT_EQ(read("word", IniValueType::Bool, true), QVariant(true));
    EXPECT_EQ(read("word", IniValueType::Bool, false), QVariant(false));
    EXPECT_EQ(read("missing", IniValueType::Bool, true), QVariant(true));
    EXPECT_EQ(read("hex", IniValueType::Integer, 7), QVariant(31));
    EXPECT_EQ(read("neg", IniValueType::Integer, 7), QVariant(-12));
    EXPECT_EQ(read("num", IniValueType::Integer, 7), QVariant(7));
    EXPECT_EQ(read("empty", IniValueType::Integer, 7), QVariant(7));
    EXPECT_EQ(read("float", IniValueType::Float, 1.0), QVariant(2.5));
    EXPECT_EQ(read("word", IniValueType::Float, 1.5), QVariant(1.5));
    EXPECT_EQ(read("text", IniValueType::String, QStringLiteral("d")), QVariant(QStringLiteral("hello")));
    EXPECT_EQ(read("empty", IniValueType::String, QStringLiteral("d")), QVariant(QString()));
    EXPECT_EQ(read("missing", IniValueType::String, QStringLiteral("d")), QVariant(QStringLiteral("d")));
    EXPECT_EQ(read("when", IniValueType::DateTime, QVariant()),
              QVariant(QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8))));
    EXPECT_EQ(read("when", IniValueType::Date, QVariant()), QVariant(QDate(2024, 3, 5)));
    EXPECT_FALSE(readIniValue(file, sec, QStringLiteral("hex"), static_cast<IniValueType>(9), 1).isValid());
    EXPECT_EQ(readIniValue(dir.filePath(QStringLiteral("none.ini")), sec, QStringLiteral("hex"),
                           IniValueType::Integer, 5),
              QVariant(5));
}

TEST(IniValueTest, PathWithDotDotReadsTheSameAndLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString file = dir.filePath(QStringLiteral("Config.ini"));
    writeBytes(file, "[Item1]\r\nName=abc\r\nChecked=1\r\n");
    const QStringList before = entries(dir.path());
    const QString dotted = dir.filePath(QStringLiteral("sub/../Config.ini"));
    for (const auto type : {IniValueType::String, IniValueType::Bool}) {
        const char* key = type == IniValueType::String ? "Name" : "Checked";
        EXPECT_EQ(readIniValue(dotted, QStringLiteral("Item1"), QString::fromLatin1(key), type, QVariant()),
                  readIniValue(file, QStringLiteral("Item1"), QString::fromLatin1(key), type, QVariant()));
    }
    EXPECT_EQ(readIniValue(dotted, QStringLiteral("item1"), QStringLiteral("name"), IniValueType::String,
                           QVariant()),
              QVariant(QStringLiteral("abc")));
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(entries(dir.filePath(QStringLiteral("sub"))).isEmpty());
}

TEST(IniValueTest, WritesTypedValuesAtomically)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("MYSET"));
    writeBytes(file, "; kit settings\r\n[Items]\r\nA=0\r\n\r\n[Other]\r\nx=y\r\n");
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("items"), QStringLiteral("a"), true, IniValueType::Bool));
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("Items"), QStringLiteral("B"), false, IniValueType::Bool));
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("Items"), QStringLiteral("N"), 42, IniValueType::Integer));
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("Items"), QStringLiteral("F"), 226.56, IniValueType::Float));
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("Items"), QStringLiteral("S"), u8("名称"), IniValueType::String));
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("Items"), QStringLiteral("X"), 1, static_cast<IniValueType>(7)));
    EXPECT_EQ(readBytes(file), QByteArray("; kit settings\r\n[Items]\r\nA=1\r\nB=0\r\nN=42\r\nF=226.56\r\nS=")
                                   + u8("名称").toUtf8() + "\r\n\r\n[Other]\r\nx=y\r\n");
    // Written through a name of another letter case, as the folder resolves
    // it: still one file.
    ASSERT_TRUE(writeIniValue(CaseFolder(dir.path()).file(QStringLiteral("myset")), QStringLiteral("Items"),
                              QStringLiteral("A"), false, IniValueType::Bool));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("MYSET")});
    EXPECT_EQ(readIniValue(file, QStringLiteral("Items"), QStringLiteral("A"), IniValueType::Bool, true),
              QVariant(false));

    const QDateTime when(QDate(2023, 1, 2), QTime(3, 4, 5));
    ASSERT_TRUE(writeIniValue(file, QStringLiteral("T"), QStringLiteral("When"), when, IniValueType::DateTime));
    EXPECT_EQ(readIniValue(file, QStringLiteral("T"), QStringLiteral("When"), IniValueType::DateTime, QVariant()),
              QVariant(when));
    const platform::Result<void> word =
        writeIniValue(file, QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("word"), IniValueType::Integer);
    ASSERT_FALSE(word);
    EXPECT_EQ(word.error(), QStringLiteral("“word”不是有效的整数。"));
}

TEST(IniValueTest, ReadOnlyFileMissingFolderAndUnwritablePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A read-only file: the permission is cleared, then the value written.
    const QString ro = dir.filePath(QStringLiteral("ro.ini"));
    writeBytes(ro, "[A]\r\nk=0\r\n");
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(writeIniValue(ro, QStringLiteral("A"), QStringLiteral("k"), true, IniValueType::Bool));
    EXPECT_EQ(readBytes(ro), QByteArray("[A]\r\nk=1\r\n"));
    EXPECT_TRUE(QFile::permissions(ro) & QFileDevice::WriteOwner);

    // clearFileAttributes alone, and on a missing file.
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner));
    clearFileAttributes(ro, 0);
    EXPECT_FALSE(QFile::permissions(ro) & QFileDevice::WriteOwner);
    clearFileAttributes(ro, 1);
    EXPECT_TRUE(QFile::permissions(ro) & QFileDevice::WriteOwner);
    clearFileAttributes(dir.filePath(QStringLiteral("nothing")), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nothing"))));

    // A missing folder is created with its parents; the new file is UTF-8
    // without byte-order mark.
    const QString deep = dir.filePath(QStringLiteral("a/b/c/MYSET"));
    ASSERT_TRUE(writeIniValue(deep, QStringLiteral("Items"), QStringLiteral("Name"), u8("黑体"), IniValueType::String));
    EXPECT_EQ(readBytes(deep), QByteArray("[Items]\r\nName=") + u8("黑体").toUtf8() + "\r\n");

    // A folder that cannot exist (its parent is a file): an error naming the file.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    writeBytes(blocker, "x");
    const QString impossible = blocker + QStringLiteral("/sub/set.ini");
    const platform::Result<void> folderless =
        writeIniValue(impossible, QStringLiteral("A"), QStringLiteral("k"), 1, IniValueType::Integer);
    ASSERT_FALSE(folderless) << "no error raised";
    // Paths in messages are written as the system writes them: on Windows
    // with backslashes (C:\Users\...), never with the "/" the code uses.
    const auto asSystemWrites = [](QString path) { return path.replace(QLatin1Char('/'), QDir::separator()); };
    EXPECT_TRUE(folderless.error().contains(asSystemWrites(impossible))) << qPrintable(folderless.error());
    if (QDir::separator() != QLatin1Char('/')) {
        EXPECT_FALSE(folderless.error().contains(QLatin1Char('/'))) << qPrintable(folderless.error());
    }
    const platform::Result<void> blocked = cfgWriteString(blocker + QStringLiteral("/gfxboot.cfg"),
                                                          QStringLiteral("Config"), QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_FALSE(blocked) << "no error raised";
    // The file, and why: a file stands where its folder should be. The reason
    // is the system's own text ("Not a directory" on Linux; Windows words it
    // its own way, from FormatMessage).
    const QString prefix = QStringLiteral("无法写入文件 %1：").arg(asSystemWrites(blocker + QStringLiteral("/gfxboot.cfg")));
    EXPECT_TRUE(blocked.error().startsWith(prefix)) << qPrintable(blocked.error());
    EXPECT_GT(blocked.error().size(), prefix.size() + 3) << "no reason given: " << qPrintable(blocked.error());
}

TEST(IniValueTest, IntegerTexts)
{
    struct Case {
        const char* text;
        bool ok;
        qint32 value;
    } cases[] = {
        {"0", true, 0},          {"42", true, 42},       {" -7 ", true, -7},       {"0x1F", true, 31},
        {"0X1f", true, 31},      {"$FF", true, 255},     {"0xFFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"0x100000000", false, 0}, {"", false, 0},      {"0x", false, 0},
        {"12abc", false, 0},     {"word", false, 0},     {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        qint32 v = 0;
        EXPECT_EQ(parseIniInteger(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
