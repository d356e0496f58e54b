// Hostile pictures through the steps the editor takes with a picture the
// user chose: the type test by the first bytes, the bounded read, the decode
// (a JPEG at a reduced scale, BMP and PNG in full), the conversion to JPEG
// and the scaling to the boot screen. Every case runs in a child process of
// its own (kestovan-picture-child) so its peak memory is measured alone; it
// must stay under 512 MB and end with the picture or with a message that
// names the file and the reason. The files lie in a folder whose name holds
// Chinese characters and a space.
#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/Rendering.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Process.h"
#include "tests/support/SystemFeatures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include "jpegbytes.h"
#include "pngbytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

constexpr long kPeakLimitKiB = 512 * 1024;
const char kChildPath[] = "KESTOVAN_HOSTILE_PICTURE"; // read by kestovan-picture-child
const char kChildSwap[] = "KESTOVAN_HOSTILE_SWAP";
const char kChildWork[] = "KESTOVAN_HOSTILE_WORK";

// ---- builders ----

// A PNG whose header claims w x h 8-bit RGB pixels, followed by a real zlib
// stream of the first rows only.
QByteArray claimedPng(quint32 w, quint32 h, int rowsGiven)
{
    QByteArray ihdr = be32(w) + be32(h);
    ihdr += char(8);
    ihdr += char(2);
    ihdr += QByteArray(3, '\0');
    const QByteArray raw(qsizetype(rowsGiven) * (1 + 3 * qsizetype(w)), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", qCompress(raw, 9).mid(4))
        + pngChunk("IEND", {});
}

// A complete, valid PNG of w x h pixels, all zero, written row by row with
// libpng at the highest compression: a decompression bomb that stays inside
// the limits (a few hundred kilobytes that decode to hundreds of megabytes).
QByteArray zeroPngBomb(png_uint_32 w, png_uint_32 h, bool alpha)
{
    const std::vector<png_byte> row(size_t(w) * (alpha ? 4 : 3), 0);
    return libpngFile(w, h, alpha, false, 9, [&row](quint32) { return row.data(); });
}

// A complete 8-bit RLE BMP of w x h pixels of colour 0: a few hundred
// kilobytes for a picture of tens of millions of pixels.
QByteArray rle8Bomb(qint32 w, qint32 h)
{
    QByteArray row;
    for (qint32 left = w; left > 0; left -= 255)
        row += char(qMin<qint32>(left, 255)) + QByteArray(1, '\0');
    row += QByteArray(2, '\0'); // end of line
    QByteArray pixels = row.repeated(h);
    pixels += QByteArray("\0\1", 2); // end of picture
    const QByteArray palette("\x20\x40\x60\0", 4);
    QByteArray head(54, '\0');
    head[0] = 'B';
    head[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + 4 + pixels.size()), head.data() + 2);
    qToLittleEndian<quint32>(54 + 4, head.data() + 10);
    qToLittleEndian<quint32>(40, head.data() + 14);
    qToLittleEndian<qint32>(w, head.data() + 18);
    qToLittleEndian<qint32>(h, head.data() + 22);
    qToLittleEndian<quint16>(1, head.data() + 26);
    qToLittleEndian<quint16>(8, head.data() + 28);
    qToLittleEndian<quint32>(1, head.data() + 30); // RLE8
    qToLittleEndian<quint32>(quint32(pixels.size()), head.data() + 34);
    qToLittleEndian<quint32>(1, head.data() + 46); // colours used
    return head + palette + pixels;
}

// A valid progressive JPEG of w x h grey-blue pixels (all alike, so it is
// small) with the given sampling of the colour components (2: 4:2:0, 1:
// 4:4:4). Its decoder needs a coefficient buffer for the whole picture.
QByteArray progressiveBomb(int w, int h, int chromaFactor)
{
    std::vector<unsigned char> row(size_t(w) * 3);
    for (size_t i = 0; i < row.size(); i += 3) {
        row[i] = 0x30;
        row[i + 1] = 0x50;
        row[i + 2] = 0x90;
    }
    return libjpegFile(
        w, h,
        [chromaFactor](jpeg_compress_struct& cinfo) {
            cinfo.comp_info[0].h_samp_factor = chromaFactor;
            cinfo.comp_info[0].v_samp_factor = chromaFactor;
            jpeg_simple_progression(&cinfo);
        },
        [&row](int) { return row.data(); });
}

QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), (x ^ y) & 0xFF));
    }
    return img;
}

QByteArray jpegOf(const QImage& img)
{
    const platform::Result<QByteArray> out = encodeJpeg(img, 90);
    EXPECT_TRUE(out) << qPrintable(out.error());
    return out ? *out : QByteArray();
}

QByteArray withFrameSize(QByteArray jpeg, quint16 w, quint16 h)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    qToBigEndian(h, jpeg.data() + sof + 5);
    qToBigEndian(w, jpeg.data() + sof + 7);
    return jpeg;
}

QByteArray pngOf(const QImage& img)
{
    QTemporaryDir d;
    const QString p = d.filePath(QStringLiteral("x.png"));
    EXPECT_TRUE(img.save(p, "PNG"));
    platform::Result<QByteArray> out = platform::readWholeFile(p);
    return out ? std::move(out).value() : QByteArray();
}

// A BMP with a 40-byte header, 24-bit pixels (or bpp) and rowsStored rows of
// data.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// ---- the cases ----

struct Case {
    const char* what;
    std::function<void(const QString& chosen, const QString& work)> make;
    QString swap;     // what happens between the type test and the read
    QString expected; // "ok WxH", or a part of the message
};

// What one child run gave: how it ended and its output.
struct ChildOutcome {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QByteArray output; // standard output, then standard error
};

// Runs kestovan-picture-child with the case in its environment (set in this
// process for the run, then removed) and a time limit.
ChildOutcome runPictureChild(const QString& chosen, const QString& swap, const QString& work)
{
    setEnvironmentText(kChildPath, chosen);
    setEnvironmentText(kChildSwap, swap);
    setEnvironmentText(kChildWork, work);
    platform::ProgramRun run;
    run.program = QStringLiteral(KESTOVAN_PICTURE_CHILD_EXE);
    run.timeoutMs = 180000; // a child that waits on a pipe or a device fails here, not after ten minutes
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    for (const char* name : {kChildPath, kChildSwap, kChildWork})
        setEnvironmentText(name, QString());
    ChildOutcome out;
    if (!r) {
        out.output = r.error().toUtf8();
        return out;
    }
    out.started = true;
    out.timedOut = r->timedOut;
    out.exitCode = r->exitCode;
    out.output = r->out + r->err;
    return out;
}

class HostilePicturesTest : public ::testing::Test {
protected:
    // Chinese characters and a space in the name, as a user's folders have.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/图片 测试-XXXXXX")};

    void run(const QList<Case>& cases)
    {
        ASSERT_TRUE(dir.isValid());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The case's own folder, named after it in letters a file name may
            // hold on every system.
            const QString work = dir.filePath(
                QString::fromLatin1(c.what).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")));
            ASSERT_TRUE(QDir().mkpath(work));
            const QString chosen = work + QStringLiteral("/chosen.pic");
            c.make(chosen, work);
            const ChildOutcome r = runPictureChild(chosen, c.swap, work);
            ASSERT_TRUE(r.started) << r.output.constData();
            EXPECT_FALSE(r.timedOut) << "the child did not end in time:\n" << r.output.constData();
            EXPECT_EQ(r.exitCode, 0) << "the child failed or was ended by a signal (128 + signal):\n"
                                     << r.output.constData();
            const qsizetype at = r.output.indexOf("RESULT ");
            ASSERT_GE(at, 0) << r.output.constData();
            const QString result = QString::fromUtf8(r.output.mid(at + 7).split('\n').first()).trimmed();
            if (c.expected.startsWith(QStringLiteral("ok"))) {
                EXPECT_EQ(result, c.expected);
            } else {
                EXPECT_FALSE(result.startsWith(QStringLiteral("ok"))) << qPrintable(result);
                EXPECT_TRUE(result.contains(c.expected)) << qPrintable(result);
                if (!result.startsWith(QStringLiteral("refused"))) {
                    // Written as the system writes paths (backslashes on Windows).
                    EXPECT_TRUE(result.contains(QDir::toNativeSeparators(work)))
                        << "the message names the file: " << qPrintable(result);
                }
            }
            const qsizetype peakAt = r.output.indexOf("PEAK ");
            ASSERT_GE(peakAt, 0) << r.output.constData();
            const long peak = r.output.mid(peakAt + 5).split('\n').first().trimmed().toLong();
            std::printf("  %-50s peak %4ld MiB  %s\n", c.what, peak / 1024,
                        qPrintable(result.size() > 100 ? QStringLiteral("...") + result.right(97) : result));
            if (underAddressSanitizer())
                continue; // the sanitizer's own allocator and shadow memory would be measured
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, kPeakLimitKiB) << "peak memory " << peak / 1024 << " MiB";
        }
    }
};

TEST_F(HostilePicturesTest, DamagedOversizedAndChangingFilesGiveAMessageWithinTheMemoryLimit)
{
    const QByteArray jpeg = jpegOf(gradient(640, 480));
    const QByteArray png = pngOf(gradient(64, 48));
    QByteArray badCrc = png;
    const qsizetype idat = badCrc.indexOf("IDAT");
    ASSERT_GT(idat, 4);
    const qsizetype crcAt = idat + 4 + qFromBigEndian<quint32>(badCrc.constData() + idat - 4);
    badCrc[crcAt + 3] = char(badCrc[crcAt + 3] ^ 0x10); // the stored CRC of the data
    const auto put = [](const QByteArray& bytes) {
        return [bytes](const QString& chosen, const QString&) { ASSERT_TRUE(writeFile(chosen, bytes)); };
    };
    const auto putAndSpare = [](const QByteArray& first, const QByteArray& spare) {
        return [first, spare](const QString& chosen, const QString& work) {
            ASSERT_TRUE(writeFile(chosen, first));
            ASSERT_TRUE(writeFile(work + QStringLiteral("/spare"), spare));
        };
    };

    const QList<Case> cases{
        // A sound picture of each kind, for the baseline.
        {"a sound JPEG", put(jpeg), {}, QStringLiteral("ok 640x480")},
        {"a sound PNG", put(png), {}, QStringLiteral("ok 64x48")},
        {"a sound BMP", put(bmp24(32, 16, 16)), {}, QStringLiteral("ok 32x16")},
        // JPEG
        {"a JPEG cut in its headers", put(jpeg.left(100)), {}, QStringLiteral("JPEG 图片已损坏或不受支持")},
        {"a JPEG cut in its data", put(jpeg.left(jpeg.size() / 2)), {}, QStringLiteral("JPEG 图片已损坏或不受支持")},
        {"a JPEG without its end marker", put(jpeg.left(jpeg.size() - 2)), {},
         QStringLiteral("JPEG 图片已损坏或不受支持")},
        {"a JPEG claiming 65535x65535", put(withFrameSize(jpeg, 65535, 65535)), {},
         QStringLiteral("超过 6400 万像素")},
        {"a JPEG claiming 8000x8000 with little data", put(withFrameSize(jpeg, 8000, 8000)), {},
         QStringLiteral("JPEG 图片已损坏或不受支持")},
        // PNG
        {"a PNG with a bad CRC", put(badCrc), {}, QStringLiteral("CRC 错误")},
        {"a PNG bomb claiming 100000x100000", put(claimedPng(100000, 100000, 1)), {},
         QStringLiteral("PNG 图片已损坏或不受支持")},
        {"a PNG bomb of 20000x20000", put(claimedPng(20000, 20000, 50)), {},
         QStringLiteral("超过 6400 万像素")},
        // Decompression bombs at the pixel limit: small files, accepted, that
        // decode to the largest pictures there are.
        {"a PNG bomb of 16000x4000 zeros", put(zeroPngBomb(16000, 4000, false)), {}, QStringLiteral("ok 16000x4000")},
        {"a PNG bomb of 8000x8000 zeros with alpha", put(zeroPngBomb(8000, 8000, true)), {},
         QStringLiteral("ok 8000x8000")},
        {"a PNG bomb of 10000x10000 zeros with alpha", put(zeroPngBomb(10000, 10000, true)), {},
         QStringLiteral("超过 6400 万像素")},
        {"a PNG cut short", put(png.left(png.size() - 20)), {}, QStringLiteral("PNG 图片已损坏或不受支持")},
        // BMP
        {"a BMP with the most negative height", put(bmp24(4, qint32(0x80000000u), 0)), {},
         QStringLiteral("高度超出范围")},
        {"a BMP with a huge negative height", put(bmp24(4, -2000000000, 0)), {}, QStringLiteral("太大")},
        {"a BMP with a huge height", put(bmp24(4, 2000000000, 0)), {}, QStringLiteral("太大")},
        {"a BMP of 30000x30000", put(bmp24(30000, 30000, 0)), {}, QStringLiteral("太大")},
        {"a compressed BMP stored top-down", put(bmp24(4, -4, 4, 1, 8)), {},
         QStringLiteral("压缩的 BMP 不能自上而下存放")},
        {"a BMP whose rows are missing", put(bmp24(640, 480, 10)), {}, QStringLiteral("提前结束")},
        {"an RLE BMP bomb of 5000x5000", put(rle8Bomb(5000, 5000)), {}, QStringLiteral("ok 5000x5000")},
        {"an RLE BMP bomb of 8000x8000", put(rle8Bomb(8000, 8000)), {}, QStringLiteral("BMP 无法解码")},
        {"an RLE BMP bomb of 10000x10000", put(rle8Bomb(10000, 10000)), {}, QStringLiteral("太大")},
        // A progressive JPEG needs a buffer for the whole picture however
        // small it is decoded.
        {"a progressive 4:2:0 JPEG of 8000x8000", put(progressiveBomb(8000, 8000, 2)), {},
         QStringLiteral("ok 8000x8000")},
        {"a progressive 4:4:4 JPEG of 8000x8000", put(progressiveBomb(8000, 8000, 1)), {},
         QStringLiteral("JPEG 图片已损坏或不受支持")},
        // no content
        {"a zero-byte file", put(QByteArray()), {}, QStringLiteral("refused: not a bmp, jpg or png picture")},
        // files that change between the type test and the decode
        {"a PNG emptied after the type test", put(png), QStringLiteral("empty"), QStringLiteral("文件是空的")},
        {"a JPEG removed after the type test", put(jpeg), QStringLiteral("remove"), QStringLiteral("无法读取文件")},
        {"a BMP replaced by text", putAndSpare(bmp24(32, 16, 16), "plain text, not a picture"),
         QStringLiteral("replace:spare"), QStringLiteral("不是 JPEG、BMP 或 PNG 图片")},
        {"a PNG replaced by a giant JPEG header", putAndSpare(png, withFrameSize(jpeg, 65535, 65535)),
         QStringLiteral("replace:spare"), QStringLiteral("超过 6400 万像素")},
        {"a JPEG replaced by a PNG bomb", putAndSpare(jpeg, claimedPng(20000, 20000, 50)),
         QStringLiteral("replace:spare"), QStringLiteral("超过 6400 万像素")},
        {"a BMP replaced by a sound JPEG", putAndSpare(bmp24(32, 16, 16), jpeg), QStringLiteral("replace:spare"),
         QStringLiteral("ok 640x480")},
        // Decoded in full (a BMP was chosen), converted, then scaled.
        {"a BMP replaced by a progressive JPEG of 8000x8000",
         putAndSpare(bmp24(32, 16, 16), progressiveBomb(8000, 8000, 2)), QStringLiteral("replace:spare"),
         QStringLiteral("ok 8000x8000")},
    };
    run(cases);
}

// A chosen name that leads to a named pipe or to a device that never ends,
// from the start or after the type test: a message, not a wait for ever.
TEST_F(HostilePicturesTest, PipesAndEndlessDevicesGiveAMessage)
{
    ASSERT_TRUE(dir.isValid());
    if (!makeNamedPipe(dir.filePath(QStringLiteral("pipe-probe"))))
        GTEST_SKIP() << "this system makes no named pipes or links to devices in its file system";
    const QByteArray jpeg = jpegOf(gradient(640, 480));
    const QByteArray png = pngOf(gradient(64, 48));
    const auto put = [](const QByteArray& bytes) {
        return [bytes](const QString& chosen, const QString&) { ASSERT_TRUE(writeFile(chosen, bytes)); };
    };
    const QList<Case> cases{
        {"a named pipe", [](const QString& chosen, const QString&) { ASSERT_TRUE(makeNamedPipe(chosen)); }, {},
         QStringLiteral("refused: not a bmp, jpg or png picture")},
        {"a PNG that becomes an endless device", put(png), QStringLiteral("endless"),
         QStringLiteral("不是普通文件")},
        {"a JPEG that becomes a named pipe", put(jpeg), QStringLiteral("pipe"), QStringLiteral("不是普通文件")},
    };
    run(cases);
}

} // namespace
