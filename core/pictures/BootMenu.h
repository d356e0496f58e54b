#pragma once
#include "core/formats/BootFont.h"

#include <QImage>
#include <QRect>
#include <QStringList>

// The boot menu as the theme program (boot/theme.bc) draws it: the entries
// one below the other, twice the font height apart (one blank line between
// titles); each entry's text 7 pixels right of and 5 pixels below the corner
// of its band; the selected entry's band (text width + 14 by font height +
// 10) darkened by black at transparency 160 of 256. The screen holds as many
// entries as fit between the menu's top and its bottom edge, or, when the
// timeout bar lies below the first entry's band and across the menu's
// columns, between the menu's top and the bar's top (the list never runs
// under the bar); the selected one is kept on it, and triangles left of the
// menu mark that more entries lie above or below. A title is cut behind its
// last character that fits the screen, its band at the screen's edge.
inline constexpr int kBootMenuPadX = 7;
inline constexpr int kBootMenuPadY = 5;
inline constexpr int kBootMenuShadeLevel = 160; // of 256: how much of the background stays
// The marks: 9 pixels wide, 5 high, their left edge 11 pixels left of the
// menu's corner, in the middle of the first (tip up) and the last (tip down)
// band on the screen.
inline constexpr int kBootMenuMarkLeft = 11;
inline constexpr int kBootMenuMarkWidth = 9;
inline constexpr int kBootMenuMarkHeight = 5;

// How many of count entries the screen shows: those whose band (font height
// + 10 high, one every two font heights) ends above the screen's bottom edge
// when the first stands at menuY; at least one, at most count.
int bootMenuShownEntries(int count, int screenHeight, int menuY, int fontHeight);

// The same for a menu whose corner is at corner and whose widest band is
// bandsWidth wide (the widest shown title + 2 * kBootMenuPadX), with the
// timeout bar at bar (boot screen pixels, empty: no bar): when the bar's top
// lies at or below the first band's bottom and the bar shares a column with
// the bands, only the entries whose band ends at or above the bar's top.
int bootMenuShownEntries(int count, int screenHeight, QPoint corner, int fontHeight, int bandsWidth, const QRect& bar);

// The width of the widest band of titles, each cut to room (bootMenuCutTitle).
int bootMenuBandsWidth(const BootFont& font, const QStringList& titles, int room);

// The timeout bar as the boot screen program lays it out: at at, of the
// given size cut to the screen's width (a bar wider than the screen, or
// reaching past its right edge, ends at the edge); empty when it draws none
// (no size, left of or above the screen, or below its bottom edge).
QRect bootScreenBar(QPoint at, QSize size, QSize screen);

// The first entry on the screen once the selection is at selected, coming
// from first: it moves as little as it must for selected to be among the
// shown entries from it. The boot screen starts from 0 with the menu's
// default entry selected.
int bootMenuFirstShown(int first, int selected, int shown);

// The longest start of title, in whole characters, whose width (the sum of
// the advances, BootFont::textWidth) is at most room: what the boot screen
// shows of a title whose text starts room pixels left of the screen's edge.
QString bootMenuCutTitle(const BootFont& font, const QString& title, int room);

struct BootMenuPicture {
    // The entries' glyphs in the colour on a transparent picture (ARGB32
    // premultiplied), boot screen pixels; its top-left corner is the first
    // entry's text corner, kBootMenuPadX and kBootMenuPadY inside the menu's.
    QImage text;
    // The selected entry's band, relative to the menu's corner; empty when
    // no entry is selected.
    QRect band;
    // The marks of more entries above and below on a transparent picture;
    // its top-left corner lies kBootMenuMarkLeft left of the menu's corner.
    // Null when every entry is on the screen.
    QImage marks;
    int first = 0; // the first entry on the screen
    int shown = 0; // how many are
};

// The menu whose corner (menu_start_x, menu_start_y as the theme program
// reads them) lies at corner on a screen of the given size, with the timeout
// bar at bar (bootScreenBar; empty: none).
BootMenuPicture drawBootMenu(const BootFont& font, const QStringList& titles, int selected, QRgb color, QPoint corner,
                             QSize screen, const QRect& bar = QRect());

// A background pixel under the selection band, as the boot screen shows it.
QRgb shadeUnderBand(QRgb background);

// The menu's text picture as the preview shows it over the boot screen
// shrunk to the preview's size, for a label whose corner is at client point label.
// menuCorner is the menu's corner in boot screen pixels as the save writes
// it (the boot screen program cuts off its fraction); the text is drawn
// kBootMenuPad* inside it. For a screen of another size the text is laid on
// the boot screen's pixel grid before shrinking, in blocks that shrink to
// whole preview pixels, so it is smoothed exactly as the whole screen is.
QImage menuPreviewPicture(const QImage& text, QPointF menuCorner, QPoint label, QSize screen, QSize preview,
                          QPoint origin);

// A picture of boot screen pixels whose top-left corner lies at screenAt,
// shrunk to the preview as menuPreviewPicture shrinks the text; at is where
// its top-left corner lands in client pixels.
struct PreviewPiece {
    QImage image;
    QPoint at;
};
PreviewPiece shrinkToPreview(const QImage& picture, QPoint screenAt, QSize screen, QSize preview, QPoint origin);
