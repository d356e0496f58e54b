// The save and the restore, the window's side of the save pipeline
// (core/session/SavePipeline.h). The pipeline runs on a worker thread; the
// window stays responsive and shows its busy bar, and the outcome is taken up
// when the worker has finished.
#include "gui/save/SaveController.h"

#include "gui/controls/Dialogs.h"

#include <QCoreApplication>
#include <QWidget>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace dlg = platform::dialogs;

SaveController::SaveController(QWidget* window, QString caption)
    : QObject(window), m_window(window), m_caption(std::move(caption))
{
}

void SaveController::save(const QString& defaultEntry, const QString& timeout, const QString& previewFontFolder)
{
    if (m_saveRunning || !m_session)
        return;
    SaveRequest request = m_session->saveRequest(defaultEntry, timeout);
    request.previewFontFolder = previewFontFolder;
    dlg::messageBox(m_window,
                    QCoreApplication::translate("MainWindow", "保存过程需要几秒到几十秒，请耐心等待!\r\n\r\n单击“确定”继续. . ."),
                    QCoreApplication::translate("MainWindow", "信息提示"), dlg::Icon::Information, dlg::Ok);
    run(std::move(request));
}

platform::Result<bool> SaveController::restore()
{
    if (m_saveRunning || !m_session)
        return false;
    if (platform::Result<void> restored = m_session->restore(); !restored)
        return platform::fail(restored.error());
    return true;
}

void SaveController::run(SaveRequest request)
{
    // No other edit, and no second save, while this one runs. The worker
    // touches no widget and no session state: it works on the request.
    m_request = request;
    setBusy(true);
    auto* watcher = new QFutureWatcher<SaveOutcome>(this);
    m_saveWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_saveWatcher = nullptr;
        watcher->deleteLater();
        saveFinished(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&EditingSession::runSave, std::move(request)));
}

void SaveController::finish()
{
    m_destroyed = true;
    // A save under way writes into the session's working folder, which
    // ending removes: the save ends first.
    if (m_saveWatcher)
        m_saveWatcher->waitForFinished();
}

void SaveController::setBusy(bool busy)
{
    m_saveRunning = busy;
    emit busyChanged(busy);
}

void SaveController::showError(const QString& text)
{
    dlg::messageBox(m_window, text, m_caption, dlg::Icon::Error, dlg::Ok);
}

void SaveController::saveFinished(const SaveOutcome& outcome)
{
    setBusy(false);
    if (m_destroyed)
        return; // the window was taken down meanwhile
    // What the menu file now holds is what a later save compares with.
    m_session->saveDone(outcome);
    // A signal to end came while the save ran: the save has finished (or
    // failed leaving the old files), and the program ends without asking.
    if (m_endRequested) {
        emit endRequested();
        return;
    }
    if (!outcome.error.isEmpty()) {
        showError(outcome.error);
        return;
    }
    if (!outcome.result && outcome.tooLarge && !m_request.optimisePictures) {
        // The archive would not fit and "图片优化" is off: the refusal offers
        // the same save with the pictures made smaller. No leaves everything
        // as the last save left it.
        const QString question =
            outcome.result.error() + QStringLiteral("\r\n\r\n")
            + QCoreApplication::translate("MainWindow",
                                          "是否降低背景图片的 JPEG 质量，让主题包放得下，然后保存？\r\n\r\n"
                                          "选择“是(Y)”优化图片后保存，选择“否(N)”不保存。");
        if (dlg::messageBox(m_window, question, QCoreApplication::translate("MainWindow", "提醒！"), dlg::Icon::Question,
                            dlg::Yes | dlg::No)
            == dlg::Yes) {
            SaveRequest again = m_request;
            again.optimisePictures = true;
            run(std::move(again));
        }
        return;
    }
    if (!outcome.result) {
        dlg::messageBox(m_window, outcome.result.error(), QCoreApplication::translate("MainWindow", "提醒！"),
                        dlg::Icon::Error, dlg::Ok);
        return;
    }
    if (!outcome.notes.isEmpty())
        dlg::messageBox(m_window, outcome.notes.join(QStringLiteral("\r\n\r\n")), QStringLiteral("提醒！"),
                        dlg::Icon::Warning, dlg::Ok);

    // A menu that will never show the boot screen is named first, in the
    // closing question itself: No keeps the window to change it, Yes leaves
    // it as saved.
    QString question = QCoreApplication::translate(
        "MainWindow", "保存操作完成！是否马上回到主界面？\r\n\r\n选择“是(Y)”回到主界面，选择“否(N)”继续个性化设置。");
    if (!outcome.warnings.isEmpty())
        question = outcome.warnings.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + question;
    const int answer =
        dlg::messageBox(m_window, question, QCoreApplication::translate("MainWindow", "信息提示"),
                        outcome.warnings.isEmpty() ? dlg::Icon::Information : dlg::Icon::Warning, dlg::Yes | dlg::No);
    if (answer == dlg::Yes)
        emit returnRequested();
}
