// The BMP header check and decoder on raw bytes: nothing passes the check
// that breaks the limits, and a decoded picture has the size the header gave.
#include "FuzzSupport.h"

#include "core/pictures/BmpCodec.h"
#include "core/pictures/JpegCodec.h" // kMaxPicturePixels

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const platform::Result<QSize> read = readBmpSize(bytes);
    const bool sized = read.ok();
    const QSize header = sized ? *read : QSize();
    if (sized) {
        fuzz::check(header.width() > 0 && header.height() > 0 && header.width() <= 30000 && header.height() <= 30000
                        && qint64(header.width()) * header.height() <= kMaxPicturePixels,
                    "the header check keeps the limits");
    } else {
        fuzz::check(!read.error().isEmpty(), "a refused header says why");
    }
    fuzz::checkDecode(sized, header, decodeBmp(bytes), 30000);
    return 0;
}
