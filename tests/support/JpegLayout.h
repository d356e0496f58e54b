#pragma once
#include <QByteArray>
#include <QList>

// The frame layout of a JPEG file, read from its marker segments (up to the
// first scan). Used to check that a written JPEG is one the boot loader's
// decoder takes: baseline, 8-bit, three components with 4:2:0 sampling, no
// restart markers.
struct JpegLayout {
    bool valid = false;       // starts with SOI, has a frame header and a scan, ends with EOI
    int frameMarker = 0;      // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int precision = 0;
    int width = 0;
    int height = 0;
    QList<int> sampling;      // per component: horizontal factor * 16 + vertical factor
    bool restartMarkers = false; // a DRI segment with a non-zero interval

    bool bootLoaderReadable() const;
};

JpegLayout readJpegLayout(const QByteArray& bytes);
