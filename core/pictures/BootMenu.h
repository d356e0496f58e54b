#pragma once
#include "core/formats/BootFont.h"

#include <QImage>
#include <QRect>
#include <QStringList>

// The boot menu as the theme program (boot/theme.bc) draws it: the entries
// one below the other, twice the font height apart (one blank line between
// titles); each entry's text 7 pixels right of and 5 pixels below the corner
// of its band; the selected entry's band (text width + 14 by font height +
// 10) darkened by black at transparency 160 of 256.
inline constexpr int kBootMenuPadX = 7;
inline constexpr int kBootMenuPadY = 5;
inline constexpr int kBootMenuShadeLevel = 160; // of 256: how much of the background stays

struct BootMenuPicture {
    // The entries' glyphs in the colour on a transparent picture (ARGB32
    // premultiplied), boot screen pixels; its top-left corner is the first
    // entry's text corner, kBootMenuPadX and kBootMenuPadY inside the menu's.
    QImage text;
    // The selected entry's band, relative to the menu's corner; empty when
    // no entry is selected.
    QRect band;
};

BootMenuPicture DrawBootMenu(const BootFont& font, const QStringList& titles, int selected, QRgb color);

// A background pixel under the selection band, as the boot screen shows it.
QRgb ShadeUnderBand(QRgb background);

// The menu's text picture as the preview shows it over the boot screen
// shrunk to the preview's size, for a label whose corner is at client point label.
// menuCorner is the menu's corner in boot screen pixels as the save writes
// it (the boot screen program cuts off its fraction); the text is drawn
// kBootMenuPad* inside it. For a screen of another size the text is laid on
// the boot screen's pixel grid before shrinking, in blocks that shrink to
// whole preview pixels, so it is smoothed exactly as the whole screen is.
QImage MenuPreviewPicture(const QImage& text, QPointF menuCorner, QPoint label, QSize screen, QSize preview,
                          QPoint origin);
