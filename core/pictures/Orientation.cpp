#include "core/pictures/Orientation.h"

#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kTypeShort = 3;

// Unsigned numbers of the EXIF block in its byte order; the caller has
// checked that the bytes are there.
struct TiffReader {
    const uchar* data;
    qsizetype size;
    bool bigEndian;

    quint16 u16(qsizetype at) const
    {
        return bigEndian ? quint16(data[at] << 8 | data[at + 1]) : quint16(data[at] | data[at + 1] << 8);
    }
    quint32 u32(qsizetype at) const
    {
        return bigEndian ? quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 | data[at + 3]
                         : quint32(data[at]) | quint32(data[at + 1]) << 8 | quint32(data[at + 2]) << 16
                               | quint32(data[at + 3]) << 24;
    }
};

quint32 be32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

} // namespace

int exifOrientation(const QByteArray& tiff)
{
    const auto* data = reinterpret_cast<const uchar*>(tiff.constData());
    const qsizetype size = tiff.size();
    if (size < 8)
        return 1;
    TiffReader r{data, size, false};
    if (data[0] == 'M' && data[1] == 'M')
        r.bigEndian = true;
    else if (!(data[0] == 'I' && data[1] == 'I'))
        return 1;
    if (r.u16(2) != 42)
        return 1;
    // Only the first image directory: no offset is followed further, so a
    // directory chain that loops is never walked.
    const qsizetype ifd = r.u32(4);
    if (ifd < 8 || ifd > size - 2)
        return 1;
    const qsizetype count = r.u16(ifd);
    const qsizetype first = ifd + 2;
    // The entries that lie wholly inside the block.
    const qsizetype fit = (size - first) / 12;
    for (qsizetype i = 0; i < std::min(count, fit); ++i) {
        const qsizetype e = first + 12 * i;
        if (r.u16(e) != kOrientationTag)
            continue;
        if (r.u16(e + 2) != kTypeShort || r.u32(e + 4) != 1)
            return 1;
        const int value = r.u16(e + 8); // a short sits at the start of the value field
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

int jpegOrientation(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype size = jpeg.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 1;
    qsizetype pos = 2;
    // Every step moves forward, so the walk ends within the file.
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return 1; // not at a marker: damaged
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return 1; // end of picture, or the first scan: no metadata follows
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2; // markers without a length
            continue;
        }
        const qsizetype length = qsizetype(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return 1;
        const qsizetype body = pos + 4;
        const qsizetype bodySize = length - 2;
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(data + body, "Exif\0\0", 6) == 0)
            return exifOrientation(jpeg.mid(body + 6, bodySize - 6));
        pos += 2 + length;
    }
    return 1;
}

int pngOrientation(const QByteArray& png)
{
    const auto* data = reinterpret_cast<const uchar*>(png.constData());
    const qsizetype size = png.size();
    static const uchar kSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return 1;
    qsizetype pos = 8;
    // Length, type, body and CRC; every chunk moves forward by at least 12.
    while (pos + 12 <= size) {
        const quint32 length = be32(data + pos);
        if (length > 0x7FFFFFFFu || qsizetype(length) > size - pos - 12)
            return 1;
        const uchar* type = data + pos + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            return 1;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            QByteArray exif = png.mid(pos + 8, qsizetype(length));
            // Some writers keep the JPEG segment's "Exif\0\0" in front.
            if (exif.startsWith(QByteArray("Exif\0\0", 6)))
                exif.remove(0, 6);
            return exifOrientation(exif);
        }
        pos += 12 + qsizetype(length);
    }
    return 1;
}

QImage applyOrientation(const QImage& picture, int orientation)
{
    if (picture.isNull())
        return picture;
    const QTransform clockwise = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return picture.mirrored(true, false);
    case 3:
        return picture.mirrored(true, true);
    case 4:
        return picture.mirrored(false, true);
    case 5: {
        const QImage turned = picture.transformed(clockwise);
        return turned.isNull() ? turned : turned.mirrored(true, false);
    }
    case 6:
        return picture.transformed(clockwise);
    case 7: {
        const QImage turned = picture.transformed(clockwise);
        return turned.isNull() ? turned : turned.mirrored(false, true);
    }
    case 8:
        return picture.transformed(QTransform().rotate(270));
    default:
        return picture;
    }
}
