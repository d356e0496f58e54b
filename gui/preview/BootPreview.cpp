#include "gui/preview/BootPreview.h"

#include "boot/BootDisc.h"
#include "gui/controls/Dialogs.h"
#include "core/formats/MenuFile.h"
#include "core/platform/Paths.h"
#include "core/platform/Process.h"
#include "core/platform/Settings.h"
#include "core/platform/SpecialFolders.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>

namespace dlg = platform::dialogs;

namespace {

// How long the end of a preview waits for its thread: its longest step
// (a screen dump, reaping QEMU) takes a fraction of that once QEMU is dead.
constexpr int kThreadEndMs = 10000;

} // namespace

BootPreviewWindow::BootPreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BootPreview"));
    setWindowTitle(QCoreApplication::translate("BootPreview", "启动画面预览"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_screen = new QLabel(this);
    m_screen->setObjectName(QStringLiteral("lbl_BootScreen"));
    m_screen->setFixedSize(800, 600);
    m_screen->setAlignment(Qt::AlignCenter);
    m_screen->setStyleSheet(QStringLiteral("background: black; color: white"));
    m_screen->setText(QCoreApplication::translate("BootPreview", "正在启动……"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbl_BootStatus"));
    // The preview disc holds only the theme and the menu: an entry started by
    // Return or by the countdown finds none of its files, and the boot
    // loader says "Error 15". The line says so before anyone sees it.
    m_status->setText(QCoreApplication::translate(
        "BootPreview",
        "虚拟机中的真实启动画面。方向键选择菜单项；关闭窗口即结束预览。\n"
        "预览盘上只有主题和菜单，没有各菜单项要启动的文件：回车或倒计时结束后显示"
        "“Error 15: File not found”属正常，并非主题有误。"));
    m_status->setWordWrap(true);
    m_status->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_screen);
    layout->addWidget(m_status);
}

BootPreviewWindow::~BootPreviewWindow()
{
    // Covers a window destroyed without a close event, for instance along with its parent.
    endMachine();
}

void BootPreviewWindow::endMachine()
{
    m_running = false;
    if (m_machine)
        m_machine->end();
    if (m_thread) {
        // The thread ends once its current step returns (QEMU is gone, so
        // any wait for it ends) and deletes the runner as it ends, which
        // removes the machine's files.
        m_thread->quit();
        if (m_thread->wait(QDeadlineTimer(kThreadEndMs)))
            delete m_thread;
        m_thread = nullptr;
    }
}

platform::Result<void> BootPreviewWindow::start(const QString& kitDir)
{
    const boot::BootTools tools = boot::findBootTools();
    // The kit's own loader when it has one (a stick's grldr, or the one the
    // settings name), else the GRUB4DOS this program ships: the kit's kind
    // of loader either way.
    const QString kitsLoader = boot::findKitLoader(kitDir, platform::bootLoader());
    const QString loader = kitsLoader.isEmpty() ? boot::bundledLoader() : kitsLoader;
    QStringList missing = tools.missingForLoader();
    if (loader.isEmpty())
        missing << platform::missingProgramText(QStringLiteral("grldr"), QStringLiteral("kestovan-theme"));
    if (!missing.isEmpty())
        return platform::fail(QCoreApplication::translate("BootPreview", "启动画面预览缺少以下程序：\n")
                              + missing.join(QLatin1Char('\n')));
    auto cannotPreview = [](const QString& why) {
        return platform::fail(QCoreApplication::translate("BootPreview", "无法预览启动画面：\n") + why);
    };
    const platform::Result<boot::SavedTheme> theme = boot::findSavedTheme(kitDir);
    if (!theme)
        return cannotPreview(theme.error());
    auto cannotStart = [](const QString& why) {
        return platform::fail(QCoreApplication::translate("BootPreview", "无法启动虚拟机预览启动画面：\n") + why);
    };
    auto workDir = std::make_shared<QTemporaryDir>(platform::tempFolder() + QStringLiteral("/kestovan-preview-XXXXXX"));
    if (!workDir->isValid())
        return cannotStart(workDir->errorString());
    boot::BootPlan plan;
    plan.tools = tools;
    plan.archivePath = theme->archivePath;
    plan.workDir = std::move(workDir);
    const platform::Result<QByteArray> menu = readMenuFileBytes(theme->menuPath);
    if (!menu)
        return cannotPreview(menu.error());
    if (const platform::Result<QString> onDisc = boot::gfxmenuPath(*menu); !onDisc)
        return cannotPreview(onDisc.error());
    plan.menuBytes = *menu;
    plan.loader = loader;
    m_loader = loader;
    setWindowTitle(kitsLoader.isEmpty()
                       ? QCoreApplication::translate("BootPreview", "启动画面预览（本程序自带的 GRUB4DOS：%1）")
                             .arg(platform::displayPath(m_loader))
                       : QCoreApplication::translate("BootPreview", "启动画面预览（工具包的引导程序 GRUB4DOS：%1）")
                             .arg(platform::displayPath(m_loader)));

    // The disc, QEMU, QMP and every screen dump run on a thread of their
    // own; the window only shows what comes back.
    m_machine = std::make_shared<boot::BootMachine>();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("BootPreviewMachine"));
    auto* runner = new boot::BootRunner(std::move(plan), m_machine);
    runner->moveToThread(m_thread);
    connect(m_thread, &QThread::started, runner, &boot::BootRunner::run);
    connect(m_thread, &QThread::finished, runner, &QObject::deleteLater);
    // A thread that did not end in time goes when it does.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(runner, &boot::BootRunner::frameShown, this, &BootPreviewWindow::showFrame);
    connect(runner, &boot::BootRunner::failed, this, &BootPreviewWindow::showFailure);
    connect(this, &BootPreviewWindow::keyForMachine, runner, &boot::BootRunner::pressKey);
    m_running = true;
    m_thread->start();
    return {};
}

void BootPreviewWindow::showFrame(const QImage& frame)
{
    // The label follows the machine's screen mode: a 1024x768 frame replaces the initial 800x600,
    // so the picture is neither cropped nor scaled.
    if (frame.size() != m_screen->size())
        m_screen->setFixedSize(frame.size());
    m_screen->setPixmap(QPixmap::fromImage(frame));
}

// Stops passing keys on but leaves the last picture in place; the thread is ended only by
// endMachine().
void BootPreviewWindow::showFailure(const QString& why)
{
    m_running = false;
    m_status->setText(why);
}

QString BootPreviewWindow::keyName(int key, const QString& text)
{
    switch (key) {
    case Qt::Key_Up: return QStringLiteral("up");
    case Qt::Key_Down: return QStringLiteral("down");
    case Qt::Key_Left: return QStringLiteral("left");
    case Qt::Key_Right: return QStringLiteral("right");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("ret");
    case Qt::Key_Escape: return QStringLiteral("esc");
    case Qt::Key_Home: return QStringLiteral("home");
    case Qt::Key_End: return QStringLiteral("end");
    case Qt::Key_PageUp: return QStringLiteral("pgup");
    case Qt::Key_PageDown: return QStringLiteral("pgdn");
    case Qt::Key_Tab: return QStringLiteral("tab");
    case Qt::Key_Backspace: return QStringLiteral("backspace");
    case Qt::Key_Space: return QStringLiteral("spc");
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("f%1").arg(key - Qt::Key_F1 + 1);
    if (text.size() == 1) {
        const QChar c = text.front().toLower();
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            return QString(c);
    }
    return {};
}

void BootPreviewWindow::keyPressEvent(QKeyEvent* e)
{
    const QString name = keyName(e->key(), e->text());
    if (name.isEmpty() || !m_running) {
        QWidget::keyPressEvent(e);
        return;
    }
    emit keyForMachine(name);
    e->accept();
}

void BootPreviewWindow::closeEvent(QCloseEvent* e)
{
    // Done at close because destruction comes later, in RunBootPreview() only after the event loop
    // has ended.
    endMachine();
    QWidget::closeEvent(e);
}

namespace {

// The frame of a window of frameSize placed over anchor (centred on it, or
// on the area when there is no anchor), moved as little as needed to lie
// wholly within area. A window larger than the area keeps its top left
// corner (and so its title bar) inside it.
QRect placedFrame(const QRect& area, const QRect& anchor, const QSize& frameSize)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(anchor.isValid() ? anchor.center() : area.center());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

// The screen that shows most of anchor (the one under its centre), else the
// one under the mouse, else the primary screen.
QScreen* screenFor(const QWidget* anchor)
{
    QScreen* screen = nullptr;
    if (anchor && anchor->isVisible())
        screen = QGuiApplication::screenAt(anchor->frameGeometry().center());
    if (!screen && anchor)
        screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Shows the window wholly within the available area (the screen less task
// bars and docks) of the screen that shows anchor, centred on anchor where
// that fits. Before the window is shown its frame is not known: the
// anchor's frame stands in for it, and the place is checked again with the
// real frame once the window is up.
void showOnScreen(QWidget* window, const QWidget* anchor)
{
    QScreen* screen = screenFor(anchor);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect anchorFrame = anchor && anchor->isVisible() ? anchor->frameGeometry() : QRect();
    window->adjustSize();
    if (area.isValid()) {
        QSize frameSize = window->size();
        if (anchor && anchor->isVisible())
            frameSize += anchor->frameGeometry().size() - anchor->geometry().size();
        window->move(placedFrame(area, anchorFrame, frameSize).topLeft());
    }
    window->show();
    if (area.isValid()) {
        const QRect placed = placedFrame(area, anchorFrame, window->frameGeometry().size());
        if (placed.topLeft() != window->frameGeometry().topLeft())
            window->move(placed.topLeft());
    }
}

} // namespace

void showBootPreview(QWidget* owner, const QString& dataPath)
{
    auto* window = new BootPreviewWindow(owner);
    if (const platform::Result<void> started = window->start(dataPath); !started) {
        delete window;
        dlg::messageBox(owner, started.error(), QStringLiteral("提醒！"), dlg::Icon::Warning, dlg::Ok);
        return;
    }
    showOnScreen(window, owner);
    window->raise();
    window->activateWindow();
}

int runBootPreview(const QString& kitDir)
{
    const QString dir = kitDir.isEmpty() ? specialFolderPath(26) + QStringLiteral("/Kestovan/") : kitDir;
    BootPreviewWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    if (const platform::Result<void> started = window.start(dir); !started) {
        std::fprintf(stderr, "kestovan-theme: %s\n", started.error().toLocal8Bit().constData());
        dlg::messageBox(nullptr, started.error(), QStringLiteral("提醒！"), dlg::Icon::Warning, dlg::Ok);
        return 1;
    }
    showOnScreen(&window, nullptr);
    return QCoreApplication::exec();
}
