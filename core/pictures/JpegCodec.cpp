/*
 * Decodes and encodes JPEG data through libjpeg, with QImage and QByteArray on the outside and
 * plain job structs on the inside. A public function fills a DecodeJob or EncodeJob, runDecode or
 * runEncode works through it, and the results or the failure reason come back in the same struct.
 * Errors travel by longjmp to the setjmp at the top of the run function, which destroys the
 * libjpeg object and returns 0; reasonText then makes the user's text. Decoding writes straight
 * into the QImage's rows, while encoding collects its bytes in a malloc'd buffer that encodeJpeg
 * copies and frees.
 */
#include "core/pictures/JpegCodec.h"

#include "core/platform/Log.h"

#include <QCoreApplication>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

// The libjpeg calls run inside small C-style functions that hold no C++
// objects, so the longjmp out of an error never skips a destructor. They talk
// to the C++ side through plain structs and an allocation callback.

namespace {

// The decoder's working memory (the whole-picture coefficient buffer of a
// progressive JPEG): with a fully decoded picture of the largest size beside
// it, the decode stays under 512 MB.
constexpr long kMaxJpegMemory = 224L * 1024 * 1024;
constexpr int kMaxProgressiveScans = 100;
// ErrorMgr and both job structs use this one length, because the messages are copied between them
// by memcpy with the size of the job's array.
constexpr int kMessageLength = JMSG_LENGTH_MAX + 80;

// Why a decode or encode failed: our own limits and checks, or the
// library's message (its code and text) for kLibrary. The texts the user
// reads are made from these on the C++ side (reasonText).
enum Reason {
    // Means that no failure was recorded; setupErrors and the job structs start with it.
    kNoReason,
    kLibrary,
    kTooManyPixels,
    kTooManyScans,
    kNoPixels,
    kUnsupportedColour,
    kNoMemoryForPicture,
    kEndsEarly,
    kNoMemoryForData,
    kRowsNotReady,
};

// pub has to stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
// pointer to the whole struct.
struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
    int reason;
    int libraryCode;
    char message[kMessageLength]; // the library's own words, for the trace
};

// May run only while the setjmp of runDecode or runEncode is active, as the jump lands in that
// function's frame.
[[noreturn]] void failWith(j_common_ptr cinfo, int reason)
{
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    err->reason = reason;
    std::longjmp(err->jump, 1);
}

// Stands in for libjpeg's own error exit, which would end the program. libjpeg requires that this
// handler does not return, so both ways out of it end in failWith.
[[noreturn]] void onError(j_common_ptr cinfo)
{
    // A frame header beyond the decoder's dimension limit is refused before
    // our own pixel check runs: give it the same message when it applies.
    if (cinfo->is_decompressor && cinfo->err->msg_code == JERR_IMAGE_TOO_BIG) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        // A header of 65535 by 2000 has 131 million pixels and gets the pixel limit's message; one
        // of 65535 by 100 is only too long on one side and keeps the library's.
        if (static_cast<long long>(d->image_width) * d->image_height > kMaxPicturePixels)
            failWith(cinfo, kTooManyPixels);
    }
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    err->libraryCode = cinfo->err->msg_code;
    // The text is made here, before the jump, because the library fills it from parameters held in
    // its error struct. format_message expects a buffer of at least this length.
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(err->message, sizeof err->message, "%s", text);
    failWith(cinfo, kLibrary);
}

// Warnings (level -1) mean damaged data: they end the decode like errors.
// Trace messages (level >= 0) are dropped.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        onError(cinfo);
}

// libjpeg calls this while it works through the data, so a progressive picture is stopped during
// its 101st scan instead of after reading them all. Each scan costs another pass over the
// coefficients, however small the file is.
void onProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxProgressiveScans)
        failWith(cinfo, kTooManyScans);
}

void setupErrors(ErrorMgr* err)
{
    // Comes first because it fills the whole handler table; called later, it would put the default
    // handlers back over ours.
    jpeg_std_error(&err->pub);
    err->pub.error_exit = onError;
    err->pub.emit_message = onMessage;
    err->reason = kNoReason;
    err->libraryCode = 0;
    err->message[0] = '\0';
}

// ---- decoding ----

using AllocateRows = unsigned char* (*)(void* ctx, int width, int height, int* stride);

// Carries plain values and pointers across the C-style boundary. data and ctx belong to the caller
// and must outlive runDecode. After a return of 0 reason says why, and libraryCode and message add
// detail when it is kLibrary.
struct DecodeJob {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    // The smallest size the caller can use; with both at 0 the picture is decoded unscaled.
    int minWidth = 0;
    int minHeight = 0;
    int headerOnly = 0;
    int repeatChroma = 0; // chroma upsampled by repeating samples, as the boot loader does
    AllocateRows allocate = nullptr;
    void* ctx = nullptr;
    // results
    int width = 0;
    // width and height are the size actually decoded, perhaps scaled down; imageWidth and
    // imageHeight are the size in the header.
    int height = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int cmyk = 0;          // rows hold CMYK bytes to be turned into RGB
    int adobeInverted = 0; // CMYK values stored inverted (Adobe)
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    int reason = kNoReason;
    int libraryCode = 0;
    char message[kMessageLength] = {};
};

// Returns 1 on success and 0 on failure, with the libjpeg object destroyed in both cases. For
// headerOnly it stops after the size and density, without calling allocate.
int runDecode(DecodeJob* job)
{
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    jpeg_progress_mgr progress;
    // Zeroed so that the destroy call in the error branch finds no memory manager when creation
    // itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    setupErrors(&err);
    cinfo.err = &err.pub;
    // Has to precede the first library call that can fail. A jump from anywhere below comes back
    // here with a value other than 0.
    if (setjmp(err.jump)) {
        job->reason = err.reason;
        job->libraryCode = err.libraryCode;
        std::memcpy(job->message, err.message, sizeof job->message);
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    // Can be set only after the create call, which installs the memory manager.
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
    // The library reads from the caller's bytes in place and makes no copy of them.
    jpeg_mem_src(&cinfo, job->data, job->size);
    jpeg_read_header(&cinfo, TRUE);

    job->imageWidth = int(cinfo.image_width);
    job->imageHeight = int(cinfo.image_height);
    if (cinfo.image_width == 0 || cinfo.image_height == 0)
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), kNoPixels);
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPicturePixels)
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), kTooManyPixels);
    // Without a JFIF marker the unit stays 0, which dpiFromDensity turns into 96.
    job->densityUnit = cinfo.saw_JFIF_marker ? cinfo.density_unit : 0;
    job->xDensity = cinfo.X_density;
    job->yDensity = cinfo.Y_density;
    if (job->headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }

    // libjpeg converts YCCK to CMYK but neither of them to RGB, so the rows hold four CMYK bytes a
    // pixel until cmykToRgb has run.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        cinfo.out_color_space = JCS_CMYK;
        job->cmyk = 1;
        job->adobeInverted = cinfo.saw_Adobe_marker;
    } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // The byte order of an RGB32 word in memory, so rows land in the QImage without a
        // conversion.
        cinfo.out_color_space = JCS_EXT_BGRX;
#else
        cinfo.out_color_space = JCS_EXT_XRGB;
#endif
    }
    if (job->minWidth > 0 || job->minHeight > 0) {
        // Takes the smallest eighth that covers both minimums. For 4000 by 3000 with 800 by 600
        // wanted, 1/8 gives 500 by 375 and 2/8 gives 1000 by 750, where the loop stops. If none is
        // large enough it ends at 8/8, the full size. The scale must be chosen before
        // decompression starts.
        for (unsigned int m = 1; m <= 8; ++m) {
            cinfo.scale_num = m;
            cinfo.scale_denom = 8;
            jpeg_calc_output_dimensions(&cinfo);
            if (int(cinfo.output_width) >= job->minWidth && int(cinfo.output_height) >= job->minHeight)
                break;
        }
    }
    if (job->repeatChroma)
        cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // The rows allocated below hold four bytes a pixel; another component count would not match
    // them.
    if (cinfo.output_components != 4)
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), kUnsupportedColour);
    job->width = int(cinfo.output_width);
    job->height = int(cinfo.output_height);
    int stride = 0;
    // Asked for only now, when the output size is final.
    unsigned char* bits = job->allocate(job->ctx, job->width, job->height, &stride);
    if (!bits)
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), kNoMemoryForPicture);
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned int n = 0;
        const unsigned int left = cinfo.output_height - cinfo.output_scanline;
        while (n < 16 && n < left) {
            // The address is computed afresh from output_scanline in each round, because the
            // library may deliver fewer rows than it was offered. The size_t product keeps large
            // pictures from overflowing an int.
            rows[n] = bits + static_cast<size_t>(cinfo.output_scanline + n) * size_t(stride);
            ++n;
        }
        // Taking no row as an error keeps the loop from running on without progress.
        if (jpeg_read_scanlines(&cinfo, rows, n) == 0)
            failWith(reinterpret_cast<j_common_ptr>(&cinfo), kEndsEarly);
    }
    // Still under the setjmp: damage reported here fails the decode although the rows are already
    // written.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

// ---- encoding ----

struct EncodeJob {
    // Belongs to the caller and is only read; it must stay valid until runEncode returns.
    const unsigned char* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int rgb888 = 0; // rows are R,G,B bytes; otherwise 32-bit RGB32 words
    int quality = 75;
    int dpiX = 96;
    int dpiY = 96;
    // Asked before rows are read, with the number of rows needed counted from the top. Null means
    // that the whole picture is ready.
    bool (*waitRows)(void* ctx, int rows) = nullptr;
    void* gateCtx = nullptr;
    unsigned char* outBuffer = nullptr; // malloc'd; the caller frees it, after a failure too
    size_t outCapacity = 0;
    size_t outSize = 0;
    int reason = kNoReason;
    int libraryCode = 0;
    char message[kMessageLength] = {};
};

// The encoder's output goes into one malloc'd buffer, sized up front for a
// typical picture and grown by doubling, so that it is seldom copied.
struct OutputDest {
    // First member for the same reason as in ErrorMgr: the callbacks get a pointer to it and cast
    // it to OutputDest.
    jpeg_destination_mgr pub;
    EncodeJob* job;
};

// Nothing to do, since runEncode sets the buffer pointers before compression starts.
void initOutput(j_compress_ptr) {}

// Called when the buffer is full, so its whole capacity counts as used. A buffer of 9096 bytes
// grows to 18192, and writing goes on at byte 9096 with 9096 free.
boolean growOutput(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<OutputDest*>(cinfo->dest);
    EncodeJob* job = dest->job;
    const size_t used = job->outCapacity;
    auto* grown = static_cast<unsigned char*>(std::realloc(job->outBuffer, 2 * used));
    // A failed realloc leaves the old block in outBuffer, where encodeJpeg still finds and frees
    // it.
    if (!grown)
        failWith(reinterpret_cast<j_common_ptr>(cinfo), kNoMemoryForData);
    job->outBuffer = grown;
    job->outCapacity = 2 * used;
    dest->pub.next_output_byte = grown + used;
    dest->pub.free_in_buffer = used;
    return TRUE;
}

// Runs from jpeg_finish_compress, so outSize stays 0 when the encode fails earlier.
void termOutput(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<OutputDest*>(cinfo->dest);
    dest->job->outSize = dest->job->outCapacity - dest->pub.free_in_buffer;
}

// Returns 1 with the data in outBuffer and outSize, or 0 with the reason. In neither case does it
// free the buffer.
int runEncode(EncodeJob* job)
{
    jpeg_compress_struct cinfo;
    ErrorMgr err;
    std::memset(&cinfo, 0, sizeof cinfo);
    setupErrors(&err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        job->reason = err.reason;
        job->libraryCode = err.libraryCode;
        std::memcpy(job->message, err.message, sizeof job->message);
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    // Half a byte a pixel holds most pictures at the highest quality.
    job->outCapacity = static_cast<size_t>(job->width) * size_t(job->height) / 2 + 4096;
    job->outBuffer = static_cast<unsigned char*>(std::malloc(job->outCapacity));
    if (!job->outBuffer)
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), kNoMemoryForData);
    OutputDest dest;
    dest.pub.init_destination = initOutput;
    dest.pub.empty_output_buffer = growOutput;
    dest.pub.term_destination = termOutput;
    dest.pub.next_output_byte = job->outBuffer;
    dest.pub.free_in_buffer = job->outCapacity;
    dest.job = job;
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(job->width);
    cinfo.image_height = JDIMENSION(job->height);
    if (job->rgb888) {
        cinfo.in_color_space = JCS_RGB;
        cinfo.input_components = 3;
    } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        cinfo.in_color_space = JCS_EXT_BGRX;
#else
        cinfo.in_color_space = JCS_EXT_XRGB;
#endif
        cinfo.input_components = 4;
    }
    // The defaults depend on the input colour space and component count, so those are set above;
    // the settings that follow override the defaults and must come after.
    jpeg_set_defaults(&cinfo);
    // What the boot loader reads: baseline, 8-bit, YCbCr 4:2:0, Huffman
    // coded, no restart markers.
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    // TRUE limits the quantisation values to 8 bits, which baseline JPEG requires even at low
    // quality.
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    // Luma at 2 by 2 against chroma at 1 by 1 gives 4:2:0. These lines follow jpeg_set_colorspace
    // because it sets the factors itself.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = 1;
    cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = 1;
    cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.arith_code = FALSE;
    cinfo.optimize_coding = FALSE;
    cinfo.write_JFIF_header = TRUE;
    // Unit 1 means dots per inch, the unit of dpiX and dpiY.
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(job->dpiX);
    cinfo.Y_density = UINT16(job->dpiY);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[16];
    while (cinfo.next_scanline < cinfo.image_height) {
        unsigned int n = 0;
        const unsigned int left = cinfo.image_height - cinfo.next_scanline;
        while (n < 16 && n < left) {
            rows[n] = const_cast<unsigned char*>(job->bits)
                      + static_cast<size_t>(cinfo.next_scanline + n) * size_t(job->stride);
            ++n;
        }
        // The rows must be ready before libjpeg reads them. With 32 rows written and 16 more to
        // come, the gate is asked for 48. A refusal leaves by a plain return, so the cleanup is
        // repeated here.
        if (job->waitRows && !job->waitRows(job->gateCtx, int(cinfo.next_scanline + n))) {
            job->reason = kRowsNotReady;
            jpeg_destroy_compress(&cinfo);
            return 0;
        }
        // The returned row count needs no check: growOutput either makes room or jumps out, so the
        // encoder does not pause halfway through the rows.
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

// The allocate callback of DecodeJob, with a QImage as ctx. That image owns the memory, so it must
// neither be replaced nor go away while runDecode fills it.
unsigned char* allocateImage(void* ctx, int width, int height, int* stride)
{
    auto* img = static_cast<QImage*>(ctx);
    *img = QImage(width, height, QImage::Format_RGB32);
    if (img->isNull())
        return nullptr;
    *stride = int(img->bytesPerLine());
    return img->bits();
}

// Converts in place: a pixel's four bytes are read before the word at the same address is written.
void cmykToRgb(QImage* img, bool inverted)
{
    for (int y = 0; y < img->height(); ++y) {
        uchar* p = img->scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(p);
        for (int x = 0; x < img->width(); ++x) {
            int c = p[4 * x], m = p[4 * x + 1], yl = p[4 * x + 2], k = p[4 * x + 3];
            // The formula below wants 255 to mean no ink, as Adobe stores it; other files are
            // turned round first. Plain values of cyan 0 and black 55 become 255 and 200, which
            // gives red 200.
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yl = 255 - yl;
                k = 255 - k;
            }
            out[x] = qRgb(c * k / 255, m * k / 255, yl * k / 255);
        }
    }
}

// Unit 2 is dots per centimetre, so 28 becomes 71 dpi. Other units give just a pixel ratio and,
// like a missing density, count as 96.
int dpiFromDensity(int unit, int density)
{
    if (density <= 0)
        return 96;
    if (unit == 1)
        return density;
    if (unit == 2)
        return qRound(density * 2.54);
    return 96;
}

// The reason in the user's language. The library's own words go to the
// trace; the user reads what they mean for the picture.
QString reasonText(int reason, int libraryCode, const char* libraryText)
{
    switch (reason) {
    case kTooManyPixels:
        return QCoreApplication::translate("JpegCodec", "图片超过 6400 万像素");
    case kTooManyScans:
        return QCoreApplication::translate("JpegCodec", "渐进式扫描太多（超过 100 次）");
    case kNoPixels:
        return QCoreApplication::translate("JpegCodec", "图片没有像素");
    case kUnsupportedColour:
        return QCoreApplication::translate("JpegCodec", "不支持这种颜色格式");
    case kNoMemoryForPicture:
        return QCoreApplication::translate("JpegCodec", "内存不足，放不下这张图片");
    case kEndsEarly:
        return QCoreApplication::translate("JpegCodec", "图片数据提前结束");
    case kNoMemoryForData:
        return QCoreApplication::translate("JpegCodec", "内存不足，放不下 JPEG 数据");
    case kRowsNotReady:
        return QCoreApplication::translate("JpegCodec", "图片的像素没能读出");
    // Leaves the switch for the second one, which tells the library's codes apart; the other
    // reasons have returned by then.
    case kLibrary:
        break;
    default:
        return QCoreApplication::translate("JpegCodec", "图片数据已损坏");
    }
    qCDebug(lcTrace) << "libjpeg:" << libraryCode << libraryText;
    switch (libraryCode) {
    case JWRN_JPEG_EOF:
    case JERR_INPUT_EOF:
        return QCoreApplication::translate("JpegCodec", "图片数据提前结束");
    case JERR_INPUT_EMPTY:
        return QCoreApplication::translate("JpegCodec", "JPEG 数据是空的");
    case JERR_NO_SOI:
        return QCoreApplication::translate("JpegCodec", "不是 JPEG 文件");
    case JERR_OUT_OF_MEMORY:
        return QCoreApplication::translate("JpegCodec", "内存不足");
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return QCoreApplication::translate("JpegCodec", "图片尺寸超出解码器的上限（每边最多 %1 像素）")
            .arg(JPEG_MAX_DIMENSION);
    case JERR_SOF_UNSUPPORTED:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_BAD_PRECISION:
        return QCoreApplication::translate("JpegCodec", "使用了不支持的 JPEG 编码方式");
    case JERR_CONVERSION_NOTIMPL:
    case JERR_COMPONENT_COUNT:
        return QCoreApplication::translate("JpegCodec", "不支持这种颜色格式");
    default:
        return QCoreApplication::translate("JpegCodec", "图片数据已损坏（解码器代码 %1）").arg(libraryCode);
    }
}

} // namespace

// The image is filled through job.ctx while runDecode runs; when that fails, the partly written
// picture is dropped with this function's locals.
platform::Result<QImage> decodeJpeg(const QByteArray& data, QSize minSize, JpegChroma chroma)
{
    QImage img;
    DecodeJob job;
    job.repeatChroma = chroma == JpegChroma::Repeated ? 1 : 0;
    job.data = reinterpret_cast<const unsigned char*>(data.constData());
    job.size = static_cast<unsigned long>(data.size());
    // An invalid QSize, such as a default one, sets no minimum and so gives the full size.
    job.minWidth = minSize.isValid() ? minSize.width() : 0;
    job.minHeight = minSize.isValid() ? minSize.height() : 0;
    job.allocate = allocateImage;
    job.ctx = &img;
    if (data.isEmpty())
        return platform::fail(QCoreApplication::translate("JpegCodec", "JPEG 数据是空的"));
    if (!runDecode(&job))
        return platform::fail(QCoreApplication::translate("JpegCodec", "JPEG 图片已损坏或不受支持：%1")
                                  .arg(reasonText(job.reason, job.libraryCode, job.message)));
    if (job.cmyk)
        cmykToRgb(&img, job.adobeInverted != 0);
    const int dpiX = dpiFromDensity(job.densityUnit, job.xDensity);
    const int dpiY = dpiFromDensity(job.densityUnit, job.yDensity);
    // QImage counts dots per metre: 96 dpi becomes 3780, which encodeJpeg turns back into 96.
    img.setDotsPerMeterX(qRound(dpiX / 0.0254));
    img.setDotsPerMeterY(qRound(dpiY / 0.0254));
    return img;
}

// A picture without pixels or beyond the pixel limit gives false as well, since runDecode tests
// both before it stops at the header. size is written only on success.
bool readJpegSize(const QByteArray& data, QSize* size)
{
    DecodeJob job;
    job.data = reinterpret_cast<const unsigned char*>(data.constData());
    job.size = static_cast<unsigned long>(data.size());
    job.headerOnly = 1;
    if (data.isEmpty() || !runDecode(&job))
        return false;
    *size = QSize(job.imageWidth, job.imageHeight);
    return true;
}

platform::Result<QByteArray> encodeJpeg(const QImage& img, int quality, const JpegRowGate* gate)
{
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return platform::fail(QCoreApplication::translate("JpegCodec", "没有可以编码的图片"));
    if (img.width() > JPEG_MAX_DIMENSION || img.height() > JPEG_MAX_DIMENSION)
        return platform::fail(QCoreApplication::translate("JpegCodec", "图片太大，无法存成 JPEG"));
    QImage src = img;
    const bool rgb888 = src.format() == QImage::Format_RGB888;
    if (!rgb888 && src.format() != QImage::Format_RGB32) {
        // A conversion would read the whole picture at once, before the gate has released its
        // rows, and the encoder would then work from that early copy.
        if (gate)
            return platform::fail(
                QCoreApplication::translate("JpegCodec", "这种像素格式的图片不能边读边编码"));
        src = src.convertToFormat(QImage::Format_RGB32);
    }
    if (src.isNull())
        return platform::fail(QCoreApplication::translate("JpegCodec", "内存不足，无法编码图片"));
    EncodeJob job;
    // constBits does not detach, so the encoder reads the caller's own pixels and sees rows that
    // are filled in while the gate waits.
    job.bits = src.constBits();
    job.width = src.width();
    job.height = src.height();
    job.stride = int(src.bytesPerLine());
    job.rgb888 = rgb888 ? 1 : 0;
    if (gate) {
        job.waitRows = gate->wait;
        job.gateCtx = gate->ctx;
    }
    job.quality = qBound(1, quality, 100);
    // The bounds keep the value within the 16 bits of the JFIF density field; a picture without a
    // resolution is stored as 96 dpi.
    job.dpiX = src.dotsPerMeterX() > 0 ? qBound(1, qRound(src.dotsPerMeterX() * 0.0254), 65535) : 96;
    job.dpiY = src.dotsPerMeterY() > 0 ? qBound(1, qRound(src.dotsPerMeterY() * 0.0254), 65535) : 96;
    if (!runEncode(&job)) {
        // Needed after a failure too, as the buffer may already exist; if malloc itself failed the
        // pointer is null, which free accepts.
        std::free(job.outBuffer);
        return platform::fail(QCoreApplication::translate("JpegCodec", "JPEG 编码失败：%1")
                                  .arg(reasonText(job.reason, job.libraryCode, job.message)));
    }
    // QByteArray makes its own copy here, so the buffer can be freed on the next line.
    QByteArray jpeg(reinterpret_cast<const char*>(job.outBuffer), qsizetype(job.outSize));
    std::free(job.outBuffer);
    return jpeg;
}
