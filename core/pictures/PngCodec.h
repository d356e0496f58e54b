#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// PNG through libpng, bounded: at most 30000 pixels a side and 64 million
// pixels, ancillary chunks limited in size, a CRC error in any chunk is an
// error.

// Decodes a PNG into an ARGB32 picture with its transparency kept (RGB888
// when the file has no transparency); grey-scale, palette and 16-bit pictures
// become 8-bit RGB. The resolution is taken from the pHYs chunk when it gives
// one in metres, else 96 dpi. On failure the result holds the reason.
platform::Result<QImage> decodePng(const QByteArray& data, const struct PngProgress* progress = nullptr);

// Lets another thread read the rows of a picture while it is decoded.
// started is called once the picture exists (its resolution set), before any
// row is decoded; it is ARGB32 when it has transparency, else RGB888. The
// receiver may keep the picture (a shared copy that keeps its rows alive
// after decodePng has returned, also when decoding then fails) and read rows
// from it with constScanLine; it must not change it. rowsDone is called with
// the number of rows at the top that are final. For an interlaced picture
// the rows are final only at the end. Both run on the decoding thread and
// must return quickly without throwing.
struct PngProgress {
    void (*started)(void* ctx, const QImage& picture) = nullptr;
    void (*rowsDone)(void* ctx, int rows) = nullptr;
    void* ctx = nullptr;
};

// Reads the size from the IHDR chunk of a PNG (the first 24 bytes are enough).
bool readPngSize(const QByteArray& data, QSize* size);
