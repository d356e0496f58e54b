// Workspace preparation, run at every showing of the main window.
#include "app/MainDiy.h"
#include "app/StartOptions.h"

#include "items/uCustomDiyClass.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "theme/MenuFile.h"
#include "theme/ThemeConfig.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>

namespace dlg = platform::dialogs;

bool TForm5::PrepareWorkspace()
{
    const QString appData = FCustomDiyClass->AppDataPath();

    // 1-2. Screen size and title values start from their defaults.
    FSettings.CustomWidth = 800;
    FSettings.CustomHeight = 600;
    FSettings.TitleX = 202;
    FSettings.TitleY = 42;
    FSettings.TitleFontSize = 27;
    FSettings.TitleStyle = 0;
    FSettings.TitleFont = QStringLiteral("黑体");
    FSettings.TitleColor = QStringLiteral("0xFFFFFF");

    // 3-5. Reference copy unpacked from the theme archive, working copy from it.
    QString error;
    if (!PrepareWorkspaceFolders(appData, FDefaultDir, FModifyDir).report(&error)) {
        RefuseTheme(error);
        return false;
    }

    // 6. The window's working pictures.
    FTempBackground = FTempPath + QStringLiteral("Back.jpg");
    FTempBackgroundNew = FTempPath + QStringLiteral("Backnew.jpg");
    FTempDesktopNew = FTempPath + QStringLiteral("Desk.jpg");

    // 7. A working background of another size than the reference one is custom.
    const QString defaultBack = FDefaultDir + QStringLiteral("/back.jpg");
    const QString modifyBack = FModifyDir + QStringLiteral("/back.jpg");
    FCustomBackground = FileSizeOrZero(defaultBack) != FileSizeOrZero(modifyBack);

    // 8-9. The working background, whose size is the boot screen size.
    (void)platform::copyFileAtomic(modifyBack, FTempBackground); // a failure shows when the picture is read
    PictureSizeText(FTempBackground);

    // 10-11. Theme values (the size must be known before gfxboot.cfg is read).
    // A layout file the editor cannot read or write (UTF-16 text, a folder
    // that cannot be written) refuses the theme as well.
    try {
        LoadThemeConfig(FSettings, FModifyDir + QStringLiteral("/gfxboot.cfg"));
    } catch (const AppError& e) {
        RefuseTheme(e.message());
        return false;
    }
    // The titles come from gfba, the default entry and timeout from MENU.LST
    // (what boots, and what the last save wrote). A menu file that cannot be
    // read is named now rather than at the save.
    QString menuProblem;
    if (!ReadMenuValues(FSettings, appData + QStringLiteral("gfba"), appData + QStringLiteral("MENU.LST"), &menuProblem))
        platform::dialogs::messageBox(this, menuProblem, QStringLiteral("提醒！"), platform::dialogs::Icon::Warning,
                                      platform::dialogs::Ok);
    return true;
}

void TForm5::RefuseTheme(const QString& detail)
{
    // Nothing of this theme can be edited or saved: say what is wrong and end
    // as closing does, the private temporary folder removed.
    dlg::messageBox(this,
                    QCoreApplication::translate("TForm5", "无法编辑当前的启动主题，程序即将退出！") + QStringLiteral("\n\n")
                        + detail,
                    QStringLiteral("提醒！"), dlg::Icon::Error, dlg::Ok);
    FormDestroy();
    dlg::exitProcess(kExitStartFailed);
}
