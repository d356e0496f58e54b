#include "core/pictures/Pictures.h"

#include "core/pictures/BmpCodec.h"
#include "core/pictures/JpegCodec.h"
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
QString LoadFailure(const QString& path, const QString& why)
{
    return QCoreApplication::translate("Pictures", "无法载入图片“%1”：").arg(path) + why;
}

QString SaveFailure(const QString& path, const QString& why)
{
    return QCoreApplication::translate("Pictures", "无法保存图片“%1”：").arg(path) + why;
}

const unsigned char kJpegSignature[] = {0xFF, 0xD8, 0xFF};
const unsigned char kBmpSignature[] = {0x42, 0x4D};
const unsigned char kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool startsWith(const QByteArray& data, const unsigned char* signature, int length)
{
    return data.size() >= length && std::memcmp(data.constData(), signature, size_t(length)) == 0;
}

bool fileStartsWith(const QString& path, const unsigned char* signature, int length)
{
    QFile f;
    if (!platform::openRegularFile(&f, path))
        return false;
    const QByteArray head = f.read(length);
    return startsWith(head, signature, length);
}

enum class Kind { Unknown, Jpeg, Bmp, Png };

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

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool IsJpegFile(const QString& path)
{
    return fileStartsWith(path, kJpegSignature, sizeof kJpegSignature);
}

bool IsBmpFile(const QString& path)
{
    return fileStartsWith(path, kBmpSignature, sizeof kBmpSignature);
}

bool IsPngFile(const QString& path)
{
    return fileStartsWith(path, kPngSignature, sizeof kPngSignature);
}

namespace {

// Decodes file data of any of the three types; the message names the file.
bool decodePicture(const QByteArray& data, const QString& path, QImage* out, QString* error, QSize minSize,
                   JpegChroma chroma = JpegChroma::Smooth)
{
    QString why;
    bool ok = false;
    switch (kindOf(data)) {
    case Kind::Jpeg:
        ok = DecodeJpeg(data, out, &why, minSize, chroma);
        break;
    case Kind::Bmp:
        ok = DecodeBmp(data, out, &why);
        break;
    case Kind::Png:
        ok = DecodePng(data, out, &why);
        break;
    case Kind::Unknown:
        why = data.isEmpty() ? QCoreApplication::translate("Pictures", "文件是空的")
                             : QCoreApplication::translate("Pictures", "不是 JPEG、BMP 或 PNG 图片");
        break;
    }
    if (!ok)
        setError(error, LoadFailure(path, why));
    return ok;
}

bool readPictureFile(const QString& path, QByteArray* data, QString* error)
{
    if (!QFile::exists(path)) {
        setError(error, QCoreApplication::translate("Pictures", "图片“%1”不存在。").arg(path));
        return false;
    }
    QString readError;
    if (!platform::readWholeFile(path, kMaxPictureFileBytes, true).moveTo(data, &readError)) {
        setError(error, QCoreApplication::translate("Pictures", "无法读取图片“%1”（大于 %2 MiB 或不可读）。")
                                .arg(path)
                                .arg(kMaxPictureFileBytes / (1024 * 1024))
                            + QLatin1Char('\n') + readError);
        return false;
    }
    return true;
}

} // namespace

bool LoadPicture(const QString& path, QImage* out, QString* error, QSize minSize)
{
    QByteArray data;
    return readPictureFile(path, &data, error) && decodePicture(data, path, out, error, minSize);
}

bool LoadBootPicture(const QString& path, QImage* out, QString* error)
{
    QByteArray data;
    return readPictureFile(path, &data, error)
        && decodePicture(data, path, out, error, {}, JpegChroma::Repeated);
}

bool SaveJpegFile(const QImage& img, const QString& path, int quality, QString* error)
{
    QByteArray jpeg;
    QString why;
    if (!EncodeJpeg(img, quality, &jpeg, &why)) {
        setError(error, SaveFailure(path, why));
        return false;
    }
    return platform::writeFileAtomic(path, jpeg).report(error);
}

bool WriteWorkingPicture(const QString& path, const QByteArray& data, QString* error)
{
    return platform::writeFileAtomic(path, data, false).report(error);
}

QImage PictureToJpeg(const QImage& picture, int width, int height)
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
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), picture);
        p.end();
        result = canvas.convertToFormat(QImage::Format_RGB888);
    }
    if (result.isNull())
        return {};
    const int dpm = qRound(96 / 0.0254);
    result.setDotsPerMeterX(dpm);
    result.setDotsPerMeterY(dpm);
    return result;
}

namespace {

// Rows handed from the PNG decoding thread to the JPEG encoder.
struct RowPipe {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool finished = false; // the decoder has returned
    bool alpha = false;
    int width = 0, height = 0, stride = 0;
    const uchar* bits = nullptr;
    int rows = 0;
};

void pipeStarted(void* ctx, int width, int height, int stride, bool alpha, const uchar* bits)
{
    auto* pipe = static_cast<RowPipe*>(ctx);
    std::lock_guard lock(pipe->mutex);
    pipe->started = true;
    pipe->width = width;
    pipe->height = height;
    pipe->stride = stride;
    pipe->alpha = alpha;
    pipe->bits = bits;
    pipe->changed.notify_all();
}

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
bool saveWorkingJpeg(const QImage& jpegReady, const QString& dest, int quality, QString* error)
{
    QByteArray jpeg;
    QString why;
    if (!EncodeJpeg(jpegReady, quality, &jpeg, &why)) {
        setError(error, SaveFailure(dest, why));
        return false;
    }
    return WriteWorkingPicture(dest, jpeg, error);
}

} // namespace

bool ConvertPictureFile(const QString& source, const QString& dest, int quality, QString* error)
{
    QByteArray data;
    if (!readPictureFile(source, &data, error))
        return false;
    if (kindOf(data) != Kind::Png) {
        QImage picture;
        if (!decodePicture(data, source, &picture, error, {}))
            return false;
        return saveWorkingJpeg(PictureToJpeg(picture, picture.width(), picture.height()), dest, quality, error);
    }

    RowPipe pipe;
    PngProgress progress;
    progress.started = pipeStarted;
    progress.rowsDone = pipeRowsDone;
    progress.ctx = &pipe;
    QImage decoded;
    QString decodeError;
    bool decodedOk = false;
    std::thread decoder([&] {
        decodedOk = DecodePng(data, &decoded, &decodeError, &progress);
        std::lock_guard lock(pipe.mutex);
        pipe.finished = true;
        pipe.changed.notify_all();
    });

    bool streamed = false;
    QByteArray jpeg;
    QString encodeError;
    bool encodedOk = false;
    {
        std::unique_lock lock(pipe.mutex);
        pipe.changed.wait(lock, [&] { return pipe.started || pipe.finished; });
        streamed = pipe.started && !pipe.alpha;
    }
    if (streamed) {
        // The rows are read in place while the decoder fills the rows below.
        QImage rows(pipe.bits, pipe.width, pipe.height, pipe.stride, QImage::Format_RGB888);
        const int dpm = qRound(96 / 0.0254);
        rows.setDotsPerMeterX(dpm);
        rows.setDotsPerMeterY(dpm);
        JpegRowGate gate;
        gate.wait = pipeWait;
        gate.ctx = &pipe;
        encodedOk = EncodeJpeg(rows, quality, &jpeg, &encodeError, &gate);
    }
    decoder.join();

    if (!decodedOk) {
        setError(error, LoadFailure(source, decodeError));
        return false;
    }
    if (!streamed)
        return saveWorkingJpeg(PictureToJpeg(decoded, decoded.width(), decoded.height()), dest, quality, error);
    if (!encodedOk) {
        setError(error, SaveFailure(dest, encodeError));
        return false;
    }
    return WriteWorkingPicture(dest, jpeg, error);
}

bool ReadPictureSize(const QString& path, QSize* size)
{
    QFile f;
    if (!platform::openRegularFile(&f, path))
        return false;
    const QByteArray head = f.read(64);
    const Kind kind = kindOf(head);
    if (kind == Kind::Unknown || f.size() > kMaxPictureFileBytes)
        return false;
    if (kind == Kind::Png)
        return ReadPngSize(head, size);
    // JPEG frame headers may follow large metadata segments, and a BMP's
    // header is checked against the file length: read the whole file.
    f.seek(0);
    const QByteArray data = f.readAll();
    if (kind == Kind::Jpeg)
        return ReadJpegSize(data, size);
    return ReadBmpSize(data, size);
}
