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
class ItemCatalogue;
class ImageButton;
class ItemDialog;
class UpDown;

// The editor's main window. It holds the widgets and little else: each
// handler reads the widgets, calls the editing session (session/) and shows
// the result. Its member functions are defined under gui/:
//   window/MainWindow.cpp        layout, start, show, close, end, busy state
//   window/ChromeForm.cpp     dragging, hover pictures, hand cursor
//   window/WorkspaceForm.cpp  prepareWorkspace
//   window/RenderingForm.cpp  redrawTitle
//   window/SyncForm.cpp       refreshPreview, menu options, guards, mode switch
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
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The kit folder to work on (from --kit); empty, the default, means the
    // data folder $XDG_DATA_HOME/Kestovan/. Set before runStartupChecks.
    void setKitFolder(const QString& folder) { m_kitFolder = folder; }
    // Start-up checks and program-wide values. False when a check failed; the
    // process has then been ended through platform::dialogs::exitProcess with
    // exit code 1 (a test hook may return instead).
    bool runStartupChecks();
    // Prepares the workspace and fills the controls (every showing). A
    // failure is the text the window shows.
    platform::Result<void> loadTheme();
    // Removes the private temporary folder; the catalogue is freed.
    void removeTemporaryFolders();
    // Deletes Backup.bak and ends the process at once with exit code 0.
    void returnToMainInterface();
    // From now on SIGTERM, SIGINT and SIGHUP end the program as closing the
    // window does (EndBySignal), and the end of the session (log-off,
    // shutdown) waits while a save runs.
    void endOnTerminationSignals();
    // Ends the program as closing does, without the question: the private
    // temporary folders are removed and the process ends with exit code 0. A
    // save under way is let finish first (its files are replaced whole, or
    // the old ones stay); the program then ends instead of asking anything.
    void endBySignal();

    // The editing session behind the window (null before runStartupChecks).
    EditingSession* session() const { return m_session.get(); }
    ItemCatalogue* catalogue() const { return m_session ? &m_session->catalogue() : nullptr; }
    QString tempPath() const { return kitFiles().tempPath; }
    ThemeSettings& settings() { return m_session->settings(); }
    const ThemeSettings& settings() const { return m_session->settings(); }
    bool customBackground() const { return m_session && m_session->customBackground(); }
    QPoint lastTitlePoint() const { return m_session ? m_session->lastTitlePoint() : QPoint(-1, -1); }
    QString defaultDir() const { return kitFiles().defaultDir; }
    QString modifyDir() const { return kitFiles().modifyDir; }
    QString tempBackground() const { return kitFiles().tempBackground; }
    QString tempBackgroundNew() const { return kitFiles().tempBackgroundNew; }
    QString tempDesktopNew() const { return kitFiles().tempDesktopNew; }
    bool saveRunning() const;
    // The preview's boot fonts, built on a worker thread.
    PreviewFontBuilder* previewFonts() const;
    bool desktopMode() const;
    // Makes the item dialog over this window, on its catalogue, and uses it
    // from then on; the window owns it.
    ItemDialog* createItemDialog();
    // The window's caption, also the caption of its error messages.
    static QString windowCaption();

    // ---- The window's event handlers, one group per subsystem ----
    // A handler that returns a failed result ends there; the window shows
    // its text under its own caption and stays open.
    // menu options and mode switch
    void defaultEntryEdited();
    void timeoutEdited();
    platform::Result<void> bootBackgroundToggled();
    platform::Result<void> desktopBackgroundToggled();
    // placement
    // The handlers of the mouse take the event's position on the screen.
    void placeAt(QObject* sender, QPoint global);
    void previewPressed(Qt::MouseButton button, QPoint global);
    void previewMouseMoved(QPoint global);
    void barPressed(QPoint global);
    void barDragged(QPoint global);
    void barReleased();
    void startBootPreview();
    // backgrounds
    platform::Result<void> chooseBackgroundPicture();
    // fonts
    platform::Result<void> chooseTitleFont();
    platform::Result<void> chooseMenuFont();
    // save and restore
    void save();
    platform::Result<void> restoreDefaults();
    // chrome
    void closeWindow();
    void showItemDialog();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void buildLayout();
    void connectEvents();
    void connectChrome();
    // The one place that disables what may not run while a save runs.
    void setBusy(bool busy);
    void startWindowMove(QPoint pressGlobal);
    void setItemDialog(ItemDialog* dlg) { m_itemDialog = dlg; }
    // The client point of a position on the screen.
    QPoint clientPoint(QPoint global) const;

    // ---- Steps of the handlers' work ----
    // workspace: false when the theme was refused (the message was shown and
    // the process ended, as closing ends it)
    bool prepareWorkspace();
    // The preview and the menu options shown anew from the theme values.
    platform::Result<void> refreshPreview();
    void showMenuOptions();
    // rendering
    void redrawTitle(bool restoreFactoryBackground);
    // The chosen file as boot background (true when adopted) or desktop picture.
    platform::Result<bool> adoptBootBackground(const QString& chosen);
    platform::Result<void> adoptDesktopBackground(const QString& chosen);

    // The missing-file message: the designed text, then the missing files,
    // the folder looked in and the ways on.
    static QString missingKitFilesText(const QString& folder, const QStringList& missing);
    void refuseTheme(const QString& detail);

    const KitFiles& kitFiles() const;

    QString m_kitFolder;
    std::unique_ptr<EditingSession> m_session;
    PreviewPane* m_preview = nullptr;
    SaveController* m_save = nullptr;
    // ---- controls; each has an object name of its own name, by which tests find it ----
    EventPanel* m_designPanel = nullptr;
    EventLabel* m_backgroundPicture = nullptr;
    EventLabel* m_closeButton = nullptr;
    EventLabel* m_caption = nullptr;
    EventLabel* m_restoreButton = nullptr;
    EventLabel* m_saveButton = nullptr;
    ImageButton* m_itemsButton = nullptr;
    QGroupBox* m_backgroundGroup = nullptr;
    EventLabel* m_choosePictureButton = nullptr;
    QCheckBox* m_bootBackgroundBox = nullptr;
    QCheckBox* m_desktopBackgroundBox = nullptr;
    QCheckBox* m_optimisePicturesBox = nullptr;
    QGroupBox* m_fontGroup = nullptr;
    EventLabel* m_titleFontButton = nullptr;
    EventLabel* m_menuFontButton = nullptr;
    QGroupBox* m_titleGroup = nullptr;
    QLineEdit* m_titleEdit = nullptr;
    EventLabel* m_bootPreviewButton = nullptr;
    QGroupBox* m_menuGroup = nullptr;
    EventLabel* m_defaultEntryLabel = nullptr;
    EventLabel* m_timeoutLabel = nullptr;
    QLineEdit* m_defaultEntryEdit = nullptr;
    UpDown* m_defaultEntryUpDown = nullptr;
    QLineEdit* m_timeoutEdit = nullptr;
    UpDown* m_timeoutUpDown = nullptr;
    QProgressBar* m_busyBar = nullptr;   // shown while a save runs

    bool m_closing = false;
    bool m_destroyed = false;

    ItemDialog* m_itemDialog = nullptr;
};
