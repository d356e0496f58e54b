// The save: the window's side of the save pipeline (save/SavePipeline.h).
#include "app/MainDiy.h"
#include "editor/PreviewFont.h"

#include "items/uCustomDiyClass.h"
#include "platform/Dialogs.h"
#include "save/SavePipeline.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <exception>
#include <functional>
#include <thread>

namespace dlg = platform::dialogs;

namespace {

class ScopeExit final {
public:
    explicit ScopeExit(std::function<void()> f)
        : m_f(std::move(f))
    {
    }
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> m_f;
};

// Runs a slow step (an outside program) on a thread of its own while this
// thread's event loop goes on, so the window keeps painting its busy
// indicator; returns when the step has ended. The step touches no widget.
// The worker is started from inside the loop, so the loop is running before
// the step can end. An error the step raises is raised here again.
StepResult RunWhileResponsive(const std::function<StepResult()>& step)
{
    StepResult result;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker;
    QTimer::singleShot(0, &loop, [&] {
        worker = std::thread([&] {
            try {
                result = step();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    });
    loop.exec();
    if (worker.joinable())
        worker.join();
    else
        result = step(); // the loop was ended before it could start the worker
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace

void TForm5::img_SaveSettingClick()
{
    if (FSaveRunning)
        return;
    dlg::messageBox(this, tr("保存过程需要几秒到几十秒，请耐心等待!\r\n\r\n单击“确定”继续. . ."), tr("信息提示"), dlg::Icon::Information, dlg::Ok);

    SaveRequest request;
    request.settings = FSettings;
    request.appDataPath = FCustomDiyClass->AppDataPath();
    request.modifyDir = FModifyDir;
    request.tempBackgroundNew = FTempBackgroundNew;
    request.tempDesktopNew = FTempDesktopNew;
    request.entryText = edt_defaultItem->text();
    request.timeoutText = edt_timeout->text();
    request.catalogue = FCustomDiyClass.get();
    request.previewFontFolder = FPreviewFonts->folder();
    SavePipeline pipeline(std::move(request));

    StepResult result;
    try {
        // No other edit, and no second save, while this one runs.
        SetBusy(true);
        ScopeExit idle([this, &pipeline] {
            // What the menu file now holds is what a later save compares with.
            FSettings.DefaultEntry = pipeline.request().settings.DefaultEntry;
            FSettings.Timeout = pipeline.request().settings.Timeout;
            SetBusy(false);
        });
        result = pipeline.RunAll(RunWhileResponsive);
    } catch (...) {
        if (!FEndRequested)
            throw;
        // A step that failed left the old files; the program ends as asked.
    }
    // A signal to end came while the save ran: the save has finished (or
    // failed leaving the old files), and the program ends without asking.
    if (FEndRequested) {
        EndBySignal();
        return;
    }
    if (!result.ok) {
        dlg::messageBox(this, StepFailureText(result), tr("提醒！"), dlg::Icon::Error, dlg::Ok);
        return;
    }
    if (!pipeline.Notes().isEmpty())
        dlg::messageBox(this, pipeline.Notes().join(QStringLiteral("\r\n\r\n")), QStringLiteral("提醒！"),
                        dlg::Icon::Warning, dlg::Ok);

    const int answer = dlg::messageBox(
        this,
        tr("保存操作完成！是否马上回到主界面？\r\n\r\n选择“是(Y)”回到主界面，选择“否(N)”继续个性化设置。"), tr("信息提示"), dlg::Icon::Information, dlg::Yes | dlg::No);
    if (answer == dlg::Yes)
        ReturnToMainInterface();
}

void TForm5::CommitItemSelection()
{
    ::CommitItemSelection(*FCustomDiyClass);
}
