#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// PNG through libpng, bounded: at most 30000 pixels a side and 100 million
// pixels, ancillary chunks limited in size, a CRC error in any chunk is an
// error.

// Decodes a PNG into an ARGB32 picture with its transparency kept (RGB888
// when the file has no transparency); grey-scale, palette and 16-bit pictures
// become 8-bit RGB. The resolution is taken from the pHYs chunk when it gives
// one in metres, else 96 dpi. On failure returns false and puts the reason
// into *error.
bool DecodePng(const QByteArray& data, QImage* out, QString* error);

// Reads the size from the IHDR chunk of a PNG (the first 24 bytes are enough).
bool ReadPngSize(const QByteArray& data, QSize* size);
