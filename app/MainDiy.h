#pragma once
#include "theme/ThemeSettings.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class BootFont;
class EventLabel;
class EventPanel;
class PreviewFontBuilder;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class TCustomDiyClass;
class TImageButton;
class Tfrm_Select;
class UpDown;

// The editor's main window. One class by design; its member functions are
// defined in the folder of their subsystem:
//   app/MainDiy.cpp          layout, start, show, close, end
//   app/ChromeForm.cpp       dragging, hover pictures, hand cursor
//   workspace/WorkspaceForm.cpp  PrepareWorkspace
//   editor/PreviewForm.cpp   RefreshPreview, menu label, guards, mode switch
//   editor/RenderingForm.cpp RedrawTitle, PictureSizeText
//   editor/PlacementForm.cpp double click, right click, read-out, bar drag
//   editor/BackgroundForm.cpp picture selection and adoption
//   editor/FontsForm.cpp     title and menu font dialogs
//   save/SaveForm.cpp        the save pipeline
//   save/RestoreForm.cpp     restore defaults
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
    // Prepares the workspace and fills the controls (every showing).
    void FormShow();
    // Removes the private temporary folder; the catalogue is freed.
    void FormDestroy();
    // Deletes Backup.bak and ends the process at once with exit code 0.
    void ReturnToMainInterface();
    // From now on SIGTERM, SIGINT and SIGHUP end the program as closing the
    // window does (EndBySignal).
    void EndOnTerminationSignals();
    // Ends the program as closing does, without the question: the private
    // temporary folders are removed and the process ends with exit code 0. A
    // save under way is let finish first (its files are replaced whole, or
    // the old ones stay); the program then ends instead of asking anything.
    void EndBySignal();

    TCustomDiyClass* CustomDiyClass() const { return FCustomDiyClass.get(); }
    QString TempPath() const { return FTempPath; }
    ThemeSettings& Settings() { return FSettings; }
    const ThemeSettings& Settings() const { return FSettings; }
    bool CustomBackground() const { return FCustomBackground; }
    QPoint LastTitlePoint() const { return FLastTitlePoint; }
    QString DefaultDir() const { return FDefaultDir; }
    QString ModifyDir() const { return FModifyDir; }
    QString TempBackground() const { return FTempBackground; }
    QString TempBackgroundNew() const { return FTempBackgroundNew; }
    QString TempDesktopNew() const { return FTempDesktopNew; }
    bool SaveRunning() const { return FSaveRunning; }
    void setSelectDialog(Tfrm_Select* dlg) { FSelect = dlg; }

    // ---- controls (public so tests can drive them by name as a person would) ----
    EventPanel* pnl_DiyImg = nullptr;
    EventLabel* img_background = nullptr;
    EventLabel* img_Diy = nullptr;
    EventLabel* lbl_grldrMenu = nullptr;
    EventLabel* lbl_MenuMark = nullptr;      // the selected entry's band under the menu label
    EventLabel* lbl_MissingGlyphs = nullptr; // in the read-out line: title characters the boot font lacks
    EventLabel* lbl_MoseInfo = nullptr;
    EventLabel* lbl_MouseXY = nullptr;
    EventLabel* img_Close = nullptr;
    EventLabel* img_Bar = nullptr;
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

    // ---- Part of the window's work, one group per subsystem ----
    // workspace: false when the theme was refused (the message was shown and
    // the process ended, as closing ends it)
    bool PrepareWorkspace();
    // preview synchronisation
    void RefreshPreview();
    void LayoutMenuLabel();
    // Draws the menu label with the glyphs of the boot font the next save
    // will pack, with the selected entry's band, as the boot screen shows
    // it; until that font is at hand (a build runs) the label keeps the
    // chosen face's approximation. Also names the title characters the font
    // lacks in the read-out line.
    void ShowBootMenu();
    // The boot font the next save will pack: the working 16x16.fnt when the
    // menu face and size are as loaded, else the preview's build of the
    // chosen font (empty while it is being built).
    QString MenuBootFontPath();
    PreviewFontBuilder* PreviewFonts() const { return FPreviewFonts; }
    // Moves the band under the menu label (after the label moved).
    void PlaceMenuMark(const QRect& band);
    QRect MenuMarkBand() const { return FMenuMarkBand; }
    void ShowMenuOptions();
    void edt_defaultItemChange();
    void edt_timeoutChange();
    void chk_StartupBackgroundClick();
    void chk_PEbackgroundClick();
    bool DesktopMode() const;
    // rendering
    void RedrawTitle(bool restoreFactoryBackground);
    QString PictureSizeText(const QString& file);
    // placement
    void img_DiyDblClick(QObject* sender);
    void img_DiyMouseDown(Qt::MouseButton button);
    void img_DiyMouseMove();
    void img_BarMouseDown();
    void img_BarMouseMove();
    void img_BarMouseUp();
    void img_PreViewClick();
    // backgrounds
    void img_SelectImageClick();
    bool AdoptBootBackground(const QString& pic);
    void AdoptDesktopBackground(const QString& pic);
    // fonts
    void img_TitleFontClick();
    void img_MenuFontClick();
    // save and restore
    void img_SaveSettingClick();
    void CommitItemSelection();
    void img_recoveryDefaultClick();
    // chrome
    void img_CloseClick();
    void ImageButton1Click();

    // The client point of the mouse cursor (handlers read the cursor, not the event).
    QPoint CursorClientPoint() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void BuildLayout();
    void ConnectEvents();
    void ConnectChrome();
    void SetBusy(bool busy);
    void StartWindowMove();
    void ShowError(const QString& text);
public:
    // The window's caption, also the caption of its error messages.
    static QString WindowTitle();
private:
    // The missing-file message: the designed text, then the missing files,
    // the folder looked in and the ways on.
    static QString MissingKitFilesText(const QString& folder, const QStringList& missing);
    void RefuseTheme(const QString& detail);

    QString FKitFolder;
    std::unique_ptr<TCustomDiyClass> FCustomDiyClass;
    QString FTempPath;
    QString FTempBackground;
    QString FTempBackgroundNew;
    QString FTempDesktopNew;
    bool FCustomBackground = false;
    QPoint FLastTitlePoint{-1, -1};

    QString FDefaultDir;
    QString FModifyDir;
    ThemeSettings FSettings;
    PreviewFontBuilder* FPreviewFonts = nullptr;
    std::unique_ptr<BootFont> FMenuBootFont;
    QString FMenuBootFontPath;
    QRect FMenuMarkBand; // the band in boot screen pixels, relative to the menu's corner

    // menu label position (preview coordinates)
    double FLabelX = 0;
    double FLabelY = 0;
    // timeout bar drag
    bool FBarDragging = false;
    // guards against re-entrant edits while a save runs
    bool FSaveRunning = false;
    bool FClosing = false;
    bool FDestroyed = false;
    // a signal asked the program to end while a save ran
    bool FEndRequested = false;

    Tfrm_Select* FSelect = nullptr;
};
