// The kit's GRUB2 menu: grub.cfg files of the shapes kits hold, read with
// GRUB2's quoting and nesting, edited with exactly the stated lines, the same
// result a second time, and damaged files refused whole.
#include "core/formats/GrubMenu.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The size for edits whose subject is not the size itself. Expected text and edit must share it,
// because one theme line, "set gfxmode=800x600", is made from it.
const QSize k800(800, 600);

// The theme lines as the edit adds them, each ending with lb.
QByteArray themeLines(const QByteArray& lb = "\n", QSize size = k800)
{
    QByteArray out;
    // The expected lines come from grubThemeLines() itself, so the rows below check where they
    // land, not how they are worded. The wording is pinned by the row that spells them out,
    // "another gfxmode and theme are changed in place".
    for (const QByteArray& line : grubThemeLines(size))
        out += line + lb;
    return out;
}

// The text must hold bare LFs: a "\r\n" already in it would become "\r\r\n". The rows therefore
// wrap the whole expected text once and take the theme lines with their default "\n".
QByteArray crlf(QByteArray b)
{
    return b.replace("\n", "\r\n");
}

// Every line of a and b that differs, as "-old" / "+new" (a line diff made
// for short files: lines are matched in order).
QStringList lineDiff(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> x = a.split('\n');
    const QList<QByteArray> y = b.split('\n');
    QStringList out;
    qsizetype i = 0, j = 0;
    while (i < x.size() || j < y.size()) {
        if (i < x.size() && j < y.size() && x[i] == y[j]) {
            ++i, ++j;
            continue;
        }
        // a line only in b (added) when the old line comes back later in b
        const qsizetype back = i < x.size() ? y.indexOf(x[i], j) : -1;
        // back cannot equal j here, as equal lines were taken above. When x[i] is the first entry
        // and y[j] the first theme line, the lines up to the entry come out as "+", and the next
        // turn matches the entry.
        if (back > j) {
            for (; j < back; ++j)
                out << QStringLiteral("+") + QString::fromUtf8(y[j]);
            continue;
        }
        // With no later match the two lines count as one replaced by the other: "set default=0"
        // against "set default=2" gives the "-" line, then the "+" line. One side may have run
        // out, so both bounds are tested.
        if (i < x.size())
            out << QStringLiteral("-") + QString::fromUtf8(x[i++]);
        if (j < y.size())
            out << QStringLiteral("+") + QString::fromUtf8(y[j++]);
    }
    return out;
}

// A menu in the shape kits write: UTF-8 Chinese titles, options before the
// body, a body with its own "set" lines, a submenu with an entry in it.
const QByteArray kKitMenu = "# UEFI menu of the kit\n"
                            "set default=0\n"
                            "set timeout=5\n"
                            "\n"
                            "menuentry '【01】运行 Win10PE' --class windows {\n"
                            "\tset timeout=99\n"
                            "\tset default=7\n"
                            "\tchainloader /EFI/pe/bootx64.efi\n"
                            "}\n"
                            "submenu \"【02】工具\" {\n"
                            "\tmenuentry 'inner' { linux /vmlinuz; set default=3 }\n"
                            "}\n"
                            "menuentry '【03】重新启动' { reboot }\n";

// Each row is scanned once. Where a row states no value, the scan must report it as absent, so a
// value wrongly picked up from a body or an if block fails as well.
TEST(GrubMenuTest, ReadsTitlesAndTopLevelValuesWithGrubQuoting)
{
    // Some rows traced: 'it'\''s' is three joined pieces, 'it', an escaped quote and 's', giving
    // it's. In "--hotkey x Two" the x belongs to the option, so the title is Two. The # in 'yes#1'
    // is quoted and starts no comment. The GBK bytes C6 F4 B6 AF must come out as 启动, so titles
    // are decoded even when the file is not UTF-8.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList titles;
        const char* defaultValue; // nullptr: no top-level line
        const char* timeoutValue;
    } cases[] = {
        {"kit menu: bodies and the submenu's entries are not top level", kKitMenu,
         {QStringLiteral("【01】运行 Win10PE"), QStringLiteral("【02】工具"), QStringLiteral("【03】重新启动")}, "0", "5"},
        {"quotes and escapes",
         "set default=\"2\"\nset timeout='10'\n"
         "menuentry \"say \\\"hi\\\" \\$x\" {\n}\nmenuentry 'it'\\''s' {\n}\nmenuentry a\\ b {\n}\n",
         {QStringLiteral("say \"hi\" $x"), QStringLiteral("it's"), QStringLiteral("a b")}, "2", "10"},
        {"options before and after the title",
         "menuentry --class os --id=first 'One' --unrestricted {\n}\nmenuentry --hotkey x Two {\n}\n",
         {QStringLiteral("One"), QStringLiteral("Two")}, nullptr, nullptr},
        {"comments, also ones that hold the keywords",
         "# set default=4\nset timeout=3 # set timeout=8\n#menuentry 'no' {\nmenuentry 'yes#1' {\n}\n",
         {QStringLiteral("yes#1")}, nullptr, "3"},
        {"the last top-level line counts, also one behind the entries",
         "set timeout=1\nmenuentry a {\n}\nset timeout=4\n", {QStringLiteral("a")}, nullptr, "4"},
        {"a value set only inside if ... fi is not top level",
         "if [ \"${recordfail}\" = 1 ] ; then\n  set timeout=30\nelse\n  set timeout=5\nfi\nmenuentry a {\n}\n",
         {QStringLiteral("a")}, nullptr, nullptr},
        {"a line continued with a backslash", "set \\\n  timeout=6\nmenuentry \\\n  'b' {\n}\n",
         {QStringLiteral("b")}, nullptr, "6"},
        {"${...} opens no block", "loadfont ${prefix}/fonts/u.pf2\nmenuentry \"${x}y\" {\n echo ${root}\n}\n",
         {QStringLiteral("${x}y")}, nullptr, nullptr},
        {"statements joined by ; and one-line bodies", "set default=1; set timeout=2; menuentry a { true; }\n",
         {QStringLiteral("a")}, "1", "2"},
        {"CR LF", crlf("set timeout=7\nmenuentry 'c' {\n\tlinux /k\n}\n"), {QStringLiteral("c")}, nullptr, "7"},
        {"GBK titles", "set default=0\nmenuentry '\xC6\xF4\xB6\xAF' {\n}\n", {QStringLiteral("启动")}, "0", nullptr},
    };
    for (const auto& c : cases) {
        const GrubMenuScan scan = scanGrubMenu(c.bytes);
        EXPECT_TRUE(scan.readable) << c.what << ": " << scan.problem.toStdString();
        EXPECT_EQ(scan.titles, c.titles) << c.what;
        EXPECT_EQ(scan.defaultEntry.present, c.defaultValue != nullptr) << c.what;
        if (c.defaultValue) {
            EXPECT_EQ(scan.defaultEntry.value, QByteArray(c.defaultValue)) << c.what;
        }
        EXPECT_EQ(scan.timeout.present, c.timeoutValue != nullptr) << c.what;
        if (c.timeoutValue) {
            EXPECT_EQ(scan.timeout.value, QByteArray(c.timeoutValue)) << c.what;
        }
    }
}

// The result of the first edit is edited again with the same numbers. This shows that the inserted
// lines are found by the next read: lines put inside a block would not count as top level and
// would be added once more.
TEST(GrubMenuTest, EditChangesExactlyTheStatedLinesAndASecondEditNothing)
{
    const QByteArray theme = themeLines();
    // std::nullopt leaves a number alone and adds no line for it. 005 equals 5 as a number, so its
    // spelling stays. In "set timeout='5'8\" the quoted and the bare part are one word, 58, which
    // becomes 5. The backslash then swallows the first added LF as a continuation, so a second LF
    // is needed; with one, the first theme line would be joined to the set line.
    const struct {
        const char* what;
        QByteArray before;
        std::optional<qint64> entry;
        std::optional<qint64> timeout;
        QByteArray after;
    } cases[] = {
        {"kit menu: two numbers, the theme before the first entry, bodies untouched", kKitMenu, 2, 9,
         QByteArray(kKitMenu)
             .replace("set default=0\nset timeout=5\n\n", "set default=2\nset timeout=9\n\n" + theme)},
        {"quoted numbers keep their quotes", "set default=\"0\"\nset timeout='5'\nmenuentry a {\n}\n", 1, 0,
         "set default=\"1\"\nset timeout='0'\n" + theme + "menuentry a {\n}\n"},
        {"missing lines go before the first entry, timeout first", "insmod part_gpt\n\nmenuentry a {\n}\n", 3, 8,
         "insmod part_gpt\n\nset timeout=8\nset default=3\n" + theme + "menuentry a {\n}\n"},
        {"an entry inside if ... fi: the lines go before the if",
         "if true; then\n  set timeout=30\n  menuentry a {\n  }\nfi\n", 0, 4,
         "set timeout=4\nset default=0\n" + theme + "if true; then\n  set timeout=30\n  menuentry a {\n  }\nfi\n"},
        {"CR LF: added lines take CR LF", crlf("set timeout=5\nmenuentry a {\n\tlinux /k\n}\n"), 1, 5,
         crlf("set timeout=5\nset default=1\n" + theme + "menuentry a {\n\tlinux /k\n}\n")},
        {"a byte-order mark stays first", "\xEF\xBB\xBFmenuentry a {\n}\n", 0, 5,
         "\xEF\xBB\xBFset timeout=5\nset default=0\n" + theme + "menuentry a {\n}\n"},
        {"GBK bytes stay as they are", "set default=0\nmenuentry '\xC6\xF4\xB6\xAF' {\n\xB2\xE2\n}\n", 1, std::nullopt,
         "set default=1\n" + theme + "menuentry '\xC6\xF4\xB6\xAF' {\n\xB2\xE2\n}\n"},
        {"a default that is no number stays", "set default=\"${saved_entry}\"\nset timeout=5\nmenuentry a {\n}\n", 1, 6,
         "set default=\"${saved_entry}\"\nset timeout=6\n" + theme + "menuentry a {\n}\n"},
        {"the same number written as 005 stays", "set timeout=005\nset default=0\nmenuentry a {\n}\n", 0, 5,
         "set timeout=005\nset default=0\n" + theme + "menuentry a {\n}\n"},
        {"no entry and no final line break: appended behind a break", "set timeout=5", 0, 5,
         "set timeout=5\nset default=0\n" + theme},
        {"a lone backslash as the last byte continues the line into the end of the file, as in GRUB2: "
         "the number before it is changed, and the line ends before the lines appended behind it",
         "set default=\"0\"\nset timeout='5'8\\", 0, 5, "set default=\"0\"\nset timeout=5\\\n\n" + theme},
        {"a lone backslash after the last word: the line ends before the appended lines", "set default=0 \\", 0, 5,
         "set default=0 \\\n\nset timeout=5\n" + theme},
        {"an entry on a line a backslash continues: the lines go before the whole continued line",
         "set timeout=5\necho a \\\n b; menuentry a {\n}\n", 0, 5,
         "set timeout=5\nset default=0\n" + theme + "echo a \\\n b; menuentry a {\n}\n"},
        {"a backslash before a lone CR at the end: the appended lines stand on lines of their own", "echo a\\\r", 0, 5,
         "echo a\\\r\n\nset timeout=5\nset default=0\n" + theme},
        {"an empty file", "", 0, 5, "set timeout=5\nset default=0\n" + theme},
        {"lone CRs break no line for GRUB2: the lines go behind an LF", "set timeout=1\r# x\r", 0, 5,
         "set timeout=5\r# x\r\nset default=0\n" + theme},
        {"a connected menu: only the numbers",
         "set timeout=5\nset default=0\n" + theme + "menuentry a {\n}\n", 1, 3,
         "set timeout=3\nset default=1\n" + theme + "menuentry a {\n}\n"},
        {"another gfxmode and theme are changed in place, present lines are not added again",
         "insmod gfxterm\nset gfxmode=auto\nset theme=\"/boot/grub/themes/old/theme.txt\"\nmenuentry a {\n}\n",
         std::nullopt, std::nullopt,
         "insmod gfxterm\nset gfxmode=800x600\nset theme=${prefix}/themes/kestovan/theme.txt\n"
         "insmod all_video\ninsmod png\nloadfont ${prefix}/themes/kestovan/menu.pf2\nterminal_output gfxterm\n"
         "menuentry a {\n}\n"},
        {"a very long line is carried through",
         "# " + QByteArray(3 << 20, 'x') + "\nset timeout=5\nmenuentry a {\n}\n", 0, 5,
         "# " + QByteArray(3 << 20, 'x') + "\nset timeout=5\nset default=0\n" + theme + "menuentry a {\n}\n"},
    };
    for (const auto& c : cases) {
        const GrubMenuEdit first = editGrubMenu(c.before, c.entry, c.timeout, k800);
        EXPECT_FALSE(first.refused) << c.what;
        // The message shows 2000 bytes at most, because the long-line row carries 3 << 20 =
        // 3145728 bytes of x.
        EXPECT_EQ(first.bytes, c.after) << c.what << "\n" << first.bytes.left(2000).toStdString();
        const GrubMenuEdit second = editGrubMenu(first.bytes, c.entry, c.timeout, k800);
        EXPECT_EQ(second.bytes, first.bytes) << c.what << ": a second save changes nothing";
        // The change list is checked apart from the bytes: a line rewritten with its own text
        // would leave the bytes equal and could still be reported.
        EXPECT_TRUE(second.changes.isEmpty()) << c.what;
    }
}

// The reported changes are checked against the menu's known line numbers, and the bytes against a
// separate diff, which would show a change that was made but not reported.
TEST(GrubMenuTest, ChangedLinesAreReportedWithTheirNumbers)
{
    const GrubMenuEdit edit = editGrubMenu(kKitMenu, 2, 9, k800);
    QStringList reported;
    // Both texts go in through one arg() call, so a % sequence in the old text is not taken for
    // the place of the new one. An added line has an empty before.
    for (const GrubLineChange& c : edit.changes)
        reported << QStringLiteral("%1:%2>%3").arg(c.line).arg(c.before, c.after);
    QStringList expected{QStringLiteral("2:set default=0>set default=2"),
                         QStringLiteral("3:set timeout=5>set timeout=9")};
    int line = 5;
    for (const QByteArray& l : grubThemeLines(k800))
        expected << QStringLiteral("%1:>%2").arg(line++).arg(QString::fromUtf8(l));
    EXPECT_EQ(reported, expected);

    // The file's own diff holds exactly these lines.
    QStringList diff{QStringLiteral("-set default=0"), QStringLiteral("+set default=2"),
                     QStringLiteral("-set timeout=5"), QStringLiteral("+set timeout=9")};
    for (const QByteArray& l : grubThemeLines(k800))
        diff << QStringLiteral("+") + QString::fromUtf8(l);
    EXPECT_EQ(lineDiff(kKitMenu, edit.bytes), diff);
}

// The rows ask for entry 1 and timeout 9, which would change or add lines in each of these files.
// Unchanged bytes therefore show that no part of the edit was kept.
TEST(GrubMenuTest, DamagedFilesAreRefusedWholeWithTheLineNamed)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* named; // in the note
    } cases[] = {
        {"binary bytes", QByteArray("set timeout=5\nmenu\0entry a {\n}\n", 30), "第 2 行"},
        {"a closing brace too many", "set timeout=5\nmenuentry a {\n}\n}\n", "第 4 行"},
        {"a block never closed", "set timeout=5\n\nmenuentry a {\n  linux /k\n", "第 3 行"},
        {"a quote never closed", "set timeout=5\nmenuentry 'a {\n}\n", "第 2 行"},
        {"a double quote never closed, CR LF", crlf("menuentry \"a {\n}\n"), "第 1 行"},
        {"an if never closed", "set timeout=5\nif true; then\n  set timeout=1\nmenuentry a {\n}\n", "第 2 行"},
    };
    for (const auto& c : cases) {
        const GrubMenuEdit edit = editGrubMenu(c.bytes, 1, 9, k800);
        EXPECT_TRUE(edit.refused) << c.what;
        EXPECT_EQ(edit.bytes, c.bytes) << c.what << ": never emptied, never changed";
        EXPECT_TRUE(edit.changes.isEmpty()) << c.what;
        // A hard stop, since constFirst() needs a list that is not empty.
        ASSERT_EQ(edit.notes.size(), 1) << c.what;
        EXPECT_TRUE(edit.notes.constFirst().contains(QString::fromUtf8(c.named)))
            << c.what << ": " << edit.notes.constFirst().toStdString();
    }
}

TEST(GrubMenuTest, NotesAndWarningsNameWhatGrubWouldDo)
{
    // Notes are counted, warnings are matched by words and order. In the row "both" the file says
    // timeout 3 but the edit sets 0, so the warning follows the value after the edit. In the last
    // row the style stands in a body, not at top level, and gives no warning.
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<qint64> timeout;
        int notes;
        QStringList warned; // words each warning holds, in order
    } cases[] = {
        {"UTF-8, timeout 5: nothing to say", "menuentry a {\n}\n", 5, 0, {}},
        {"not UTF-8: titles would be garbled", "menuentry '\xC6\xF4' {\n}\n", 5, 1, {}},
        {"a byte-order mark", "\xEF\xBB\xBFmenuentry a {\n}\n", 5, 1, {}},
        {"timeout 0 boots at once", "menuentry a {\n}\n", 0, 0, {QStringLiteral("set timeout=0")}},
        {"timeout_style=hidden hides the menu", "set timeout_style=hidden\nmenuentry a {\n}\n", 5, 0,
         {QStringLiteral("timeout_style=hidden")}},
        {"both", "set timeout_style=countdown\nset timeout=3\n", 0, 0,
         {QStringLiteral("set timeout=0"), QStringLiteral("timeout_style=countdown")}},
        {"hidden only inside an entry's body counts for nothing", "menuentry a {\nset timeout_style=hidden\n}\n", 5, 0,
         {}},
    };
    for (const auto& c : cases) {
        const GrubMenuEdit edit = editGrubMenu(c.bytes, 0, c.timeout, k800);
        EXPECT_EQ(edit.notes.size(), c.notes) << c.what << ": " << edit.notes.join(u'|').toStdString();
        // A wrong count stops the test, because the loop below reads warnings[i] up to the
        // expected size.
        ASSERT_EQ(edit.warnings.size(), c.warned.size()) << c.what << ": " << edit.warnings.join(u'|').toStdString();
        for (qsizetype i = 0; i < c.warned.size(); ++i)
            EXPECT_TRUE(edit.warnings[i].contains(c.warned[i])) << c.what << ": " << edit.warnings[i].toStdString();
    }
}

TEST(GrubMenuTest, TheSecondScreenSizeGivesItsGfxmode)
{
    const GrubMenuEdit edit = editGrubMenu("menuentry a {\n}\n", 0, 5, QSize(1024, 768));
    // The line breaks on both sides make this match a whole line, not part of a longer one.
    EXPECT_TRUE(edit.bytes.contains("\nset gfxmode=1024x768\n"));
    // Saved again at the other size: that one line changes.
    const GrubMenuEdit back = editGrubMenu(edit.bytes, 0, 5, k800);
    // Of the theme lines, gfxmode alone follows the screen size, so the others must be recognised
    // as present and left out of the changes. The hard stop guards constFirst() below.
    ASSERT_EQ(back.changes.size(), 1);
    EXPECT_EQ(back.changes.constFirst().before, QStringLiteral("set gfxmode=1024x768"));
    EXPECT_EQ(back.changes.constFirst().after, QStringLiteral("set gfxmode=800x600"));
}

} // namespace
