#include "core/pictures/PngCodec.h"

#include "core/pictures/JpegCodec.h" // kMaxPicturePixels

#include "core/platform/Log.h"

#include <QCoreApplication>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

// The libpng calls run inside a small C-style function that holds no C++
// objects, so the longjmp out of an error never skips a destructor.

namespace {

// Our own checks' words, recognised again by reasonText.
const char kTooManyPixelsText[] = "the picture is larger than 64 million pixels";
const char kEndsEarlyText[] = "the file ends early";
const char kNoMemoryText[] = "not enough memory";
const char kLayoutText[] = "unsupported pixel layout";

constexpr png_uint_32 kMaxSide = 30000;
constexpr png_alloc_size_t kMaxChunkBytes = 16u * 1024 * 1024;
constexpr png_uint_32 kMaxCachedChunks = 1000;

// Makes the picture the rows are decoded into, with the resolution given
// (0: none stated); its rows' memory, or null when there is not enough.
using AllocateRows = unsigned char* (*)(void* ctx, int width, int height, int alpha, int dotsPerMeterX,
                                        int dotsPerMeterY, int* stride);

struct PngJob {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    AllocateRows allocate = nullptr;
    void* ctx = nullptr;
    void (*rowsDone)(void* ctx, int rows) = nullptr;
    void* progressCtx = nullptr;
    // results
    int width = 0;
    int height = 0;
    int hasAlpha = 0;
    int hasDensity = 0;
    png_uint_32 dotsPerMeterX = 0;
    png_uint_32 dotsPerMeterY = 0;
    char message[256] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp text)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", text ? text : "unknown error");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

void onRead(png_structp png, png_bytep out, size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (length > job->size - job->pos)
        png_error(png, kEndsEarlyText);
    std::memcpy(out, job->data + job->pos, length);
    job->pos += length;
}

int runDecode(PngJob* job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, onError, onWarning);
    if (!png) {
        std::snprintf(job->message, sizeof job->message, "%s", kNoMemoryText);
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(job->message, sizeof job->message, "%s", kNoMemoryText);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_read_fn(png, job, onRead);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (static_cast<unsigned long long>(width) * height > static_cast<unsigned long long>(kMaxPicturePixels))
        png_error(png, kTooManyPixelsText);
    job->width = int(width);
    job->height = int(height);
    job->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX > 0 && resY > 0) {
        job->hasDensity = 1;
        job->dotsPerMeterX = resX;
        job->dotsPerMeterY = resY;
    }

    png_set_expand(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (job->hasAlpha) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // ARGB32 words lie in memory as B, G, R, A.
        png_set_bgr(png);
#else
        // ARGB32 words lie in memory as A, R, G, B.
        png_set_swap_alpha(png);
#endif
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * (job->hasAlpha ? 4 : 3))
        png_error(png, kLayoutText);

    int stride = 0;
    unsigned char* bits = job->allocate(job->ctx, int(width), int(height), job->hasAlpha,
                                        job->hasDensity ? int(job->dotsPerMeterX < 1000000u ? job->dotsPerMeterX : 1000000u) : 0,
                                        job->hasDensity ? int(job->dotsPerMeterY < 1000000u ? job->dotsPerMeterY : 1000000u) : 0,
                                        &stride);
    if (!bits)
        png_error(png, kNoMemoryText);
    for (int pass = 0; pass < passes; ++pass) {
        const int lastPass = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, bits + static_cast<size_t>(y) * size_t(stride), nullptr);
            if (lastPass && job->rowsDone)
                job->rowsDone(job->progressCtx, int(y) + 1);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

// Pictures without transparency become RGB888 (R, G, B bytes), the layout
// the JPEG encoder takes directly.
struct Allocation {
    QImage* img = nullptr;
    const PngProgress* progress = nullptr;
};

unsigned char* allocateImage(void* ctx, int width, int height, int alpha, int dotsPerMeterX, int dotsPerMeterY,
                             int* stride)
{
    auto* a = static_cast<Allocation*>(ctx);
    QImage& img = *a->img;
    img = QImage(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (img.isNull())
        return nullptr;
    // Everything that changes the picture's own data happens before a copy
    // of it is handed on: a change later would copy the whole picture away
    // from the rows being decoded.
    img.setDotsPerMeterX(dotsPerMeterX > 0 ? dotsPerMeterX : qRound(96 / 0.0254));
    img.setDotsPerMeterY(dotsPerMeterY > 0 ? dotsPerMeterY : qRound(96 / 0.0254));
    *stride = int(img.bytesPerLine());
    unsigned char* bits = img.bits();
    if (a->progress && a->progress->started)
        a->progress->started(a->progress->ctx, img);
    return bits;
}

// libpng reports in English text, our own checks below use the same
// channel: the reason in the user's language, recognised by its words. The
// library's own words go to the trace.
QString reasonText(const char* message)
{
    const QString text = QString::fromUtf8(message);
    qCDebug(lcTrace) << "libpng:" << text;
    auto has = [&text](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (has(kTooManyPixelsText))
        return QCoreApplication::translate("PngCodec", "图片超过 6400 万像素");
    if (has(kEndsEarlyText) || has("Not enough image data") || has("unexpected end") || has("Read Error"))
        return QCoreApplication::translate("PngCodec", "图片数据提前结束");
    if (has(kNoMemoryText) || has("out of memory") || has("Insufficient memory"))
        return QCoreApplication::translate("PngCodec", "内存不足");
    if (has(kLayoutText))
        return QCoreApplication::translate("PngCodec", "不支持这种像素格式");
    if (has("CRC"))
        return QCoreApplication::translate("PngCodec", "数据校验失败（CRC 错误）");
    if (has("Not a PNG file") || has("PNG file corrupted by ASCII conversion"))
        return QCoreApplication::translate("PngCodec", "不是 PNG 文件");
    if (has("exceeds user limit") || has("Image width exceeds") || has("Image height exceeds"))
        return QCoreApplication::translate("PngCodec", "图片尺寸超出解码器的上限");
    return QCoreApplication::translate("PngCodec", "图片数据已损坏");
}

} // namespace

platform::Result<QImage> decodePng(const QByteArray& data, const PngProgress* progress)
{
    QImage img;
    Allocation allocation{&img, progress};
    PngJob job;
    job.data = reinterpret_cast<const unsigned char*>(data.constData());
    job.size = size_t(data.size());
    job.allocate = allocateImage;
    job.ctx = &allocation;
    if (progress) {
        job.rowsDone = progress->rowsDone;
        job.progressCtx = progress->ctx;
    }
    if (!runDecode(&job))
        return platform::fail(
            QCoreApplication::translate("PngCodec", "PNG 图片已损坏或不受支持：%1").arg(reasonText(job.message)));
    return img;
}

bool readPngSize(const QByteArray& data, QSize* size)
{
    // Signature, then the IHDR chunk: length 13, type, width, height.
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (data.size() < 24 || std::memcmp(data.constData(), kSignature, 8) != 0)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    if (qFromBigEndian<quint32>(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    const quint32 width = qFromBigEndian<quint32>(p + 16);
    const quint32 height = qFromBigEndian<quint32>(p + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    *size = QSize(int(width), int(height));
    return true;
}
