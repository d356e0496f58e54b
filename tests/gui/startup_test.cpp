// Program start and the window's life: the start-up checks, the first show,
// the close question and the immediate end after a save.
#include "controls.h"
#include "archives.h"
#include "form_fixture.h"

#include "app/StartOptions.h"
#include "core/platform/Errors.h"
#include "core/platform/Translations.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ImageButton.h"
#include "core/session/ItemCatalogue.h"
#include "gui/controls/Dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

// Gives the paths below root relative to it, hidden entries included, sorted because a directory
// walk has no fixed order and two snapshots are compared as lists. It records names and not
// contents, so a file rewritten in place goes unnoticed. A root that does not exist gives an empty
// list, the same as an empty folder.
QStringList tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

// First line of the missing-file message. The language test expects this same Chinese line in the
// English run too, since it belongs to the designed texts.
const QString kMissingFileText = QStringLiteral("文件丢失，程序即将退出！请确认程序完整性！");

// The missing-file message: the designed text first, then the missing files,
// the folder looked in and the two ways on; the process ends with code 1 and
// nothing is written.
TEST(Startup, MissingKitFilesAreNamedWithTheFolderAndEndWithCodeOne)
{
    // One name and several names, because the text carries both the count and the names joined
    // with "、". The names are expected in the order Desk.tmp, MENU.LST, MSG.
    const struct {
        QStringList removed;
        QString namesLine;
    } cases[] = {
        {{QStringLiteral("MYSET")}, QStringLiteral("缺少 1 个文件：MYSET")},
        {{QStringLiteral("Desk.tmp"), QStringLiteral("MENU.LST"), QStringLiteral("MSG")},
         QStringLiteral("缺少 3 个文件：Desk.tmp、MENU.LST、MSG")},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so files removed for one case are not also counted as
        // missing in the next.
        FormFixture fx;
        for (const QString& name : c.removed)
            ASSERT_TRUE(QFile::remove(fx.kit().file(name)));
        // Taken after the removals and before the start, so the comparison at the end of the loop
        // shows what the start itself added or took away.
        const QStringList before = tree(fx.kit().root());

        EXPECT_FALSE(fx.start());
        EXPECT_EQ(fx.exitCode(), 1);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        const QStringList lines = shown[0].text.split(QLatin1Char('\n'));
        // The lines are indexed below; a shorter text has to stop the test here instead of reading
        // past the end of the list.
        ASSERT_GE(lines.size(), 7) << qPrintable(shown[0].text);
        EXPECT_EQ(lines[0], kMissingFileText);
        EXPECT_EQ(lines[1], QString());
        EXPECT_EQ(lines[2], c.namesLine);
        EXPECT_EQ(lines[3], QStringLiteral("查找的文件夹：") + fx.kit().root() + QStringLiteral("/data/Kestovan"));
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("复制到上面的文件夹")));
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("kestovan-theme --kit")));
        EXPECT_EQ(shown[0].caption, QStringLiteral("提醒！"));
        EXPECT_EQ(shown[0].icon, dlg::Icon::Error);
        EXPECT_EQ(shown[0].buttons, int(dlg::Ok));
        EXPECT_FALSE(fx.form().isVisible());
        EXPECT_EQ(tree(fx.kit().root()), before);
    }
}

// An absent data folder is made by the start, which still fails because the folder has none of the
// needed files. Existence is checked apart from emptiness, since tree() gives an empty list for an
// absent folder as well.
TEST(Startup, EmptyDataFolderIsCreatedAndNothingElseWritten)
{
    FormFixture fx(false);
    QDir(fx.kit().dataPath()).removeRecursively();
    EXPECT_FALSE(fx.start());
    EXPECT_EQ(fx.exitCode(), 1);
    EXPECT_TRUE(QDir(fx.kit().dataPath()).exists());
    EXPECT_TRUE(tree(fx.kit().dataPath()).isEmpty());
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("缺少 6 个文件：Desk.tmp、Back.tmp、gfba、MENU.LST、MSG、MYSET")));
}

// --kit: a kit folder anywhere, named relative to the working folder, its
// files in any letter case; everything the editor keeps lands inside it and
// the data folder stays untouched.
TEST(Startup, KitFolderGivenRelativelyWithUpperCaseNamesIsUsedForEverything)
{
    FormFixture fx(false);
    // With the data folder gone, the last check of this test can show that a start with another
    // kit folder does not create it, as a start without one does.
    QDir(fx.kit().dataPath()).removeRecursively();
    const QString kit = fx.kit().root() + QStringLiteral("/stick/KIT");
    ASSERT_TRUE(copyTree(sampleKitTemplate(), kit));
    // Changes the case in both directions: Desk.tmp becomes DESK.TMP and Res.7z becomes RES.7Z
    // here, MSG becomes msg and MENU.LST becomes Menu.lst below. MYSET keeps its spelling.
    for (const char* name : {"Desk.tmp", "Back.tmp", "gfba", "Res.7z"})
        ASSERT_TRUE(QFile::rename(kit + QLatin1Char('/') + QString::fromLatin1(name),
                                  kit + QLatin1Char('/') + QString::fromLatin1(name).toUpper()));
    ASSERT_TRUE(QFile::rename(kit + QStringLiteral("/MSG"), kit + QStringLiteral("/msg")));
    ASSERT_TRUE(QFile::rename(kit + QStringLiteral("/MENU.LST"), kit + QStringLiteral("/Menu.lst")));

    // The current folder belongs to the whole process. It is put back before the first assertion
    // on the parsed options, so a failure there does not leave later tests running in this
    // fixture's folder.
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fx.kit().root() + QStringLiteral("/stick")));
    // Parsing has to happen while the current folder is "stick", because that is what a relative
    // name is resolved against. Both "KIT" and "./KIT/" must come out as the absolute path of
    // stick/KIT with one slash at the end; a path kept relative would point elsewhere once the
    // folder is switched back.
    const StartOptions options = parseStartOptions({QStringLiteral("kestovan-theme"), QStringLiteral("--kit"), QStringLiteral("KIT")});
    const StartOptions shortForm = parseStartOptions({QStringLiteral("kestovan-theme"), QStringLiteral("-k"), QStringLiteral("./KIT/")});
    QDir::setCurrent(oldCurrent);
    ASSERT_EQ(options.action, StartOptions::Action::Run) << qPrintable(options.output);
    EXPECT_EQ(options.kitFolder, kit + QLatin1Char('/'));
    EXPECT_EQ(shortForm.kitFolder, kit + QLatin1Char('/'));

    // Set before the start, which is when the kit's files are looked for and the workspace is
    // unpacked.
    fx.form().setKitFolder(options.kitFolder);
    ASSERT_TRUE(fx.start());
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    MainWindow& f = fx.form();
    EXPECT_EQ(f.catalogue()->dataFolder(), kit + QLatin1Char('/'));
    EXPECT_EQ(f.modifyDir(), kit + QStringLiteral("/Modify"));
    EXPECT_TRUE(QFile::exists(kit + QStringLiteral("/Default/back.jpg")));
    EXPECT_TRUE(QFile::exists(kit + QStringLiteral("/Modify/back.jpg")));
    EXPECT_TRUE(control<ImageButton>(f, "ImageButton1")->isVisible()); // RES.7Z read as the catalogue
    // The current desktop picture is made beside DESK.TMP, not a second
    // spelling of the kit's files.
    EXPECT_TRUE(QFile::exists(kit + QStringLiteral("/DeskTop.jpg")));
    // A file named MSG beside the renamed msg would mean the start had written a second copy under
    // its own spelling. The check tells the two apart where file names are case-sensitive.
    EXPECT_FALSE(QFile::exists(kit + QStringLiteral("/MSG")));
    EXPECT_FALSE(QDir(fx.kit().dataPath()).exists());
}

// The command line of the real program: help, version, and a kit folder
// that cannot be used, all answered without a display.
TEST(Startup, CommandLineAnswersOnTheTerminalWithItsExitCodes)
{
    QTemporaryDir dir;
    // A path that exists but is not a folder, to be refused like a path that does not exist.
    const QString file = dir.path() + QStringLiteral("/plain-file");
    writeTestFile(file, "x");
    // Three calls that print and end with 0, then five refused with 2: a folder that does not
    // exist, a file in place of a folder, --kit without its value, an unknown option and a stray
    // argument.
    const struct {
        QStringList args;
        int exitCode;
        const char* expected; // in the output (help, version) or the error text
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "--kit"},
        {{QStringLiteral("-h")}, 0, "kestovan-sample-kit ~/kit && kestovan-theme --kit ~/kit"},
        {{QStringLiteral("--version")}, 0, "kestovan-theme 1.0"},
        {{QStringLiteral("--kit"), dir.path() + QStringLiteral("/none")}, 2, "/none"},
        {{QStringLiteral("-k"), file}, 2, "plain-file"},
        {{QStringLiteral("--kit")}, 2, "--kit"},
        {{QStringLiteral("--no-such-option")}, 2, "no-such-option"},
        {{QStringLiteral("stray")}, 2, "stray"},
    };
    for (const auto& c : cases) {
        // The child would inherit the test run's display settings, QT_QPA_PLATFORM among them.
        // Without them, a program that opened a window before answering could not rely on the
        // display of the test run.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QString::fromUtf8(KESTOVAN_APP_EXE), c.args);
        // False after 60 seconds and also when the program could not be started, so a wrong
        // executable path stops the test here.
        ASSERT_TRUE(p.waitForFinished(60000)) << qPrintable(c.args.join(QLatin1Char(' ')));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // An exit code has a meaning only after a normal exit, so a crash is told apart first.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode) << qPrintable(c.args.join(QLatin1Char(' '))) << qPrintable(err);
        // Help and version belong on standard output, refusals on standard error. For a refusal
        // standard output must also stay empty, so a caller reading it never takes an error text
        // for a result.
        const QString shown = c.exitCode == 0 ? out : err;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.expected))) << qPrintable(out + err);
        if (c.exitCode != 0) {
            EXPECT_TRUE(out.isEmpty()) << qPrintable(out);
        }
    }
}

// The program speaks Chinese unless the settings file says Language=en; then
// the texts added to the design (the missing-file details, failure texts,
// the command line) are English and the designed texts stay as they are.
TEST(Startup, LanguageFromTheSettingsFileTranslatesAddedTextsAndKeepsTheDesignedOnes)
{
    // What one start showed, held as plain strings so that three runs can be compared after their
    // fixtures and windows are gone.
    struct Shown {
        QString message;
        QStringList designed; // window caption, group and label captions
        QString failure;      // a write failure with the system's reason
    };
    // Runs one refused start under the given settings text. The checks inside are EXPECT and not
    // ASSERT, because a fatal GoogleTest assertion returns without a value and cannot stand in a
    // function that returns one.
    auto startWith = [](const QByteArray& settings) {
        FormFixture fx;
        const QString config = fx.kit().root() + QStringLiteral("/config");
        // The path counts for the whole process and for QSettings objects made afterwards, so it
        // must be set, and the file written, before installTranslations() looks for the language.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        // Empty settings write no file at all, which is the case of a user who never made one.
        if (!settings.isEmpty()) {
            EXPECT_TRUE(writeTestFile(config + QStringLiteral("/Kestovan/ThemeEditor.conf"), settings));
        }
        platform::installTranslations();
        // Two files are removed so that the start fails with the message under test, and so that
        // the English count reads in the plural: "2 files are missing".
        for (const char* name : {"MENU.LST", "MYSET"})
            EXPECT_TRUE(QFile::remove(fx.kit().file(QString::fromLatin1(name))));
        EXPECT_FALSE(fx.start());
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        Shown out;
        // value(0) gives an empty entry when nothing was shown, so the comparisons further down
        // fail instead of the list being read out of range.
        out.message = shown.value(0).text;
        MainWindow& f = fx.form();
        // Read in the same order as the expected list further down. The start has been refused by
        // now, but the form and its controls are still there to ask.
        out.designed = {f.windowTitle(), control<QGroupBox>(f, "grp_BgSet")->title(), control<QGroupBox>(f, "grp_MenuSet")->title(), control<EventLabel>(f, "lbl_DefaultStartup")->text(),
                        control<QCheckBox>(f, "chk_PEbackground")->text(), control<EventLabel>(f, "lbl_MoseInfo")->text()};
        // The reason is handed in as the system would word it and must appear unchanged in both
        // languages; only the words around it are translated.
        out.failure = unableToWriteText(QStringLiteral("/kit/MENU.LST"), QStringLiteral("No space left on device"));
        return out;
    };
    const Shown chinese = startWith({});
    const Shown english = startWith("[General]\nLanguage=en\n");
    // A settings file with another key but no Language. Coming after the English run, it also
    // shows that English does not stick when the translations are installed again.
    const Shown chineseAgain = startWith("[General]\nResArchivePassword=A9F3E6C0B5E1\n");
    // Installs once more after the last fixture has ended, so the following tests in this process
    // do not depend on the settings used here.
    platform::installTranslations();

    EXPECT_TRUE(chinese.message.contains(QStringLiteral("缺少 2 个文件：MENU.LST、MYSET"))) << qPrintable(chinese.message);
    EXPECT_EQ(chinese.failure, QStringLiteral("无法写入文件 /kit/MENU.LST：No space left on device"));
    EXPECT_TRUE(chineseAgain.message.contains(QStringLiteral("缺少 2 个文件")));

    // The layout is that of the missing-file message: designed text, blank line, count with names,
    // folder. value() keeps a shorter message from being read out of range.
    const QStringList lines = english.message.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), kMissingFileText);
    EXPECT_EQ(lines.value(2), QStringLiteral("2 files are missing: MENU.LST, MYSET"));
    EXPECT_TRUE(lines.value(3).startsWith(QStringLiteral("Looked for in the folder: "))) << qPrintable(english.message);
    EXPECT_TRUE(english.message.contains(QStringLiteral("kestovan-theme --kit FOLDER"))) << qPrintable(english.message);
    EXPECT_EQ(english.failure, QStringLiteral("Unable to write to /kit/MENU.LST: No space left on device"));

    const QStringList designed{QStringLiteral("自定义背景图片"), QStringLiteral("背景设置"), QStringLiteral("菜单设置"),
                               QStringLiteral("默认启动"), QStringLiteral("WINPE背景"),
                               QStringLiteral("- 双击定位标题(右击定位菜单) - 鼠标坐标(X,Y):")};
    EXPECT_EQ(chinese.designed, designed);
    EXPECT_EQ(english.designed, designed);

    // The real program reads the same key: its help is English then.
    QTemporaryDir config;
    ASSERT_TRUE(writeTestFile(config.path() + QStringLiteral("/Kestovan/ThemeEditor.conf"), "[General]\nLanguage=en\n"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QSettings::setPath reaches only this process. The child is a process of its own and finds
    // the file through XDG_CONFIG_HOME, which therefore has to be in its environment before it
    // starts.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(KESTOVAN_APP_EXE), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Usage: kestovan-theme [options]"));
}

// Without DeskTop.jpg the start makes it as a byte-for-byte copy of Desk.tmp; one that is already
// there is the user's and must survive the start.
TEST(Startup, DesktopPictureIsCopiedOnlyWhenMissing)
{
    {
        FormFixture fx;
        QFile::remove(fx.kit().file(QStringLiteral("DeskTop.jpg")));
        ASSERT_TRUE(fx.start(false));
        EXPECT_EQ(readTestFile(fx.kit().file(QStringLiteral("DeskTop.jpg"))), readTestFile(fx.kit().file(QStringLiteral("Desk.tmp"))));
    }
    {
        FormFixture fx;
        // Deliberately not image data: the file has to be kept because it exists, whether or not
        // it can be read as a picture.
        const QByteArray own("not the factory picture");
        QFile f(fx.kit().file(QStringLiteral("DeskTop.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(own);
        // Closing writes out the buffered bytes, so the start and the comparison see the full
        // content.
        f.close();
        ASSERT_TRUE(fx.start(false));
        EXPECT_EQ(readTestFile(fx.kit().file(QStringLiteral("DeskTop.jpg"))), own);
    }
}

TEST(Startup, FirstShowFillsTheWorkspaceAndTheControls)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    EXPECT_EQ(f.size(), QSize(946, 640));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("自定义背景图片"));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());

    // The temporary folder lives in the system's temporary folder.
    EXPECT_TRUE(f.tempPath().startsWith(fx.kit().tempPath() + QLatin1Char('/')));
    EXPECT_TRUE(QDir(f.tempPath()).exists());
    // Reference and working copies unpacked from the kit's archive.
    for (const QString& dir : {f.defaultDir(), f.modifyDir()})
        for (const char* name : {"MSG", "list.txt", "back.jpg", "gfxboot.cfg", "16x16.fnt"})
            EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + QString::fromLatin1(name))) << qPrintable(dir) << name;
    EXPECT_TRUE(QFile::exists(f.tempBackground()));
    EXPECT_EQ(f.settings().customWidth, 800);
    EXPECT_EQ(f.settings().customHeight, 600);
    EXPECT_EQ(f.settings().titleFont, QStringLiteral("黑体"));
    EXPECT_GT(f.settings().menuTitleCount, 0);
    EXPECT_FALSE(f.customBackground());
    EXPECT_TRUE(control<QCheckBox>(f, "chk_StartupBackground")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(f, "chk_PEbackground")->isChecked());
    // The setting counts entries from 0 and the edit shows them from 1, so a stored "0" appears as
    // "1".
    EXPECT_EQ(control<QLineEdit>(f, "edt_defaultItem")->text(), QString::number(f.settings().defaultEntry.toInt() + 1));
    EXPECT_EQ(control<QLineEdit>(f, "edt_timeout")->text(), f.settings().timeout);
    EXPECT_FALSE(control<EventLabel>(f, "img_Diy")->pixmap().isNull());
    // The sample catalogue asks for the add-on button.
    EXPECT_TRUE(control<ImageButton>(f, "ImageButton1")->isVisible());
}

TEST(Startup, NumberEditsTakeDigitsOnly)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QLineEdit* e = control<QLineEdit>(fx.form(), "edt_timeout");
    e->setFocus();
    // With the old text selected, "7" replaces it. The letter that follows must be dropped,
    // leaving exactly "7" whatever the timeout was before.
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("7"));
    QTest::keyClicks(e, QStringLiteral("a"));
    EXPECT_EQ(e->text(), QStringLiteral("7"));
}

TEST(Startup, CloseQuestionCancelKeepsEverythingOkRemovesTheTemporaryFolder)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString tmp = fx.form().tempPath();
    const QPoint closeButton = control<EventLabel>(fx.form(), "img_Close")->geometry().center();

    // The question is asked while the click is being handled, so its answer has to be queued
    // beforehand.
    dlg::queueMessageAnswer(dlg::Cancel);
    fx.click(closeButton);
    QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("确定要退出个性化设置吗？"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[0].icon, dlg::Icon::Question);
    EXPECT_EQ(shown[0].buttons, int(dlg::Ok | dlg::Cancel));
    EXPECT_TRUE(fx.form().isVisible());
    EXPECT_TRUE(QDir(tmp).exists());

    dlg::queueMessageAnswer(dlg::Ok);
    fx.click(closeButton);
    EXPECT_FALSE(fx.form().isVisible());
    // Called here directly, so the check below speaks for this call and does not claim that the
    // click alone removes the folder.
    fx.form().removeTemporaryFolders();
    EXPECT_FALSE(QDir(tmp).exists());
    // The workspace stays for the next run.
    EXPECT_TRUE(QDir(fx.form().modifyDir()).exists());
}

TEST(Startup, ReturnToMainInterfaceRemovesBackupAndEndsWithCodeZero)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QFile b(fx.kit().file(QStringLiteral("Backup.bak")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // An empty file is enough, as only its presence matters. It is closed first because Windows
    // may refuse to delete a file that is still open.
    b.close();
    fx.form().returnToMainInterface();
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(fx.kit().file(QStringLiteral("Backup.bak"))));
}

// ---- themes the editor cannot edit, and a theme without a layout file ----

namespace {

// The kit's theme archive unpacked into folder; its member names.
QStringList unpackKitTheme(FormFixture& fx, const QString& folder)
{
    // The folder must exist before cpio is run for it.
    QDir().mkpath(folder);
    QByteArray listing;
    // Listing comes first and gives the names in archive order, which callers hand on when they
    // pack the theme again. A failure is recorded but does not stop the caller's test.
    EXPECT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-t"), QStringLiteral("-F"), fx.kit().file(QStringLiteral("MSG"))},
                      folder, &listing),
              0);
    // The -d option lets cpio create the folders that member names call for.
    EXPECT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("-F"),
                                                fx.kit().file(QStringLiteral("MSG"))},
                      folder),
              0);
    // The listing has one name per line. Skipping empty parts drops the piece after the last line
    // break, so "a\nb\n" gives two names and not three.
    return QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Replaces the kit's theme archive and forgets every unpacked copy of it.
void useThemeArchive(FormFixture& fx, const QString& archive)
{
    // QFile::copy does not overwrite, so the old archive has to go before the new one can take its
    // name.
    QFile::remove(fx.kit().file(QStringLiteral("MSG")));
    QFile::remove(fx.kit().file(QStringLiteral("MSG.ok")));
    // A failure here leaves this helper only; the calling test goes on with the unpacked folders
    // still in place.
    ASSERT_TRUE(QFile::copy(archive, fx.kit().file(QStringLiteral("MSG"))));
    // Default and Modify hold the unpacked reference and working copies. They are removed so that
    // the next start has to work from the new archive and not from the old theme's files.
    QDir(fx.kit().file(QStringLiteral("Default"))).removeRecursively();
    QDir(fx.kit().file(QStringLiteral("Modify"))).removeRecursively();
}

} // namespace

// Each refused theme must give one error message naming the files or the encoding at fault, and
// then end as closing does.
TEST(Startup, ThemesTheEditorCannotEditAreRefusedAtStartSayingWhy)
{
    struct Case {
        QString what;
        QString archive;              // empty: made from the kit's theme
        QStringList without;          // members left out of the kit's theme
        QByteArray layout;            // when not empty: the gfxboot.cfg packed instead
        QStringList says;             // words the message holds
    };
    QList<Case> cases;
    // Themes installed on the system are tried where they exist, so the number of cases differs
    // between machines. The number is padded to two digits: 3 gives example_03.
    for (int i = 1; i <= 7; ++i) {
        const QString p = QStringLiteral("/etc/bootsplash/example_%1/cdrom/bootlogo").arg(i, 2, 10, QLatin1Char('0'));
        if (QFileInfo(p).isFile())
            cases.append({p, p, {}, {}, {QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"), QStringLiteral("init")}});
    }
    cases.append({QStringLiteral("the kit's theme without back.jpg"), {}, {QStringLiteral("back.jpg")}, {},
                  {QStringLiteral("back.jpg"), QStringLiteral("16x16.fnt")}});
    // Builds UTF-16 little-endian by hand: the byte order mark FF FE, then a zero byte after each
    // character, so "[" becomes 5B 00. This holds because the text is plain ASCII.
    QByteArray utf16("\xFF\xFE");
    for (const char c : QByteArray("[Config]\r\nmenu_start_x=100\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    cases.append({QStringLiteral("a UTF-16 gfxboot.cfg"), {}, {}, utf16, {QStringLiteral("UTF-16"), QStringLiteral("gfxboot.cfg")}});

    for (const Case& c : cases) {
        // Adds the case's name to failures inside the loop, where the line alone would not tell
        // which theme was meant.
        SCOPED_TRACE(c.what.toStdString());
        FormFixture fx;
        QString archive = c.archive;
        if (archive.isEmpty()) {
            const QString src = fx.kit().root() + QStringLiteral("/theme");
            QStringList names = unpackKitTheme(fx, src);
            // The name is taken from the list of members to pack; the unpacked file itself stays
            // in the folder.
            for (const QString& n : c.without)
                names.removeAll(n);
            // Written over the unpacked file before packing. Its name is already in the member
            // list, so the archive carries the replaced content.
            if (!c.layout.isEmpty()) {
                ASSERT_TRUE(writeTestFile(src + QStringLiteral("/gfxboot.cfg"), c.layout));
            }
            archive = fx.kit().root() + QStringLiteral("/theme.cpio");
            const platform::Result<void> packed = makeCpioWithTool(src, names, archive, QStringLiteral("bin"));
            ASSERT_TRUE(packed) << qPrintable(packed.error());
        }
        useThemeArchive(fx, archive);
        // Unlike with a missing file, start() gives true here, so the refusal shows in the exit
        // code and the message.
        ASSERT_TRUE(fx.start());
        EXPECT_EQ(fx.exitCode(), kExitStartFailed); // the kit cannot be used, as with a missing file
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("无法编辑当前的启动主题"))) << qPrintable(shown[0].text);
        for (const QString& word : c.says)
            EXPECT_TRUE(shown[0].text.contains(word)) << qPrintable(word) << " in " << qPrintable(shown[0].text);
        EXPECT_EQ(shown[0].icon, dlg::Icon::Error);
        // Ended as closing ends: the private temporary folder is gone, and a
        // UTF-16 layout file is left as it was.
        EXPECT_FALSE(QDir(fx.form().tempPath()).exists());
        // The working copy outlives the temporary folder and is compared byte by byte, so a layout
        // rewritten in another encoding would be noticed.
        if (!c.layout.isEmpty()) {
            EXPECT_EQ(readTestFile(fx.form().modifyDir() + QStringLiteral("/gfxboot.cfg")), c.layout);
        }
    }
}

TEST(Startup, ThemeWithoutLayoutFileGetsTheLayoutDefaultsAndSaves)
{
    FormFixture fx;
    const QString src = fx.kit().root() + QStringLiteral("/theme");
    QStringList names = unpackKitTheme(fx, src);
    // removeAll returns how many it took out. Exactly one proves that the kit's theme had a layout
    // file, so the test really runs without it.
    ASSERT_TRUE(names.removeAll(QStringLiteral("gfxboot.cfg")) == 1);
    const QString archive = fx.kit().root() + QStringLiteral("/theme.cpio");
    const platform::Result<void> packed = makeCpioWithTool(src, names, archive, QStringLiteral("bin"));
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    useThemeArchive(fx, archive);

    ASSERT_TRUE(fx.start());
    // The theme was accepted and nothing has ended the program: -1 differs from both the 0 of a
    // normal end and the code of a failed start.
    EXPECT_EQ(fx.exitCode(), -1);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    MainWindow& f = fx.form();
    // Positions as the settings hold them. The saved file below has 227 and 132 for the same menu,
    // 13 and 39 less, so the two sets of numbers must not be compared directly.
    EXPECT_EQ(f.settings().menuX, 240);
    EXPECT_EQ(f.settings().menuY, 171);
    EXPECT_EQ(f.settings().menuTextColor, QStringLiteral("0xFFFFFF"));
    EXPECT_EQ(control<EventLabel>(f, "img_Bar")->geometry().topLeft(), QPoint(249, 474));

    // A save shows two messages, so two answers are queued in that order: Ok for the first, No for
    // the second, which reports that saving is done.
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(f, "img_SaveSetting")));
    // Saving can go on after the click returns. Reading the messages or files before it ends could
    // find them incomplete.
    waitForSaveEnd(f);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("保存操作完成"))) << qPrintable(shown[1].text);
    const QByteArray layout = readTestFile(f.modifyDir() + QStringLiteral("/gfxboot.cfg"));
    // Checks the start of the file: section, key order and CRLF line ends. What follows these
    // three keys is left open.
    EXPECT_TRUE(layout.startsWith("[Config]\r\nmenu_start_x=227\r\nmenu_start_y=132\r\nmenu_text_normal=0xFFFFFF\r\n"))
        << layout.constData();
    EXPECT_TRUE(QFileInfo::exists(fx.kit().file(QStringLiteral("Custom/MESSAGE"))));
}
