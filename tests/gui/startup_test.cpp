// Program start and the window's life: the start-up checks, the first show,
// the close question and the immediate end after a save.
#include "archives.h"
#include "form_fixture.h"

#include "controls/EventLabel.h"
#include "controls/ImageButton.h"
#include "items/uCustomDiyClass.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

QStringList Tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class MissingKitFile : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingKitFile, ShowsTheMessageAndEndsWithCodeZeroWritingNothing)
{
    FormFixture fx;
    const QString name = QString::fromLatin1(GetParam());
    ASSERT_TRUE(QFile::remove(fx.kit().file(name)));
    const QStringList before = Tree(fx.kit().root());

    EXPECT_FALSE(fx.start());
    EXPECT_EQ(fx.exitCode(), 0);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("文件丢失，程序即将退出！请确认程序完整性！"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("提醒！"));
    EXPECT_EQ(shown[0].icon, dlg::Icon::Error);
    EXPECT_EQ(shown[0].buttons, int(dlg::Ok));
    EXPECT_FALSE(fx.form().isVisible());
    EXPECT_EQ(Tree(fx.kit().root()), before);
}

INSTANTIATE_TEST_SUITE_P(EachRequiredFile, MissingKitFile,
                         ::testing::Values("Desk.tmp", "Back.tmp", "gfba", "MENU.LST", "MSG", "MYSET"));

TEST(Startup, EmptyDataFolderIsCreatedAndNothingElseWritten)
{
    FormFixture fx(false);
    QDir(fx.kit().dataPath()).removeRecursively();
    EXPECT_FALSE(fx.start());
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_TRUE(QDir(fx.kit().dataPath()).exists());
    EXPECT_TRUE(Tree(fx.kit().dataPath()).isEmpty());
}

TEST(Startup, DesktopPictureIsCopiedOnlyWhenMissing)
{
    {
        FormFixture fx;
        QFile::remove(fx.kit().file(QStringLiteral("DeskTop.jpg")));
        ASSERT_TRUE(fx.start(false));
        EXPECT_EQ(ReadTestFile(fx.kit().file(QStringLiteral("DeskTop.jpg"))), ReadTestFile(fx.kit().file(QStringLiteral("Desk.tmp"))));
    }
    {
        FormFixture fx;
        const QByteArray own("not the factory picture");
        QFile f(fx.kit().file(QStringLiteral("DeskTop.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(own);
        f.close();
        ASSERT_TRUE(fx.start(false));
        EXPECT_EQ(ReadTestFile(fx.kit().file(QStringLiteral("DeskTop.jpg"))), own);
    }
}

TEST(Startup, FirstShowFillsTheWorkspaceAndTheControls)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    EXPECT_EQ(f.size(), QSize(946, 640));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("自定义背景图片"));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());

    // The temporary folder lives in the system's temporary folder.
    EXPECT_TRUE(f.TempPath().startsWith(fx.kit().tempPath() + QLatin1Char('/')));
    EXPECT_TRUE(QDir(f.TempPath()).exists());
    // Reference and working copies unpacked from the kit's archive.
    for (const QString& dir : {f.DefaultDir(), f.ModifyDir()})
        for (const char* name : {"MSG", "list.txt", "back.jpg", "gfxboot.cfg", "16x16.fnt"})
            EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + QString::fromLatin1(name))) << qPrintable(dir) << name;
    EXPECT_TRUE(QFile::exists(f.TempBackground()));
    EXPECT_EQ(f.Settings().CustomWidth, 800);
    EXPECT_EQ(f.Settings().CustomHeight, 600);
    EXPECT_EQ(f.Settings().TitleFont, QStringLiteral("黑体"));
    EXPECT_GT(f.Settings().MenuTitleCount, 0);
    EXPECT_FALSE(f.CustomBackground());
    EXPECT_TRUE(f.chk_StartupBackground->isChecked());
    EXPECT_FALSE(f.chk_PEbackground->isChecked());
    EXPECT_EQ(f.edt_defaultItem->text(), QString::number(f.Settings().DefaultEntry.toInt() + 1));
    EXPECT_EQ(f.edt_timeout->text(), f.Settings().Timeout);
    EXPECT_FALSE(f.img_Diy->pixmap().isNull());
    // The sample catalogue asks for the add-on button.
    EXPECT_TRUE(f.ImageButton1->isVisible());
}

TEST(Startup, NumberEditsTakeDigitsOnly)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QLineEdit* e = fx.form().edt_timeout;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("7"));
    QTest::keyClicks(e, QStringLiteral("a"));
    EXPECT_EQ(e->text(), QStringLiteral("7"));
}

TEST(Startup, CloseQuestionCancelKeepsEverythingOkRemovesTheTemporaryFolder)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString tmp = fx.form().TempPath();
    const QPoint closeButton = fx.form().img_Close->geometry().center();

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
    fx.form().FormDestroy();
    EXPECT_FALSE(QDir(tmp).exists());
    // The workspace stays for the next run.
    EXPECT_TRUE(QDir(fx.form().ModifyDir()).exists());
}

TEST(Startup, ReturnToMainInterfaceRemovesBackupAndEndsWithCodeZero)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QFile b(fx.kit().file(QStringLiteral("Backup.bak")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.close();
    fx.form().ReturnToMainInterface();
    EXPECT_EQ(fx.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(fx.kit().file(QStringLiteral("Backup.bak"))));
}

// ---- themes the editor cannot edit, and a theme without a layout file ----

namespace {

// The kit's theme archive unpacked into folder; its member names.
QStringList UnpackKitTheme(FormFixture& fx, const QString& folder)
{
    QDir().mkpath(folder);
    QByteArray listing;
    EXPECT_EQ(RunTool(QStringLiteral("cpio"), {QStringLiteral("-t"), QStringLiteral("-F"), fx.kit().file(QStringLiteral("MSG"))},
                      folder, &listing),
              0);
    EXPECT_EQ(RunTool(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("-F"),
                                                fx.kit().file(QStringLiteral("MSG"))},
                      folder),
              0);
    return QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Replaces the kit's theme archive and forgets every unpacked copy of it.
void UseThemeArchive(FormFixture& fx, const QString& archive)
{
    QFile::remove(fx.kit().file(QStringLiteral("MSG")));
    QFile::remove(fx.kit().file(QStringLiteral("MSG.ok")));
    ASSERT_TRUE(QFile::copy(archive, fx.kit().file(QStringLiteral("MSG"))));
    QDir(fx.kit().file(QStringLiteral("Default"))).removeRecursively();
    QDir(fx.kit().file(QStringLiteral("Modify"))).removeRecursively();
}

} // namespace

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
    for (int i = 1; i <= 7; ++i) {
        const QString p = QStringLiteral("/etc/bootsplash/example_%1/cdrom/bootlogo").arg(i, 2, 10, QLatin1Char('0'));
        if (QFileInfo(p).isFile())
            cases.append({p, p, {}, {}, {QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"), QStringLiteral("init")}});
    }
    cases.append({QStringLiteral("the kit's theme without back.jpg"), {}, {QStringLiteral("back.jpg")}, {},
                  {QStringLiteral("back.jpg"), QStringLiteral("16x16.fnt")}});
    QByteArray utf16("\xFF\xFE");
    for (const char c : QByteArray("[Config]\r\nmenu_start_x=100\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    cases.append({QStringLiteral("a UTF-16 gfxboot.cfg"), {}, {}, utf16, {QStringLiteral("UTF-16"), QStringLiteral("gfxboot.cfg")}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        FormFixture fx;
        QString archive = c.archive;
        if (archive.isEmpty()) {
            const QString src = fx.kit().root() + QStringLiteral("/theme");
            QStringList names = UnpackKitTheme(fx, src);
            for (const QString& n : c.without)
                names.removeAll(n);
            if (!c.layout.isEmpty()) {
                ASSERT_TRUE(WriteTestFile(src + QStringLiteral("/gfxboot.cfg"), c.layout));
            }
            archive = fx.kit().root() + QStringLiteral("/theme.cpio");
            QString error;
            ASSERT_TRUE(MakeCpioWithTool(src, names, archive, QStringLiteral("bin"), &error)) << qPrintable(error);
        }
        UseThemeArchive(fx, archive);
        ASSERT_TRUE(fx.start());
        EXPECT_EQ(fx.exitCode(), 0);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("无法编辑当前的启动主题"))) << qPrintable(shown[0].text);
        for (const QString& word : c.says)
            EXPECT_TRUE(shown[0].text.contains(word)) << qPrintable(word) << " in " << qPrintable(shown[0].text);
        EXPECT_EQ(shown[0].icon, dlg::Icon::Error);
        // Ended as closing ends: the private temporary folder is gone, and a
        // UTF-16 layout file is left as it was.
        EXPECT_FALSE(QDir(fx.form().TempPath()).exists());
        if (!c.layout.isEmpty()) {
            EXPECT_EQ(ReadTestFile(fx.form().ModifyDir() + QStringLiteral("/gfxboot.cfg")), c.layout);
        }
    }
}

TEST(Startup, ThemeWithoutLayoutFileGetsTheLayoutDefaultsAndSaves)
{
    FormFixture fx;
    const QString src = fx.kit().root() + QStringLiteral("/theme");
    QStringList names = UnpackKitTheme(fx, src);
    ASSERT_TRUE(names.removeAll(QStringLiteral("gfxboot.cfg")) == 1);
    const QString archive = fx.kit().root() + QStringLiteral("/theme.cpio");
    QString error;
    ASSERT_TRUE(MakeCpioWithTool(src, names, archive, QStringLiteral("bin"), &error)) << qPrintable(error);
    UseThemeArchive(fx, archive);

    ASSERT_TRUE(fx.start());
    EXPECT_EQ(fx.exitCode(), -1);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    TForm5& f = fx.form();
    EXPECT_EQ(f.Settings().MenuX, 235);
    EXPECT_EQ(f.Settings().MenuY, 188);
    EXPECT_EQ(f.Settings().MenuTextColor, QStringLiteral("0xFFFFFF"));
    EXPECT_EQ(f.img_Bar->geometry().topLeft(), QPoint(244, 491));

    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(f.img_SaveSetting));
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("保存操作完成"))) << qPrintable(shown[1].text);
    const QByteArray layout = ReadTestFile(f.ModifyDir() + QStringLiteral("/gfxboot.cfg"));
    EXPECT_TRUE(layout.startsWith("[Config]\r\nmenu_start_x=227\r\nmenu_start_y=132\r\nmenu_text_normal=0xFFFFFF\r\n"))
        << layout.constData();
    EXPECT_TRUE(QFileInfo::exists(fx.kit().file(QStringLiteral("Custom/MESSAGE"))));
}
