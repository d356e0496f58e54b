#pragma once
#include "core/formats/ThemeSettings.h"
#include "core/platform/Result.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class BootFont;
class EditingSession;
class EventLabel;
class PreviewFontBuilder;
class QWidget;
struct KitFiles;
struct MenuLabelBox;

// The preview of the boot screen in the main window: the 800 x 600 picture,
// the timeout bar, the menu label (drawn with the glyphs of the boot font the
// next save will pack, over the selected entry's band), the mouse read-out and
// the note of title characters the boot font lacks. Its widgets lie on the
// window's panel, each with its own name as object name; their mouse events
// come out as the signals below, for the window's handlers. It draws what the
// editing session holds and changes nothing of it.
class PreviewPane final : public QObject {
    Q_OBJECT
public:
    // Makes the preview's widgets on panel (in this order: picture, bar, band,
    // menu label, marks of more entries, read-out, missing-glyph note).
    PreviewPane(QWidget* panel, QObject* parent);
    ~PreviewPane() override;

    // The session the preview shows (null before the window's start).
    void setSession(EditingSession* session) { m_session = session; }
    // The folder of the preview's boot fonts.
    void setFontFolder(const QString& folder);
    // The preview's boot fonts, built on a worker thread.
    PreviewFontBuilder* previewFonts() const { return m_previewFonts; }
    // The window goes: a font build under way is waited for, and nothing is
    // drawn any more.
    void finish();

    // The steps below that can fail (a picture that cannot be read, a stored
    // colour that is no number) answer with the text the window shows.
    // The working background, with the menu label laid out for it.
    platform::Result<void> refreshPicture();
    // The timeout bar, when the theme has one.
    platform::Result<void> refreshBar();
    // Boot screen mode (the working background, the menu and the bar) or
    // WinPE desktop mode (the desktop picture alone).
    platform::Result<void> showBootScreen();
    platform::Result<void> showDesktop();
    // Shows a picture in the preview (a null picture leaves the preview as it is).
    void showPreviewPicture(const QImage& picture);
    // After a title redraw that painted titled (null: none), the preview shows
    // the written titled picture.
    void showTitledPicture(const QImage& titled);
    // The bar and the menu label for a new boot screen size; the label keeps
    // its width and height.
    platform::Result<void> fitToScreenSize();
    // The menu label in a new font, at its place, sized to its text.
    platform::Result<void> showMenuFont();
    // The menu label at a new place (from the session), with its band.
    void moveMenu(QPoint place);
    // The budget line beside the read-out: the expected archive size against
    // the boot loader's 1 MiB (from the last boot font the preview built or
    // the working one, and the titled background as encoded) and whether
    // every title character is within the font's reach. Shown again after
    // each font or background change; the window calls it when "图片优化"
    // changes.
    void showBudget();
    // The mouse read-out: a boot screen pixel.
    void showReadout(QPoint pixel);
    // The timeout bar's place, and the bar at a new place.
    QPoint barPlace() const;
    void moveBar(QPoint place);
    // The drag of the bar has ended (its place is in the settings again).
    void barDropped();

signals:
    // A double click on the picture or the menu label (sender: the control).
    // Every signal carries the event's position on the screen.
    void doubleClicked(QObject* sender, QPoint global);
    // A press and a move on the picture or the menu label.
    void mousePressed(Qt::MouseButton button, QPoint global);
    void mouseMoved(QPoint global);
    // Press, move and release on the timeout bar.
    void barPressed(QPoint global);
    void barMoved(QPoint global);
    void barReleased();

private:
    void buildLayout(QWidget* panel);
    platform::Result<void> layoutMenuLabel();
    // Draws the menu label with the glyphs of the boot font the next save
    // will pack, with the selected entry's band, as the boot screen shows
    // it; until that font is at hand (a build runs) the label keeps the
    // chosen face's approximation. Also names the title characters the font
    // lacks in the read-out line.
    platform::Result<void> showBootMenu();
    // The boot font the next save will pack: the working 16x16.fnt when the
    // menu face and size are as loaded, else the preview's build of the
    // chosen font (empty while it is being built).
    QString menuBootFontPath();
    // Moves the band under the menu label (after the label moved).
    void placeMenuMark(const QRect& band);
    QRect menuMarkBand() const { return m_menuMarkBand; }
    // The menu label's font and colour from the theme values.
    platform::Result<void> styleMenuLabel(const MenuLabelBox& box);
    const ThemeSettings& settings() const;
    const KitFiles& kitFiles() const;

    EditingSession* m_session = nullptr;
    bool m_finished = false;
    PreviewFontBuilder* m_previewFonts = nullptr;
    std::unique_ptr<BootFont> m_menuBootFont;
    QString m_menuBootFontPath;
    QRect m_menuMarkBand; // the band in boot screen pixels, relative to the menu's corner
    // The bar's place while it is dragged (the settings then hold the grab).
    std::optional<QPoint> m_draggedBar;
    // The menu drawn again, with its selection band and marks.
    void redrawBootMenu();
    QPoint m_menuMoreOffset; // the marks' corner from the menu label's
    // Places the marks of more entries above and below (after the label moved).
    void placeMenuMore();
    // ---- controls; each has an object name of its own name, by which tests find it ----
    EventLabel* m_previewPicture = nullptr;
    EventLabel* m_timeoutBar = nullptr;
    EventLabel* m_menuMark = nullptr;      // the selected entry's band under the menu label
    EventLabel* m_menuMore = nullptr;      // the marks of entries above and below those shown
    EventLabel* m_menuLabel = nullptr;
    EventLabel* m_mouseInfo = nullptr;
    EventLabel* m_mouseXY = nullptr;
    EventLabel* m_missingGlyphs = nullptr; // in the read-out line: title characters the boot font lacks
    EventLabel* m_budget = nullptr;        // at the read-out line's right end: the archive's budget
};
