/*
 * Builds JPEG bytes in memory: a picture compressed by libjpeg, a small TIFF block of camera data,
 * and the splice that puts such a block into a finished JPEG. No state is kept between calls.
 */
#include "jpegbytes.h"

#include <cstdlib>

QByteArray libjpegFile(int w, int h, const std::function<void(jpeg_compress_struct&)>& setup,
                       const std::function<const unsigned char*(int y)>& row)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer, libjpeg allocates one with malloc and enlarges it as needed;
    // buffer and size are final only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (setup)
        setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(row(int(cinfo.next_scanline)))};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

QByteArray exifTiff(int orientation, bool bigEndian)
{
    QByteArray t;
    auto u16 = [&](quint16 v) {
        const char high = char(v >> 8);
        const char low = char(v & 0xFF);
        t += bigEndian ? high : low;
        t += bigEndian ? low : high;
    };
    auto u32 = [&](quint32 v) {
        if (bigEndian) {
            u16(quint16(v >> 16));
            u16(quint16(v & 0xFFFF));
        } else {
            u16(quint16(v & 0xFFFF));
            u16(quint16(v >> 16));
        }
    };
    t += bigEndian ? "MM" : "II";
    u16(42);
    u32(8); // the first directory right behind the header
    // Entries take 12 bytes each and stand in ascending tag order, so Make comes before
    // Orientation. With both the block has 8 + 2 + 24 + 4 = 38 bytes, with Make alone 26.
    u16(orientation ? 2 : 1);
    u16(0x010F); // Make, ASCII, 4 bytes in place
    u16(2);
    u32(4);
    t += QByteArray("Kes\0", 4);
    if (orientation) {
        u16(0x0112);
        u16(3);
        u32(1);
        u16(quint16(orientation)); // a SHORT at the start of the value field
        u16(0);
    }
    u32(0); // no next directory
    return t;
}

QByteArray withJpegExif(const QByteArray& jpeg, const QByteArray& tiff)
{
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1");
    // The segment length counts its own two bytes but not the marker: a 38-byte tiff gives a body
    // of 44 and the length 46, stored as 00 2E.
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    segment += body;
    return jpeg.left(2) + segment + jpeg.mid(2);
}
