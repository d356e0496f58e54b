// The bounded PNG decoder on raw bytes: the header reader agrees with the
// decoded size, the limits hold and a failure always says why. The EXIF
// orientation reader gives 1 to 8 and turns a decoded picture to the size
// it says.
#include "FuzzSupport.h"

#include "core/pictures/PngCodec.h"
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
    const bool sized = readPngSize(bytes, &header);
    const platform::Result<QImage> decoded = decodePng(bytes);
    fuzz::checkDecode(sized, header, decoded, 30000);
    const int orientation = pngOrientation(bytes);
    fuzz::check(orientation >= 1 && orientation <= 8, "an orientation is 1 to 8");
    if (decoded) {
        const QImage upright = applyOrientation(*decoded, orientation);
        fuzz::check(upright.size() == (orientation >= 5 ? decoded->size().transposed() : decoded->size()),
                    "the upright picture has the turned size");
    }
    if (decoded) {
        fuzz::check(decoded->format() == QImage::Format_ARGB32 || decoded->format() == QImage::Format_RGB888
                        || decoded->format() == QImage::Format_RGB32,
                    "an 8-bit RGB picture");
    }
    return 0;
}
