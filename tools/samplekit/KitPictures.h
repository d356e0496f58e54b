#pragma once
#include <QImage>
#include <QString>

namespace samplekit {

// The kit's factory boot background, 800 x 600: a night landscape without
// any title text.
QImage drawBootBackground();

// The same background with the kit's default menu title painted where the
// editor places it by default (white, the Hei face, 27 points).
QImage drawTitledBootBackground(const QString& title);

// The WinPE desktop picture, 800 x 600: a daytime landscape.
QImage drawDesktop();

// One add-on item's picture (180 x 40, with transparency): a coloured tag
// with the item's name. hue picks the colour.
QImage drawItemPicture(const QString& name, int hue);

} // namespace samplekit
