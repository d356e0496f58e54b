// The main window: layout, wiring, start-up checks, showing, closing and
// ending, and the small handlers that read the widgets and call the session
// or the window's parts.
#include "gui/window/MainWindow.h"
#include "core/platform/ExitCodes.h"

#include "gui/items/ItemDialog.h"
#include "gui/preview/BootPreview.h"
#include "gui/preview/PlacementController.h"
#include "gui/preview/PreviewPane.h"
#include "gui/save/SaveController.h"
#include "gui/window/FontChooser.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/Layout.h"
#include "gui/controls/ResourcePictures.h"
#include "gui/controls/UpDown.h"
#include "core/session/PreviewFont.h"
#include "core/session/ItemCatalogue.h"
#include "core/platform/AtomicFile.h"
#include "gui/controls/Dialogs.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/platform/Privileges.h"
#include "core/platform/Process.h"
#include "core/platform/TerminationSignals.h"
#include "core/session/Workspace.h"
#include "core/formats/MenuFile.h"
#include "core/session/PreviewGeometry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QShortcut>

#include <type_traits>

namespace dlg = platform::dialogs;

using namespace layout;

QString MainWindow::windowCaption()
{
    return QCoreApplication::translate("MainWindow", "自定义背景图片");
}

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(windowCaption());
    setFixedSize(946, 640);
    setFont(tahoma(11));
    buildLayout();
    m_placement = new PlacementController(m_preview, this, m_titleEdit, m_desktopBackgroundBox, windowCaption());
    m_fonts = new FontChooser(m_preview, this, m_titleEdit);
    // The save runs on a worker thread; while it runs the window is busy.
    m_save = new SaveController(this, windowCaption());
    connect(m_save, &SaveController::busyChanged, this, [this](bool busy) { setBusy(busy); });
    connect(m_save, &SaveController::endRequested, this, [this] { endBySignal(); });
    connect(m_save, &SaveController::returnRequested, this, [this] { returnToMainInterface(); });
    connectEvents();
    connectChrome();
}

MainWindow::~MainWindow()
{
    removeTemporaryFolders();
}

void MainWindow::buildLayout()
{
    m_designPanel = new EventPanel(this);
    m_designPanel->setObjectName(QStringLiteral("pnl_DiyImg"));
    m_designPanel->setGeometry(0, 0, 946, 640);
    m_designPanel->setMovesItself(true);
    m_designPanel->setAttribute(Qt::WA_OpaquePaintEvent);
    m_designPanel->setAutoFillBackground(true);

    m_backgroundPicture = picture(m_designPanel, 1, 1, 944, 638);
    m_backgroundPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_backgroundPicture->setPicture(chromePicture(QStringLiteral("chrome")));

    // The preview's picture, bar, menu label and read-out line, over the
    // chrome and under the controls.
    m_preview = new PreviewPane(m_designPanel, this);

    m_closeButton = picture(m_designPanel, 914, 2, 30, 20);
    m_closeButton->setAutoSize(true);
    m_caption = label(m_designPanel, 5, 5, 3, 13, QString());

    m_restoreButton = picture(m_designPanel, 826, 442, 101, 28);
    m_restoreButton->setAutoSize(true);
    m_saveButton = picture(m_designPanel, 826, 477, 101, 28);
    m_saveButton->setAutoSize(true);

    m_itemsButton = new ImageButton(m_designPanel);
    m_itemsButton->setGeometry(826, 517, 101, 28);
    m_itemsButton->setCursor(Qt::PointingHandCursor);
    m_itemsButton->setAutoSize(true);
    m_itemsButton->setPngNormal(chromePicture(QStringLiteral("addon1")));
    m_itemsButton->setPngOver(chromePicture(QStringLiteral("addon2")));
    m_itemsButton->setPngClick(chromePicture(QStringLiteral("addon2")));

    m_backgroundGroup = group(m_designPanel, 820, 41, 113, 110, QCoreApplication::translate("MainWindow", "背景设置"));
    m_choosePictureButton = picture(m_backgroundGroup, 12, 20, 88, 24);
    m_bootBackgroundBox = checkBox(m_backgroundGroup, 12, 47, 88, 17, QCoreApplication::translate("MainWindow", "启动背景"));
    m_bootBackgroundBox->setChecked(true);
    m_desktopBackgroundBox = checkBox(m_backgroundGroup, 12, 68, 80, 17, QCoreApplication::translate("MainWindow", "WINPE背景"));
    m_optimisePicturesBox = checkBox(m_backgroundGroup, 12, 88, 80, 17, QCoreApplication::translate("MainWindow", "图片优化"));

    m_fontGroup = group(m_designPanel, 820, 161, 113, 80, QCoreApplication::translate("MainWindow", "字体设置"));
    m_titleFontButton = picture(m_fontGroup, 12, 18, 88, 24);
    m_menuFontButton = picture(m_fontGroup, 12, 46, 88, 24);

    m_titleGroup = group(m_designPanel, 820, 249, 113, 80, QCoreApplication::translate("MainWindow", "标题设置"));
    m_titleEdit = new QLineEdit(QStringLiteral("Kestovan超级U盘装机工具"), m_titleGroup);
    m_titleEdit->setGeometry(6, 18, 101, 21);
    m_bootPreviewButton = picture(m_titleGroup, 39, 46, 68, 24);

    m_menuGroup = group(m_designPanel, 820, 337, 113, 80, QCoreApplication::translate("MainWindow", "菜单设置"));
    m_defaultEntryLabel = label(m_menuGroup, 7, 23, 48, 13, QCoreApplication::translate("MainWindow", "默认启动"));
    m_timeoutLabel = label(m_menuGroup, 7, 53, 48, 13, QCoreApplication::translate("MainWindow", "等待时间"));
    m_defaultEntryEdit = new QLineEdit(QStringLiteral("1"), m_menuGroup);
    m_defaultEntryEdit->setGeometry(59, 19, 20, 21);
    m_defaultEntryUpDown = new UpDown(m_menuGroup);
    m_defaultEntryUpDown->setGeometry(79, 19, 15, 21);
    m_defaultEntryUpDown->setBuddy(m_defaultEntryEdit);
    m_defaultEntryUpDown->setMinimum(1);
    m_defaultEntryUpDown->setMaximum(100);
    m_timeoutEdit = new QLineEdit(QStringLiteral("1"), m_menuGroup);
    m_timeoutEdit->setGeometry(59, 50, 20, 21);
    m_timeoutUpDown = new UpDown(m_menuGroup);
    m_timeoutUpDown->setGeometry(79, 50, 15, 21);
    m_timeoutUpDown->setBuddy(m_timeoutEdit);
    m_timeoutUpDown->setMinimum(1);
    m_timeoutUpDown->setMaximum(30);

    m_busyBar = new QProgressBar(m_designPanel);
    m_busyBar->setGeometry(826, 560, 101, 14);
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->hide();

    // Tab order: the groups, then the controls inside them.
    setTabOrder(m_backgroundGroup, m_fontGroup);
    setTabOrder(m_fontGroup, m_titleGroup);
    setTabOrder(m_titleGroup, m_menuGroup);
    setTabOrder(m_bootBackgroundBox, m_desktopBackgroundBox);
    setTabOrder(m_desktopBackgroundBox, m_optimisePicturesBox);
    setTabOrder(m_defaultEntryEdit, m_timeoutEdit);

    // Object names let tests and accessibility tools find every control.
    const std::pair<QObject*, const char*> names[] = {
        {m_backgroundPicture, "img_background"}, {m_closeButton, "img_Close"},
        {m_caption, "lbl_Caption"}, {m_restoreButton, "img_recoveryDefault"},
        {m_saveButton, "img_SaveSetting"}, {m_itemsButton, "ImageButton1"}, {m_backgroundGroup, "grp_BgSet"},
        {m_choosePictureButton, "img_SelectImage"}, {m_bootBackgroundBox, "chk_StartupBackground"},
        {m_desktopBackgroundBox, "chk_PEbackground"}, {m_optimisePicturesBox, "chk_ImgQulity"}, {m_fontGroup, "grp_FontSet"},
        {m_titleFontButton, "img_TitleFont"}, {m_menuFontButton, "img_MenuFont"}, {m_titleGroup, "grp_TitleSet"},
        {m_titleEdit, "edt_grldrTitle"}, {m_bootPreviewButton, "img_PreView"}, {m_menuGroup, "grp_MenuSet"},
        {m_defaultEntryLabel, "lbl_DefaultStartup"}, {m_timeoutLabel, "lbl_timeout"},
        {m_defaultEntryEdit, "edt_defaultItem"}, {m_defaultEntryUpDown, "ud_defaultItem"}, {m_timeoutEdit, "edt_timeout"},
        {m_timeoutUpDown, "ud_timeout"}, {m_busyBar, "pbr_Busy"}};
    for (const auto& [obj, name] : names)
        obj->setObjectName(QString::fromLatin1(name));
}

// Runs one event handler; the failure it returns (or an exception it
// raises) ends it and is shown, the window stays open and the steps already
// done stay done.
template <typename F>
static void guarded(MainWindow* form, F&& f)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            f();
        } else if (const platform::Result<void> done = f(); !done) {
            dlg::messageBox(form, done.error(), MainWindow::windowCaption(), dlg::Icon::Error, dlg::Ok);
        }
    } catch (const std::exception& e) {
        dlg::messageBox(form, QString::fromLocal8Bit(e.what()), MainWindow::windowCaption(), dlg::Icon::Error, dlg::Ok);
    }
}

void MainWindow::connectEvents()
{
    // While a save runs, no other edit may start.
    auto on = [this](auto fn) {
        return [this, fn] {
            if (m_save->running())
                return;
            guarded(this, [&] { return fn(); });
        };
    };
    connect(m_closeButton, &EventLabel::clicked, this, on([this] { closeWindow(); }));
    // The preview's picture and menu label, and its timeout bar: the mouse
    // places the title, the menu and the bar.
    connect(m_preview, &PreviewPane::doubleClicked, this, [this](QObject* sender, QPoint global) {
        if (!m_save->running())
            guarded(this, [&] { m_placement->placeAt(sender, global); });
    });
    connect(m_preview, &PreviewPane::mousePressed, this, [this](Qt::MouseButton b, QPoint global) {
        if (!m_save->running())
            guarded(this, [&] { m_placement->previewPressed(b, global); });
    });
    connect(m_preview, &PreviewPane::mouseMoved, this,
            [this](QPoint global) { guarded(this, [&] { m_placement->previewMouseMoved(global); }); });
    connect(m_preview, &PreviewPane::barPressed, this, [this](QPoint global) {
        if (!m_save->running())
            guarded(this, [&] { m_placement->barPressed(global); });
    });
    connect(m_preview, &PreviewPane::barMoved, this, [this](QPoint global) {
        if (!m_save->running())
            guarded(this, [&] { m_placement->barDragged(global); });
    });
    connect(m_preview, &PreviewPane::barReleased, this, on([this] { m_placement->barReleased(); }));
    connect(m_bootPreviewButton, &EventLabel::clicked, this, on([this] { m_placement->placeAt(nullptr, QPoint()); }));
    connect(m_choosePictureButton, &EventLabel::clicked, this, on([this] { return chooseBackgroundPicture(); }));
    connect(m_titleFontButton, &EventLabel::clicked, this, on([this] { return m_fonts->chooseTitleFont(); }));
    connect(m_menuFontButton, &EventLabel::clicked, this, on([this] { return m_fonts->chooseMenuFont(); }));
    connect(m_saveButton, &EventLabel::clicked, this, on([this] { save(); }));
    connect(m_restoreButton, &EventLabel::clicked, this, on([this] { return restoreDefaults(); }));
    connect(m_itemsButton, &ImageButton::clicked, this, on([this] { showItemDialog(); }));
    connect(m_defaultEntryEdit, &QLineEdit::textChanged, this, [this] { guarded(this, [&] { defaultEntryEdited(); }); });
    connect(m_timeoutEdit, &QLineEdit::textChanged, this, [this] { guarded(this, [&] { timeoutEdited(); }); });
    connect(m_bootBackgroundBox, &QCheckBox::toggled, this, [this] { guarded(this, [&] { return bootBackgroundToggled(); }); });
    connect(m_desktopBackgroundBox, &QCheckBox::toggled, this, [this] { guarded(this, [&] { return desktopBackgroundToggled(); }); });
    // "图片优化": the save fits the pictures to the boot loader's buffer; the
    // budget line says what that changes.
    connect(m_optimisePicturesBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_session)
            return;
        m_session->setOptimisePictures(on);
        m_preview->showBudget();
    });

    // F5: the real boot screen of the last saved theme, booted in a virtual
    // machine and shown in a window of its own.
    auto* bootPreview = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(bootPreview, &QShortcut::activated, this, on([this] {
        if (m_session)
            showBootPreview(this, kitFiles().appData);
    }));
}

// Window chrome: moving the borderless window with the mouse and the hover
// pictures of the picture buttons.
void MainWindow::connectChrome()
{
    // A press with any button on the chrome, the caption label or the window's
    // own surface moves the window as a title bar would.
    for (EventLabel* l : {m_backgroundPicture, m_caption})
        connect(l, &EventLabel::mousePressed, this, [this](Qt::MouseButton, QPoint global) { startWindowMove(global); });

    struct Hover {
        EventLabel* control;
        const char* normal;
        const char* hover;
    };
    const Hover hovers[] = {
        {m_closeButton, "close21", "close22"},       {m_restoreButton, "btn101", "btn102"},
        {m_saveButton, "save1", "save2"},     {m_choosePictureButton, "sp1", "sp2"},
        {m_titleFontButton, "btn61", "btn62"},       {m_menuFontButton, "btn71", "btn72"},
        {m_bootPreviewButton, "dok1", "dok2"},
    };
    for (const Hover& h : hovers)
        attachHoverPictures(h.control, QString::fromLatin1(h.normal), QString::fromLatin1(h.hover));
}

void MainWindow::startWindowMove(QPoint pressGlobal)
{
    // The platform's interactive move, or, where it has none, the window
    // follows the mouse until the button is released.
    moveWindowWithMouse(this, pressGlobal);
}

void MainWindow::mousePressEvent(QMouseEvent* e)
{
    // The window's own surface acts as a caption, with or without Ctrl held.
    startWindowMove(e->globalPosition().toPoint());
    e->accept();
}

bool MainWindow::runStartupChecks()
{
    // The catalogue fixes the data folder (or the kit folder given).
    m_session = std::make_unique<EditingSession>(m_kitFolder);
    m_preview->setSession(m_session.get());
    m_placement->setSession(m_session.get());
    m_fonts->setSession(m_session.get());
    m_save->setSession(m_session.get());
    const QString appData = kitFiles().appData;

    // Administrator check (reading the process's own credentials here).
    if (!platform::enablePrivilege(QStringLiteral("SeDebugPrivilege"))) {
        dlg::messageBox(this, QCoreApplication::translate("MainWindow", "请以管理员权限运行"), QCoreApplication::translate("MainWindow", "提示"), dlg::Icon::None, dlg::Ok);
        dlg::exitProcess(kExitStartFailed);
        return false;
    }
    // The data folder, with the reference and the working copy of the theme.
    QDir().mkpath(appData);

    // The kit's files must be there. The message names every missing file
    // and the folder, and how to go on; the process ends with code 1, so a
    // script or the desktop sees the failure.
    const QStringList missing = missingKitFiles(appData);
    if (!missing.isEmpty()) {
        dlg::messageBox(this, missingKitFilesText(appData, missing), QCoreApplication::translate("MainWindow", "提醒！"), dlg::Icon::Error, dlg::Ok);
        dlg::exitProcess(kExitStartFailed);
        return false;
    }

    // The private temporary folder; DeskTop.jpg starts as the factory one.
    if (const platform::Result<void> started = m_session->start(); !started) {
        dlg::messageBox(this, started.error() + QStringLiteral("\n\n") + QCoreApplication::translate("MainWindow", "程序即将退出！"), QCoreApplication::translate("MainWindow", "提醒！"),
                        dlg::Icon::Error, dlg::Ok);
        dlg::exitProcess(kExitStartFailed);
        return false;
    }
    m_preview->setFontFolder(kitFiles().tempPath + QStringLiteral("fonts"));

    // The add-on button follows the catalogue's wish when it can be read.
    ItemCatalogue& catalogue = m_session->catalogue();
    if (catalogue.unpack()) {
        m_itemsButton->setVisible(catalogue.catalogueVisible());
        catalogue.removeUnpacked();
    } else if (platform::findProgram(QStringLiteral("7zz")).isEmpty()) {
        dlg::messageBox(this, QCoreApplication::translate("MainWindow", "找不到程序 7zz，无法读取附加组件目录 Res.7z。请安装 Debian 软件包 7zip。"), QCoreApplication::translate("MainWindow", "提醒！"),
                        dlg::Icon::Warning, dlg::Ok);
    }
    return true;
}

QString MainWindow::missingKitFilesText(const QString& folder, const QStringList& missing)
{
    QString text = QCoreApplication::translate("MainWindow", "文件丢失，程序即将退出！请确认程序完整性！");
    text += QStringLiteral("\n\n");
    text += QCoreApplication::translate("MainWindow", "缺少 %n 个文件：", "followed by the names of the missing files", int(missing.size()));
    text += missing.join(QCoreApplication::translate("MainWindow", "、", "between the names of two missing files"));
    text += QLatin1Char('\n');
    text += QCoreApplication::translate("MainWindow", "查找的文件夹：%1").arg(platform::displayPath(platform::withoutSlash(folder)));
    text += QStringLiteral("\n\n");
    text += QCoreApplication::translate("MainWindow", "可以这样继续：") + QLatin1Char('\n');
    text += QCoreApplication::translate("MainWindow", "1. 把工具包的这些文件复制到上面的文件夹，再启动编辑器；") + QLatin1Char('\n');
    text += QCoreApplication::translate("MainWindow", "2. 或者打开别处的工具包文件夹（例如已挂载的启动U盘）：kestovan-theme --kit 文件夹") + QLatin1Char('\n');
    text += QCoreApplication::translate("MainWindow", "还没有工具包时，可以用 kestovan-sample-kit 文件夹 做一个示例工具包来试用。");
    return text;
}

void MainWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        guarded(this, [this] { return loadTheme(); });
}

platform::Result<void> MainWindow::loadTheme()
{
    if (!prepareWorkspace())
        return {};
    if (platform::Result<void> shown = refreshPreview(); !shown)
        return shown;
    m_titleEdit->setFocus();
    // Digits only from the first show on.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (QLineEdit* e : {m_timeoutEdit, m_defaultEntryEdit})
        if (!e->validator())
            e->setValidator(new QRegularExpressionValidator(digits, e));
    m_bootBackgroundBox->setChecked(true);
    return {};
}

// Workspace preparation, run at every showing of the window.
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
                    QCoreApplication::translate("MainWindow", "无法编辑当前的启动主题，程序即将退出！") + QStringLiteral("\n\n")
                        + detail,
                    QStringLiteral("提醒！"), dlg::Icon::Error, dlg::Ok);
    removeTemporaryFolders();
    dlg::exitProcess(kExitStartFailed);
}

void MainWindow::removeTemporaryFolders()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // A save under way writes into the session's working folder, which
    // ending removes: the save ends first.
    m_save->finish();
    m_preview->finish();
    // A boot preview still open ends with the editor, its files removed
    // before the process ends.
    for (BootPreviewWindow* preview : findChildren<BootPreviewWindow*>())
        preview->endMachine();
    // The session stays (its file names still answer), its files are gone.
    if (m_session)
        m_session->finish();
}

void MainWindow::closeWindow()
{
    const int answer = dlg::messageBox(this, QCoreApplication::translate("MainWindow", "确定要退出个性化设置吗？"), QCoreApplication::translate("MainWindow", "信息提示"),
                                       dlg::Icon::Question, dlg::Ok | dlg::Cancel);
    if (answer == dlg::Ok) {
        m_closing = true;
        close();
    }
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A save in progress must finish before the window goes away.
    if (m_save->running()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void MainWindow::returnToMainInterface()
{
    if (m_session)
        QFile::remove(kitFiles().backupFile);
    // The process ends at once; the temporary folders are removed first so
    // nothing is left behind in the system's temporary folder.
    removeTemporaryFolders();
    dlg::exitProcess(0);
}

void MainWindow::endOnTerminationSignals()
{
    auto* endSignals = platform::TerminationSignals::install(QCoreApplication::instance());
    connect(endSignals, &platform::TerminationSignals::received, this, [this] { endBySignal(); });
    // A log-off or shutdown waits for a save under way (which the end
    // request then follows): the files are never left half written.
    connect(m_save, &SaveController::busyChanged, endSignals, [this, endSignals](bool busy) {
        if (busy)
            endSignals->holdSessionEnd(quintptr(winId()), QCoreApplication::translate("MainWindow", "正在保存主题，请等保存完成后再注销或关机。"));
        else
            endSignals->releaseSessionEnd();
    });
}

void MainWindow::endBySignal()
{
    if (m_save->running()) {
        m_save->endWhenFinished();
        return;
    }
    // Whatever dialog is open goes with the process.
    m_closing = true;
    removeTemporaryFolders();
    dlg::exitProcess(0);
}

const KitFiles& MainWindow::kitFiles() const
{
    static const KitFiles none;
    return m_session ? m_session->files() : none;
}

bool MainWindow::saveRunning() const
{
    return m_save->running();
}

PreviewFontBuilder* MainWindow::previewFonts() const
{
    return m_preview->previewFonts();
}

void MainWindow::setBusy(bool busy)
{
    m_busyBar->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*>{m_backgroundGroup, m_fontGroup, m_titleGroup, m_menuGroup,
                                                      m_saveButton, m_restoreButton, m_itemsButton,
                                                      m_closeButton})
        w->setEnabled(!busy);
}

// ---- Preview synchronisation: the preview shown anew, the theme values in
// the menu controls, the guards of the two menu number fields and the switch
// between the boot background and WinPE desktop modes ----

platform::Result<void> MainWindow::refreshPreview()
{
    // The stored "图片优化" choice (MYSET), read when the workspace was prepared.
    m_optimisePicturesBox->setChecked(m_session->optimisePictures());
    if (platform::Result<void> shown = m_preview->refreshPicture(); !shown)
        return shown;
    showMenuOptions();
    return m_preview->refreshBar();
}

void MainWindow::showMenuOptions()
{
    const ThemeSettings& s = settings();
    // A value the menu gives as something other than a number ("default
    // saved", "timeout -1") is left to the menu: its edit is shown empty and
    // disabled, and the save keeps the line as it is.
    const auto fixedNote = [](const QString& keyword, const QString& argument) {
        return QCoreApplication::translate("PreviewForm", "菜单文件中为“%1 %2”，这里不作修改。")
            .arg(keyword, argument.trimmed());
    };
    m_defaultEntryEdit->setText(defaultEntryShown(s));
    const bool defaultFixed = !s.defaultEntryOther.isEmpty();
    m_defaultEntryEdit->setEnabled(!defaultFixed);
    m_defaultEntryUpDown->setEnabled(!defaultFixed);
    m_defaultEntryEdit->setToolTip(defaultFixed ? fixedNote(QStringLiteral("default"), s.defaultEntryOther)
                                             : QString());
    m_timeoutEdit->setText(s.timeout);
    const bool timeoutFixed = !s.timeoutOther.isEmpty();
    m_timeoutEdit->setEnabled(!timeoutFixed);
    m_timeoutUpDown->setEnabled(!timeoutFixed);
    m_timeoutEdit->setToolTip(timeoutFixed ? fixedNote(QStringLiteral("timeout"), s.timeoutOther) : QString());
    m_defaultEntryUpDown->setMaximum(std::max(1, truncToInt(s.menuTitleCount)));
}

void MainWindow::defaultEntryEdited()
{
    const QString text = guardDefaultEntryText(m_defaultEntryEdit->text(), settings());
    if (text != m_defaultEntryEdit->text())
        m_defaultEntryEdit->setText(text);
}

void MainWindow::timeoutEdited()
{
    const QString text = guardTimeoutText(m_timeoutEdit->text(), settings());
    if (text != m_timeoutEdit->text())
        m_timeoutEdit->setText(text);
}

bool MainWindow::desktopMode() const
{
    return m_desktopBackgroundBox->isChecked();
}

// The two boxes act as a pair of radio choices: each handler unchecks the
// other box and sets its own to the opposite; the program-made changes run
// the handlers again until both settle, the clicked mode applied last.
platform::Result<void> MainWindow::bootBackgroundToggled()
{
    m_desktopBackgroundBox->setChecked(false);
    m_bootBackgroundBox->setChecked(!m_desktopBackgroundBox->isChecked());
    m_optimisePicturesBox->setEnabled(true);
    m_titleFontButton->setEnabled(true);
    m_menuFontButton->setEnabled(true);
    return m_preview->showBootScreen();
}

platform::Result<void> MainWindow::desktopBackgroundToggled()
{
    m_bootBackgroundBox->setChecked(false);
    m_desktopBackgroundBox->setChecked(!m_bootBackgroundBox->isChecked());
    m_optimisePicturesBox->setEnabled(false);
    m_titleFontButton->setEnabled(false);
    m_menuFontButton->setEnabled(false);
    return m_preview->showDesktop();
}

// ---- Background picture selection: the files and pictures are the editing
// session's; the window asks and shows ----

platform::Result<void> MainWindow::chooseBackgroundPicture()
{
    const QString chosen = dlg::openFileName(this, QCoreApplication::translate("MainWindow", "打开图片文件"), QCoreApplication::translate("MainWindow", "JPG图片文件|*.jpg|BMP图片文件|*.bmp|所有文件|*.*"));
    if (chosen.isEmpty())
        return {};
    // The mode decides what the picture becomes. chk_ImgQulity is offered
    // with the boot background mode; no step depends on it yet.
    // The two boxes act as radio choices: one of them is always checked.
    if (m_bootBackgroundBox->isChecked()) {
        if (const platform::Result<bool> adopted = adoptBootBackground(chosen); !adopted)
            return platform::fail(adopted.error());
    } else if (m_desktopBackgroundBox->isChecked()) {
        return adoptDesktopBackground(chosen);
    }
    return {};
}

platform::Result<bool> MainWindow::adoptBootBackground(const QString& chosen)
{
    platform::Result<BackgroundChoice> chosenPicture =
        m_session->chooseBackground(chosen, BackgroundTarget::Boot, m_titleEdit->text());
    if (!chosenPicture)
        return platform::fail(chosenPicture.error());
    BackgroundChoice choice = std::move(chosenPicture).value();
    if (choice.step == BackgroundChoice::Step::NotAPicture) {
        dlg::messageBox(this, QCoreApplication::translate("MainWindow", "您选择的图片不是bmp、jpg或png格式，请重新选择。"), windowCaption(),
                        dlg::Icon::Information, dlg::Ok);
        return false;
    }
    if (choice.step == BackgroundChoice::Step::AskConversion) {
        const QString question = QCoreApplication::translate("MainWindow", "你选择了") + choice.sizeText + QCoreApplication::translate("MainWindow", "分辨率图片，建议使用800 x 600分辨率的图片！")
            + QStringLiteral("\n\n") + QCoreApplication::translate("MainWindow", "单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。");
        const bool yes = dlg::messageBox(this, question, QCoreApplication::translate("MainWindow", "信息提示"), dlg::Icon::Information, dlg::Yes | dlg::No)
            == dlg::Yes;
        choice = m_session->answerConversion(yes, m_titleEdit->text());
    }
    if (choice.step == BackgroundChoice::Step::ScaleFailed) {
        dlg::messageBox(this, QCoreApplication::translate("MainWindow", "无法生成背景图片，请重新选择。"), windowCaption(), dlg::Icon::Error, dlg::Ok);
        return false;
    }
    if (choice.step != BackgroundChoice::Step::Adopted)
        return false;
    m_preview->showTitledPicture(choice.shown);
    if (platform::Result<void> fitted = m_preview->fitToScreenSize(); !fitted)
        return platform::fail(fitted.error());
    return true;
}

platform::Result<void> MainWindow::adoptDesktopBackground(const QString& chosen)
{
    const platform::Result<BackgroundChoice> choice =
        m_session->chooseBackground(chosen, BackgroundTarget::Desktop, QString());
    if (!choice)
        return platform::fail(choice.error());
    if (choice->step == BackgroundChoice::Step::NotAPicture) {
        dlg::messageBox(this, QCoreApplication::translate("MainWindow", "您选择的图片不是bmp、jpg或png格式，请重新选择。"), windowCaption(),
                        dlg::Icon::Information, dlg::Ok);
        return {};
    }
    m_preview->showPreviewPicture(choice->shown);
    return {};
}

// ---- Save and restore, run by the save controller ----

void MainWindow::save()
{
    m_save->save(m_defaultEntryEdit->text(), m_timeoutEdit->text(), previewFonts()->folder());
}

// Restore defaults: the working copy and the pictures made since the window
// was shown are thrown away, the factory desktop picture and the factory item
// selection come back, and the window is prepared again as when first shown.
// The reference copy, MENU.LST, gfba and the results in Custom stay.
platform::Result<void> MainWindow::restoreDefaults()
{
    const platform::Result<bool> restored = m_save->restore();
    if (!restored)
        return platform::fail(restored.error());
    if (!restored.value())
        return {};
    return loadTheme();
}

// ---- The item dialog: the add-on button opens it modally; its result is not used ----

ItemDialog* MainWindow::createItemDialog()
{
    m_itemDialog = new ItemDialog(
        [form = QPointer<MainWindow>(this)]() -> ItemCatalogue* { return form ? form->catalogue() : nullptr; }, this);
    return m_itemDialog;
}

void MainWindow::showItemDialog()
{
    if (m_itemDialog)
        m_itemDialog->exec();
}
