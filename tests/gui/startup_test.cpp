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
