// Picture files as the editor meets them: the signature tests, the header
// size reader and the bounded loader, then the conversion to JPEG of what
// decoded. The type tests agree with the first bytes, the decoded size with
// the header, and a decoded picture always converts.
#include "FuzzSupport.h"

#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // The functions under test take a path, so the input goes through a real file; the expected
    // signatures are worked out from the raw bytes in memory.
    const QString path = fuzz::writeScratch(QStringLiteral("picture"), bytes);

    const bool jpeg = isJpegFile(path);
    const bool bmp = isBmpFile(path);
    const bool png = isPngFile(path);
    // The size test stands first in each condition, so memcmp does not read past the end of a
    // shorter input.
    fuzz::check(jpeg == (size >= 3 && std::memcmp(data, "\xFF\xD8\xFF", 3) == 0), "JPEG signature");
    fuzz::check(bmp == (size >= 2 && std::memcmp(data, "BM", 2) == 0), "BMP signature");
    fuzz::check(png == (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0), "PNG signature");

    QSize header;
    const bool sized = readPictureSize(path, &header);
    fuzz::check(!sized || (jpeg || bmp || png), "only pictures have a size");

    const platform::Result<QImage> load = loadPicture(path);
    const bool loaded = load.ok();
    // After a failed load img is a null picture; the checks that use its size all run under
    // loaded.
    const QImage img = loaded ? *load : QImage();
    if (!loaded) {
        fuzz::check(!load.error().isEmpty() && load.error().contains(path), "a failed load names the file",
                    load.error());
    } else {
        fuzz::check(jpeg || bmp || png, "only pictures load");
        // The width is widened before the multiplication, since a product such as 65535 x 65535
        // does not fit in a 32-bit int.
        fuzz::check(!img.isNull() && qint64(img.width()) * img.height() <= kMaxPicturePixels,
                    "a loaded picture is within the pixel limit");
        if (sized)
            fuzz::check(header == img.size(), "the header size is the decoded size");
        // The costly round trip through JPEG runs up to one million pixels: 1000 x 1000 still
        // takes it, 1001 x 1000 does not.
        if (qint64(img.width()) * img.height() <= 1'000'000) {
            const QImage ready = pictureToJpeg(img, img.width(), img.height());
            fuzz::check(ready.size() == img.size(), "the JPEG-ready copy keeps the size");
            const platform::Result<QByteArray> encoded = encodeJpeg(ready, 90);
            fuzz::check(encoded.ok(), "a decoded picture encodes", encoded.error());
            const platform::Result<QImage> back = decodeJpeg(*encoded);
            fuzz::check(back && back->size() == img.size(), "the encoded picture decodes at its size", back.error());
        }
    }

    // The target bounds the result from below only as far as the picture reaches. A JPEG of 1600 x
    // 1200 may shrink to 800 x 600 but no further, one of 640 x 480 must keep at least 640 x 480.
    // Other types get no size check here.
    const platform::Result<QImage> scaled = loadPicture(path, QSize(800, 600));
    if (scaled && loaded && jpeg)
        fuzz::check(scaled->width() >= qMin(800, img.width()) && scaled->height() >= qMin(600, img.height()),
                    "a reduced decode still covers the target");
    return 0;
}
