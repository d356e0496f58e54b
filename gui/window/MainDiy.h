#pragma once
#include "core/session/EditingSession.h"
#include "core/formats/ThemeSettings.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class EventLabel;
class EventPanel;
class PreviewFontBuilder;
class PreviewPane;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class SaveController;
class TCustomDiyClass;
class TImageButton;
class Tfrm_Select;
class UpDown;

// The editor's main window. It holds the widgets and little else: each
// handler reads the widgets, calls the editing session (session/) and shows
// the result. Its member functions are defined under gui/:
//   window/MainDiy.cpp        layout, start, show, close, end, busy state
//   window/ChromeForm.cpp     dragging, hover pictures, hand cursor
//   window/WorkspaceForm.cpp  PrepareWorkspace
//   window/RenderingForm.cpp  RedrawTitle
//   window/SyncForm.cpp       RefreshPreview, menu options, guards, mode switch
//   window/PlacementForm.cpp  double click, right click, read-out, bar drag
//   window/BackgroundForm.cpp picture selection and its question
//   window/FontsForm.cpp      title and menu font dialogs
//   save/SaveForm.cpp         the save
//   save/RestoreForm.cpp      restore defaults
//   items/ItemsForm.cpp       the item dialog
// The preview (gui/preview/PreviewPane) and the running of the save
// (gui/save/SaveController) are classes of their own, which the window owns
// and its handlers call. The widgets are private; each carries its own name
// as object name, by which tests and accessibility tools find it.
class TForm5 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // The kit folder to work on (from --kit); empty, the default, means the
    // data folder $XDG_DATA_HOME/Kestovan/. Set before FormCreate.
    void setKitFolder(const QString& folder) { FKitFolder = folder; }
    // Start-up checks and program-wide values. False when a check failed; the
    // process has then been ended through platform::dialogs::exitProcess with
    // exit code 1 (a test hook may return instead).
    bool FormCreate();
    // Prepares the workspace and fills the controls (every showing). A
    // failure is the text the window shows.
    platform::Result<void> FormShow();
    // Removes the private temporary folder; the catalogue is freed.
    void FormDestroy();
    // Deletes Backup.bak and ends the process at once with exit code 0.
    void ReturnToMainInterface();
    // From now on SIGTERM, SIGINT and SIGHUP end the program as closing the
    // window does (EndBySignal), and the end of the session (log-off,
    // shutdown) waits while a save runs.
    void EndOnTerminationSignals();
    // Ends the program as closing does, without the question: the private
    // temporary folders are removed and the process ends with exit code 0. A
    // save under way is let finish first (its files are replaced whole, or
    // the old ones stay); the program then ends instead of asking anything.
    void EndBySignal();

    // The editing session behind the window (null before FormCreate).
    EditingSession* Session() const { return FSession.get(); }
    TCustomDiyClass* CustomDiyClass() const { return FSession ? &FSession->catalogue() : nullptr; }
    QString TempPath() const { return Files().tempPath; }
    ThemeSettings& Settings() { return FSession->settings(); }
    const ThemeSettings& Settings() const { return FSession->settings(); }
    bool CustomBackground() const { return FSession && FSession->customBackground(); }
    QPoint LastTitlePoint() const { return FSession ? FSession->lastTitlePoint() : QPoint(-1, -1); }
    QString DefaultDir() const { return Files().defaultDir; }
    QString ModifyDir() const { return Files().modifyDir; }
    QString TempBackground() const { return Files().tempBackground; }
    QString TempBackgroundNew() const { return Files().tempBackgroundNew; }
    QString TempDesktopNew() const { return Files().tempDesktopNew; }
    bool SaveRunning() const;
    // The preview's boot fonts, built on a worker thread.
    PreviewFontBuilder* PreviewFonts() const;
    bool DesktopMode() const;
    // Makes the item dialog over this window, on its catalogue, and uses it
    // from then on; the window owns it.
    Tfrm_Select* CreateSelectDialog();
    // The window's caption, also the caption of its error messages.
    static QString WindowTitle();

    // ---- The window's event handlers, one group per subsystem ----
    // A handler that returns a failed result ends there; the window shows
    // its text under its own caption and stays open.
    // menu options and mode switch
    void edt_defaultItemChange();
    void edt_timeoutChange();
    platform::Result<void> chk_StartupBackgroundClick();
    platform::Result<void> chk_PEbackgroundClick();
    // placement
    // The handlers of the mouse take the event's position on the screen.
    void img_DiyDblClick(QObject* sender, QPoint global);
    void img_DiyMouseDown(Qt::MouseButton button, QPoint global);
    void img_DiyMouseMove(QPoint global);
    void img_BarMouseDown(QPoint global);
    void img_BarMouseMove(QPoint global);
    void img_BarMouseUp();
    void img_PreViewClick();
    // backgrounds
    platform::Result<void> img_SelectImageClick();
    // fonts
    platform::Result<void> img_TitleFontClick();
    platform::Result<void> img_MenuFontClick();
    // save and restore
    void img_SaveSettingClick();
    platform::Result<void> img_recoveryDefaultClick();
    // chrome
    void img_CloseClick();
    void ImageButton1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void BuildLayout();
    void ConnectEvents();
    void ConnectChrome();
    // The one place that disables what may not run while a save runs.
    void SetBusy(bool busy);
    void StartWindowMove(QPoint pressGlobal);
    void setSelectDialog(Tfrm_Select* dlg) { FSelect = dlg; }
    // The client point of a position on the screen.
    QPoint ClientPoint(QPoint global) const;

    // ---- Steps of the handlers' work ----
    // workspace: false when the theme was refused (the message was shown and
    // the process ended, as closing ends it)
    bool PrepareWorkspace();
    // The preview and the menu options shown anew from the theme values.
    platform::Result<void> RefreshPreview();
    void ShowMenuOptions();
    // rendering
    void RedrawTitle(bool restoreFactoryBackground);
    // The chosen file as boot background (true when adopted) or desktop picture.
    platform::Result<bool> AdoptBootBackground(const QString& chosen);
    platform::Result<void> AdoptDesktopBackground(const QString& chosen);

    // The missing-file message: the designed text, then the missing files,
    // the folder looked in and the ways on.
    static QString MissingKitFilesText(const QString& folder, const QStringList& missing);
    void RefuseTheme(const QString& detail);

    const KitFiles& Files() const;

    QString FKitFolder;
    std::unique_ptr<EditingSession> FSession;
    PreviewPane* FPreview = nullptr;
    SaveController* FSave = nullptr;
    // ---- controls; each has an object name of its own name, by which tests find it ----
    EventPanel* pnl_DiyImg = nullptr;
    EventLabel* img_background = nullptr;
    EventLabel* img_Close = nullptr;
    EventLabel* lbl_Caption = nullptr;
    EventLabel* img_recoveryDefault = nullptr;
    EventLabel* img_SaveSetting = nullptr;
    TImageButton* ImageButton1 = nullptr;
    QGroupBox* grp_BgSet = nullptr;
    EventLabel* img_SelectImage = nullptr;
    QCheckBox* chk_StartupBackground = nullptr;
    QCheckBox* chk_PEbackground = nullptr;
    QCheckBox* chk_ImgQulity = nullptr;
    QGroupBox* grp_FontSet = nullptr;
    EventLabel* img_TitleFont = nullptr;
    EventLabel* img_MenuFont = nullptr;
    QGroupBox* grp_TitleSet = nullptr;
    QLineEdit* edt_grldrTitle = nullptr;
    EventLabel* img_PreView = nullptr;
    QGroupBox* grp_MenuSet = nullptr;
    EventLabel* lbl_DefaultStartup = nullptr;
    EventLabel* lbl_timeout = nullptr;
    QLineEdit* edt_defaultItem = nullptr;
    UpDown* ud_defaultItem = nullptr;
    QLineEdit* edt_timeout = nullptr;
    UpDown* ud_timeout = nullptr;
    QProgressBar* pbr_Busy = nullptr;   // shown while a save runs

    bool FClosing = false;
    bool FDestroyed = false;

    Tfrm_Select* FSelect = nullptr;
};
