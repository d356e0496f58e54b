/*
 * Recognises pictures by their leading bytes, decodes them into QImage, and writes pictures or raw
 * bytes to disk. Loading reads the file under a size cap, lets the signature rather than the file
 * name pick the codec, and wraps the codec's reason in a message that names the path. Reading just
 * the size follows the same signature test but hands the bytes to the codec's size reader. Failure
 * shows in the return value, and the error text is optional for the caller.
 */
#include "editor/Pictures.h"

#include "editor/BmpCodec.h"
#include "editor/JpegCodec.h"
#include "editor/PngCodec.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const unsigned char kJpegSignature[] = {0xFF, 0xD8, 0xFF};
const unsigned char kBmpSignature[] = {0x42, 0x4D};
const unsigned char kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The length test comes first, so memcmp does not run past a short or empty buffer. Two bytes 42
// 4D match BMP, while two bytes FF D8 do not match the three-byte JPEG mark.
bool startsWith(const QByteArray& data, const unsigned char* signature, int length)
{
    return data.size() >= length && std::memcmp(data.constData(), signature, size_t(length)) == 0;
}

bool fileStartsWith(const QString& path, const unsigned char* signature, int length)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than the signature gives fewer bytes than asked for, and startsWith then
    // answers false.
    const QByteArray head = f.read(length);
    return startsWith(head, signature, length);
}

enum class Kind { Unknown, Jpeg, Bmp, Png };

// The three signatures differ in their first byte (FF, 42, 89), so at most one can match and the
// order of the tests does not matter.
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

// A caller that does not want the text passes a null pointer.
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

bool LoadPicture(const QString& path, QImage* out, QString* error, QSize minSize)
{
    QByteArray data;
    QString readError;
    // Tested apart from the read, so that a missing file gets its own message instead of the
    // general one about size and access.
    if (!QFile::exists(path)) {
        setError(error, QStringLiteral("The picture \"%1\" does not exist.").arg(path));
        return false;
    }
    if (!platform::readWholeFile(path, &data, kMaxPictureFileBytes, &readError)) {
        setError(error, QStringLiteral("The picture \"%1\" cannot be read (larger than %2 MiB or not readable). %3")
                            .arg(path)
                            .arg(kMaxPictureFileBytes / (1024 * 1024))
                            .arg(readError));
        return false;
    }
    QString why;
    bool ok = false;
    // Only the JPEG decoder is given minSize; BMP and PNG are decoded without it. For an unknown
    // kind ok stays false and why is filled here, so the shared message below fits both a failed
    // decoder and an unrecognised file.
    switch (kindOf(data)) {
    case Kind::Jpeg:
        ok = DecodeJpeg(data, out, &why, minSize);
        break;
    case Kind::Bmp:
        ok = DecodeBmp(data, out, &why);
        break;
    case Kind::Png:
        ok = DecodePng(data, out, &why);
        break;
    case Kind::Unknown:
        why = data.isEmpty() ? QStringLiteral("the file is empty")
                             : QStringLiteral("it is not a JPEG, BMP or PNG picture");
        break;
    }
    if (!ok)
        setError(error, QStringLiteral("The picture \"%1\" cannot be loaded: %2").arg(path, why));
    return ok;
}

bool SaveJpegFile(const QImage& img, const QString& path, int quality, QString* error)
{
    QByteArray jpeg;
    QString why;
    // The picture is encoded in memory first, so a failed encoding leaves a file already at path
    // untouched.
    if (!EncodeJpeg(img, quality, &jpeg, &why)) {
        setError(error, QStringLiteral("The picture \"%1\" cannot be saved: %2").arg(path, why));
        return false;
    }
    return platform::writeFileAtomic(path, jpeg, error);
}

bool WriteWorkingPicture(const QString& path, const QByteArray& data, QString* error)
{
    const QString target = platform::resolveCi(path);
    const QFileInfo info(target);
    // The temporary sits in the target's own directory, because rename cannot cross file systems.
    // For /a/b.jpg the template is /a/.b.jpg.XXXXXX; mkstemp replaces the X's in place, so tmpl
    // afterwards holds the real name for rename and unlink.
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                        + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        setError(error, QStringLiteral("Unable to write to %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    ::fchmod(fd, 0644);
    const char* p = data.constData();
    qint64 left = data.size();
    bool ok = true;
    // One write may take only part of the data: if 600 of 1000 bytes go out, the next round sends
    // 400 from p + 600. A call interrupted by a signal is repeated. Empty data skips the loop and
    // gives an empty file.
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= n;
        }
    }
    // Saved before close, which may overwrite errno. A close error is reported only when the
    // writing went well, so the first failure is the one named.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename replaces the target in one step, so a reader opening it finds either the old
    // content or the complete new one.
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmpl.constData());
        setError(error, QStringLiteral("Unable to write to %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(err))));
    }
    return ok;
}

QImage PictureToJpeg(const QImage& picture, int width, int height)
{
    if (picture.isNull())
        return {};
    // A side given as zero or less keeps the picture's own length, and the ratio is not preserved:
    // 800x600 with width 640 and height 0 becomes 640x600.
    QSize size = picture.size();
    if (width > 0 || height > 0)
        size = QSize(width > 0 ? width : picture.width(), height > 0 ? height : picture.height());
    QImage result;
    // An opaque picture of the right size needs just a format change. Otherwise it is painted onto
    // white, because JPEG has no transparency and clear areas need a defined colour.
    if (size == picture.size() && !picture.hasAlphaChannel()) {
        result = picture.convertToFormat(QImage::Format_RGB888);
    } else {
        QImage canvas(size, QImage::Format_RGB32);
        if (canvas.isNull())
            return {};
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform, size != picture.size());
        p.drawImage(QRect(QPoint(0, 0), size), picture);
        p.end();
        result = canvas.convertToFormat(QImage::Format_RGB888);
    }
    // 96 / 0.0254 is 3779.5, rounded to 3780 dots per metre, which is 96 dpi.
    const int dpm = qRound(96 / 0.0254);
    result.setDotsPerMeterX(dpm);
    result.setDotsPerMeterY(dpm);
    return result;
}

bool ReadPictureSize(const QString& path, QSize* size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // 64 bytes cover the longest signature (8 bytes) and the 24 bytes ReadPngSize needs, so a PNG
    // is answered without reading further.
    const QByteArray head = f.read(64);
    const Kind kind = kindOf(head);
    if (kind == Kind::Unknown || f.size() > kMaxPictureFileBytes)
        return false;
    if (kind == Kind::Png)
        return ReadPngSize(head, size);
    // JPEG frame headers may follow large metadata segments, and a BMP's
    // header is checked against the file length: read the whole file.
    f.seek(0);
    // readAll starts at the current position; without the seek back, the first 64 bytes would be
    // absent.
    const QByteArray data = f.readAll();
    if (kind == Kind::Jpeg)
        return ReadJpegSize(data, size);
    return ReadBmpSize(data, size);
}
