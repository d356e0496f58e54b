#pragma once
#include "core/formats/ThemeSettings.h"

#include <QPointF>

// The preview shows the boot screen (W x H theme pixels, W = CustomWidth,
// H = CustomHeight) stretched to 800 x 600 preview coordinates. gfxboot.cfg
// stores the menu's and the timeout bar's places in theme pixels, the
// settings in preview coordinates; these convert between the two (the rest
// of the preview's geometry is in core/session/PreviewGeometry.h).

inline constexpr int kPreviewWidth = 800;
inline constexpr int kPreviewHeight = 600;

// The menu's top-left corner. The preview keeps the corner where the boot
// screen draws the text: 7 and 5 boot screen pixels inside the theme's
// position, on top of the preview origin.
QPointF menuPositionFromTheme(QPointF theme, const ThemeSettings& s);
QPointF menuPositionToTheme(const ThemeSettings& s); // from MenuX, MenuY

// The timeout bar's top-left corner.
QPointF barPositionFromTheme(QPointF theme, const ThemeSettings& s);
QPointF barPositionToTheme(const ThemeSettings& s); // from TimeoutBarX, TimeoutBarY
