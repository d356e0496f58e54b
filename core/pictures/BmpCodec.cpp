/*
 * Validates a BMP's headers by reading their fields straight from the bytes, and hands the data to
 * Qt for decoding once those checks pass. decodeBmp runs readBmpSize first and later compares the
 * decoded picture with the size the header gave. The little-endian readers check no bounds, so the
 * length tests in readBmpSize have to stay ahead of the reads they cover. Failures come back as
 * translated texts in the result.
 */
#include "core/pictures/BmpCodec.h"

#include "core/pictures/JpegCodec.h" // kMaxPicturePixels

#include <QCoreApplication>
#include <QtEndian>

#include <climits>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr qint64 kMaxSide = 30000;

// Works at odd offsets too, but the caller must make sure that the value ends inside d.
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

platform::Result<QSize> readBmpSize(const QByteArray& data)
{
    const qint64 n = data.size();
    // These 26 bytes cover the fixed reads below up to the end of a 12-byte header, whose last
    // field is the 16 bits at 24.
    if (n < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M')
        return platform::fail(QCoreApplication::translate("BmpCodec", "不是 BMP 文件，或文件头不完整"));
    const quint32 offBits = u32(data, 10);
    const quint32 dibSize = u32(data, 14);
    switch (dibSize) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        break;
    default:
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 文件头的大小 %1 无法识别").arg(dibSize));
    }
    // The offsets below rely on this: a 16-byte header makes 30 bytes, just enough for the bit
    // depth at 28.
    if (n < kFileHeaderSize + qint64(dibSize))
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 文件头不完整"));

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
            return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 的高度超出范围"));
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
    // Positive for either row order: a stored height of -600 means 600 rows from the top down.
    const qint64 rows = topDown ? -height : height;
    if (width <= 0 || rows == 0)
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 没有像素（%1x%2）").arg(width).arg(height));
    // The sides are tested before the product, which is then at most 900 million and cannot
    // overflow its 64 bits.
    if (width > kMaxSide || rows > kMaxSide || width * rows > kMaxPicturePixels)
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 太大（%1x%2）").arg(width).arg(height));
    if (planes != 1)
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 文件头已损坏（planes 为 %1）").arg(planes));
    switch (bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return platform::fail(QCoreApplication::translate("BmpCodec", "不支持每像素 %1 位的 BMP").arg(bpp));
    }
    // 0 uncompressed, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha.
    const bool rle = compression == 1 || compression == 2;
    if (!(compression == 0 || compression == 3 || compression == 6 || (compression == 1 && bpp == 8)
          || (compression == 2 && bpp == 4)))
        return platform::fail(QCoreApplication::translate("BmpCodec", "不支持 BMP 压缩方式 %1").arg(compression));
    if (rle && topDown)
        return platform::fail(QCoreApplication::translate("BmpCodec", "压缩的 BMP 不能自上而下存放"));
    // A palette of 8 bits a pixel may name up to 256 colours; a count of 0 passes as well.
    if (bpp <= 8 && colorsUsed > (1u << bpp))
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 的颜色表太大"));
    if (offBits < quint32(kFileHeaderSize) + dibSize || qint64(offBits) >= n)
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 像素数据的位置超出文件"));
    if (!rle) {
        // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, rounded up to 96, so 12
        // bytes. Run-length rows have no fixed length and skip this test.
        const qint64 rowBytes = ((width * bpp + 31) / 32) * 4;
        if (qint64(offBits) + rowBytes * rows > n)
            return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 像素数据提前结束"));
    }
    return QSize(int(width), int(rows));
}

platform::Result<QImage> decodeBmp(const QByteArray& data)
{
    const platform::Result<QSize> size = readBmpSize(data);
    if (!size)
        return platform::fail(size.error());
    QImage img;
    if (!img.loadFromData(data, "BMP") || img.isNull())
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 无法解码"));
    // Both sizes count rows without the sign, so a top-down picture compares equal here.
    if (img.size() != *size)
        return platform::fail(QCoreApplication::translate("BmpCodec", "BMP 无法解码完整"));
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return platform::fail(QCoreApplication::translate("BmpCodec", "内存不足，放不下这张图片"));
    return img;
}
