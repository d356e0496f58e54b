// The boot menu files: reading gfba, rewriting MENU.LST, and the PCRE2
// wrapper the keyword patterns run on.
#include "platform/Errors.h"
#include "theme/MenuFile.h"
#include "theme/Regex.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "textfiles.h"

#include <gtest/gtest.h>

namespace {

class MenuFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir m_dir;
};

TEST(MenuTextFormTest, LinesJoinedWithCrLfAndTrimmed)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xEF\xBB\xBFtitle a", QStringLiteral("title a")},
        {"a\rb\nc\r\nd", QStringLiteral("a\r\nb\r\nc\r\nd")},
        {"a\r\r\nb", QStringLiteral("a\r\n\r\nb")},
        {"\r\n\r\n \t x  y \r\n\x01\r\n", QStringLiteral("x  y")},
        {"", QString()},
        {gbk(u8("title 启动\r\n")), u8("title 启动")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuTextForm(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST_F(MenuFileTest, ReadMenuValuesPatterns)
{
    const QString keep = QStringLiteral("keep");
    const struct {
        const char* what;
        QByteArray file;
        QString defaultEntry, timeout;
        double count;
        QString titles;
    } cases[] = {
        {"kit file", readBytes(fixture("gfba")), QStringLiteral("0"), QStringLiteral("5"), 3,
         u8("【01】 启动 WinPE\r\n\r\n【02】 磁盘工具\r\n\r\n【03】 重启\r\n\r\n")},
        {"no timeout line", "default 2\r\ntitle a\r\n", QStringLiteral("2"), keep, 1, QStringLiteral("a\r\n\r\n")},
        {"keyword in capitals", "TIMEOUT 7\r\nDefault 3\r\nTitle X\r\n", QStringLiteral("3"), QStringLiteral("7"), 1,
         QStringLiteral("X\r\n\r\n")},
        {"two spaces or an equals sign do not count", "timeout  5\r\ndefault=1\r\ntitle=x\r\n", keep, keep, -1, keep},
        {"first match wins", "# default 4\r\ndefault 1\r\ntimeout 9\r\ntimeout 3\r\n", QStringLiteral("4"),
         QStringLiteral("9"), -1, keep},
        {"keyword inside a longer word", "savedefault 2\r\nsubtitle x\r\n", QStringLiteral("2"), keep, 1,
         QStringLiteral("x\r\n\r\n")},
        {"title word twice on a line", "title a title b\r\n", keep, keep, 1, QStringLiteral("a b\r\n\r\n")},
        {"empty title still counted", "title \r\ntitle x\r\n", keep, keep, 2, QStringLiteral("\r\n\r\nx\r\n\r\n")},
        {"negative number not matched", "default -1\r\n", keep, keep, -1, keep},
        {"GBK file read as GB18030", gbk(u8("timeout 3\r\ndefault 1\r\ntitle 【01】 运行 WinPE\r\n")),
         QStringLiteral("1"), QStringLiteral("3"), 1, u8("【01】 运行 WinPE\r\n\r\n")},
    };
    for (const auto& c : cases) {
        writeBytes(path("gfba"), c.file);
        ThemeSettings s;
        s.DefaultEntry = keep;
        s.Timeout = keep;
        s.MenuTitleCount = -1;
        s.MenuTitles = keep;
        ReadMenuValues(s, path("GFBA")); // any letter case
        EXPECT_EQ(s.DefaultEntry, c.defaultEntry) << c.what;
        EXPECT_EQ(s.Timeout, c.timeout) << c.what;
        EXPECT_EQ(s.MenuTitleCount, c.count) << c.what;
        EXPECT_EQ(s.MenuTitles, c.titles) << c.what;
    }

    ThemeSettings s;
    s.Timeout = keep;
    ReadMenuValues(s, path("missing"));
    EXPECT_EQ(s.Timeout, keep);
}

TEST_F(MenuFileTest, UpdateMenuFileTextForm)
{
    const struct {
        const char* what;
        QByteArray before;
        int entry;
        const char* timeout;
        QByteArray after;
    } cases[] = {
        {"CR LF out, no byte-order mark, no final line break, comments too",
         "\xEF\xBB\xBF# default 3\r\ntimeout 5\ndefault 0\r\r\n\r\ntitle a\r\n\r\n", 2, "9",
         "# default 1\r\ntimeout 9\r\ndefault 1\r\n\r\n\r\ntitle a"},
        {"no timeout line: none added", "default 0\ntitle x\n", 5, "9", "default 4\r\ntitle x"},
        {"keyword written in lower case", "DEFAULT 3\r\nTimeOut 10\r\n", 1, "30", "default 0\r\ntimeout 30"},
        {"negative number and two spaces untouched", "default -1\r\ndefault  3\r\n", 2, "9",
         "default -1\r\ndefault  3"},
        {"keyword inside a longer word", "savedefault 2\r\n", 5, "9", "savedefault 4"},
        {"Chinese titles kept", "timeout 5\r\ntitle 【01】 启动\r\n", 1, "8", "timeout 8\r\ntitle 【01】 启动"},
    };
    for (const auto& c : cases) {
        writeBytes(path("MENU.LST"), c.before);
        UpdateMenuFile(path("Menu.lst"), c.entry, QString::fromLatin1(c.timeout));
        EXPECT_EQ(readBytes(path("MENU.LST")), c.after) << c.what;
        EXPECT_EQ(files(), QStringList{QStringLiteral("MENU.LST")}) << c.what;
    }
}

TEST_F(MenuFileTest, GbkMenuFileKeptByteForByte)
{
    const QByteArray original = readBytes(fixture("menu_gbk.lst"));
    ASSERT_FALSE(original.isEmpty());
    writeBytes(path("MENU.LST"), original);
    UpdateMenuFile(path("MENU.LST"), 2, QStringLiteral("9"));

    // Only the keyword texts change; LF and CR LF line ends, the trailing
    // blank lines and every GBK byte stay.
    QByteArray expected = original;
    expected.replace("default 7", "default 1");
    expected.replace("timeout 10", "timeout 9");
    expected.replace("default 0", "default 1");
    expected.replace("savedefault 2", "savedefault 1");
    EXPECT_EQ(readBytes(path("MENU.LST")), expected);

    // "\xB0" + "d" is one GBK character (B0 64), so the bytes that follow only
    // look like a keyword line and stay as they are.
    const QByteArray tricky = gbk(u8("# 菜单\r\n")) + "\xB0" "default 3\r\ndefault 4\r\ntimeout 2\r\n";
    writeBytes(path("MENU.LST"), tricky);
    UpdateMenuFile(path("MENU.LST"), 1, QStringLiteral("7"));
    EXPECT_EQ(readBytes(path("MENU.LST")),
              gbk(u8("# 菜单\r\n")) + "\xB0" "default 3\r\ndefault 0\r\ntimeout 7\r\n");
    EXPECT_EQ(files(), QStringList{QStringLiteral("MENU.LST")});
}

TEST_F(MenuFileTest, MissingMenuFileRaises)
{
    EXPECT_THROW(UpdateMenuFile(path("MENU.LST"), 1, QStringLiteral("5")), AppError);
    EXPECT_TRUE(files().isEmpty());
}

TEST(RegexTest, MatchingAndLimits)
{
    const Regex title(QStringLiteral("(?i)title (.*)"));
    ASSERT_TRUE(title.isValid());
    // "." stops at every kind of line break.
    const QList<RegexMatch> all = title.matchAll(u8("title 启动\rTITLE b\ntitle c\r\ntitle d\u2028x"));
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].start, 0);
    EXPECT_EQ(all[0].end, 8); // UTF-16 offsets
    EXPECT_EQ(all[0].groupStart[1], 6);
    EXPECT_EQ(all[3].length(), 7);

    // Characters outside the Basic Multilingual Plane count as two units.
    RegexMatch m;
    ASSERT_TRUE(Regex(QStringLiteral("b+")).match(u8("\U0001F600abb"), 0, &m));
    EXPECT_EQ(m.start, 3);
    EXPECT_EQ(m.end, 5);
    EXPECT_FALSE(Regex(QStringLiteral("b+")).match(u8("\U0001F600abb"), 5, &m));

    EXPECT_EQ(Regex(QStringLiteral("x*")).replaceAll(QStringLiteral("abc"), QStringLiteral("-")),
              QStringLiteral("-a-b-c-"));
    EXPECT_EQ(Regex(QStringLiteral("(?i)default (\\d+)")).replaceAll(QStringLiteral("Default 1 default 22"),
                                                                       QStringLiteral("$1 \\0")),
              QStringLiteral("$1 \\0 $1 \\0")); // replacement is literal

    // A pattern that does not compile reports an error and matches nothing.
    const Regex broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.errorString().isEmpty());
    EXPECT_FALSE(broken.match(QStringLiteral("(unclosed"), 0, &m));
    EXPECT_TRUE(broken.matchAll(QStringLiteral("x")).isEmpty());

    // Catastrophic backtracking ends at the match limit as "no match".
    const Regex nested(QStringLiteral("(a+)+$"));
    EXPECT_FALSE(nested.match(QString(40, u'a') + QStringLiteral("b"), 0, &m));

    // Invalid UTF-8 in a byte subject never matches in text mode and never fails.
    EXPECT_FALSE(Regex(QStringLiteral("\\xff")).matchBytes("\xff\xfe", 0, &m));
    const Regex bytes(QStringLiteral("(?i)timeout (\\d+)"), Regex::Mode::Bytes);
    EXPECT_EQ(bytes.replaceAllBytes("\xff TIMEOUT 3\xfe", "timeout 9"), QByteArray("\xff timeout 9\xfe"));
}

TEST_F(MenuFileTest, LargeHostileMenuValuesFile)
{
    // One very long title line and many keyword fragments: read without harm.
    QByteArray big = "default 1\r\ntitle " + QByteArray(2 * 1024 * 1024, 'a') + "\r\n";
    for (int i = 0; i < 20000; ++i)
        big += "titl defaul timeou ";
    big += "\xF0\x28\x8C\x28"; // invalid UTF-8 at the end: read as GB18030
    writeBytes(path("gfba"), big);
    ThemeSettings s;
    ReadMenuValues(s, path("gfba"));
    EXPECT_EQ(s.DefaultEntry, QStringLiteral("1"));
    EXPECT_EQ(s.MenuTitleCount, 1);
    EXPECT_EQ(s.MenuTitles.size(), 2 * 1024 * 1024 + 4);
}

} // namespace
