#include "core/session/PreviewGeometry.h"
#include "core/pictures/BootMenu.h"

#include <climits>
#include <cmath>

int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t <= double(INT_MIN))
        return INT_MIN;
    if (t >= double(INT_MAX))
        return INT_MAX;
    return static_cast<int>(t);
}

double roundEven(double v)
{
    if (!std::isfinite(v))
        return v;
    // std::round takes halves away from zero; an exact half goes to the
    // even neighbour instead. Both differences below are exact.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return std::round(v);
}

QRect barRect(const ThemeSettings& s)
{
    return QRect(truncToInt(s.timeoutBarX), truncToInt(s.timeoutBarY), truncToInt(s.timeoutBarWidth * kPreviewWidth / s.customWidth),
                 truncToInt(s.timeoutBarHeight * kPreviewHeight / s.customHeight));
}

QRect bootScreenBarRect(const ThemeSettings& s)
{
    // gfxboot.cfg holds the position with its fraction, which the boot
    // screen program cuts off, as it does the size.
    const QPointF at = barPositionToTheme(s);
    return bootScreenBar(QPoint(truncToInt(at.x()), truncToInt(at.y())), QSize(truncToInt(s.timeoutBarWidth), truncToInt(s.timeoutBarHeight)),
                         QSize(truncToInt(s.customWidth), truncToInt(s.customHeight)));
}

QRect menuBandRect(QPoint label, const QRect& band, const ThemeSettings& s)
{
    const double sx = kPreviewWidth / s.customWidth;
    const double sy = kPreviewHeight / s.customHeight;
    return QRect(truncToInt(label.x() - kBootMenuPadX * sx + band.x() * sx),
                 truncToInt(label.y() - kBootMenuPadY * sy + band.y() * sy),
                 std::max(1, int(std::lround(band.width() * sx))), std::max(1, int(std::lround(band.height() * sy))));
}

std::optional<int> barDragLeft(int screenX, const ThemeSettings& s)
{
    const int a = screenX - truncToInt(s.timeoutBarX + s.previewOriginX);
    if (a >= 0 && a < kPreviewWidth - truncToInt(s.timeoutBarWidth))
        return screenX - truncToInt(s.timeoutBarX);
    return std::nullopt;
}

std::optional<int> barDragTop(int screenY, const ThemeSettings& s)
{
    const int b = screenY - truncToInt(s.timeoutBarY + s.previewOriginY);
    if (b >= 0 && b < kPreviewHeight - s.timeoutBarHeight)
        return screenY - truncToInt(s.timeoutBarY);
    return std::nullopt;
}

QPoint titlePointFromClient(QPoint client, const ThemeSettings& s)
{
    return QPoint(client.x() - truncToInt(s.previewOriginX), client.y() - truncToInt(s.previewOriginY));
}

QPoint mouseReadout(QPoint client, const ThemeSettings& s)
{
    return QPoint(truncToInt((client.x() - s.previewOriginX) * s.customWidth / kPreviewWidth),
                  truncToInt((client.y() - s.previewOriginY) * s.customHeight / kPreviewHeight));
}

MenuLabelBox menuLabelLayout(const ThemeSettings& s)
{
    MenuLabelBox box;
    box.x = s.menuX;
    box.y = s.menuY;
    // The font size in screen pixels; 22 * P * 800 is a whole number, exact
    // as a double for every size a font can have.
    const double p = roundEven(s.menuFontSize / 3 * 4);
    box.width = 22 * p * kPreviewWidth / s.customWidth;
    box.height = roundEven(12000 / s.customHeight + s.menuFontSize / 3 * 4) * s.menuTitleCount;
    box.points = truncToInt(s.menuFontSize * kPreviewWidth / s.customWidth);
    return box;
}
