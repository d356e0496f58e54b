// Workspace preparation, run at every showing of the main window.
#include "gui/window/MainWindow.h"
#include "core/platform/ExitCodes.h"

#include "gui/controls/Dialogs.h"

#include <QCoreApplication>

namespace dlg = platform::dialogs;

bool MainWindow::prepareWorkspace()
{
    const PrepareOutcome prepared = m_session->prepare();
    if (prepared.refused) {
        refuseTheme(prepared.refusal);
        return false;
    }
    // A menu file that cannot be read is named now rather than at the save.
    if (!prepared.menuRead)
        dlg::messageBox(this, prepared.menuProblem, QStringLiteral("提醒！"), dlg::Icon::Warning, dlg::Ok);
    return true;
}

void MainWindow::refuseTheme(const QString& detail)
{
    // Nothing of this theme can be edited or saved: say what is wrong and end
    // as closing does, the private temporary folder removed.
    dlg::messageBox(this,
                    QCoreApplication::translate("TForm5", "无法编辑当前的启动主题，程序即将退出！") + QStringLiteral("\n\n")
                        + detail,
                    QStringLiteral("提醒！"), dlg::Icon::Error, dlg::Ok);
    removeTemporaryFolders();
    dlg::exitProcess(kExitStartFailed);
}
