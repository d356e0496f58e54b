#include "core/session/PreviewGeometry.h"
#include "core/pictures/BootMenu.h"

#include <climits>
#include <cmath>

namespace {

// The menu's corner sits this far inside its theme position on the preview.
constexpr double kMenuInsetX = 7;
constexpr double kMenuInsetY = 5;

} // namespace

int Trunc(double v)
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

double RoundEven(double v)
{
    if (!std::isfinite(v))
        return v;
    // std::round takes halves away from zero; an exact half goes to the
    // even neighbour instead. Both differences below are exact.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return std::round(v);
}

// The boot screen program draws the text kMenuInsetX and kMenuInsetY boot
// screen pixels inside the menu's corner, so the inset is added in theme
// pixels: the label's corner on the preview is the text's corner on the boot
// screen, whatever the screen's size.
QPointF MenuPositionFromTheme(QPointF theme, const ThemeSettings& s)
{
    return QPointF((theme.x() + kMenuInsetX) * kPreviewWidth / s.CustomWidth + s.PreviewOriginX,
                   (theme.y() + kMenuInsetY) * kPreviewHeight / s.CustomHeight + s.PreviewOriginY);
}

QPointF MenuPositionToTheme(const ThemeSettings& s)
{
    return QPointF((s.MenuX - s.PreviewOriginX) * s.CustomWidth / kPreviewWidth - kMenuInsetX,
                   (s.MenuY - s.PreviewOriginY) * s.CustomHeight / kPreviewHeight - kMenuInsetY);
}

QPointF BarPositionFromTheme(QPointF theme, const ThemeSettings& s)
{
    return QPointF(theme.x() * kPreviewWidth / s.CustomWidth + s.PreviewOriginX,
                   theme.y() * kPreviewHeight / s.CustomHeight + s.PreviewOriginY);
}

QPointF BarPositionToTheme(const ThemeSettings& s)
{
    return QPointF((s.TimeoutBarX - s.PreviewOriginX) * s.CustomWidth / kPreviewWidth,
                   (s.TimeoutBarY - s.PreviewOriginY) * s.CustomHeight / kPreviewHeight);
}

QRect BarRect(const ThemeSettings& s)
{
    return QRect(Trunc(s.TimeoutBarX), Trunc(s.TimeoutBarY), Trunc(s.TimeoutBarWidth * kPreviewWidth / s.CustomWidth),
                 Trunc(s.TimeoutBarHeight * kPreviewHeight / s.CustomHeight));
}

QRect BootScreenBarRect(const ThemeSettings& s)
{
    // gfxboot.cfg holds the position with its fraction, which the boot
    // screen program cuts off, as it does the size.
    const QPointF at = BarPositionToTheme(s);
    return BootScreenBar(QPoint(Trunc(at.x()), Trunc(at.y())), QSize(Trunc(s.TimeoutBarWidth), Trunc(s.TimeoutBarHeight)),
                         QSize(Trunc(s.CustomWidth), Trunc(s.CustomHeight)));
}

QRect MenuBandRect(QPoint label, const QRect& band, const ThemeSettings& s)
{
    const double sx = kPreviewWidth / s.CustomWidth;
    const double sy = kPreviewHeight / s.CustomHeight;
    return QRect(Trunc(label.x() - kBootMenuPadX * sx + band.x() * sx),
                 Trunc(label.y() - kBootMenuPadY * sy + band.y() * sy),
                 std::max(1, int(std::lround(band.width() * sx))), std::max(1, int(std::lround(band.height() * sy))));
}

std::optional<int> BarDragLeft(int screenX, const ThemeSettings& s)
{
    const int a = screenX - Trunc(s.TimeoutBarX + s.PreviewOriginX);
    if (a >= 0 && a < kPreviewWidth - Trunc(s.TimeoutBarWidth))
        return screenX - Trunc(s.TimeoutBarX);
    return std::nullopt;
}

std::optional<int> BarDragTop(int screenY, const ThemeSettings& s)
{
    const int b = screenY - Trunc(s.TimeoutBarY + s.PreviewOriginY);
    if (b >= 0 && b < kPreviewHeight - s.TimeoutBarHeight)
        return screenY - Trunc(s.TimeoutBarY);
    return std::nullopt;
}

QPoint TitlePointFromClient(QPoint client, const ThemeSettings& s)
{
    return QPoint(client.x() - Trunc(s.PreviewOriginX), client.y() - Trunc(s.PreviewOriginY));
}

QPoint MouseReadout(QPoint client, const ThemeSettings& s)
{
    return QPoint(Trunc((client.x() - s.PreviewOriginX) * s.CustomWidth / kPreviewWidth),
                  Trunc((client.y() - s.PreviewOriginY) * s.CustomHeight / kPreviewHeight));
}

MenuLabelBox MenuLabelLayout(const ThemeSettings& s)
{
    MenuLabelBox box;
    box.x = s.MenuX;
    box.y = s.MenuY;
    // The font size in screen pixels; 22 * P * 800 is a whole number, exact
    // as a double for every size a font can have.
    const double p = RoundEven(s.MenuFontSize / 3 * 4);
    box.width = 22 * p * kPreviewWidth / s.CustomWidth;
    box.height = RoundEven(12000 / s.CustomHeight + s.MenuFontSize / 3 * 4) * s.MenuTitleCount;
    box.points = Trunc(s.MenuFontSize * kPreviewWidth / s.CustomWidth);
    return box;
}
