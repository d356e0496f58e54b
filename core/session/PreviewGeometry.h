#pragma once
#include "core/formats/PreviewPositions.h"
#include "core/formats/ThemeSettings.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

// Geometry of the preview: the window shows the boot screen (W x H theme
// pixels, W = CustomWidth, H = CustomHeight) stretched to 800 x 600 preview
// coordinates (client pixels of the window). Every conversion between the two,
// the menu label's box, the timeout bar's rectangle and the two roundings the
// preview uses live here, so that the window, gfxboot.cfg and the tests agree;
// the positions that gfxboot.cfg stores are converted in PreviewPositions.h.

// Toward zero. NaN gives 0; values beyond the range of int stop at its ends.
int truncToInt(double v);

// To the nearest integer, halves to the even neighbour (14.5 -> 14,
// 15.5 -> 16, -2.5 -> -2), whatever the floating-point rounding mode is.
double roundEven(double v);

// The timeout bar on the preview: at (TimeoutBarX, TimeoutBarY), its theme
// size scaled to the preview.
QRect barRect(const ThemeSettings& s);

// The timeout bar on the boot screen, in its pixels, as the boot screen
// program lays it out from what the save writes (bootScreenBar).
QRect bootScreenBarRect(const ThemeSettings& s);

// Where a bar dragged with the grab offset (TimeoutBarX, TimeoutBarY) goes
// when the cursor is at screen x (left) or screen y (top); nothing when that
// would take it out of the preview (it then stays where it was).
std::optional<int> barDragLeft(int screenX, const ThemeSettings& s);
std::optional<int> barDragTop(int screenY, const ThemeSettings& s);

// The title's pixel in the picture for a client point: the preview origin is
// taken off, with no scaling (the title lands on that pixel whatever the
// picture's size).
QPoint titlePointFromClient(QPoint client, const ThemeSettings& s);

// The mouse read-out: the boot screen pixel (theme pixels) under a client
// point of the preview picture.
QPoint mouseReadout(QPoint client, const ThemeSettings& s);

// The selected entry's band on the preview, for a menu label whose corner
// (the first entry's text corner) is at client point label; band is in boot
// screen pixels relative to the menu's corner, which lies kBootMenuPadX and
// kBootMenuPadY outside the text. At least one pixel each way.
QRect menuBandRect(QPoint label, const QRect& band, const ThemeSettings& s);

// The menu label: its place and the size computed from the menu font and the
// number of entries (the label may then size itself to its text), and its
// font size in points, scaled to the preview.
struct MenuLabelBox {
    double x = 0;
    double y = 0;
    double width = 0;  // 22 * P * 800 / W, P = roundEven(MenuFontSize / 3 * 4)
    double height = 0; // roundEven(12000 / H + MenuFontSize / 3 * 4) * MenuTitleCount
    int points = 0;    // Trunc(MenuFontSize * 800 / W)

    QSize size() const { return QSize(truncToInt(width), truncToInt(height)); }
    QRect rect() const { return QRect(QPoint(truncToInt(x), truncToInt(y)), size()); }
};
MenuLabelBox menuLabelLayout(const ThemeSettings& s);
