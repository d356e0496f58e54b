/*
 * Puts PNG and BMP pieces together byte by byte and writes whole PNGs through libpng. be32 and
 * crc32Of serve pngChunk, which withPngExif uses to splice a chunk into a finished PNG. bmp24
 * takes its header values as given, so the header and the stored pixels may disagree.
 */
#include "pngbytes.h"

#include <QtEndian>

#include <png.h>
#include <zlib.h>

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

quint32 crc32Of(const QByteArray& data)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QByteArray pngChunk(const char* type, const QByteArray& body)
{
    // The CRC covers type and body but the length only the body, so an empty IEND chunk has the
    // length 0 and 12 bytes in all.
    const QByteArray typed = QByteArray(type) + body;
    return be32(quint32(body.size())) + typed + be32(crc32Of(typed));
}

QByteArray bmp24(qint32 width, qint32 height, qint64 rowsStored, quint32 compression, quint16 bpp)
{
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
    // bytes. 64-bit arithmetic keeps large widths from overflowing, and a negative width gives no
    // pixels.
    const qint64 stride = ((qint64(width) * bpp + 31) / 32) * 4;
    QByteArray pixels;
    if (rowsStored > 0 && stride > 0)
        pixels = QByteArray(stride * rowsStored, '\0');
    QByteArray h(54, '\0');
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + pixels.size()), h.data() + 2);
    qToLittleEndian<quint32>(54, h.data() + 10);
    qToLittleEndian<quint32>(40, h.data() + 14);
    qToLittleEndian<qint32>(width, h.data() + 18);
    qToLittleEndian<qint32>(height, h.data() + 22);
    qToLittleEndian<quint16>(1, h.data() + 26);
    qToLittleEndian<quint16>(bpp, h.data() + 28);
    qToLittleEndian<quint32>(compression, h.data() + 30);
    return h + pixels;
}

QByteArray libpngFile(quint32 w, quint32 h, bool alpha, bool interlaced, int level,
                      const std::function<const unsigned char*(quint32 y)>& row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each interlace pass goes over every row again.
    const int passes = png_set_interlace_handling(png);
    // Adam7 takes 7 passes, so row is called 7 times for each y and must give the same bytes each
    // time; libpng picks out the pixels of the pass.
    for (int pass = 0; pass < passes; ++pass) {
        for (quint32 y = 0; y < h; ++y)
            png_write_row(png, row(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray withPngExif(const QByteArray& png, const QByteArray& tiff)
{
    const qsizetype afterHeader = 8 + 8 + 13 + 4; // signature, IHDR's length, type, body and CRC
    return png.left(afterHeader) + pngChunk("eXIf", tiff) + png.mid(afterHeader);
}
