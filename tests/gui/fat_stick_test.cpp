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

QString swappedCase(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

// The entries of folder whose names are name in any letter case.
QStringList spellings(const QString& folder, const QString& name)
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
QByteArray listedFile(const QString& folder, const QString& name)
{
    const QStringList found = spellings(folder, name);
    if (found.size() != 1) {
        ADD_FAILURE() << qPrintable(name) << " in " << qPrintable(folder) << ": "
                      << (found.isEmpty() ? std::string("gone") : found.join(QStringLiteral(", ")).toStdString());
        return {};
    }
    return readTestFile(folder + QLatin1Char('/') + found.first());
}

// The files of a folder by their names in lower case (a folder's spelling of
// a name is its own business; its contents are not).
QMap<QString, QByteArray> filesAnyCase(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QMap<QString, QByteArray> files = folderFiles(folder);
    for (auto it = files.begin(); it != files.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}

// Copies every file of from into to (made), each name spelled by spell.
bool copySpelled(const QString& from, const QString& to, QString (*spell)(const QString&))
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& e : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!writeTestFile(to + QLatin1Char('/') + spell(e), readTestFile(from + QLatin1Char('/') + e)))
            return false;
    return true;
}

QString capitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1).toLower();
}

// The members of a theme archive by name, extracted into a folder of their own.
QMap<QString, QByteArray> archiveMembers(const QString& archive)
{
    QTemporaryDir dir;
    if (!extractCpioArchive(archive, dir.path() + QStringLiteral("/x")))
        return {};
    return folderFiles(dir.path() + QStringLiteral("/x"));
}

QStringList memberList(const QByteArray& list)
{
    QStringList members;
    for (const QByteArray& line : list.split('\n'))
        if (!line.trimmed().isEmpty())
            members << QString::fromUtf8(line.trimmed());
    return members;
}

// Two files' bytes alike; otherwise says how they differ in size.
::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " other bytes were expected: ";
}

// Two folders' files alike; otherwise names the files missing, extra or
// different.
::testing::AssertionResult sameFiles(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected)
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
    const QString sample = sampleKitTemplate();
    QMap<QString, QByteArray> factory; // by the editor's spelling
    for (const Spelling& s : kKitFiles) {
        const QByteArray bytes = readTestFile(sample + QLatin1Char('/') + QLatin1String(s.code));
        ASSERT_FALSE(bytes.isEmpty()) << s.code;
        ASSERT_TRUE(writeTestFile(kit + QLatin1Char('/') + QLatin1String(s.onStick), bytes));
        factory.insert(QLatin1String(s.code), bytes);
    }
    // An edited theme stored earlier: the archive, the desktop picture, the
    // results in Custom, and the reference and working copies, every name in
    // another letter case than the editor's.
    ASSERT_TRUE(writeTestFile(kit + QStringLiteral("/MSG.OK"), factory.value(QStringLiteral("MSG"))));
    ASSERT_TRUE(writeTestFile(kit + QStringLiteral("/DESKTOP.JPG"), factory.value(QStringLiteral("Back.tmp"))));
    for (const auto& [name, bytes] : {std::pair{"message", factory.value(QStringLiteral("MSG"))},
                                      std::pair{"menu.lst", factory.value(QStringLiteral("MENU.LST"))},
                                      std::pair{"DESK.JPG", factory.value(QStringLiteral("Back.tmp"))},
                                      std::pair{"Myset", factory.value(QStringLiteral("MYSET"))}})
        ASSERT_TRUE(writeTestFile(kit + QStringLiteral("/CUSTOM/") + QLatin1String(name), bytes));
    QTemporaryDir unpacked;
    ASSERT_TRUE(unpackThemeArchive(unpacked.path(), sample + QLatin1Char('/')));
    ASSERT_TRUE(copySpelled(unpacked.path(), kit + QStringLiteral("/DEFAULT"), capitalised));
    ASSERT_TRUE(copySpelled(unpacked.path(), kit + QStringLiteral("/MODIFY"), swappedCase));
    const QStringList members = memberList(readTestFile(unpacked.path() + QStringLiteral("/list.txt")));
    ASSERT_FALSE(members.isEmpty());

    // Opened as with --kit, an edit by a right click on the preview, and a
    // save through the window.
    fx.form().setKitFolder(kit + QLatin1Char('/'));
    ASSERT_TRUE(fx.start());
    ASSERT_TRUE(dlg::takeShownMessages().isEmpty());
    MainWindow& form = fx.form();
    const QString modify = form.modifyDir();
    const QString defaults = form.defaultDir();
    const QString custom = kit + QStringLiteral("/CUSTOM");
    // A save through the window, and what it must leave: the archive once,
    // whole (the working copy's files in the order of its list), the results
    // in Custom, the kit's own files as they were.
    const auto saveAndCheck = [&](const char* step, const QByteArray& expectedDesktop) {
        SCOPED_TRACE(step);
        dlg::queueMessageAnswer(dlg::Ok);
        dlg::queueMessageAnswer(dlg::No);
        fx.click(fx.centerOf(control<EventLabel>(form, "img_SaveSetting")));
        waitForSaveEnd(form);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        EXPECT_EQ(shown.size(), 2);
        EXPECT_TRUE(!shown.isEmpty() && shown.last().text.startsWith(QStringLiteral("保存操作完成")))
            << qPrintable(shown.isEmpty() ? QString() : shown.last().text);
        const QByteArray msg = listedFile(kit, QStringLiteral("msg.ok"));
        EXPECT_TRUE(msg.size() >= 2 && qFromLittleEndian<quint16>(msg.constData()) == 0x71C7);
        const QString archive = kit + QLatin1Char('/') + spellings(kit, QStringLiteral("msg.ok")).value(0);
        const platform::Result<CpioInspection> inspection = inspectCpioArchive(archive);
        if (inspection) {
            EXPECT_EQ(inspection->members, members);
        }
        const QMap<QString, QByteArray> packed = archiveMembers(archive);
        for (const QString& member : members) {
            const QByteArray working = listedFile(modify, member);
            EXPECT_FALSE(working.isEmpty()) << qPrintable(member);
            EXPECT_TRUE(sameBytes(packed.value(member), working) << qPrintable(member));
        }
        const QByteArray desktop = listedFile(kit, QStringLiteral("DeskTop.jpg"));
        EXPECT_TRUE(sameBytes(desktop, expectedDesktop)); // no new desktop picture was chosen
        EXPECT_TRUE(sameBytes(listedFile(custom, QStringLiteral("MESSAGE")), msg));
        EXPECT_TRUE(sameBytes(listedFile(custom, QStringLiteral("MENU.LST")), factory.value(QStringLiteral("MENU.LST"))));
        EXPECT_TRUE(sameBytes(listedFile(custom, QStringLiteral("Desk.jpg")), desktop));
        EXPECT_TRUE(sameBytes(listedFile(custom, QStringLiteral("MYSET")), listedFile(kit, QStringLiteral("MYSET"))));
        for (const Spelling& s : kKitFiles) {
            if (QLatin1String(s.code) != QLatin1String("MYSET")) {
                EXPECT_TRUE(sameBytes(listedFile(kit, QLatin1String(s.code)), factory.value(QLatin1String(s.code))))
                    << s.code;
            }
        }
        return packed;
    };

    // First the menu moved by a right click on the preview.
    const QByteArray configBefore = listedFile(modify, QStringLiteral("gfxboot.cfg"));
    fx.click({100, 200}, Qt::RightButton);
    ASSERT_EQ(form.settings().menuX, 100);
    saveAndCheck("a save after a right click", factory.value(QStringLiteral("Back.tmp")));
    EXPECT_FALSE(listedFile(modify, QStringLiteral("gfxboot.cfg")) == configBefore) << "the edit was not saved";

    // Then a new menu size (the boot font is built again) and a new
    // background.
    form.settings().menuFontSize = 14;
    const QByteArray background = factory.value(QStringLiteral("Desk.tmp"));
    ASSERT_TRUE(writeTestFile(form.tempBackgroundNew(), background));
    const QMap<QString, QByteArray> packed = saveAndCheck("a save with a new font size and background", factory.value(QStringLiteral("Back.tmp")));
    EXPECT_TRUE(sameBytes(packed.value(QStringLiteral("back.jpg")), background));
    EXPECT_FALSE(packed.value(QStringLiteral("16x16.fnt")) == listedFile(defaults, QStringLiteral("16x16.fnt")))
        << "the boot font was not built again";
    QMap<QString, QByteArray> saved = filesAnyCase(custom);

    // Restore the factory theme through the window.
    fx.click(fx.centerOf(control<EventLabel>(form, "img_recoveryDefault")));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());

    EXPECT_TRUE(spellings(kit, QStringLiteral("msg.ok")).isEmpty()) << qPrintable(spellings(kit, QStringLiteral("msg.ok")).join(u' '));
    EXPECT_TRUE(sameBytes(listedFile(kit, QStringLiteral("DeskTop.jpg")), factory.value(QStringLiteral("Desk.tmp"))));
    const QMap<QString, QByteArray> reference = filesAnyCase(defaults);
    for (const QString& member : members)
        EXPECT_FALSE(reference.value(member.toLower()).isEmpty()) << qPrintable(member);
    QMap<QString, QByteArray> working = filesAnyCase(modify);
    working.remove(QStringLiteral("diybar.jpg")); // the preview's own picture of the bar
    EXPECT_TRUE(sameFiles(working, reference));
    for (const QString& member : members)
        EXPECT_TRUE(sameBytes(listedFile(modify, member), listedFile(defaults, member)) << qPrintable(member));
    // The saved results stay; MYSET follows the items' factory selection.
    QMap<QString, QByteArray> kept = filesAnyCase(custom);
    EXPECT_TRUE(sameBytes(kept.take(QStringLiteral("myset")), listedFile(kit, QStringLiteral("MYSET"))));
    saved.remove(QStringLiteral("myset"));
    EXPECT_TRUE(sameFiles(kept, saved));
    for (const Spelling& s : kKitFiles) {
        if (QLatin1String(s.code) != QLatin1String("MYSET")) {
            EXPECT_TRUE(sameBytes(listedFile(kit, QLatin1String(s.code)), factory.value(QLatin1String(s.code)))) << s.code;
        }
    }
    EXPECT_FALSE(listedFile(kit, QStringLiteral("MYSET")).isEmpty());

    // A save after the restore packs the factory theme again.
    saveAndCheck("a save after the restore", factory.value(QStringLiteral("Desk.tmp")));
}
