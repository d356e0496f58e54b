// The bounded JPEG decoder on raw bytes: full and reduced decodes and the
// header reader agree on the size, and a failure always says why. The EXIF
// orientation reader gives 1 to 8 and turns a decoded picture to the size
// it says.
#include "FuzzSupport.h"

#include "core/pictures/JpegCodec.h"
#include "core/pictures/Orientation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QSize header;
    const bool sized = readJpegSize(bytes, &header);
    // Baseline and progressive JPEG allow 65535 pixels a side.
    const platform::Result<QImage> full = decodeJpeg(bytes);
    fuzz::checkDecode(sized, header, full, 65535);
    const int orientation = jpegOrientation(bytes);
    fuzz::check(orientation >= 1 && orientation <= 8, "an orientation is 1 to 8");
    if (full) {
        const QImage upright = applyOrientation(*full, orientation);
        fuzz::check(upright.size() == (orientation >= 5 ? full->size().transposed() : full->size()),
                    "the upright picture has the turned size");
    }
    const platform::Result<QImage> reduced = decodeJpeg(bytes, QSize(16, 16));
    if (reduced && sized) {
        const QImage& small = *reduced;
        fuzz::check(small.width() <= header.width() && small.height() <= header.height(),
                    "a reduced decode is never larger than the picture");
        fuzz::check(small.width() >= qMin(16, header.width()) && small.height() >= qMin(16, header.height()),
                    "a reduced decode covers the target");
    }
    return 0;
}
