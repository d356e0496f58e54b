// The save: the window's side of the save pipeline (core/session/SavePipeline.h). The
// pipeline runs on a worker thread; the window stays responsive and shows its
// busy bar, and takes up the outcome when the worker has finished.
#include "gui/window/MainDiy.h"
#include "core/session/PreviewFont.h"

#include "core/session/uCustomDiyClass.h"
#include "gui/controls/Dialogs.h"

#include <QFutureWatcher>
#include <QLineEdit>
#include <QtConcurrent/QtConcurrentRun>

namespace dlg = platform::dialogs;

void TForm5::img_SaveSettingClick()
{
    if (FSaveRunning)
        return;
    dlg::messageBox(this, tr("保存过程需要几秒到几十秒，请耐心等待!\r\n\r\n单击“确定”继续. . ."), tr("信息提示"), dlg::Icon::Information, dlg::Ok);

    // No other edit, and no second save, while this one runs. The worker
    // touches no widget and no session state: it works on the request.
    SetBusy(true);
    auto* watcher = new QFutureWatcher<SaveOutcome>(this);
    FSaveWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        FSaveWatcher = nullptr;
        watcher->deleteLater();
        SaveFinished(watcher->result());
    });
    SaveRequest request = FSession->saveRequest(edt_defaultItem->text(), edt_timeout->text());
    request.previewFontFolder = FPreviewFonts->folder();
    watcher->setFuture(QtConcurrent::run(&EditingSession::runSave, std::move(request)));
}

void TForm5::SaveFinished(const SaveOutcome& outcome)
{
    SetBusy(false);
    if (FDestroyed)
        return; // the window was taken down meanwhile
    // What the menu file now holds is what a later save compares with.
    FSession->saveDone(outcome);
    // A signal to end came while the save ran: the save has finished (or
    // failed leaving the old files), and the program ends without asking.
    if (FEndRequested) {
        EndBySignal();
        return;
    }
    if (!outcome.error.isEmpty()) {
        ShowError(outcome.error);
        return;
    }
    if (!outcome.result) {
        dlg::messageBox(this, outcome.result.error(), tr("提醒！"), dlg::Icon::Error, dlg::Ok);
        return;
    }
    if (!outcome.notes.isEmpty())
        dlg::messageBox(this, outcome.notes.join(QStringLiteral("\r\n\r\n")), QStringLiteral("提醒！"),
                        dlg::Icon::Warning, dlg::Ok);

    const int answer = dlg::messageBox(
        this,
        tr("保存操作完成！是否马上回到主界面？\r\n\r\n选择“是(Y)”回到主界面，选择“否(N)”继续个性化设置。"), tr("信息提示"), dlg::Icon::Information, dlg::Yes | dlg::No);
    if (answer == dlg::Yes)
        ReturnToMainInterface();
}

platform::Result<void> TForm5::CommitItemSelection()
{
    return ::CommitItemSelection(FSession->catalogue());
}
