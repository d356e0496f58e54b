#pragma once
#include "core/session/FontChoice.h"
#include "core/session/SavePipeline.h"
#include "core/session/PreviewGeometry.h"
#include "core/formats/ThemeSettings.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ItemCatalogue;

// Every file the editing works with, each name resolved once through its
// folder (CaseFolder: against the letter case found on disk where the file
// exists) when the session is made or prepared, and again after a step that
// may make the file. The layers below take these paths as they are. Folders
// end with "/" except defaultDir and modifyDir.
struct KitFiles {
    QString appData;           // the kit's data folder
    QString defaultDir;        // reference copy unpacked from the theme archive
    QString modifyDir;         // working copy
    QString tempPath;          // the private temporary folder
    QString tempBackground;    // the clean working background
    QString tempBackgroundNew; // the working background with the title painted
    QString tempDesktopNew;    // a chosen desktop picture
    QString factoryBackground; // Back.tmp
    QString factoryDesktop;    // Desk.tmp
    QString desktop;           // DeskTop.jpg
    QString gfba;
    QString menuList;          // MENU.LST
    QString themeConfig;       // gfxboot.cfg of the working copy
    QString bootFont;          // 16x16.fnt of the working copy
    QString fontPending;       // the working copy's mark of a pending font rebuild
    QString bar;               // bar.jpg of the working copy (the theme's timeout bar)
    QString previewBar;        // diybar.jpg, the bar picture the preview shows
    QString backupFile;        // Backup.bak
};

// The result of preparing the workspace.
struct PrepareOutcome {
    bool refused = false;  // nothing of the theme can be edited: refusal says why
    QString refusal;
    bool menuRead = true;  // false: the menu file could not be read, menuProblem
    QString menuProblem;   // says why (a warning)
};

// Which picture a chosen file becomes.
enum class BackgroundTarget { Boot, Desktop };

// What choosing a background came to; AskConversion asks the person whether a
// picture of an unusual size (sizeText) is to be scaled to 800 x 600, and
// answerConversion then goes on.
struct BackgroundChoice {
    enum class Step {
        NotAPicture,   // neither JPEG, BMP nor PNG
        AskConversion, // a question must be asked first
        Declined,      // the conversion was declined: nothing changed
        ScaleFailed,   // the picture could not be scaled: nothing changed
        Adopted,       // the picture is the new background
    };
    Step step = Step::NotAPicture;
    QString sizeText; // "1280x1024"
    QImage shown;     // what the preview shows now (Adopted)
};

// What a save came to: the failed step (result failed, with the text to
// show), or the notes of a successful save; error holds the text of a file a
// step could not write.
struct SaveOutcome {
    StepOutcome result;
    QStringList notes;
    // Why the saved menu never shows the boot screen (see SavePipeline::Warnings).
    QStringList warnings;
    QString error;
    bool failed() const { return !error.isEmpty() || !result; }
    // The archive would not fit the boot loader's buffer and the pictures
    // were not optimised: the same save with optimisePictures may fit it.
    bool tooLarge = false;
    // What the menu file holds after the save (set, with menuUpdated, only
    // when the menu step wrote the menu file).
    QString defaultEntry;
    QString timeout;
    bool menuUpdated = false;
};

// The titled picture of the title redraws, kept from one redraw to the next.
class TitleCanvas final {
public:
    // The title of s painted onto the clean background and written to dest
    // (JPEG at quality 100; the old dest is removed first, so a failed redraw
    // leaves none): the whole of a title redraw once the background is
    // decoded. Null when nothing could be painted or written (the canvas is
    // then empty). On the clean background of the last redraw only the rows
    // the last title was painted in are put back before the new title is
    // painted, so the picture is not copied whole (unless a caller still
    // holds the last titled picture).
    QImage paint(const QImage& clean, const ThemeSettings& s, const QString& text, const QString& dest);
    // The picture of the last redraw (null before and after a failed one).
    const QImage& picture() const { return m_picture; }
    void clear() { *this = TitleCanvas(); }

private:
    QImage m_picture;
    qint64 m_cleanKey = 0; // the QImage::cacheKey of the clean background
    QRect m_rows;          // the rows the last title was painted in
};

// One editing session of a kit's boot theme, free of any display: the kit's
// files, the theme values, the working pictures (the decoded clean background
// kept in memory, so a title redraw is painting and one encode), the
// catalogue, and every operation the window offers. Operations that fail in a
// way the person must hear of return a failed result with the text to show.
class EditingSession final {
public:
    // The kit folder (empty: the data folder).
    explicit EditingSession(const QString& kitFolder = QString());
    ~EditingSession();
    EditingSession(const EditingSession&) = delete;
    EditingSession& operator=(const EditingSession&) = delete;

    ItemCatalogue& catalogue() { return *m_catalogue; }
    const KitFiles& files() const { return m_files; }
    ThemeSettings& settings() { return m_settings; }
    const ThemeSettings& settings() const { return m_settings; }
    bool customBackground() const { return m_customBackground; }
    QPoint lastTitlePoint() const { return m_lastTitlePoint; }

    // Makes the private temporary folder: a new folder only this user can
    // enter, under a name nothing had. Fails with the text to show when it
    // cannot be made. The DeskTop.jpg of the kit starts as the factory one
    // when missing.
    platform::Result<void> start();
    // Removes the private temporary folder (only when start made it) and the
    // catalogue's unpacked copy.
    void finish();

    // Reference copy and working copy, the working background and the theme
    // values, as at every showing of the window.
    PrepareOutcome prepare();

    // The clean working background, decoded.
    const QImage& cleanBackground() const { return m_clean; }
    // The working background with the title, as last painted (null before
    // and after a failed redraw).
    const QImage& titledBackground() const { return m_title.picture(); }

    // Paints the title text onto the clean background (the factory one first,
    // when asked and no own background was chosen) and writes it as the
    // titled working background. Returns the titled picture (null when the
    // title could not be painted; nothing is written then).
    QImage redrawTitle(bool restoreFactoryBackground, const QString& text);

    // The title at a preview client point (remembered), or at the point last
    // used (nullopt when no title was placed yet). The titled picture.
    QImage placeTitle(QPoint client, const QString& text);
    std::optional<QImage> placeTitleAgain(const QString& text);

    // The menu's corner at a preview client point; returns the label's place.
    QPoint placeMenu(QPoint client);
    // The menu label's box for the current values.
    MenuLabelBox menuLabel() const { return menuLabelLayout(m_settings); }
    // The mouse read-out for a preview client point.
    QPoint readout(QPoint client) const { return mouseReadout(client, m_settings); }

    // The timeout bar dragged with the mouse (screen points): begin with the
    // bar's place, move gives its new place (an axis beyond the preview stays),
    // end stores the place.
    void beginBarDrag(QPoint screen, QPoint barPlace);
    QPoint moveBar(QPoint screen, QPoint barPlace) const;
    void endBarDrag(QPoint barPlace);
    bool barDragging() const { return m_barDragging; }

    // A chosen picture file as boot background or desktop picture.
    platform::Result<BackgroundChoice> chooseBackground(const QString& chosen, BackgroundTarget target,
                                                        const QString& titleText);
    BackgroundChoice answerConversion(bool convert, const QString& titleText);

    // The title font (then the title is painted again by the caller) and the
    // menu font (typeface, size, colour and bold).
    void setTitleFont(const FontChoice& font);
    void setMenuFont(const FontChoice& font);
    // The title and menu fonts as a font dialog is given them (failing when
    // the stored colour is no number).
    platform::Result<FontChoice> titleFont() const;
    platform::Result<FontChoice> menuFont() const;

    // "图片优化": the save fits the pictures to the boot loader's buffer. Read
    // from MYSET by prepare, stored there by the save.
    bool optimisePictures() const { return m_optimisePictures; }
    void setOptimisePictures(bool on) { m_optimisePictures = on; }

    // The save: the request for the pipeline (values copied from the
    // session, the item choices among them), the pipeline itself (on any
    // thread: it reads only its request and writes only files, never the
    // session or its catalogue), and its outcome taken back, the menu values
    // it returns stored in the session's settings.
    SaveRequest saveRequest(const QString& entryText, const QString& timeoutText);
    static SaveOutcome runSave(SaveRequest request);
    void saveDone(const SaveOutcome& outcome);
    // All three on the calling thread.
    SaveOutcome save(const QString& entryText, const QString& timeoutText);

    // Back to the factory theme; prepare runs after. Fails when the item
    // choice cannot be written back.
    platform::Result<void> restore();

private:
    void reloadClean();
    void removePending();
    // The files a start, save or restore may make (DeskTop.jpg, the boot
    // font, the pending-font mark) resolved again.
    void refreshMadeFiles();

    std::unique_ptr<ItemCatalogue> m_catalogue;
    KitFiles m_files;
    ThemeSettings m_settings;
    bool m_madeTempFolder = false; // tempPath names a folder start made
    bool m_customBackground = false;
    QPoint m_lastTitlePoint{-1, -1};
    QImage m_clean;
    TitleCanvas m_title;
    // The clean background file holds the factory background (no copy needed).
    bool m_cleanIsFactory = false;
    QImage m_factory;
    bool m_barDragging = false;
    bool m_optimisePictures = false;
    // A picture waiting for the conversion answer, and the temporary copies.
    QString m_pending;
    QStringList m_pendingFiles;
};
