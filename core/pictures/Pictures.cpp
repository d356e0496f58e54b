/*
 * Loads JPEG, BMP and PNG pictures, recognised by their leading bytes, and turns them into JPEG
 * files. Loading reads the whole file within a size limit, then decodes it; saving encodes in
 * memory first and then writes the file atomically, so a failed encoding leaves the destination
 * untouched. Conversion normally goes through a complete RGB888 copy. An upright PNG is instead
 * decoded on a second thread while the calling thread encodes the finished rows, both sharing one
 * RowPipe under its mutex.
 */
#include "core/pictures/Pictures.h"
#include "core/platform/Paths.h"

#include "core/pictures/BmpCodec.h"
#include "core/pictures/JpegCodec.h"
#include "core/pictures/Orientation.h"
#include "core/pictures/PngCodec.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/FileNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture that cannot be loaded or saved: the text names it, the decoder's
// or encoder's own reason follows.
QString loadFailure(const QString& path, const QString& why)
{
    // The reason is appended after arg() has run, so a percent sign in it is not taken for a place
    // marker.
    return QCoreApplication::translate("Pictures", "无法载入图片“%1”：").arg(platform::displayPath(path)) + why;
}

QString saveFailure(const QString& path, const QString& why)
{
    return QCoreApplication::translate("Pictures", "无法保存图片“%1”：").arg(platform::displayPath(path)) + why;
}

// The start-of-image marker FF D8 and the FF that opens the next marker.
const unsigned char kJpegSignature[] = {0xFF, 0xD8, 0xFF};
const unsigned char kBmpSignature[] = {0x42, 0x4D};
const unsigned char kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool startsWith(const QByteArray& data, const unsigned char* signature, int length)
{
    return data.size() >= length && std::memcmp(data.constData(), signature, size_t(length)) == 0;
}

// Reads just the bytes to compare. A file shorter than the signature yields a shorter head, which
// the length check in startsWith rejects.
bool fileStartsWith(const QString& path, const unsigned char* signature, int length)
{
    QFile f;
    if (!platform::openRegularFile(&f, path))
        return false;
    const QByteArray head = f.read(length);
    return startsWith(head, signature, length);
}

enum class Kind { Unknown, Jpeg, Bmp, Png };

// Goes by content alone, so a wrong file extension does no harm. The start of a file is enough,
// provided it holds the 8 bytes of the longest signature.
Kind kindOf(const QByteArray& data)
{
    if (startsWith(data, kJpegSignature, sizeof kJpegSignature))
        return Kind::Jpeg;
    if (startsWith(data, kBmpSignature, sizeof kBmpSignature))
        return Kind::Bmp;
    if (startsWith(data, kPngSignature, sizeof kPngSignature))
        return Kind::Png;
    return Kind::Unknown;
}

} // namespace

bool isJpegFile(const QString& path)
{
    return fileStartsWith(path, kJpegSignature, sizeof kJpegSignature);
}

bool isBmpFile(const QString& path)
{
    return fileStartsWith(path, kBmpSignature, sizeof kBmpSignature);
}

bool isPngFile(const QString& path)
{
    return fileStartsWith(path, kPngSignature, sizeof kPngSignature);
}

namespace {

// Decodes file data of any of the three types; the message names the file.
platform::Result<QImage> decodePicture(const QByteArray& data, const QString& path, QSize minSize,
                                       JpegChroma chroma = JpegChroma::Smooth)
{
    // Placeholder, since a Result needs a value or an error from the start; each case below
    // replaces it.
    platform::Result<QImage> decoded = platform::fail(QString());
    switch (kindOf(data)) {
    case Kind::Jpeg:
        // Only the JPEG decoder takes minSize and chroma; BMP and PNG pictures come back at full
        // size whatever the caller asked for.
        decoded = decodeJpeg(data, minSize, chroma);
        break;
    case Kind::Bmp:
        decoded = decodeBmp(data);
        break;
    case Kind::Png:
        decoded = decodePng(data);
        break;
    case Kind::Unknown:
        decoded = platform::fail(data.isEmpty()
                                     ? QCoreApplication::translate("Pictures", "文件是空的")
                                     : QCoreApplication::translate("Pictures", "不是 JPEG、BMP 或 PNG 图片"));
        break;
    }
    if (!decoded)
        return platform::fail(loadFailure(path, decoded.error()));
    return decoded;
}

platform::Result<QByteArray> readPictureFile(const QString& path)
{
    // Checked first so that a missing file gets its own message instead of the one about size and
    // readability.
    if (!QFile::exists(path))
        return platform::fail(QCoreApplication::translate("Pictures", "图片“%1”不存在。").arg(platform::displayPath(path)));
    platform::Result<QByteArray> data = platform::readWholeFile(path, kMaxPictureFileBytes, true);
    if (!data)
        return platform::fail(QCoreApplication::translate("Pictures", "无法读取图片“%1”（大于 %2 MiB 或不可读）。")
                                  .arg(platform::displayPath(path))
                                  .arg(kMaxPictureFileBytes / (1024 * 1024))
                              + QLatin1Char('\n') + data.error());
    return data;
}

} // namespace

// The pixels come back as stored: the orientation tag is applied in convertPictureFile, not here.
platform::Result<QImage> loadPicture(const QString& path, QSize minSize)
{
    const platform::Result<QByteArray> data = readPictureFile(path);
    if (!data)
        return platform::fail(data.error());
    return decodePicture(*data, path, minSize);
}

// Repeats chroma samples as the boot loader's decoder does, so the colours match the boot screen;
// full size, as no minSize is given.
platform::Result<QImage> loadBootPicture(const QString& path)
{
    const platform::Result<QByteArray> data = readPictureFile(path);
    if (!data)
        return platform::fail(data.error());
    return decodePicture(*data, path, {}, JpegChroma::Repeated);
}

platform::Result<void> saveJpegFile(const QImage& img, const QString& path, int quality)
{
    const platform::Result<QByteArray> jpeg = encodeJpeg(img, quality);
    if (!jpeg)
        return platform::fail(saveFailure(path, jpeg.error()));
    // A write error is passed on as it is; only encoding errors get the saveFailure text.
    return platform::writeFileAtomic(path, *jpeg);
}

platform::Result<void> writeWorkingPicture(const QString& path, const QByteArray& data)
{
    return platform::writeFileAtomic(path, data, false);
}

// Returns an opaque RGB888 copy at 96 dpi, or a null picture when the input is null or memory runs
// out. A width or height of 0 or less keeps that side of the picture, without regard to
// proportions: 800 by 0 on a 1600 by 1200 picture gives 800 by 1200.
QImage pictureToJpeg(const QImage& picture, int width, int height)
{
    if (picture.isNull())
        return {};
    QSize size = picture.size();
    if (width > 0 || height > 0)
        size = QSize(width > 0 ? width : picture.width(), height > 0 ? height : picture.height());
    QImage result;
    if (size == picture.size() && !picture.hasAlphaChannel()) {
        result = picture.convertToFormat(QImage::Format_RGB888);
    } else if (size == picture.size()) {
        // Transparent parts onto white, row by row into the result: no
        // second full-size picture in between.
        const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture
                                                                      : picture.convertToFormat(QImage::Format_ARGB32);
        result = QImage(size, QImage::Format_RGB888);
        if (argb.isNull() || result.isNull())
            return {};
        for (int y = 0; y < size.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            uchar* out = result.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = in[x];
                const int a = qAlpha(p);
                // Blends over white in integers, with 127 added so that the division by 255 rounds
                // to nearest. Red 100 at alpha 128: 12800 + 32512 = 45312, which gives 177. Alpha
                // 0 gives 255 and alpha 255 gives the colour unchanged, so the result fits a byte.
                const int white = 255 * (255 - a) + 127;
                out[3 * x] = uchar((qRed(p) * a + white) / 255);
                out[3 * x + 1] = uchar((qGreen(p) * a + white) / 255);
                out[3 * x + 2] = uchar((qBlue(p) * a + white) / 255);
            }
        }
    } else {
        QImage canvas(size, QImage::Format_RGB32);
        if (canvas.isNull())
            return {};
        // A new QImage has uninitialised pixels, and transparent parts of the picture let this
        // white show through.
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), picture);
        // Painting must be over before the canvas is read for the conversion.
        p.end();
        result = canvas.convertToFormat(QImage::Format_RGB888);
    }
    if (result.isNull())
        return {};
    // 96 dpi is 3779.5 dots per metre, rounded to 3780. The encoder writes the picture's
    // resolution into the JPEG, so it is set on each result.
    const int dpm = qRound(96 / 0.0254);
    result.setDotsPerMeterX(dpm);
    result.setDotsPerMeterY(dpm);
    return result;
}

namespace {

// Rows handed from the PNG decoding thread to the JPEG encoder. The pipe
// holds its own share of the picture the rows are decoded into, so the rows
// stay alive until the encoder is done with them, also when the decoder
// fails and returns while the encoder still reads rows it was given.
struct RowPipe {
    std::mutex mutex;
    // Signalled for the start, for new rows and for the end alike, so each waiter tests its own
    // condition again after waking.
    std::condition_variable changed;
    bool started = false;
    bool finished = false; // the decoder has returned
    QImage picture;        // set once started; only read from on this side
    int height = 0;
    // The first rows of the picture that are final, as last reported by pipeRowsDone.
    int rows = 0;
};

void pipeStarted(void* ctx, const QImage& picture)
{
    auto* pipe = static_cast<RowPipe*>(ctx);
    std::lock_guard lock(pipe->mutex);
    pipe->started = true;
    pipe->picture = picture;
    pipe->height = picture.height();
    pipe->changed.notify_all();
}

// Takes the count of finished rows. With 100 rows the encoder is woken at 16, 32 and so on to 96,
// and then at 100; the last test matters because a height that is no multiple of 16 would
// otherwise leave the final rows unreported.
void pipeRowsDone(void* ctx, int rows)
{
    auto* pipe = static_cast<RowPipe*>(ctx);
    // Wake the encoder once per band of 16 rows (one row of 4:2:0 blocks).
    if (rows % 16 != 0 && rows != pipe->height)
        return;
    std::lock_guard lock(pipe->mutex);
    pipe->rows = rows;
    pipe->changed.notify_all();
}

// The encoder's gate. A wait for 20 rows ends when 32 are reported. If the decoder fails after row
// 40, rows stays at 32: a wait for 48 then returns false and the encoding fails, while rows
// already reported still give true.
bool pipeWait(void* ctx, int rows)
{
    auto* pipe = static_cast<RowPipe*>(ctx);
    std::unique_lock lock(pipe->mutex);
    pipe->changed.wait(lock, [&] { return pipe->rows >= rows || pipe->finished; });
    return pipe->rows >= rows;
}

} // namespace

namespace {

// Encodes a JPEG-ready picture and writes it as a working picture.
platform::Result<void> saveWorkingJpeg(const QImage& jpegReady, const QString& dest, int quality)
{
    const platform::Result<QByteArray> jpeg = encodeJpeg(jpegReady, quality);
    if (!jpeg)
        return platform::fail(saveFailure(dest, jpeg.error()));
    return writeWorkingPicture(dest, *jpeg);
}

} // namespace

platform::Result<void> convertPictureFile(const QString& source, const QString& dest, int quality)
{
    const platform::Result<QByteArray> read = readPictureFile(source);
    if (!read)
        return platform::fail(read.error());
    const QByteArray& data = *read;
    const Kind kind = kindOf(data);
    // A BMP counts as upright.
    const int orientation =
        kind == Kind::Jpeg ? jpegOrientation(data) : kind == Kind::Png ? pngOrientation(data) : 1;
    // Turning needs the whole picture: for orientation 6 the first upright row begins with a pixel
    // of the last stored row. Such files, and all JPEG and BMP files, are therefore decoded
    // completely first.
    if (kind != Kind::Png || orientation != 1) {
        const platform::Result<QImage> picture = decodePicture(data, source, {});
        if (!picture)
            return platform::fail(picture.error());
        const QImage upright = applyOrientation(*picture, orientation);
        if (upright.isNull())
            return platform::fail(loadFailure(source, QCoreApplication::translate("Pictures", "内存不足，无法转正图片")));
        return saveWorkingJpeg(pictureToJpeg(upright, upright.width(), upright.height()), dest, quality);
    }

    // The decoder thread uses pipe, progress, data and decoded by reference, so no path may leave
    // this function before the join below.
    RowPipe pipe;
    PngProgress progress;
    progress.started = pipeStarted;
    progress.rowsDone = pipeRowsDone;
    progress.ctx = &pipe;
    platform::Result<QImage> decoded = platform::fail(QString());
    std::thread decoder([&] {
        decoded = decodePng(data, &progress);
        // Set on success and failure alike, after decoded has its value. Without it, a decoder
        // that fails early would leave the encoder waiting for ever.
        std::lock_guard lock(pipe.mutex);
        pipe.finished = true;
        pipe.changed.notify_all();
    });

    bool streamed = false;
    platform::Result<QByteArray> jpeg = platform::fail(QString());
    QImage rows;
    {
        std::unique_lock lock(pipe.mutex);
        // A decoder that fails before it has a picture never reports a start, so the end must also
        // wake this thread.
        pipe.changed.wait(lock, [&] { return pipe.started || pipe.finished; });
        // Other formats, such as those with alpha, are not streamed: they wait for the join and go
        // through pictureToJpeg.
        streamed = pipe.started && pipe.picture.format() == QImage::Format_RGB888;
        if (streamed)
            rows = pipe.picture;
    }
    // constBits() matters here: bits() on a shared QImage makes a deep copy, which would stay
    // frozen at the rows decoded so far.
    if (streamed) {
        // The rows are read in place while the decoder fills the rows below,
        // through a view of them; rows, the pipe's share of the picture, keeps
        // their memory alive until the encoder is done. The JPEG states 96
        // dpi whatever the PNG says, as the other conversions do.
        QImage view(rows.constBits(), rows.width(), rows.height(), rows.bytesPerLine(), QImage::Format_RGB888);
        const int dpm = qRound(96 / 0.0254);
        view.setDotsPerMeterX(dpm);
        view.setDotsPerMeterY(dpm);
        JpegRowGate gate;
        gate.wait = pipeWait;
        gate.ctx = &pipe;
        jpeg = encodeJpeg(view, quality, &gate);
    }
    // Needed also when the encoding failed, since the decoder may still be running; decoded may be
    // read only after this.
    decoder.join();

    // Tested before the encoder's result: a failed decoding makes the gate fail the encoding too,
    // and the decoder's reason is the real cause.
    if (!decoded)
        return platform::fail(loadFailure(source, decoded.error()));
    if (!streamed)
        return saveWorkingJpeg(pictureToJpeg(*decoded, decoded->width(), decoded->height()), dest, quality);
    if (!jpeg)
        return platform::fail(saveFailure(dest, jpeg.error()));
    return writeWorkingPicture(dest, *jpeg);
}

// Gives the size as stored, with no orientation applied: for a photo to be turned by 90 degrees,
// convertPictureFile writes width and height swapped.
bool readPictureSize(const QString& path, QSize* size)
{
    QFile f;
    if (!platform::openRegularFile(&f, path))
        return false;
    // Enough for every signature and for a PNG's size, which stands in bytes 16 to 23 of the file.
    const QByteArray head = f.read(64);
    const Kind kind = kindOf(head);
    if (kind == Kind::Unknown || f.size() > kMaxPictureFileBytes)
        return false;
    if (kind == Kind::Png)
        return readPngSize(head, size);
    // JPEG frame headers may follow large metadata segments, and a BMP's
    // header is checked against the file length: read the whole file.
    f.seek(0);
    // The size check above keeps this read within kMaxPictureFileBytes.
    const QByteArray data = f.readAll();
    if (kind == Kind::Jpeg)
        return readJpegSize(data, size);
    const platform::Result<QSize> bmp = readBmpSize(data);
    if (!bmp)
        return false;
    *size = *bmp;
    return true;
}
