// kestovan-picture-child: the steps the editor takes with a picture the user
// chose, on one file, alone in a process of its own (see
// hostile_pictures_test), reporting the outcome and the process's peak
// memory. The file, what happens to it between the type test and the read,
// and a work folder come in KESTOVAN_HOSTILE_PICTURE, KESTOVAN_HOSTILE_SWAP
// and KESTOVAN_HOSTILE_WORK; prints "PEAK <KiB>" and "RESULT <outcome>".
// Built for both systems (it needs neither Qt Test nor the window).

#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/Rendering.h"
#include "core/platform/AtomicFile.h"
#include "tests/support/SystemFeatures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

const char kChildPath[] = "KESTOVAN_HOSTILE_PICTURE";
const char kChildSwap[] = "KESTOVAN_HOSTILE_SWAP";
const char kChildWork[] = "KESTOVAN_HOSTILE_WORK";

// The outcome, and the child's own peak memory.
void report(const QString& line)
{
    std::printf("PEAK %ld\nRESULT %s\n", peakResidentKiB(), qUtf8Printable(line));
    std::fflush(stdout);
}

// What happens to the chosen file after the type test and before it is read.
void swapAfterTypeTest(const QString& path, const QString& how)
{
    const QString work = environmentText(kChildWork);
    if (how == QStringLiteral("empty")) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else if (how == QStringLiteral("remove")) {
        QFile::remove(path);
    } else if (how == QStringLiteral("endless")) {
        // The chosen name now leads to a device that never ends.
        QFile::remove(path);
        makeSymbolicLink(QStringLiteral("/dev/zero"), path);
    } else if (how == QStringLiteral("pipe")) {
        // The chosen name now leads to a named pipe nobody writes to.
        QFile::remove(path);
        makeNamedPipe(path);
    } else if (how.startsWith(QStringLiteral("replace:"))) {
        static_cast<void>(platform::moveFileAtomic(work + QLatin1Char('/') + how.mid(8), path));
    }
}

void runChild(const QString& chosen, const QString& swap)
{
    const QString work = environmentText(kChildWork);
    enum class Kind { Jpeg, Bmp, Png } kind;
    if (isJpegFile(chosen))
        kind = Kind::Jpeg;
    else if (isBmpFile(chosen))
        kind = Kind::Bmp;
    else if (isPngFile(chosen))
        kind = Kind::Png;
    else
        return report(QStringLiteral("refused: not a bmp, jpg or png picture"));
    swapAfterTypeTest(chosen, swap);

    platform::Result<QByteArray> read = platform::readWholeFile(chosen, kMaxPictureFileBytes, true);
    if (!read)
        return report(QStringLiteral("error: ") + read.error());
    QByteArray data = std::move(read).value();
    QString pic;
    if (kind == Kind::Jpeg) {
        pic = work + QStringLiteral("/copy.jpg");
        if (const platform::Result<void> w = platform::writeFileAtomic(pic, data); !w)
            return report(QStringLiteral("error: ") + w.error());
        data.clear();
        if (const platform::Result<QImage> check = loadPicture(pic, QSize(800, 600)); !check)
            return report(QStringLiteral("error: ") + check.error());
    } else {
        const QString copy = work + (kind == Kind::Bmp ? QStringLiteral("/copy.bmp") : QStringLiteral("/copy.png"));
        if (const platform::Result<void> w = platform::writeFileAtomic(copy, data); !w)
            return report(QStringLiteral("error: ") + w.error());
        data.clear();
        platform::Result<QImage> decoded = loadPicture(copy);
        if (!decoded)
            return report(QStringLiteral("error: ") + decoded.error());
        QImage jpeg = pictureToJpeg(*decoded, decoded->width(), decoded->height());
        *decoded = QImage();
        if (jpeg.isNull())
            return report(QStringLiteral("error: not enough memory to convert"));
        pic = work + QStringLiteral("/converted.jpg");
        if (const platform::Result<void> saved = saveJpegFile(jpeg, pic, 90); !saved)
            return report(QStringLiteral("error: ") + saved.error());
    }
    QSize size;
    if (!readPictureSize(pic, &size))
        return report(QStringLiteral("error: the adopted picture has no size"));
    if (!scalePictureFile(pic, work + QStringLiteral("/Back.jpg"), 800, 600))
        return report(QStringLiteral("error: the picture could not be scaled"));
    report(QStringLiteral("ok %1x%2").arg(size.width()).arg(size.height()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = environmentText(kChildPath);
    if (path.isEmpty()) {
        std::fprintf(stderr, "%s is not set\n", kChildPath);
        return 2;
    }
    runChild(path, environmentText(kChildSwap));
    return 0;
}
