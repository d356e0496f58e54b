// Picture files: type by content, bounded decoders against damaged and
// oversized pictures, and the layout of every JPEG the program writes.
#include "core/pictures/BmpCodec.h"
#include "core/pictures/JpegCodec.h"
#include "core/pictures/Orientation.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/PngCodec.h"
#include "core/platform/Paths.h"
#include "tests/support/JpegLayout.h"

#include <QDir>
#include <QBuffer>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include "jpegbytes.h"
#include "pngbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

namespace {

// ---- builders of test pictures ----

QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), (x + y) % 256));
    }
    return img;
}

QByteArray jpegOf(const QImage& img, int quality = 90)
{
    const platform::Result<QByteArray> out = encodeJpeg(img, quality);
    EXPECT_TRUE(out) << out.error().toStdString();
    return out ? *out : QByteArray();
}

QByteArray qtEncoded(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buffer, format));
    return out;
}

// zlib stream of data (qCompress puts a 4-byte length in front of it).
QByteArray zlibOf(const QByteArray& data)
{
    return qCompress(data, 9).mid(4);
}

// A PNG of one-bit grey pixels, all zero, built chunk by chunk.
QByteArray zeroPng(quint32 w, quint32 h, const QByteArray& extraChunks = {})
{
    QByteArray ihdr = be32(w) + be32(h);
    ihdr += char(1); // bit depth
    ihdr += char(0); // grey
    ihdr += QByteArray(3, '\0');
    const qsizetype rowBytes = 1 + (qsizetype(w) + 7) / 8;
    const QByteArray raw(rowBytes * qsizetype(h), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + extraChunks
        + pngChunk("IDAT", zlibOf(raw)) + pngChunk("IEND", {});
}

// A BMP with a 40-byte header and 24-bit pixels, rows bottom-up unless the
// height is negative; the pixel data holds rows x stride bytes of colour.
// Rewrites the size in the frame header of a JPEG.
QByteArray withFrameSize(QByteArray jpeg, quint16 w, quint16 h)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    qToBigEndian(h, jpeg.data() + sof + 5);
    qToBigEndian(w, jpeg.data() + sof + 7);
    return jpeg;
}

// A progressive JPEG whose script sends every AC coefficient of every
// component in a scan of its own: 1 + 3 * 63 scans, a valid progression.
QByteArray manyScanJpeg()
{
    const int w = 16, h = 16;
    static jpeg_scan_info scans[1 + 3 * 63];
    scans[0] = {3, {0, 1, 2, 0}, 0, 0, 0, 0};
    int n = 1;
    for (int c = 0; c < 3; ++c) {
        for (int k = 1; k <= 63; ++k)
            scans[n++] = {1, {c, 0, 0, 0}, k, k, 0, 0};
    }
    unsigned char row[w * 3];
    return libjpegFile(
        w, h,
        [n](jpeg_compress_struct& cinfo) {
            cinfo.scan_info = scans;
            cinfo.num_scans = n;
        },
        [&row](int y) {
            for (int x = 0; x < w * 3; ++x)
                row[x] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
            return row;
        });
}

// An interlaced (Adam7) RGB PNG of the picture, written with libpng.
QByteArray interlacedPng(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return libpngFile(quint32(rgb.width()), quint32(rgb.height()), false, true, 6,
                      [&rgb](quint32 y) { return rgb.constScanLine(int(y)); });
}

class PicturesTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    QTemporaryDir dir;
};

// ---- type by content ----

TEST_F(PicturesTest, TypeIsDecidedByTheFirstBytes)
{
    const QByteArray jpeg = jpegOf(gradient(8, 8));
    const QByteArray png = qtEncoded(gradient(8, 8), "PNG");
    struct Case {
        const char* name;
        QByteArray data;
        bool jpg, bmp, pngType;
        bool loads;
    } cases[] = {
        {"photo.png", jpeg, true, false, false, true},
        {"photo.jpg", png, false, false, true, true},
        {"plain.bmp", qtEncoded(gradient(8, 8), "BMP"), false, true, false, true},
        {"anim.gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), false, false, false, false},
        {"short.jpg", QByteArray("\xFF\xD8", 2), false, false, false, false},
        {"seven.png", QByteArray("\x89PNG\r\n\x1a", 7), false, false, false, false},
        {"letter.bmp", QByteArray("B"), false, false, false, false},
        {"empty.jpg", QByteArray(), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.data);
        EXPECT_EQ(isJpegFile(path), c.jpg);
        EXPECT_EQ(isBmpFile(path), c.bmp);
        EXPECT_EQ(isPngFile(path), c.pngType);
        const platform::Result<QImage> img = loadPicture(path);
        EXPECT_EQ(img.ok(), c.loads) << img.error().toStdString();
        if (c.loads && img) {
            EXPECT_EQ(img->size(), QSize(8, 8));
        } else if (!c.loads) {
            EXPECT_TRUE(img.error().contains(QDir::toNativeSeparators(path))) << img.error().toStdString();
        }
    }
    EXPECT_FALSE(isJpegFile(dir.filePath(QStringLiteral("missing.jpg"))));
}

// ---- hostile pictures ----

TEST_F(PicturesTest, DamagedAndOversizedPicturesGiveAClearError)
{
    const QByteArray jpeg = jpegOf(gradient(64, 48));
    const QByteArray png = qtEncoded(gradient(16, 16), "PNG");
    QByteArray badIhdrCrc = png;
    badIhdrCrc[29] = char(badIhdrCrc[29] ^ 0x55); // last byte of the IHDR CRC
    const QByteArray ancillary = pngChunk("tEXt", QByteArray("Comment\0hello", 13));
    QByteArray badTextCrc = png;
    QByteArray damagedText = ancillary;
    damagedText[damagedText.size() - 1] = char(damagedText[damagedText.size() - 1] ^ 0x01);
    badTextCrc.insert(33, damagedText);

    struct Case {
        const char* name;
        QByteArray data;
        const char* reason; // part of the expected message
    } cases[] = {
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), "JPEG"},
        {"giant.jpg", withFrameSize(jpeg, 65535, 65535), "6400 万像素"},
        {"widest.jpg", withFrameSize(jpeg, 65535, 8), "65500"},
        {"400mp.jpg", withFrameSize(jpeg, 20000, 20000), "6400 万像素"},
        {"scans.jpg", manyScanJpeg(), "渐进式扫描"},
        {"bomb.png", zeroPng(20000, 20000), "6400 万像素"},
        {"toowide.png", zeroPng(40000, 1), "PNG"},
        {"ihdrcrc.png", badIhdrCrc, "PNG"},
        {"textcrc.png", badTextCrc, "PNG"},
        {"truncated.png", png.left(png.size() - 20), "PNG"},
        {"minheight.bmp", bmp24(4, qint32(0x80000000u), 0), "高度"},
        {"hugeheight.bmp", bmp24(4, 2000000000, 0), "太大"},
        {"hugenegative.bmp", bmp24(4, -2000000000, 0), "太大"},
        {"zeroheight.bmp", bmp24(4, 0, 0), "没有像素"},
        {"rowsmissing.bmp", bmp24(4, 4, 2), "提前结束"},
        {"oddbits.bmp", bmp24(4, 4, 4, 0, 7), "每像素 7 位"},
        {"zero.jpg", QByteArray(), "文件是空的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.data);
        const platform::Result<QImage> img = loadPicture(path);
        EXPECT_FALSE(img);
        EXPECT_TRUE(img.error().contains(QDir::toNativeSeparators(path))) << img.error().toStdString();
        EXPECT_TRUE(img.error().contains(QString::fromUtf8(c.reason))) << img.error().toStdString();
    }
}

TEST_F(PicturesTest, ProgressiveJpegWithinTheScanLimitDecodes)
{
    // The same kind of progression cut to fewer scans must still decode: the
    // limit counts scans, it does not refuse progressive pictures.
    const unsigned char row[32 * 3] = {};
    const QByteArray jpeg = libjpegFile(
        32, 16, [](jpeg_compress_struct& cinfo) { jpeg_simple_progression(&cinfo); }, [&row](int) { return row; });
    const platform::Result<QImage> img = decodeJpeg(jpeg);
    ASSERT_TRUE(img) << img.error().toStdString();
    EXPECT_EQ(img->size(), QSize(32, 16));
}

TEST_F(PicturesTest, PngTextBombIsDroppedWithoutHarm)
{
    // A compressed text chunk that inflates to 64 MiB is over the chunk limit:
    // it is left out and the picture itself still decodes.
    const QByteArray text = QByteArray("Comment\0\0", 9) + zlibOf(QByteArray(64 * 1024 * 1024, 'a'));
    const QByteArray data = zeroPng(8, 4, pngChunk("zTXt", text));
    const platform::Result<QImage> img = decodePng(data);
    ASSERT_TRUE(img) << img.error().toStdString();
    EXPECT_EQ(img->size(), QSize(8, 4));
    EXPECT_EQ(img->pixel(3, 2), qRgb(0, 0, 0));
}

// ---- decoders ----

TEST_F(PicturesTest, PngKeepsTransparencyAndColours)
{
    QImage src(4, 2, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    src.setPixel(0, 0, qRgba(255, 0, 0, 255));
    src.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const platform::Result<QImage> img = decodePng(qtEncoded(src, "PNG"));
    ASSERT_TRUE(img) << img.error().toStdString();
    ASSERT_TRUE(img->hasAlphaChannel());
    EXPECT_EQ(img->pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(img->pixel(1, 0), qRgba(0, 0, 255, 128));
    EXPECT_EQ(qAlpha(img->pixel(3, 1)), 0);

    // Palette and grey pictures come out as RGB.
    QImage grey(3, 1, QImage::Format_Grayscale8);
    grey.fill(200);
    const platform::Result<QImage> fromGrey = decodePng(qtEncoded(grey, "PNG"));
    ASSERT_TRUE(fromGrey) << fromGrey.error().toStdString();
    EXPECT_EQ(fromGrey->pixel(2, 0), qRgb(200, 200, 200));
    QImage indexed = src.convertToFormat(QImage::Format_Indexed8);
    const platform::Result<QImage> fromIndexed = decodePng(qtEncoded(indexed, "PNG"));
    ASSERT_TRUE(fromIndexed) << fromIndexed.error().toStdString();
    EXPECT_EQ(fromIndexed->pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST_F(PicturesTest, BmpTopDownRowsKeepTheirOrder)
{
    // Height -2: the first stored row is the top one.
    QByteArray data = bmp24(1, -2, 2);
    // Row 0 (top): blue pixel stored as B, G, R.
    data[54] = char(0xFF);
    data[55] = 0;
    data[56] = 0;
    // Row 1: red.
    data[58] = 0;
    data[59] = 0;
    data[60] = char(0xFF);
    const platform::Result<QImage> img = decodeBmp(data);
    ASSERT_TRUE(img) << img.error().toStdString();
    ASSERT_EQ(img->size(), QSize(1, 2));
    EXPECT_EQ(img->pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img->pixel(0, 1), qRgb(255, 0, 0));
}

TEST_F(PicturesTest, JpegDecodesAtTheSmallestScaleCoveringTheTarget)
{
    const QByteArray jpeg = jpegOf(gradient(1600, 1200));
    struct Case {
        QSize minSize;
        QSize expected;
    } cases[] = {
        {{}, {1600, 1200}},
        {{800, 600}, {800, 600}},
        {{801, 600}, {1000, 750}},
        {{200, 150}, {200, 150}},
        {{100, 10}, {200, 150}},
        {{1024, 768}, {1200, 900}},
        {{3000, 3000}, {1600, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minSize.width() << "x" << c.minSize.height());
        const platform::Result<QImage> img = decodeJpeg(jpeg, c.minSize);
        ASSERT_TRUE(img) << img.error().toStdString();
        EXPECT_EQ(img->size(), c.expected);
    }
}

TEST_F(PicturesTest, JpegResolutionComesFromTheFileOr96)
{
    QImage src = gradient(16, 16);
    src.setDotsPerMeterX(qRound(300 / 0.0254));
    src.setDotsPerMeterY(qRound(300 / 0.0254));
    const platform::Result<QImage> img = decodeJpeg(jpegOf(src));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->logicalDpiY(), 300);

    // A JFIF header with density unit 0 (aspect ratio only) states no resolution.
    QByteArray noDensity = jpegOf(src);
    const qsizetype jfif = noDensity.indexOf("JFIF");
    ASSERT_GT(jfif, 0);
    noDensity[jfif + 7] = 0;
    const platform::Result<QImage> undense = decodeJpeg(noDensity);
    ASSERT_TRUE(undense);
    EXPECT_EQ(undense->logicalDpiY(), 96);
}

// ---- encoders and writers ----

TEST_F(PicturesTest, EveryJpegWrittenIsBaselineThreeComponent420)
{
    QImage grey(33, 17, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        memset(grey.scanLine(y), y * 10, size_t(grey.width()));
    QImage argb(20, 10, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 200, 30, 100));
    const QImage sources[] = {gradient(40, 30), grey, argb, gradient(1, 1)};
    for (const QImage& src : sources) {
        for (int quality : {75, 90, 100}) {
            SCOPED_TRACE(testing::Message() << "format " << src.format() << " quality " << quality);
            const platform::Result<QByteArray> out = encodeJpeg(src, quality);
            ASSERT_TRUE(out) << out.error().toStdString();
            const JpegLayout layout = readJpegLayout(*out);
            EXPECT_TRUE(layout.bootLoaderReadable());
            EXPECT_EQ(layout.frameMarker, 0xC0);
            EXPECT_EQ(layout.sampling, (QList<int>{0x22, 0x11, 0x11}));
            EXPECT_FALSE(layout.restartMarkers);
            EXPECT_EQ(QSize(layout.width, layout.height), src.size());

            const QString path = dir.filePath(QStringLiteral("saved.jpg"));
            const platform::Result<void> saved = saveJpegFile(src, path, quality);
            ASSERT_TRUE(saved) << saved.error().toStdString();
            EXPECT_TRUE(readJpegLayout(read(path)).bootLoaderReadable());
        }
    }
}

TEST_F(PicturesTest, QualityChangesTheFileAndGreyStaysGrey)
{
    const QImage src = gradient(64, 64);
    const platform::Result<QByteArray> q75 = encodeJpeg(src, 75);
    const platform::Result<QByteArray> q100 = encodeJpeg(src, 100);
    ASSERT_TRUE(q75);
    ASSERT_TRUE(q100);
    EXPECT_LT(q75->size(), q100->size());

    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(90);
    const platform::Result<QImage> back = decodeJpeg(jpegOf(grey, 100));
    ASSERT_TRUE(back);
    const QRgb p = back->pixel(8, 8);
    EXPECT_NEAR(qRed(p), 90, 2);
    EXPECT_NEAR(qGreen(p), 90, 2);
    EXPECT_NEAR(qBlue(p), 90, 2);
}

TEST_F(PicturesTest, SaveFailureLeavesNoFile)
{
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.jpg"));
    const platform::Result<void> saved = saveJpegFile(gradient(8, 8), path, 90);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(saved.error().isEmpty());
    EXPECT_FALSE(saveJpegFile(QImage(), dir.filePath(QStringLiteral("null.jpg")), 90));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("null.jpg"))));
}

TEST_F(PicturesTest, PictureToJpegPutsTransparencyOnWhiteAndStretches)
{
    QImage png(10, 10, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        png.setPixel(0, y, qRgba(0, 0, 255, 255));

    const QImage same = pictureToJpeg(png, png.width(), png.height());
    EXPECT_EQ(same.format(), QImage::Format_RGB888);
    EXPECT_EQ(same.size(), QSize(10, 10));
    EXPECT_EQ(same.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(same.pixel(0, 5), qRgb(0, 0, 255));
    EXPECT_EQ(same.logicalDpiX(), 96);

    struct Case {
        int w, h;
        QSize expected;
    } cases[] = {
        {20, 0, {20, 10}},
        {0, 30, {10, 30}},
        {-1, 5, {10, 5}},
        {0, 0, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(pictureToJpeg(png, c.w, c.h).size(), c.expected);
    }

    // An opaque picture keeps its pixels.
    const QImage opaque = gradient(7, 5);
    const QImage copy = pictureToJpeg(opaque, 7, 5);
    EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32), opaque);
}

TEST_F(PicturesTest, ConvertPictureFileMatchesTheStepByStepConversion)
{
    QImage noisy = gradient(301, 203);
    quint32 seed = 7;
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 28) == 0)
                noisy.setPixel(x, y, qRgb(int(seed >> 8) & 255, int(seed >> 16) & 255, int(seed) & 255));
        }
    }
    QImage withAlpha = noisy.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < withAlpha.width(); ++x)
        withAlpha.setPixel(x, 5, qRgba(0, 0, 0, 0));
    struct Case {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"opaque.png", qtEncoded(noisy, "PNG")},
        {"interlaced.png", interlacedPng(noisy)},
        {"alpha.png", qtEncoded(withAlpha, "PNG")},
        {"grey.png", qtEncoded(noisy.convertToFormat(QImage::Format_Grayscale8), "PNG")},
        {"plain.bmp", qtEncoded(noisy, "BMP")},
        {"photo.jpg", jpegOf(noisy)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = write(QString::fromLatin1(c.name), c.data);
        const QString dest = dir.filePath(QStringLiteral("converted.jpg"));
        const platform::Result<void> converted = convertPictureFile(src, dest, 90);
        ASSERT_TRUE(converted) << converted.error().toStdString();

        const platform::Result<QImage> picture = loadPicture(src);
        ASSERT_TRUE(picture);
        const platform::Result<QByteArray> expected =
            encodeJpeg(pictureToJpeg(*picture, picture->width(), picture->height()), 90);
        ASSERT_TRUE(expected);
        const QByteArray written = read(dest);
        EXPECT_EQ(written, *expected);
        EXPECT_TRUE(readJpegLayout(written).bootLoaderReadable());
    }
}

TEST_F(PicturesTest, ConvertPictureFileWritesNothingForDamagedPictures)
{
    QImage noisy = gradient(400, 300);
    for (int y = 0; y < 300; y += 3)
        noisy.setPixel(y, y, qRgb(y % 7 * 30, 0, 255));
    const QByteArray png = qtEncoded(noisy, "PNG");
    struct Case {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"cut.png", png.left(png.size() * 3 / 5)},
        {"cut.bmp", qtEncoded(noisy, "BMP").left(5000)},
        {"text.png", QByteArray("not a picture")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = write(QString::fromLatin1(c.name), c.data);
        const QString dest = dir.filePath(QStringLiteral("never.jpg"));
        const platform::Result<void> converted = convertPictureFile(src, dest, 90);
        EXPECT_FALSE(converted);
        EXPECT_TRUE(converted.error().contains(QDir::toNativeSeparators(src))) << converted.error().toStdString();
        EXPECT_FALSE(QFile::exists(dest));
    }
}

// A PNG without transparency is streamed: its rows go into the JPEG encoder
// while the decoder still runs. Broken at many places after rows have been
// handed over (cut short, or a row the decoder cannot undo), each conversion
// fails naming the file and writes nothing, and the encoder never reads rows
// the decoder has let go of. The encoder's reads happen inside the JPEG
// library, which the sanitizers do not see into; a picture over 32 MiB has
// memory of its own that is given back to the system as soon as it is freed,
// so a read after the decoder let go of it ends the test.
TEST_F(PicturesTest, ConvertPictureFileFailsCleanlyWhenAStreamedPngBreaks)
{
    // Noise in the first noisyRows rows, so the compressed rows spread
    // evenly over the file and a cut lands after a known share of them;
    // zeros below. Row badRow, when given, has a filter type no decoder
    // knows.
    auto pngOf = [](int w, int h, int noisyRows, int badRow) {
        QByteArray scanlines((w * 3 + 1) * qsizetype(h), '\0');
        quint32 seed = 12345;
        for (int y = 0; y < noisyRows; ++y) {
            char* row = scanlines.data() + qsizetype(y) * (w * 3 + 1);
            for (int i = 1; i <= w * 3; ++i) {
                seed = seed * 1664525u + 1013904223u;
                row[i] = char(seed >> 24);
            }
        }
        if (badRow >= 0)
            scanlines[qsizetype(badRow) * (w * 3 + 1)] = char(9);
        QByteArray ihdr = be32(quint32(w)) + be32(quint32(h));
        ihdr += char(8); // bit depth
        ihdr += char(2); // RGB
        ihdr += QByteArray(3, '\0');
        // Chunks of 8 KiB, as writers split the pixel data.
        const QByteArray z = qCompress(scanlines, 1).mid(4);
        QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
        for (qsizetype at = 0; at < z.size(); at += 8192)
            png += pngChunk("IDAT", z.mid(at, 8192));
        return png + pngChunk("IEND", {});
    };

    struct Case {
        QString name;
        QByteArray data;
    };
    std::vector<Case> cases;
    // 1600 x 160 in noise, cut short at 48 places from the first rows to
    // inside the end chunk.
    const QByteArray whole = pngOf(1600, 160, 160, -1);
    for (int i = 1; i <= 48; ++i) {
        const qsizetype at = 200 + (whole.size() - 201) * i / 48;
        cases.push_back({QStringLiteral("cut-%1.png").arg(at), whole.left(at)});
    }
    // A row the decoder cannot undo, around the bands of 16 rows the encoder
    // is woken for, and the last row.
    for (const int row : {1, 15, 16, 17, 31, 32, 33, 47, 48, 80, 96, 143, 144, 159})
        cases.push_back({QStringLiteral("row-%1.png").arg(row), pngOf(1600, 160, 160, row)});
    // Rows that decode but whose chunk fails its check.
    QByteArray badCrc = whole;
    const qsizetype third = badCrc.indexOf("IDAT", badCrc.size() / 3);
    ASSERT_GT(third, 0);
    badCrc[third + 4 + 100] = char(badCrc[third + 4 + 100] ^ 0x55);
    cases.push_back({QStringLiteral("crc.png"), badCrc});
    // 4000 x 3000 (36 MB of rows), broken right behind the first bands.
    for (const int row : {16, 17, 18, 20, 32, 33, 34})
        cases.push_back({QStringLiteral("large-row-%1.png").arg(row), pngOf(4000, 3000, 40, row)});
    const QByteArray large = pngOf(4000, 3000, 40, -1);
    for (const int kib : {40, 80, 120, 200, 320})
        cases.push_back({QStringLiteral("large-cut-%1k.png").arg(kib), large.left(kib * 1024)});

    // The sound picture converts, the same as step by step.
    {
        const QString src = write(QStringLiteral("whole.png"), whole);
        const QString dest = dir.filePath(QStringLiteral("whole.jpg"));
        const platform::Result<void> converted = convertPictureFile(src, dest, 90);
        ASSERT_TRUE(converted) << converted.error().toStdString();
        const platform::Result<QImage> picture = loadPicture(src);
        ASSERT_TRUE(picture);
        const platform::Result<QByteArray> expected =
            encodeJpeg(pictureToJpeg(*picture, picture->width(), picture->height()), 90);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read(dest), *expected);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString src = write(c.name, c.data);
        const QString dest = dir.filePath(QStringLiteral("never.jpg"));
        const platform::Result<void> converted = convertPictureFile(src, dest, 90);
        ASSERT_FALSE(converted);
        EXPECT_TRUE(converted.error().contains(QDir::toNativeSeparators(src))) << converted.error().toStdString();
        EXPECT_FALSE(QFile::exists(dest));
        QFile::remove(src);
    }
}

// The reasons of the picture readers are the program's own texts: Chinese,
// and English with the English translation, with no library words left in.
TEST_F(PicturesTest, DecoderReasonsAreInTheUsersLanguage)
{
    const QByteArray jpeg = jpegOf(gradient(64, 48));
    const QByteArray png = qtEncoded(gradient(64, 48), "PNG");
    const struct {
        const char* name;
        QByteArray data;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"cut.jpg", jpeg.left(jpeg.size() / 2), "JPEG 图片已损坏或不受支持：图片数据提前结束",
         "damaged or unsupported JPEG: the picture data ends early"},
        {"notjpeg.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x02\xFF\x00", 8), "JPEG 图片已损坏或不受支持：",
         "damaged or unsupported JPEG: "},
        {"cut.png", png.left(png.size() - 20), "PNG 图片已损坏或不受支持：", "damaged or unsupported PNG: "},
        {"giant.png", zeroPng(20000, 20000), "图片超过 6400 万像素", "the picture is larger than 64 million pixels"},
        {"cut.bmp", bmp24(4, 4, 2), "BMP 像素数据提前结束", "the BMP pixel data ends early"},
    };
    auto hasHan = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/kestovan_en.qm")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.data);
        const platform::Result<QImage> chinese = loadPicture(path);
        ASSERT_FALSE(chinese);
        EXPECT_TRUE(chinese.error().contains(QString::fromUtf8(c.chinese))) << chinese.error().toStdString();
        const QString reason = chinese.error().section(QStringLiteral("”："), 1);
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[a-z]{3,}")))) << reason.toStdString();

        ASSERT_TRUE(QCoreApplication::installTranslator(&english));
        const platform::Result<QImage> translated = loadPicture(path);
        QCoreApplication::removeTranslator(&english);
        ASSERT_FALSE(translated);
        EXPECT_TRUE(translated.error().contains(QString::fromUtf8(c.english))) << translated.error().toStdString();
        // The file's own path (a Chinese account's temporary folder) is no
        // text of the program's.
        QString text = translated.error();
        text.remove(platform::displayPath(path));
        EXPECT_FALSE(hasHan(text)) << translated.error().toStdString();
    }
}

// ---- EXIF orientation ----

// A stored picture of 64 x 32 whose four corners are red, green, blue and
// white (top left, top right, bottom left, bottom right as stored).
QImage cornerPicture()
{
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    QPainter p(&img);
    p.fillRect(0, 0, 16, 16, Qt::red);
    p.fillRect(48, 0, 16, 16, Qt::green);
    p.fillRect(0, 16, 16, 16, Qt::blue);
    p.fillRect(48, 16, 16, 16, Qt::white);
    return img;
}

// Photos as phones and cameras write them: the pixels as stored, the tag
// saying where the stored first row and first column belong. Every value is
// shown as viewers show it, for JPEG (APP1) and PNG (eXIf), in both byte
// orders.
TEST_F(PicturesTest, ExifOrientationTurnsPhotosUprightOnConversion)
{
    enum Corner { TL, TR, BL, BR };
    // Where the stored top-left and top-right corners end up, read off the
    // tag's definition: 1 row 0 top / column 0 left, 2 top / right, 3 bottom
    // / right, 4 bottom / left, 5 left / top, 6 right / top, 7 right /
    // bottom, 8 left / bottom.
    const struct {
        int orientation;
        Corner storedTopLeft, storedTopRight;
        bool turned; // width and height change places
    } cases[] = {
        {1, TL, TR, false}, {2, TR, TL, false}, {3, BR, BL, false}, {4, BL, BR, false},
        {5, TL, BL, true},  {6, TR, BR, true},  {7, BR, TR, true},  {8, BL, TL, true},
    };
    const QImage stored = cornerPicture();
    const QByteArray jpeg = jpegOf(stored);
    const QByteArray png = qtEncoded(stored, "PNG");
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const QByteArray tiff = exifTiff(c.orientation, bigEndian);
            EXPECT_EQ(jpegOrientation(withJpegExif(jpeg, tiff)), c.orientation);
            EXPECT_EQ(pngOrientation(withPngExif(png, tiff)), c.orientation);
            for (const auto& [name, data] : {std::pair{"photo.jpg", withJpegExif(jpeg, tiff)},
                                             std::pair{"photo.png", withPngExif(png, tiff)}}) {
                SCOPED_TRACE(testing::Message() << name << " orientation " << c.orientation
                                                << (bigEndian ? " MM" : " II"));
                const QString src = write(QString::fromLatin1(name), data);
                const QString dest = dir.filePath(QStringLiteral("upright.jpg"));
                const platform::Result<void> converted = convertPictureFile(src, dest, 95);
                ASSERT_TRUE(converted) << converted.error().toStdString();
                const platform::Result<QImage> upright = loadPicture(dest);
                ASSERT_TRUE(upright);
                ASSERT_EQ(upright->size(), c.turned ? QSize(32, 64) : QSize(64, 32));
                const int w = upright->width(), h = upright->height();
                auto at = [&](Corner corner) {
                    return QColor(upright->pixel(corner == TL || corner == BL ? 4 : w - 5,
                                                 corner == TL || corner == TR ? 4 : h - 5));
                };
                auto near = [](const QColor& a, const QColor& b) {
                    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                               + std::abs(a.blue() - b.blue()) < 60;
                };
                EXPECT_TRUE(near(at(c.storedTopLeft), Qt::red)) << at(c.storedTopLeft).name().toStdString();
                EXPECT_TRUE(near(at(c.storedTopRight), Qt::green)) << at(c.storedTopRight).name().toStdString();
            }
        }
    }
    // No tag, and no EXIF at all: as stored.
    EXPECT_EQ(jpegOrientation(withJpegExif(jpeg, exifTiff(0, false))), 1);
    EXPECT_EQ(jpegOrientation(jpeg), 1);
    EXPECT_EQ(pngOrientation(png), 1);
}

// EXIF data is outside text: cut short, pointing outside itself, looping,
// with wrong types and counts or huge lengths, it gives "upright" and the
// picture still converts.
TEST_F(PicturesTest, HostileExifGivesUprightAndNeverReadsOutside)
{
    const QByteArray good = exifTiff(6, false);
    QByteArray loop = good;
    loop.replace(loop.size() - 4, 4, QByteArray("\x08\x00\x00\x00", 4)); // next directory: itself
    QByteArray wrongType = good;
    wrongType[8 + 2 + 12 + 2] = 4; // LONG instead of SHORT
    QByteArray twoValues = good;
    twoValues[8 + 2 + 12 + 4] = 2; // count 2
    QByteArray manyEntries = good;
    manyEntries[8] = char(0xFF);
    manyEntries[9] = char(0xFF); // 65535 entries in 30 bytes
    QByteArray outside = good;
    outside[4] = char(0xF0); // first directory far behind the end
    QByteArray value9 = good;
    value9[8 + 2 + 12 + 8] = 9;
    const struct {
        const char* what;
        QByteArray tiff;
        int orientation; // what the reader gives
    } cases[] = {
        {"a loop back to the first directory", loop, 6},
        {"cut in the orientation entry", good.left(8 + 2 + 12 + 6), 1},
        {"cut in the header", good.left(5), 1},
        {"empty", QByteArray(), 1},
        {"LONG type", wrongType, 1},
        {"two values", twoValues, 1},
        {"more entries than bytes: those that fit are read", manyEntries, 6},
        {"directory outside", outside, 1},
        {"value 9", value9, 1},
        {"no byte order mark", QByteArray("XX") + good.mid(2), 1},
    };
    const QByteArray jpeg = jpegOf(cornerPicture());
    const QByteArray png = qtEncoded(cornerPicture(), "PNG");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exifOrientation(c.tiff), c.orientation);
        EXPECT_EQ(jpegOrientation(withJpegExif(jpeg, c.tiff)), c.orientation);
        EXPECT_EQ(pngOrientation(withPngExif(png, c.tiff)), c.orientation);
    }
    // Segments and chunks whose lengths run past the end, and files cut in
    // the middle of a segment or chunk header.
    QByteArray longSegment = withJpegExif(jpeg, good);
    longSegment[4] = char(0xFF);
    longSegment[5] = char(0xFF);
    QByteArray longChunk = withPngExif(png, good);
    longChunk[33] = char(0x7F);
    // Every cut before the end of the EXIF segment or chunk.
    const QByteArray exifJpeg = withJpegExif(jpeg, good);
    const QByteArray exifPng = withPngExif(png, good);
    for (qsizetype cut = 0; cut < 2 + 4 + 6 + good.size(); ++cut)
        EXPECT_EQ(jpegOrientation(exifJpeg.left(cut)), 1) << cut;
    for (qsizetype cut = 0; cut < 33 + 12 + good.size(); ++cut)
        EXPECT_EQ(pngOrientation(exifPng.left(cut)), 1) << cut;
    EXPECT_EQ(jpegOrientation(longSegment), 1);
    EXPECT_EQ(pngOrientation(longChunk), 1);
    EXPECT_EQ(pngOrientation(QByteArray(reinterpret_cast<const char*>("\x89PNG\r\n\x1A\n"), 8) + QByteArray(4, '\xFF')), 1);
    // A picture with a looping directory still converts, turned as its tag says.
    const QString src = write(QStringLiteral("loop.jpg"), withJpegExif(jpeg, loop));
    ASSERT_TRUE(convertPictureFile(src, dir.filePath(QStringLiteral("loop-out.jpg")), 90));
    const platform::Result<QImage> out = loadPicture(dir.filePath(QStringLiteral("loop-out.jpg")));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), QSize(32, 64));
}

TEST_F(PicturesTest, ReadPictureSizeReadsHeaders)
{
    struct Case {
        const char* name;
        QByteArray data;
        bool ok;
        QSize size;
    } cases[] = {
        {"a.jpg", jpegOf(gradient(40, 30)), true, {40, 30}},
        {"b.png", qtEncoded(gradient(12, 7), "PNG"), true, {12, 7}},
        {"c.bmp", qtEncoded(gradient(5, 9), "BMP"), true, {5, 9}},
        {"d.gif", QByteArray("GIF89a"), false, {}},
        {"e.png", QByteArray("\x89PNG\r\n\x1a\n", 8), false, {}},
        {"f.jpg", QByteArray(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSize size;
        EXPECT_EQ(readPictureSize(write(QString::fromLatin1(c.name), c.data), &size), c.ok);
        if (c.ok) {
            EXPECT_EQ(size, c.size);
        }
    }
}

} // namespace
