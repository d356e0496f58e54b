/*
 * Walks the marker segments of a JPEG held in memory and fills a JpegLayout from them. The walk
 * hops from segment to segment by their lengths until the first scan header, then searches the
 * remaining bytes for restart markers. Each early return leaves valid false, though fields already
 * read stay set, so check valid before using the rest.
 */
#include "tests/support/JpegLayout.h"

namespace {

int be16(const QByteArray& b, qsizetype at)
{
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

bool isFrameMarker(int m)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

bool JpegLayout::bootLoaderReadable() const
{
    return valid && frameMarker == 0xC0 && precision == 8 && sampling == QList<int>{0x22, 0x11, 0x11}
        && !restartMarkers;
}

JpegLayout readJpegLayout(const QByteArray& b)
{
    JpegLayout out;
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return out;
    qsizetype pos = 2;
    bool scan = false;
    while (pos + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[pos]) != 0xFF)
            return out;
        while (pos < b.size() && static_cast<unsigned char>(b[pos]) == 0xFF)
            ++pos;
        if (pos + 3 > b.size())
            return out;
        const int marker = static_cast<unsigned char>(b[pos]);
        ++pos;
        const int length = be16(b, pos);
        // The length counts its own two bytes, so a value under 2 could not move the walk past
        // them.
        if (length < 2 || pos + length > b.size())
            return out;
        if (isFrameMarker(marker) && length >= 8) {
            out.frameMarker = marker;
            out.precision = static_cast<unsigned char>(b[pos + 2]);
            out.height = be16(b, pos + 3);
            out.width = be16(b, pos + 5);
            const int components = static_cast<unsigned char>(b[pos + 7]);
            // Three components need 8 + 3 * 3 = 17 bytes; in a shorter segment the loop would read
            // past its end.
            if (length < 8 + components * 3)
                return out;
            for (int i = 0; i < components; ++i)
                out.sampling.append(static_cast<unsigned char>(b[pos + 8 + i * 3 + 1]));
        } else if (marker == 0xDD && length >= 4) {
            out.restartMarkers = be16(b, pos + 2) != 0;
        } else if (marker == 0xDA) {
            scan = true;
            break;
        }
        pos += length;
    }
    // Restart markers could also show up inside the entropy-coded data.
    for (qsizetype i = pos; scan && i + 1 < b.size(); ++i) {
        if (static_cast<unsigned char>(b[i]) == 0xFF) {
            const int m = static_cast<unsigned char>(b[i + 1]);
            if (m >= 0xD0 && m <= 0xD7)
                out.restartMarkers = true;
        }
    }
    out.valid = scan && out.frameMarker != 0 && b.size() >= 2
        && static_cast<unsigned char>(b[b.size() - 2]) == 0xFF && static_cast<unsigned char>(b[b.size() - 1]) == 0xD9;
    return out;
}
