#pragma once
#include "core/session/EditingSession.h"
#include "core/formats/ThemeSettings.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class EventLabel;
class FontChooser;
class PlacementController;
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

// The editor's main window: its widgets, their layout and the wiring between
// them, the editing session (core/session/EditingSession) and the parts that
// do the window's jobs. Each handler here is small: it reads the widgets,
// calls the session or one of the parts, and shows the result. The parts are
// classes of their own that the window owns and calls or connects by signals:
//   PreviewPane (gui/preview)          the preview's picture, menu label and bar
//   PlacementController (gui/preview)  title, menu and bar placed with the mouse
//   SaveController (gui/save)          the save on a worker thread, the restore
//   FontChooser (gui/window)           the title and menu font dialog
//   ItemDialog (gui/items)             the add-on items dialog
// None of them knows the window. The widgets are private; each carries its
// own name as object name, by which tests and accessibility tools find it.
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
    // Placement with the mouse on the preview, and the font dialog.
    PlacementController* placement() const { return m_placement; }
    FontChooser* fonts() const { return m_fonts; }
    // The window's caption, also the caption of its error messages.
    static QString windowCaption();

    // ---- The window's event handlers, one group per subsystem ----
    // A handler that returns a failed result ends there; the window shows
    // its text under its own caption and stays open.
    // The guards of the two menu number fields.
    void defaultEntryEdited();
    void timeoutEdited();
    // The switch between the boot background and WinPE desktop modes: the two
    // boxes act as a pair of radio choices.
    platform::Result<void> bootBackgroundToggled();
    platform::Result<void> desktopBackgroundToggled();
    // A JPEG, BMP or PNG file (type by content) becomes the boot background,
    // scaled to one of the two boot screen sizes and given the title, or in
    // WinPE desktop mode the desktop picture as it is.
    platform::Result<void> chooseBackgroundPicture();
    // The save of the theme values with the two menu fields, and the restore
    // of the factory theme, which then is shown as when the window was first
    // shown; nothing while a save runs.
    void save();
    platform::Result<void> restoreDefaults();
    // The close picture asks, then closes; the add-on button shows the item dialog.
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

    // ---- Steps of the handlers' work ----
    // workspace: false when the theme was refused (the message was shown and
    // the process ended, as closing ends it)
    bool prepareWorkspace();
    // The preview and the menu options shown anew from the theme values.
    platform::Result<void> refreshPreview();
    void showMenuOptions();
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
    PlacementController* m_placement = nullptr;
    FontChooser* m_fonts = nullptr;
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
