// The bounded PNG decoder on raw bytes: the header reader agrees with the
// decoded size, the limits hold and a failure always says why.
#include "FuzzSupport.h"

#include "editor/JpegCodec.h" // kMaxPicturePixels
#include "editor/PngCodec.h"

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
    QImage img;
    QString error;
    if (DecodePng(bytes, &img, &error)) {
        fuzz::check(sized && header == img.size(), "the header size is the decoded size");
        fuzz::check(img.width() <= 30000 && img.height() <= 30000
                        && qint64(img.width()) * img.height() <= kMaxPicturePixels,
                    "within the size limits");
        fuzz::check(img.format() == QImage::Format_ARGB32 || img.format() == QImage::Format_RGB888
                        || img.format() == QImage::Format_RGB32,
                    "an 8-bit RGB picture");
    } else {
        fuzz::check(!error.isEmpty(), "a failed decode says why");
    }
    return 0;
}
