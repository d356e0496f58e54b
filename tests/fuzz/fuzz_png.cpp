// The bounded PNG decoder on raw bytes: the header reader agrees with the
// decoded size, the limits hold and a failure always says why.
#include "FuzzSupport.h"

#include "core/pictures/PngCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QSize header;
    const bool sized = ReadPngSize(bytes, &header);
    const platform::Result<QImage> decoded = DecodePng(bytes);
    fuzz::checkDecode(sized, header, decoded, 30000);
    if (decoded) {
        fuzz::check(decoded->format() == QImage::Format_ARGB32 || decoded->format() == QImage::Format_RGB888
                        || decoded->format() == QImage::Format_RGB32,
                    "an 8-bit RGB picture");
    }
    return 0;
}
