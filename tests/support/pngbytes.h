#pragma once
#include <QByteArray>

#include <functional>

// Byte-level picture pieces for tests that build damaged or hostile pictures.

// A 32-bit value in big-endian order, as PNG stores numbers.
QByteArray be32(quint32 v);
// The CRC-32 that PNG chunks carry.
quint32 crc32Of(const QByteArray& data);
// One chunk: length, type, body and the CRC of type and body.
QByteArray pngChunk(const char* type, const QByteArray& body);

// A BMP file with a 40-byte info header of the given size, compression and
// bits per pixel, holding rowsStored rows of pixels (all zero bytes).
QByteArray bmp24(qint32 width, qint32 height, qint64 rowsStored, quint32 compression = 0, quint16 bpp = 24);

// A complete PNG of w x h 8-bit RGB (or RGBA) pixels written with libpng at
// the given zlib level, Adam7-interlaced or not; row(y) gives the bytes of
// row y.
QByteArray libpngFile(quint32 w, quint32 h, bool alpha, bool interlaced, int level,
                      const std::function<const unsigned char*(quint32 y)>& row);

// The PNG with an eXIf chunk holding tiff (see exifTiff) right behind its
// IHDR chunk.
QByteArray withPngExif(const QByteArray& png, const QByteArray& tiff);
