// Picture benchmarks: the title redraw and the adoption of a large picture as
// boot background, each measured against the bare libjpeg-turbo / libpng work
// (the floor) and against ImageMagick's convert doing the same job. Every
// figure is the median of several runs in this process; the ratios compare
// figures of the same run.
#include "core/pictures/Pictures.h"
#include "core/pictures/Rendering.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Fonts.h"
#include "core/session/EditingSession.h"
#include "tests/support/jpegbytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const QString kTitle = QStringLiteral("Kestovan超级U盘装机工具");
const QString kTitleFace = QStringLiteral("黑体");
constexpr int kTitleSize = 27; // points; 36 pixels at 96 dpi
constexpr int kTitleX = 202;
constexpr int kTitleY = 42;

// ---- test pictures ----

// A photo-like picture: smooth colour fields, shapes with hard edges and
// fine noise, so that JPEG and PNG sizes resemble those of real photos.
QImage photoLike(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double fy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w;
            seed = seed * 1664525u + 1013904223u;
            const int noise = int((seed >> 24) % 17) - 8;
            int r = int(128 + 90 * std::sin(fx * 5.1 + fy * 2.3)) + noise;
            int g = int(120 + 80 * std::cos(fx * 3.7 - fy * 4.1)) + noise;
            int b = int(110 + 70 * std::sin(fx * 1.3 * fy * 9.0)) + noise;
            const double cx = fx - 0.6, cy = fy - 0.4;
            if (cx * cx + cy * cy < 0.04) {
                r = 240 - r / 4;
                g = 200 - g / 5;
                b = 40 + noise;
            }
            if ((x / 97 + y / 61) % 7 == 0) {
                r /= 2;
                g /= 2;
            }
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return img;
}

// ---- the floor: bare libjpeg-turbo and libpng work, no drawing ----

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

void writeFile(const QString& path, const unsigned char* data, unsigned long size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

struct Rgb {
    int w = 0, h = 0;
    std::vector<unsigned char> pixels; // R, G, B
};

Rgb floorDecodeJpeg(const QByteArray& data)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Rgb out;
    out.w = int(cinfo.output_width);
    out.h = int(cinfo.output_height);
    out.pixels.resize(size_t(out.w) * out.h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + size_t(cinfo.output_scanline) * out.w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

Rgb floorDecodePng(const QByteArray& data)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.constData(), size_t(data.size()))) {
        std::fprintf(stderr, "png: %s\n", image.message);
        std::exit(2);
    }
    image.format = PNG_FORMAT_RGB;
    Rgb out;
    out.w = int(image.width);
    out.h = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "png: %s\n", image.message);
        std::exit(2);
    }
    return out;
}

// Baseline 4:2:0 at the given quality, written to path.
void floorEncodeJpeg(const unsigned char* pixels, int w, int h, int quality, const QString& path)
{
    const QByteArray jpeg = libjpegFile(
        w, h, [quality](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, quality, TRUE); },
        [pixels, w](int y) { return pixels + size_t(y) * size_t(w) * 3; });
    writeFile(path, reinterpret_cast<const unsigned char*>(jpeg.constData()), (unsigned long)jpeg.size());
}

// ---- ImageMagick ----

QString imageMagick()
{
    // /usr/local/bin/convert on some machines is another program: take the
    // ImageMagick binaries by their own paths.
    for (const QString& candidate : {QStringLiteral("/usr/bin/magick"), QStringLiteral("/usr/bin/convert")}) {
        if (!QFileInfo(candidate).isExecutable())
            continue;
        QProcess p;
        p.start(candidate, {QStringLiteral("-version")});
        p.waitForFinished(30000);
        if (p.readAllStandardOutput().contains("ImageMagick"))
            return candidate;
    }
    return {};
}

// Runs a program and waits for it; the time includes its start.
void run(const QString& program, const QStringList& args)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed: %s\n", argv[0], qPrintable(args.join(QLatin1Char(' '))));
        std::exit(2);
    }
}

// ---- timing ----

struct Medians {
    double ours = 0, floor = 0, magick = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()>& job)
{
    QElapsedTimer t;
    t.start();
    job();
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs the three jobs in turn, runs times after one warm-up round, so that a
// change in the machine's load touches all three alike.
Medians measure(int runs, const std::function<void()>& ours, const std::function<void()>& floor,
                const std::function<void()>& magick)
{
    ours();
    floor();
    magick();
    std::vector<double> a, b, c;
    for (int i = 0; i < runs; ++i) {
        a.push_back(timeMs(ours));
        b.push_back(timeMs(floor));
        c.push_back(timeMs(magick));
    }
    return {median(a), median(b), median(c)};
}

struct Row {
    QString name;
    double ours = 0, floor = 0, magick = 0;
    double floorLimit = 0;  // ours / floor must stay at or below
    double magickFactor = 0; // magick / ours must reach at least
};

bool report(const std::vector<Row>& rows)
{
    std::printf("\n%-28s %10s %10s %10s %11s %11s  %s\n", "case", "ours ms", "floor ms", "convert ms", "ours/floor",
                "convert/ours", "targets");
    bool all = true;
    for (const Row& r : rows) {
        const double vsFloor = r.ours / r.floor;
        const double vsMagick = r.magick / r.ours;
        const bool ok = vsFloor <= r.floorLimit && vsMagick >= r.magickFactor;
        all = all && ok;
        std::printf("%-28s %10.1f %10.1f %10.1f %11.2f %11.2f  <=%.1f, >=%.1f %s\n", qPrintable(r.name), r.ours, r.floor,
                    r.magick, vsFloor, vsMagick, r.floorLimit, r.magickFactor, ok ? "met" : "MISSED");
    }
    return all;
}

// The machine's load over the last minute (figures taken on a busy machine
// are worth less, the pipelined PNG conversion most of all).
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool strict = app.arguments().contains(QStringLiteral("--check"));
    const int runs = qMax(3, qEnvironmentVariableIntValue("KESTOVAN_BENCH_RUNS") > 0
                                 ? qEnvironmentVariableIntValue("KESTOVAN_BENCH_RUNS")
                                 : 11);

    const QString magick = imageMagick();
    if (magick.isEmpty()) {
        std::fprintf(stderr, "ImageMagick is missing: neither /usr/bin/magick nor /usr/bin/convert is ImageMagick "
                             "(install the imagemagick package).\n");
        return 2;
    }
    QString fontFile;
    const QString family = platform::installedFamilyFor(kTitleFace);
    for (const platform::FontFileInfo& f : platform::installedFontFiles()) {
        if (!family.isEmpty() && f.faceNames.split(QLatin1Char('&')).first() == family) {
            fontFile = f.path;
            break;
        }
    }
    if (fontFile.isEmpty()) {
        std::fprintf(stderr, "no installed face for %s (install fonts-wqy-zenhei)\n", qPrintable(kTitleFace));
        return 2;
    }

    QTemporaryDir dir;
    check(dir.isValid(), "temporary folder");
    auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    std::printf("load average at start: %s, processors: %d\n", qPrintable(loadAverage()),
                QThread::idealThreadCount());
    std::printf("ImageMagick: %s, title face: %s (%s), %d runs per figure\n", qPrintable(magick), qPrintable(family),
                qPrintable(fontFile), runs);

    std::vector<Row> rows;

    // The two peers of every title redraw: the floor decodes and encodes the
    // same picture; ImageMagick paints the same title and encodes it.
    auto redrawFloor = [&](const QString& src) {
        const Rgb rgb = floorDecodeJpeg(readFile(src));
        floorEncodeJpeg(rgb.pixels.data(), rgb.w, rgb.h, 100, path("floor.jpg"));
    };
    auto redrawMagick = [&](const QString& src) {
        run(magick, {src, QStringLiteral("-font"), fontFile, QStringLiteral("-density"), QStringLiteral("96"),
                     QStringLiteral("-pointsize"), QString::number(kTitleSize), QStringLiteral("-fill"),
                     QStringLiteral("white"), QStringLiteral("-gravity"), QStringLiteral("NorthWest"),
                     QStringLiteral("-annotate"), QStringLiteral("+%1+%2").arg(kTitleX).arg(kTitleY), kTitle,
                     QStringLiteral("-sampling-factor"), QStringLiteral("4:2:0"), QStringLiteral("-quality"),
                     QStringLiteral("100"), path("magick.jpg")});
    };

    // (a) Title redraw on the working background (saved at quality 75 by
    // the scaling step, as the program keeps it).
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        const QString src = dir.filePath(QStringLiteral("Back%1.jpg").arg(size.width()));
        check(saveJpegFile(photoLike(size.width(), size.height()), src, 75).ok(), "background");
        const QString dest = path("Backnew.jpg");
        Row r;
        r.name = QStringLiteral("title redraw %1x%2").arg(size.width()).arg(size.height());
        r.floorLimit = 1.3;
        r.magickFactor = 3.0;
        auto ours = [&] {
            check(drawTextOnPicture(src, kTitleFace, kTitleSize, QStringLiteral("0xFFFFFF"), 0, kTitleX, kTitleY, 0, 0,
                                    kTitle, dest),
                  "title redraw");
        };
        const Medians m = measure(runs, ours, [&] { redrawFloor(src); }, [&] { redrawMagick(src); });
        r.ours = m.ours;
        r.floor = m.floor;
        r.magick = m.magick;
        rows.push_back(r);
    }

    // (a2) Title redraw in the editing session: the clean background is kept
    // decoded, so a redraw is painting plus one encode; beside it the floor
    // of the same picture (decode + encode).
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        const QString src = dir.filePath(QStringLiteral("Back%1.jpg").arg(size.width()));
        const platform::Result<QImage> loaded = loadPicture(src);
        check(loaded.ok(), "kept background");
        const QImage kept = loaded->convertToFormat(QImage::Format_RGB32); // as the session keeps it
        ThemeSettings s;
        s.titleFont = kTitleFace;
        s.titleFontSize = kTitleSize;
        s.titleColor = QStringLiteral("0xFFFFFF");
        s.titleX = kTitleX;
        s.titleY = kTitleY;
        const QString dest = path("Backnew.jpg");
        Row r;
        r.name = QStringLiteral("session redraw %1x%2").arg(size.width()).arg(size.height());
        r.floorLimit = 0.8;
        r.magickFactor = 3.0;
        TitleCanvas canvas; // kept between redraws, as the session keeps it
        auto ours = [&] { check(!canvas.paint(kept, s, kTitle, dest).isNull(), "session title redraw"); };
        const Medians m = measure(runs, ours, [&] { redrawFloor(src); }, [&] { redrawMagick(src); });
        r.ours = m.ours;
        r.floor = m.floor;
        r.magick = m.magick;
        rows.push_back(r);
    }

    // (b) A 4000x3000 picture adopted as boot background: the program's
    // steps (BMP and PNG converted to a JPEG at quality 90, size read,
    // stretched to 800x600 and saved at quality 75, title painted) against
    // convert -resize 800x600! and the bare decode of the source plus the
    // encode of the 800x600 result.
    const QImage big = photoLike(4000, 3000);
    const QString bigJpeg = path("photo.jpg");
    check(saveJpegFile(big, bigJpeg, 90).ok(), "large JPEG");
    const QString bigPng = path("photo.png");
    check(big.save(bigPng, "PNG"), "large PNG");
    const Rgb small = [&] {
        Rgb r;
        const QImage s = big.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
        r.w = s.width();
        r.h = s.height();
        for (int y = 0; y < s.height(); ++y)
            r.pixels.insert(r.pixels.end(), s.constScanLine(y), s.constScanLine(y) + s.width() * 3);
        return r;
    }();
    std::printf("sources: %s %lld KiB, %s %lld KiB\n", qPrintable(QFileInfo(bigJpeg).fileName()),
                QFileInfo(bigJpeg).size() / 1024, qPrintable(QFileInfo(bigPng).fileName()),
                QFileInfo(bigPng).size() / 1024);

    for (const QString& src : {bigJpeg, bigPng}) {
        const bool isPng = src.endsWith(QLatin1String(".png"));
        Row r;
        r.name = QStringLiteral("adopt 4000x3000 %1").arg(isPng ? QStringLiteral("PNG") : QStringLiteral("JPEG"));
        r.floorLimit = 1.5;
        r.magickFactor = 2.0;
        const QString pic = path("pic.jpg");
        const QString back = path("Back.jpg");
        const QString backNew = path("Backnew.jpg");
        auto ours = [&] {
            if (isPng) {
                check(convertPictureFile(src, pic, 90).ok(), "PNG to JPEG");
            } else {
                check(platform::copyFileAtomic(src, pic).ok(), "copy");
            }
            double w = 0, h = 0;
            pictureSizeText(pic, &w, &h);
            check(scalePictureFile(pic, back, 800, 600), "scale");
            check(drawTextOnPicture(back, kTitleFace, kTitleSize, QStringLiteral("0xFFFFFF"), 0, kTitleX, kTitleY, 0, 0,
                                    kTitle, backNew),
                  "title");
        };
        auto bare = [&] {
            const QByteArray data = readFile(src);
            const Rgb rgb = isPng ? floorDecodePng(data) : floorDecodeJpeg(data);
            check(rgb.w == 4000, "floor decode");
            floorEncodeJpeg(small.pixels.data(), small.w, small.h, 75, path("floor.jpg"));
        };
        auto convert = [&] {
            run(magick, {src, QStringLiteral("-resize"), QStringLiteral("800x600!"), QStringLiteral("-quality"),
                         QStringLiteral("75"), path("magick.jpg")});
        };
        const Medians m = measure(runs, ours, bare, convert);
        r.ours = m.ours;
        r.floor = m.floor;
        r.magick = m.magick;
        rows.push_back(r);
    }

    const bool met = report(rows);
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
    return strict && !met ? 1 : 0;
}
