// A kit on a FAT-formatted stick, as Linux's FAT driver serves it (the FUSE
// stand-in of support/linux/casefold_fs.c): every name is found in any letter
// case, and a file replaced by a rename keeps the spelling it had. The kit's
// files are all spelled otherwise than the editor spells them, an edited
// theme is already stored (MSG.OK, DESKTOP.JPG, Custom and the working copy
// in other letter case); edits, a save and a restore through the window must
// leave every file present and whole.
#include "archives.h"
#include "casefold_mount.h"
#include "controls.h"
#include "form_fixture.h"

#include "core/formats/CpioArchive.h"
#include "core/session/Workspace.h"
#include "gui/controls/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

// The names the kit's files have on the stick.
struct Spelling {
    const char* code;    // as the editor spells it
    const char* onStick; // as the stick has it
};
const Spelling kKitFiles[] = {
    {"Desk.tmp", "desk.TMP"}, {"Back.tmp", "BACK.tmp"}, {"gfba", "GFBA"}, {"MENU.LST", "menu.lst"},
    {"MSG", "Msg"},           {"MYSET", "myset"},       {"Res.7z", "RES.7Z"},
};

QString SwappedCase(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

// The entries of folder whose names are name in any letter case.
QStringList Spellings(const QString& folder, const QString& name)
{
    QStringList found;
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            found << e;
    return found;
}

// The bytes of the file name in folder (any letter case) as the listing has
// it; empty, with a failure naming what is wrong, unless exactly one entry
// has that name.
QByteArray ListedFile(const QString& folder, const QString& name)
{
    const QStringList found = Spellings(folder, name);
    if (found.size() != 1) {
        ADD_FAILURE() << qPrintable(name) << " in " << qPrintable(folder) << ": "
                      << (found.isEmpty() ? std::string("gone") : found.join(QStringLiteral(", ")).toStdString());
        return {};
    }
    return ReadTestFile(folder + QLatin1Char('/') + found.first());
}

// The files of a folder by their names in lower case (a folder's spelling of
// a name is its own business; its contents are not).
QMap<QString, QByteArray> FilesAnyCase(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QMap<QString, QByteArray> files = FolderFiles(folder);
    for (auto it = files.begin(); it != files.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}

// Copies every file of from into to (made), each name spelled by spell.
bool CopySpelled(const QString& from, const QString& to, QString (*spell)(const QString&))
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& e : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!WriteTestFile(to + QLatin1Char('/') + spell(e), ReadTestFile(from + QLatin1Char('/') + e)))
            return false;
    return true;
}

QString Capitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1).toLower();
}

// The members of a theme archive by name, extracted into a folder of their own.
QMap<QString, QByteArray> ArchiveMembers(const QString& archive)
{
    QTemporaryDir dir;
    if (!ExtractCpioArchive(archive, dir.path() + QStringLiteral("/x")))
        return {};
    return FolderFiles(dir.path() + QStringLiteral("/x"));
}

QStringList MemberList(const QByteArray& list)
{
    QStringList members;
    for (const QByteArray& line : list.split('\n'))
        if (!line.trimmed().isEmpty())
            members << QString::fromUtf8(line.trimmed());
    return members;
}

// Two files' bytes alike; otherwise says how they differ in size.
::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " other bytes were expected: ";
}

// Two folders' files alike; otherwise names the files missing, extra or
// different.
::testing::AssertionResult SameFiles(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected)
{
    QStringList wrong;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key()))
            wrong << it.key() + QStringLiteral(" missing");
        else if (actual.value(it.key()) != it.value())
            wrong << it.key() + QStringLiteral(" different");
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!expected.contains(it.key()))
            wrong << it.key() + QStringLiteral(" extra");
    if (wrong.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << qPrintable(wrong.join(QStringLiteral(", ")));
}

} // namespace

TEST(FatStick, SaveAndRestoreOfAKitInOtherLetterCaseKeepEveryFile)
{
    QTemporaryDir place;
    CaseFoldMount stick(place.path());
    if (!stick.mounted())
        GTEST_SKIP() << "no FAT stand-in: " << qPrintable(stick.whyNot());
    FormFixture fx(false);
    QDir(fx.kit().dataPath()).removeRecursively();

    // The kit, its files in other letter case.
    const QString kit = stick.path() + QStringLiteral("/KIT");
    const QString sample = SampleKitTemplate();
    QMap<QString, QByteArray> factory; // by the editor's spelling
    for (const Spelling& s : kKitFiles) {
        const QByteArray bytes = ReadTestFile(sample + QLatin1Char('/') + QLatin1String(s.code));
        ASSERT_FALSE(bytes.isEmpty()) << s.code;
        ASSERT_TRUE(WriteTestFile(kit + QLatin1Char('/') + QLatin1String(s.onStick), bytes));
        factory.insert(QLatin1String(s.code), bytes);
    }
    // An edited theme stored earlier: the archive, the desktop picture, the
    // results in Custom, and the reference and working copies, every name in
    // another letter case than the editor's.
    ASSERT_TRUE(WriteTestFile(kit + QStringLiteral("/MSG.OK"), factory.value(QStringLiteral("MSG"))));
    ASSERT_TRUE(WriteTestFile(kit + QStringLiteral("/DESKTOP.JPG"), factory.value(QStringLiteral("Back.tmp"))));
    for (const auto& [name, bytes] : {std::pair{"message", factory.value(QStringLiteral("MSG"))},
                                      std::pair{"menu.lst", factory.value(QStringLiteral("MENU.LST"))},
                                      std::pair{"DESK.JPG", factory.value(QStringLiteral("Back.tmp"))},
                                      std::pair{"Myset", factory.value(QStringLiteral("MYSET"))}})
        ASSERT_TRUE(WriteTestFile(kit + QStringLiteral("/CUSTOM/") + QLatin1String(name), bytes));
    QTemporaryDir unpacked;
    ASSERT_TRUE(UnpackThemeArchive(unpacked.path(), sample + QLatin1Char('/')));
    ASSERT_TRUE(CopySpelled(unpacked.path(), kit + QStringLiteral("/DEFAULT"), Capitalised));
    ASSERT_TRUE(CopySpelled(unpacked.path(), kit + QStringLiteral("/MODIFY"), SwappedCase));
    const QStringList members = MemberList(ReadTestFile(unpacked.path() + QStringLiteral("/list.txt")));
    ASSERT_FALSE(members.isEmpty());

    // Opened as with --kit, an edit by a right click on the preview, and a
    // save through the window.
    fx.form().setKitFolder(kit + QLatin1Char('/'));
    ASSERT_TRUE(fx.start());
    ASSERT_TRUE(dlg::takeShownMessages().isEmpty());
    TForm5& form = fx.form();
    const QString modify = form.ModifyDir();
    const QString defaults = form.DefaultDir();
    const QString custom = kit + QStringLiteral("/CUSTOM");
    // A save through the window, and what it must leave: the archive once,
    // whole (the working copy's files in the order of its list), the results
    // in Custom, the kit's own files as they were.
    const auto saveAndCheck = [&](const char* step, const QByteArray& expectedDesktop) {
        SCOPED_TRACE(step);
        dlg::queueMessageAnswer(dlg::Ok);
        dlg::queueMessageAnswer(dlg::No);
        fx.click(fx.centerOf(Control<EventLabel>(form, "img_SaveSetting")));
        WaitForSaveEnd(form);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        EXPECT_EQ(shown.size(), 2);
        EXPECT_TRUE(!shown.isEmpty() && shown.last().text.startsWith(QStringLiteral("保存操作完成")))
            << qPrintable(shown.isEmpty() ? QString() : shown.last().text);
        const QByteArray msg = ListedFile(kit, QStringLiteral("msg.ok"));
        EXPECT_TRUE(msg.size() >= 2 && qFromLittleEndian<quint16>(msg.constData()) == 0x71C7);
        const QString archive = kit + QLatin1Char('/') + Spellings(kit, QStringLiteral("msg.ok")).value(0);
        const platform::Result<CpioInspection> inspection = InspectCpioArchive(archive);
        if (inspection) {
            EXPECT_EQ(inspection->members, members);
        }
        const QMap<QString, QByteArray> packed = ArchiveMembers(archive);
        for (const QString& member : members) {
            const QByteArray working = ListedFile(modify, member);
            EXPECT_FALSE(working.isEmpty()) << qPrintable(member);
            EXPECT_TRUE(SameBytes(packed.value(member), working) << qPrintable(member));
        }
        const QByteArray desktop = ListedFile(kit, QStringLiteral("DeskTop.jpg"));
        EXPECT_TRUE(SameBytes(desktop, expectedDesktop)); // no new desktop picture was chosen
        EXPECT_TRUE(SameBytes(ListedFile(custom, QStringLiteral("MESSAGE")), msg));
        EXPECT_TRUE(SameBytes(ListedFile(custom, QStringLiteral("MENU.LST")), factory.value(QStringLiteral("MENU.LST"))));
        EXPECT_TRUE(SameBytes(ListedFile(custom, QStringLiteral("Desk.jpg")), desktop));
        EXPECT_TRUE(SameBytes(ListedFile(custom, QStringLiteral("MYSET")), ListedFile(kit, QStringLiteral("MYSET"))));
        for (const Spelling& s : kKitFiles) {
            if (QLatin1String(s.code) != QLatin1String("MYSET")) {
                EXPECT_TRUE(SameBytes(ListedFile(kit, QLatin1String(s.code)), factory.value(QLatin1String(s.code))))
                    << s.code;
            }
        }
        return packed;
    };

    // First the menu moved by a right click on the preview.
    const QByteArray configBefore = ListedFile(modify, QStringLiteral("gfxboot.cfg"));
    fx.click({100, 200}, Qt::RightButton);
    ASSERT_EQ(form.Settings().MenuX, 100);
    saveAndCheck("a save after a right click", factory.value(QStringLiteral("Back.tmp")));
    EXPECT_FALSE(ListedFile(modify, QStringLiteral("gfxboot.cfg")) == configBefore) << "the edit was not saved";

    // Then a new menu size (the boot font is built again) and a new
    // background.
    form.Settings().MenuFontSize = 14;
    const QByteArray background = factory.value(QStringLiteral("Desk.tmp"));
    ASSERT_TRUE(WriteTestFile(form.TempBackgroundNew(), background));
    const QMap<QString, QByteArray> packed = saveAndCheck("a save with a new font size and background", factory.value(QStringLiteral("Back.tmp")));
    EXPECT_TRUE(SameBytes(packed.value(QStringLiteral("back.jpg")), background));
    EXPECT_FALSE(packed.value(QStringLiteral("16x16.fnt")) == ListedFile(defaults, QStringLiteral("16x16.fnt")))
        << "the boot font was not built again";
    QMap<QString, QByteArray> saved = FilesAnyCase(custom);

    // Restore the factory theme through the window.
    fx.click(fx.centerOf(Control<EventLabel>(form, "img_recoveryDefault")));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());

    EXPECT_TRUE(Spellings(kit, QStringLiteral("msg.ok")).isEmpty()) << qPrintable(Spellings(kit, QStringLiteral("msg.ok")).join(u' '));
    EXPECT_TRUE(SameBytes(ListedFile(kit, QStringLiteral("DeskTop.jpg")), factory.value(QStringLiteral("Desk.tmp"))));
    const QMap<QString, QByteArray> reference = FilesAnyCase(defaults);
    for (const QString& member : members)
        EXPECT_FALSE(reference.value(member.toLower()).isEmpty()) << qPrintable(member);
    QMap<QString, QByteArray> working = FilesAnyCase(modify);
    working.remove(QStringLiteral("diybar.jpg")); // the preview's own picture of the bar
    EXPECT_TRUE(SameFiles(working, reference));
    for (const QString& member : members)
        EXPECT_TRUE(SameBytes(ListedFile(modify, member), ListedFile(defaults, member)) << qPrintable(member));
    // The saved results stay; MYSET follows the items' factory selection.
    QMap<QString, QByteArray> kept = FilesAnyCase(custom);
    EXPECT_TRUE(SameBytes(kept.take(QStringLiteral("myset")), ListedFile(kit, QStringLiteral("MYSET"))));
    saved.remove(QStringLiteral("myset"));
    EXPECT_TRUE(SameFiles(kept, saved));
    for (const Spelling& s : kKitFiles) {
        if (QLatin1String(s.code) != QLatin1String("MYSET")) {
            EXPECT_TRUE(SameBytes(ListedFile(kit, QLatin1String(s.code)), factory.value(QLatin1String(s.code)))) << s.code;
        }
    }
    EXPECT_FALSE(ListedFile(kit, QStringLiteral("MYSET")).isEmpty());

    // A save after the restore packs the factory theme again.
    saveAndCheck("a save after the restore", factory.value(QStringLiteral("Desk.tmp")));
}
