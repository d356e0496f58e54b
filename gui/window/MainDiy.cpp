// The main window: layout, start-up checks, showing, closing and ending.
#include "gui/window/MainDiy.h"
#include "core/platform/ExitCodes.h"

#include "gui/preview/BootPreview.h"
#include "gui/preview/PreviewPane.h"
#include "gui/save/SaveController.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/Layout.h"
#include "gui/controls/ResourcePictures.h"
#include "gui/controls/UpDown.h"
#include "core/session/PreviewFont.h"
#include "core/session/uCustomDiyClass.h"
#include "core/platform/AtomicFile.h"
#include "gui/controls/Dialogs.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/platform/Privileges.h"
#include "core/platform/Process.h"
#include "core/platform/TerminationSignals.h"
#include "core/session/Workspace.h"
#include "core/platform/uCommonFunction.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QShortcut>

#include <type_traits>

namespace dlg = platform::dialogs;

using namespace layout;

QString TForm5::WindowTitle()
{
    return tr("自定义背景图片");
}

TForm5::TForm5(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(WindowTitle());
    setFixedSize(946, 640);
    setFont(tahoma(11));
    BuildLayout();
    // The save runs on a worker thread; while it runs the window is busy.
    FSave = new SaveController(this);
    connect(FSave, &SaveController::busyChanged, this, [this](bool busy) { SetBusy(busy); });
    connect(FSave, &SaveController::endRequested, this, [this] { EndBySignal(); });
    connect(FSave, &SaveController::returnRequested, this, [this] { ReturnToMainInterface(); });
    ConnectEvents();
    ConnectChrome();
}

TForm5::~TForm5()
{
    FormDestroy();
}

void TForm5::BuildLayout()
{
    pnl_DiyImg = new EventPanel(this);
    pnl_DiyImg->setObjectName(QStringLiteral("pnl_DiyImg"));
    pnl_DiyImg->setGeometry(0, 0, 946, 640);
    pnl_DiyImg->setMovesItself(true);
    pnl_DiyImg->setAttribute(Qt::WA_OpaquePaintEvent);
    pnl_DiyImg->setAutoFillBackground(true);

    img_background = picture(pnl_DiyImg, 1, 1, 944, 638);
    img_background->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img_background->setPicture(ChromePicture(QStringLiteral("chrome")));

    // The preview's picture, bar, menu label and read-out line, over the
    // chrome and under the controls.
    FPreview = new PreviewPane(pnl_DiyImg, this);

    img_Close = picture(pnl_DiyImg, 914, 2, 30, 20);
    img_Close->setAutoSize(true);
    lbl_Caption = label(pnl_DiyImg, 5, 5, 3, 13, QString());

    img_recoveryDefault = picture(pnl_DiyImg, 826, 442, 101, 28);
    img_recoveryDefault->setAutoSize(true);
    img_SaveSetting = picture(pnl_DiyImg, 826, 477, 101, 28);
    img_SaveSetting->setAutoSize(true);

    ImageButton1 = new TImageButton(pnl_DiyImg);
    ImageButton1->setGeometry(826, 517, 101, 28);
    ImageButton1->setCursor(Qt::PointingHandCursor);
    ImageButton1->setAutoSize(true);
    ImageButton1->setPngNormal(ChromePicture(QStringLiteral("addon1")));
    ImageButton1->setPngOver(ChromePicture(QStringLiteral("addon2")));
    ImageButton1->setPngClick(ChromePicture(QStringLiteral("addon2")));

    grp_BgSet = group(pnl_DiyImg, 820, 41, 113, 110, tr("背景设置"));
    img_SelectImage = picture(grp_BgSet, 12, 20, 88, 24);
    chk_StartupBackground = checkBox(grp_BgSet, 12, 47, 88, 17, tr("启动背景"));
    chk_StartupBackground->setChecked(true);
    chk_PEbackground = checkBox(grp_BgSet, 12, 68, 80, 17, tr("WINPE背景"));
    chk_ImgQulity = checkBox(grp_BgSet, 12, 88, 80, 17, tr("图片优化"));

    grp_FontSet = group(pnl_DiyImg, 820, 161, 113, 80, tr("字体设置"));
    img_TitleFont = picture(grp_FontSet, 12, 18, 88, 24);
    img_MenuFont = picture(grp_FontSet, 12, 46, 88, 24);

    grp_TitleSet = group(pnl_DiyImg, 820, 249, 113, 80, tr("标题设置"));
    edt_grldrTitle = new QLineEdit(QStringLiteral("Kestovan超级U盘装机工具"), grp_TitleSet);
    edt_grldrTitle->setGeometry(6, 18, 101, 21);
    img_PreView = picture(grp_TitleSet, 39, 46, 68, 24);

    grp_MenuSet = group(pnl_DiyImg, 820, 337, 113, 80, tr("菜单设置"));
    lbl_DefaultStartup = label(grp_MenuSet, 7, 23, 48, 13, tr("默认启动"));
    lbl_timeout = label(grp_MenuSet, 7, 53, 48, 13, tr("等待时间"));
    edt_defaultItem = new QLineEdit(QStringLiteral("1"), grp_MenuSet);
    edt_defaultItem->setGeometry(59, 19, 20, 21);
    ud_defaultItem = new UpDown(grp_MenuSet);
    ud_defaultItem->setGeometry(79, 19, 15, 21);
    ud_defaultItem->setBuddy(edt_defaultItem);
    ud_defaultItem->setMinimum(1);
    ud_defaultItem->setMaximum(100);
    edt_timeout = new QLineEdit(QStringLiteral("1"), grp_MenuSet);
    edt_timeout->setGeometry(59, 50, 20, 21);
    ud_timeout = new UpDown(grp_MenuSet);
    ud_timeout->setGeometry(79, 50, 15, 21);
    ud_timeout->setBuddy(edt_timeout);
    ud_timeout->setMinimum(1);
    ud_timeout->setMaximum(30);

    pbr_Busy = new QProgressBar(pnl_DiyImg);
    pbr_Busy->setGeometry(826, 560, 101, 14);
    pbr_Busy->setRange(0, 0);
    pbr_Busy->setTextVisible(false);
    pbr_Busy->hide();

    // Tab order: the groups, then the controls inside them.
    setTabOrder(grp_BgSet, grp_FontSet);
    setTabOrder(grp_FontSet, grp_TitleSet);
    setTabOrder(grp_TitleSet, grp_MenuSet);
    setTabOrder(chk_StartupBackground, chk_PEbackground);
    setTabOrder(chk_PEbackground, chk_ImgQulity);
    setTabOrder(edt_defaultItem, edt_timeout);

    // Object names let tests and accessibility tools find every control.
    const std::pair<QObject*, const char*> names[] = {
        {img_background, "img_background"}, {img_Close, "img_Close"},
        {lbl_Caption, "lbl_Caption"}, {img_recoveryDefault, "img_recoveryDefault"},
        {img_SaveSetting, "img_SaveSetting"}, {ImageButton1, "ImageButton1"}, {grp_BgSet, "grp_BgSet"},
        {img_SelectImage, "img_SelectImage"}, {chk_StartupBackground, "chk_StartupBackground"},
        {chk_PEbackground, "chk_PEbackground"}, {chk_ImgQulity, "chk_ImgQulity"}, {grp_FontSet, "grp_FontSet"},
        {img_TitleFont, "img_TitleFont"}, {img_MenuFont, "img_MenuFont"}, {grp_TitleSet, "grp_TitleSet"},
        {edt_grldrTitle, "edt_grldrTitle"}, {img_PreView, "img_PreView"}, {grp_MenuSet, "grp_MenuSet"},
        {lbl_DefaultStartup, "lbl_DefaultStartup"}, {lbl_timeout, "lbl_timeout"},
        {edt_defaultItem, "edt_defaultItem"}, {ud_defaultItem, "ud_defaultItem"}, {edt_timeout, "edt_timeout"},
        {ud_timeout, "ud_timeout"}, {pbr_Busy, "pbr_Busy"}};
    for (const auto& [obj, name] : names)
        obj->setObjectName(QString::fromLatin1(name));
}

// Runs one event handler; the failure it returns (or an exception it
// raises) ends it and is shown, the window stays open and the steps already
// done stay done.
template <typename F>
static void Guarded(TForm5* form, F&& f)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            f();
        } else if (const platform::Result<void> done = f(); !done) {
            dlg::messageBox(form, done.error(), TForm5::WindowTitle(), dlg::Icon::Error, dlg::Ok);
        }
    } catch (const std::exception& e) {
        dlg::messageBox(form, QString::fromLocal8Bit(e.what()), TForm5::WindowTitle(), dlg::Icon::Error, dlg::Ok);
    }
}

void TForm5::ConnectEvents()
{
    // While a save runs, no other edit may start.
    auto on = [this](auto fn) {
        return [this, fn] {
            if (FSave->Running())
                return;
            Guarded(this, [&] { return fn(); });
        };
    };
    connect(img_Close, &EventLabel::clicked, this, on([this] { img_CloseClick(); }));
    // The preview's picture and menu label, and its timeout bar.
    connect(FPreview, &PreviewPane::doubleClicked, this, [this](QObject* sender, QPoint global) {
        if (!FSave->Running())
            Guarded(this, [&] { img_DiyDblClick(sender, global); });
    });
    connect(FPreview, &PreviewPane::mousePressed, this, [this](Qt::MouseButton b, QPoint global) {
        if (!FSave->Running())
            Guarded(this, [&] { img_DiyMouseDown(b, global); });
    });
    connect(FPreview, &PreviewPane::mouseMoved, this,
            [this](QPoint global) { Guarded(this, [&] { img_DiyMouseMove(global); }); });
    connect(FPreview, &PreviewPane::barPressed, this, [this](QPoint global) {
        if (!FSave->Running())
            Guarded(this, [&] { img_BarMouseDown(global); });
    });
    connect(FPreview, &PreviewPane::barMoved, this, [this](QPoint global) {
        if (!FSave->Running())
            Guarded(this, [&] { img_BarMouseMove(global); });
    });
    connect(FPreview, &PreviewPane::barReleased, this, on([this] { img_BarMouseUp(); }));
    connect(img_PreView, &EventLabel::clicked, this, on([this] { img_PreViewClick(); }));
    connect(img_SelectImage, &EventLabel::clicked, this, on([this] { return img_SelectImageClick(); }));
    connect(img_TitleFont, &EventLabel::clicked, this, on([this] { return img_TitleFontClick(); }));
    connect(img_MenuFont, &EventLabel::clicked, this, on([this] { return img_MenuFontClick(); }));
    connect(img_SaveSetting, &EventLabel::clicked, this, on([this] { img_SaveSettingClick(); }));
    connect(img_recoveryDefault, &EventLabel::clicked, this, on([this] { return img_recoveryDefaultClick(); }));
    connect(ImageButton1, &TImageButton::clicked, this, on([this] { ImageButton1Click(); }));
    connect(edt_defaultItem, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { edt_defaultItemChange(); }); });
    connect(edt_timeout, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { edt_timeoutChange(); }); });
    connect(chk_StartupBackground, &QCheckBox::toggled, this, [this] { Guarded(this, [&] { return chk_StartupBackgroundClick(); }); });
    connect(chk_PEbackground, &QCheckBox::toggled, this, [this] { Guarded(this, [&] { return chk_PEbackgroundClick(); }); });
    // "图片优化": the save fits the pictures to the boot loader's buffer; the
    // budget line says what that changes.
    connect(chk_ImgQulity, &QCheckBox::toggled, this, [this](bool on) {
        if (!FSession)
            return;
        FSession->setOptimisePictures(on);
        FPreview->ShowBudget();
    });

    // F5: the real boot screen of the last saved theme, booted in a virtual
    // machine and shown in a window of its own.
    auto* bootPreview = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(bootPreview, &QShortcut::activated, this, on([this] {
        if (FSession)
            ShowBootPreview(this, Files().appData);
    }));
}

bool TForm5::FormCreate()
{
    // The catalogue fixes the data folder (or the kit folder given).
    FSession = std::make_unique<EditingSession>(FKitFolder);
    FPreview->setSession(FSession.get());
    const QString appData = Files().appData;

    // Administrator check (reading the process's own credentials here).
    if (!platform::EnablePrivilege(QStringLiteral("SeDebugPrivilege"))) {
        dlg::messageBox(this, tr("请以管理员权限运行"), tr("提示"), dlg::Icon::None, dlg::Ok);
        dlg::exitProcess(kExitStartFailed);
        return false;
    }
    // The data folder, with the reference and the working copy of the theme.
    QDir().mkpath(appData);

    // The kit's files must be there. The message names every missing file
    // and the folder, and how to go on; the process ends with code 1, so a
    // script or the desktop sees the failure.
    const QStringList missing = MissingKitFiles(appData);
    if (!missing.isEmpty()) {
        dlg::messageBox(this, MissingKitFilesText(appData, missing), tr("提醒！"), dlg::Icon::Error, dlg::Ok);
        dlg::exitProcess(kExitStartFailed);
        return false;
    }

    // The private temporary folder; DeskTop.jpg starts as the factory one.
    if (const platform::Result<void> started = FSession->start(); !started) {
        dlg::messageBox(this, started.error() + QStringLiteral("\n\n") + tr("程序即将退出！"), tr("提醒！"),
                        dlg::Icon::Error, dlg::Ok);
        dlg::exitProcess(kExitStartFailed);
        return false;
    }
    FPreview->setFontFolder(Files().tempPath + QStringLiteral("fonts"));

    // The add-on button follows the catalogue's wish when it can be read.
    TCustomDiyClass& catalogue = FSession->catalogue();
    if (catalogue.BeginToGetRes()) {
        ImageButton1->setVisible(catalogue.Visibled());
        catalogue.EndToGetRes();
    } else if (platform::FindProgram(QStringLiteral("7zz")).isEmpty()) {
        dlg::messageBox(this, tr("找不到程序 7zz，无法读取附加组件目录 Res.7z。请安装 Debian 软件包 7zip。"), tr("提醒！"),
                        dlg::Icon::Warning, dlg::Ok);
    }
    return true;
}

QString TForm5::MissingKitFilesText(const QString& folder, const QStringList& missing)
{
    QString text = tr("文件丢失，程序即将退出！请确认程序完整性！");
    text += QStringLiteral("\n\n");
    text += tr("缺少 %n 个文件：", "followed by the names of the missing files", int(missing.size()));
    text += missing.join(tr("、", "between the names of two missing files"));
    text += QLatin1Char('\n');
    text += tr("查找的文件夹：%1").arg(platform::displayPath(platform::withoutSlash(folder)));
    text += QStringLiteral("\n\n");
    text += tr("可以这样继续：") + QLatin1Char('\n');
    text += tr("1. 把工具包的这些文件复制到上面的文件夹，再启动编辑器；") + QLatin1Char('\n');
    text += tr("2. 或者打开别处的工具包文件夹（例如已挂载的启动U盘）：kestovan-theme --kit 文件夹") + QLatin1Char('\n');
    text += tr("还没有工具包时，可以用 kestovan-sample-kit 文件夹 做一个示例工具包来试用。");
    return text;
}

void TForm5::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        Guarded(this, [this] { return FormShow(); });
}

platform::Result<void> TForm5::FormShow()
{
    if (!PrepareWorkspace())
        return {};
    if (platform::Result<void> shown = RefreshPreview(); !shown)
        return shown;
    edt_grldrTitle->setFocus();
    // Digits only from the first show on.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (QLineEdit* e : {edt_timeout, edt_defaultItem})
        if (!e->validator())
            e->setValidator(new QRegularExpressionValidator(digits, e));
    chk_StartupBackground->setChecked(true);
    return {};
}

void TForm5::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    // A save under way writes into the session's working folder, which
    // ending removes: the save ends first.
    FSave->Finish();
    FPreview->Finish();
    // A boot preview still open ends with the editor, its files removed
    // before the process ends.
    for (BootPreviewWindow* preview : findChildren<BootPreviewWindow*>())
        preview->endMachine();
    // The session stays (its file names still answer), its files are gone.
    if (FSession)
        FSession->finish();
}

void TForm5::img_CloseClick()
{
    const int answer = dlg::messageBox(this, tr("确定要退出个性化设置吗？"), tr("信息提示"),
                                       dlg::Icon::Question, dlg::Ok | dlg::Cancel);
    if (answer == dlg::Ok) {
        FClosing = true;
        close();
    }
}

void TForm5::closeEvent(QCloseEvent* e)
{
    // A save in progress must finish before the window goes away.
    if (FSave->Running()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TForm5::ReturnToMainInterface()
{
    if (FSession)
        QFile::remove(Files().backupFile);
    // The process ends at once; the temporary folders are removed first so
    // nothing is left behind in the system's temporary folder.
    FormDestroy();
    dlg::exitProcess(0);
}

void TForm5::EndOnTerminationSignals()
{
    auto* endSignals = platform::TerminationSignals::install(QCoreApplication::instance());
    connect(endSignals, &platform::TerminationSignals::received, this, [this] { EndBySignal(); });
    // A log-off or shutdown waits for a save under way (which the end
    // request then follows): the files are never left half written.
    connect(FSave, &SaveController::busyChanged, endSignals, [this, endSignals](bool busy) {
        if (busy)
            endSignals->holdSessionEnd(quintptr(winId()), tr("正在保存主题，请等保存完成后再注销或关机。"));
        else
            endSignals->releaseSessionEnd();
    });
}

void TForm5::EndBySignal()
{
    if (FSave->Running()) {
        FSave->EndWhenFinished();
        return;
    }
    // Whatever dialog is open goes with the process.
    FClosing = true;
    FormDestroy();
    dlg::exitProcess(0);
}

const KitFiles& TForm5::Files() const
{
    static const KitFiles none;
    return FSession ? FSession->files() : none;
}

bool TForm5::SaveRunning() const
{
    return FSave->Running();
}

PreviewFontBuilder* TForm5::PreviewFonts() const
{
    return FPreview->PreviewFonts();
}

void TForm5::SetBusy(bool busy)
{
    pbr_Busy->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*>{grp_BgSet, grp_FontSet, grp_TitleSet, grp_MenuSet,
                                                      img_SaveSetting, img_recoveryDefault, ImageButton1,
                                                      img_Close})
        w->setEnabled(!busy);
}
