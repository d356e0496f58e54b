#include "core/pictures/BmpCodec.h"

#include "core/pictures/JpegCodec.h" // kMaxPicturePixels

#include <QtEndian>

#include <climits>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr qint64 kMaxSide = 30000;

quint16 u16(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

quint32 u32(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

qint32 i32(const QByteArray& d, int at)
{
    return qFromLittleEndian<qint32>(d.constData() + at);
}

} // namespace

platform::Result<QSize> ReadBmpSize(const QByteArray& data)
{
    const qint64 n = data.size();
    if (n < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M')
        return platform::fail(QStringLiteral("not a BMP file or its header is cut short"));
    const quint32 offBits = u32(data, 10);
    const quint32 dibSize = u32(data, 14);
    switch (dibSize) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        break;
    default:
        return platform::fail(QStringLiteral("unknown BMP header size %1").arg(dibSize));
    }
    if (n < kFileHeaderSize + qint64(dibSize))
        return platform::fail(QStringLiteral("the BMP header is cut short"));

    qint64 width = 0, height = 0;
    quint32 planes = 0, bpp = 0, compression = 0, colorsUsed = 0;
    if (dibSize == 12) {
        width = u16(data, 18);
        height = u16(data, 20);
        planes = u16(data, 22);
        bpp = u16(data, 24);
    } else {
        width = i32(data, 18);
        const qint32 h = i32(data, 22);
        if (h == INT_MIN)
            return platform::fail(QStringLiteral("the BMP height is out of range"));
        height = h;
        planes = u16(data, 26);
        bpp = u16(data, 28);
        // The short 16-byte header of OS/2 2.x ends before the compression.
        if (dibSize >= 20)
            compression = u32(data, 30);
        if (dibSize >= 40)
            colorsUsed = u32(data, 46);
    }
    const bool topDown = height < 0;
    const qint64 rows = topDown ? -height : height;
    if (width <= 0 || rows == 0)
        return platform::fail(QStringLiteral("the BMP has no pixels (%1x%2)").arg(width).arg(height));
    if (width > kMaxSide || rows > kMaxSide || width * rows > kMaxPicturePixels)
        return platform::fail(QStringLiteral("the BMP is too large (%1x%2)").arg(width).arg(height));
    if (planes != 1)
        return platform::fail(QStringLiteral("the BMP header is damaged (planes %1)").arg(planes));
    switch (bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return platform::fail(QStringLiteral("unsupported BMP bits per pixel: %1").arg(bpp));
    }
    // 0 uncompressed, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha.
    const bool rle = compression == 1 || compression == 2;
    if (!(compression == 0 || compression == 3 || compression == 6 || (compression == 1 && bpp == 8)
          || (compression == 2 && bpp == 4)))
        return platform::fail(QStringLiteral("unsupported BMP compression %1").arg(compression));
    if (rle && topDown)
        return platform::fail(QStringLiteral("a compressed BMP cannot be stored top-down"));
    if (bpp <= 8 && colorsUsed > (1u << bpp))
        return platform::fail(QStringLiteral("the BMP colour table is too large"));
    if (offBits < quint32(kFileHeaderSize) + dibSize || qint64(offBits) >= n)
        return platform::fail(QStringLiteral("the BMP pixel data offset is out of range"));
    if (!rle) {
        const qint64 rowBytes = ((width * bpp + 31) / 32) * 4;
        if (qint64(offBits) + rowBytes * rows > n)
            return platform::fail(QStringLiteral("the BMP pixel data ends early"));
    }
    return QSize(int(width), int(rows));
}

platform::Result<QImage> DecodeBmp(const QByteArray& data)
{
    const platform::Result<QSize> size = ReadBmpSize(data);
    if (!size)
        return platform::fail(size.error());
    QImage img;
    if (!img.loadFromData(data, "BMP") || img.isNull())
        return platform::fail(QStringLiteral("the BMP could not be decoded"));
    if (img.size() != *size)
        return platform::fail(QStringLiteral("the BMP could not be decoded completely"));
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return platform::fail(QStringLiteral("not enough memory for the picture"));
    return img;
}
