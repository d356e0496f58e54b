#include "core/formats/PreviewPositions.h"

namespace {

// The menu's corner sits this far inside its theme position on the preview.
constexpr double kMenuInsetX = 7;
constexpr double kMenuInsetY = 5;

} // namespace

// The boot screen program draws the text kMenuInsetX and kMenuInsetY boot
// screen pixels inside the menu's corner, so the inset is added in theme
// pixels: the label's corner on the preview is the text's corner on the boot
// screen, whatever the screen's size.
QPointF menuPositionFromTheme(QPointF theme, const ThemeSettings& s)
{
    return QPointF((theme.x() + kMenuInsetX) * kPreviewWidth / s.customWidth + s.previewOriginX,
                   (theme.y() + kMenuInsetY) * kPreviewHeight / s.customHeight + s.previewOriginY);
}

QPointF menuPositionToTheme(const ThemeSettings& s)
{
    return QPointF((s.menuX - s.previewOriginX) * s.customWidth / kPreviewWidth - kMenuInsetX,
                   (s.menuY - s.previewOriginY) * s.customHeight / kPreviewHeight - kMenuInsetY);
}

QPointF barPositionFromTheme(QPointF theme, const ThemeSettings& s)
{
    return QPointF(theme.x() * kPreviewWidth / s.customWidth + s.previewOriginX,
                   theme.y() * kPreviewHeight / s.customHeight + s.previewOriginY);
}

QPointF barPositionToTheme(const ThemeSettings& s)
{
    return QPointF((s.timeoutBarX - s.previewOriginX) * s.customWidth / kPreviewWidth,
                   (s.timeoutBarY - s.previewOriginY) * s.customHeight / kPreviewHeight);
}
