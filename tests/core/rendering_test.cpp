// Title painting, encoder choice, scaling and size text on real picture files.
#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/Rendering.h"
#include "tests/support/JpegLayout.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ---- trace capture ----

QStringList g_trace;
// A category filter is a plain function without a context argument, so the filter to call on to is
// kept in a global. Captures must therefore not overlap: the inner one would store traceFilter as
// its own predecessor.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void traceFilter(QLoggingCategory* category)
{
    // installFilter() already runs this function over the existing categories before the
    // constructor has its return value, so the pointer can still be null here. The older filter
    // goes first; the other way round it could switch the trace channel off again.
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "kestovan.trace") == 0)
        category->setEnabled(QtDebugMsg, true);
}

void traceHandler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Messages of other categories are dropped while a capture lives, not passed to the earlier
    // handler.
    if (context.category && qstrcmp(context.category, "kestovan.trace") == 0)
        g_trace.append(message);
}

// Captures the lines sent to the trace channel while it lives.
class TraceCapture final {
public:
    TraceCapture()
    {
        g_trace.clear();
        g_previousFilter = QLoggingCategory::installFilter(traceFilter);
        m_oldFilter = g_previousFilter;
        m_oldHandler = qInstallMessageHandler(traceHandler);
    }
    ~TraceCapture()
    {
        qInstallMessageHandler(m_oldHandler);
        QLoggingCategory::installFilter(m_oldFilter);
    }
    QStringList lines() const { return g_trace; }

private:
    QLoggingCategory::CategoryFilter m_oldFilter = nullptr;
    QtMessageHandler m_oldHandler = nullptr;
};

// The trace of a complete paint, in the order of its steps. Tests compare the whole list or, for a
// paint that stops early, its beginning, so a new trace line in the painting code has to be added
// here at its place.
const QStringList kFullTrace{QStringLiteral("hImage=ok"),    QStringLiteral("iWidth=ok"),
                             QStringLiteral("hGraphics=ok"), QStringLiteral("hBrush=ok"),
                             QStringLiteral("hFormat=ok"),   QStringLiteral("hFamily=ok"),
                             QStringLiteral("hFont=ok"),     QStringLiteral("GdipMeasureString=ok")};

// The first value of the first quantisation table of a JPEG (16 in the
// standard luminance table, scaled by the quality).
int firstQuantValue(const QByteArray& jpeg)
{
    // After the marker FF DB come two length bytes and one byte with the table's precision and
    // number, so the first value is at offset 5: in FF DB 00 43 00 10 it is 0x10, which is 16. A
    // marker too close to the end gives -1 like a missing one.
    const qsizetype dqt = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (dqt < 0 || dqt + 5 >= jpeg.size())
        return -1;
    return quint8(jpeg[dqt + 5]);
}

class RenderingTest : public ::testing::Test {
protected:
    // A plain picture of one colour saved as a JPEG at 96 dpi.
    QString plainJpeg(const QString& name, QSize size, QRgb color)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        const QString path = dir.filePath(name);
        const platform::Result<void> saved = saveJpegFile(img, path, 100);
        EXPECT_TRUE(saved) << saved.error().toStdString();
        return path;
    }
    QImage load(const QString& path)
    {
        const platform::Result<QImage> img = loadPicture(path);
        EXPECT_TRUE(img) << img.error().toStdString();
        return img ? *img : QImage();
    }
    QByteArray bytes(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // Draws text in the given face onto a black picture; the result's path, or
    // empty when nothing was drawn.
    QString draw(const QString& face, const QString& text, int style = 0, const QString& color = QStringLiteral("0xFFFFFF"),
                 int size = 27)
    {
        const QString src = plainJpeg(QStringLiteral("black.jpg"), {400, 120}, qRgb(0, 0, 0));
        const QString dest = dir.filePath(QStringLiteral("out%1.jpg").arg(++counter));
        if (!drawTextOnPicture(src, face, size, color, style, 10, 20, 0, 0, text, dest))
            return {};
        return dest;
    }
    QTemporaryDir dir;
    int counter = 0;
};

TEST_F(RenderingTest, TitleIsPaintedAndSavedAsBaselineJpeg)
{
    TraceCapture trace;
    const QString out = draw(QStringLiteral("黑体"), QStringLiteral("Kestovan超级U盘装机工具"));
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(trace.lines(), kFullTrace);
    EXPECT_TRUE(readJpegLayout(bytes(out)).bootLoaderReadable());

    const QImage img = load(out);
    EXPECT_EQ(img.size(), QSize(400, 120));
    // White text lies right of and below (10, 20), nothing above or left of it.
    int lit = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // JPEG leaves faint noise around the letters; only pixels brighter than half count as
            // text.
            if (qGray(img.pixel(x, y)) > 128) {
                ++lit;
                EXPECT_GE(x, 10);
                EXPECT_GE(y, 20);
            }
        }
    }
    // The position checks run only on lit pixels, so an empty picture would pass them; this count
    // rules that out.
    EXPECT_GT(lit, 200);
}

TEST_F(RenderingTest, ColourStringIsBlueGreenRed)
{
    // Pure red as the font dialog stores it: 0x0000FF.
    struct Case {
        const char* color;
        QRgb expected;
    } cases[] = {
        {"0x0000FF", qRgb(255, 0, 0)},
        {"0xFF0000", qRgb(0, 0, 255)},
        {"0x00FF00", qRgb(0, 255, 0)},
        {"0xFFFFFF", qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        const QString out = draw(QStringLiteral("DejaVu Sans"), QStringLiteral("\u2588\u2588\u2588"), 0,
                                 QString::fromLatin1(c.color), 48);
        ASSERT_FALSE(out.isEmpty());
        const QImage img = load(out);
        // The middle of the solid blocks carries the text colour.
        QRect ink;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The sum finds ink of all four colours. Brightness as used in other tests would
                // not: qGray() weighs blue with 5/32, so pure blue gives 39, under a limit of 128,
                // while its sum is 255.
                if (qRed(p) + qGreen(p) + qBlue(p) > 150)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(ink.isEmpty());
        // The centre is far from the edges, where JPEG mixes text and background; the remaining
        // loss has to fit in the tolerance of 6.
        const QRgb best = img.pixel(ink.center());
        EXPECT_NEAR(qRed(best), qRed(c.expected), 6);
        EXPECT_NEAR(qGreen(best), qGreen(c.expected), 6);
        EXPECT_NEAR(qBlue(best), qBlue(c.expected), 6);
    }
}

TEST_F(RenderingTest, EveryStyleLooksDifferent)
{
    const int styles[] = {0, 8, 12, 1, 2};
    QList<QImage> images;
    for (int style : styles) {
        const QString out = draw(QStringLiteral("DejaVu Sans"), QStringLiteral("Kestovan Title"), style);
        ASSERT_FALSE(out.isEmpty()) << style;
        images.append(load(out));
    }
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << "styles " << styles[i] << " and " << styles[j];
    }
}

TEST_F(RenderingTest, HeiAliasPaintsWithTheInstalledHeiFace)
{
    const QString text = QStringLiteral("超级U盘装机");
    const QString alias = draw(QStringLiteral("黑体"), text);
    const QString zenHei = draw(QStringLiteral("WenQuanYi Zen Hei"), text);
    const QString other = draw(QStringLiteral("Droid Sans Fallback"), text);
    ASSERT_FALSE(alias.isEmpty());
    ASSERT_FALSE(zenHei.isEmpty());
    EXPECT_EQ(bytes(alias), bytes(zenHei));
    // draw() returns an empty path when the face cannot be painted, as on a machine without it;
    // then there is nothing to compare.
    if (!other.isEmpty()) {
        EXPECT_NE(bytes(alias), bytes(other));
    }
}

TEST_F(RenderingTest, UninstalledFaceStopsAtTheFamilyAndWritesNothing)
{
    TraceCapture trace;
    const QString src = plainJpeg(QStringLiteral("src.jpg"), {80, 60}, qRgb(0, 0, 0));
    const QString dest = dir.filePath(QStringLiteral("dest.jpg"));
    EXPECT_FALSE(drawTextOnPicture(src, QStringLiteral("No Such Face Kestovan"), 27, QStringLiteral("0xFFFFFF"), 0,
                                   1, 1, 0, 0, QStringLiteral("x"), dest));
    EXPECT_FALSE(QFile::exists(dest));
    EXPECT_EQ(trace.lines(), kFullTrace.mid(0, 5));
    EXPECT_EQ(trace.lines().constLast(), QStringLiteral("hFormat=ok"));
}

TEST_F(RenderingTest, UnreadableSourceTracesTheFailure)
{
    struct Case {
        const char* name;
        QByteArray data; // empty with create false: no file
        bool create;
    } cases[] = {
        {"missing.jpg", {}, false},
        {"damaged.jpg", QByteArray("\xFF\xD8\xFF\xE0garbage", 11), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        const QString src = dir.filePath(QString::fromLatin1(c.name));
        if (c.create) {
            QFile f(src);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.data);
        }
        const QString dest = dir.filePath(QStringLiteral("never.jpg"));
        EXPECT_FALSE(drawTextOnPicture(src, QStringLiteral("黑体"), 27, QStringLiteral("0xFFFFFF"), 0, 1, 1, 0, 0,
                                       QStringLiteral("x"), dest));
        EXPECT_FALSE(QFile::exists(dest));
        // One line of the failure; before it, at most the decoder's own words.
        ASSERT_FALSE(trace.lines().isEmpty());
        for (qsizetype i = 0; i + 1 < trace.lines().size(); ++i)
            EXPECT_TRUE(trace.lines().at(i).startsWith(QStringLiteral("libjpeg:"))) << trace.lines().at(i).toStdString();
        EXPECT_TRUE(trace.lines().constLast().startsWith(QStringLiteral("hImage=失败 error=")));
        bool numeric = false;
        trace.lines().constLast().mid(QStringLiteral("hImage=失败 error=").size()).toInt(&numeric);
        EXPECT_TRUE(numeric);
    }
}

TEST_F(RenderingTest, PointsFollowThePictureResolution)
{
    // The same 20-point title is twice as tall on a 192 dpi picture as on a
    // 96 dpi one.
    auto inkHeight = [this](int dpi) {
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString src = dir.filePath(QStringLiteral("dpi%1.jpg").arg(dpi));
        EXPECT_TRUE(saveJpegFile(img, src, 100));
        const QString dest = dir.filePath(QStringLiteral("dpi%1-out.jpg").arg(dpi));
        EXPECT_TRUE(drawTextOnPicture(src, QStringLiteral("DejaVu Sans"), 20, QStringLiteral("0xFFFFFF"), 0, 0, 0, 0,
                                      0, QStringLiteral("\u2588"), dest));
        const QImage out = load(dest);
        int top = -1, bottom = -1;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (qGray(out.pixel(x, y)) > 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return bottom - top + 1;
    };
    const int normal = inkHeight(96);
    const int dense = inkHeight(192);
    EXPECT_GT(normal, 10);
    EXPECT_NEAR(dense, 2 * normal, 3);
}

TEST_F(RenderingTest, LongTitleIsNotWrappedWhenUnbounded)
{
    const QString out = draw(QStringLiteral("DejaVu Sans"), QStringLiteral("Kestovan Kestovan Kestovan Kestovan"), 0,
                             QStringLiteral("0xFFFFFF"), 27);
    ASSERT_FALSE(out.isEmpty());
    const QImage img = load(out);
    // One line: the ink reaches the right edge, and no ink lies below the
    // first line's height.
    bool rightEdge = false;
    // The title starts at x 10 in a picture 400 wide, and it has to be longer than the space left,
    // or the ink would not reach column 398.
    for (int y = 0; y < img.height(); ++y)
        rightEdge = rightEdge || qGray(img.pixel(img.width() - 2, y)) > 128;
    EXPECT_TRUE(rightEdge);
    for (int x = 0; x < img.width(); ++x)
        EXPECT_LT(qGray(img.pixel(x, 100)), 100) << x;
}

TEST_F(RenderingTest, EncoderIsChosenByExtension)
{
    struct Case {
        const char* ext;
        const char* encoder;
    } cases[] = {
        {"jpg", "image/jpeg"}, {".JPG", "image/jpeg"}, {".jfif", "image/jpeg"}, {"Jpe", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".bmp", "image/bmp"}, {"rle", "image/bmp"}, {".png", "image/png"},
        {".gif", "image/gif"}, {".tiff", "image/tiff"}, {".xyz", ""}, {".jp", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(encoderForExtension(QString::fromLatin1(c.ext)), QString::fromLatin1(c.encoder));
    }
}

TEST_F(RenderingTest, SaveWithEncoderWritesQuality100OnlyForKnownEncoders)
{
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    }
    const QString jpg = dir.filePath(QStringLiteral("best.JPG"));
    ASSERT_TRUE(saveWithEncoder(img, jpg));
    const platform::Result<QByteArray> q100 = encodeJpeg(img, 100);
    ASSERT_TRUE(q100);
    EXPECT_EQ(bytes(jpg), *q100);
    EXPECT_EQ(firstQuantValue(*q100), 1);

    const QString xyz = dir.filePath(QStringLiteral("picture.xyz"));
    EXPECT_FALSE(saveWithEncoder(img, xyz));
    EXPECT_FALSE(QFile::exists(xyz));
}

TEST_F(RenderingTest, ScalePictureFileStretchesAtDefaultQuality)
{
    // Left half red, right half blue, 1600x900: stretched to 800x600.
    QImage src(1600, 900, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 900; ++y) {
        for (int x = 0; x < 800; ++x)
            src.setPixel(x, y, qRgb(255, 0, 0));
    }
    const QString in = dir.filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(saveJpegFile(src, in, 90));
    const QString out = dir.filePath(QStringLiteral("Back.jpg"));
    ASSERT_TRUE(scalePictureFile(in, out, 800, 600));
    const QByteArray data = bytes(out);
    const JpegLayout layout = readJpegLayout(data);
    EXPECT_TRUE(layout.bootLoaderReadable());
    EXPECT_EQ(QSize(layout.width, layout.height), QSize(800, 600));

    const QImage img = load(out);
    EXPECT_GT(qRed(img.pixel(200, 300)), 230);
    EXPECT_LT(qBlue(img.pixel(200, 300)), 30);
    EXPECT_GT(qBlue(img.pixel(600, 300)), 230);

    // Saved at the encoder's default quality 75: the luminance table's first
    // entry is 16 scaled to 50 %.
    EXPECT_EQ(firstQuantValue(data), 8);

    // A picture of the target size is still rewritten.
    const QString again = dir.filePath(QStringLiteral("again.jpg"));
    ASSERT_TRUE(scalePictureFile(out, again, 800, 600));
    EXPECT_TRUE(QFile::exists(again));

    // Nothing to scale: no file.
    const QString none = dir.filePath(QStringLiteral("none.jpg"));
    EXPECT_FALSE(scalePictureFile(dir.filePath(QStringLiteral("missing.jpg")), none, 800, 600));
    EXPECT_FALSE(scalePictureFile(in, none, 0, 600));
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(RenderingTest, PictureSizeTextReadsTheSize)
{
    TraceCapture trace;
    double w = -1, h = -1;
    const QString jpg = plainJpeg(QStringLiteral("screen.jpg"), {800, 600}, qRgb(10, 20, 30));
    EXPECT_EQ(pictureSizeText(jpg, &w, &h), QStringLiteral("800x600"));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(trace.lines(), QStringList{QStringLiteral("800x600")});

    const QString big = plainJpeg(QStringLiteral("big.jpg"), {1024, 768}, qRgb(10, 20, 30));
    EXPECT_EQ(pictureSizeText(big, &w, &h), QStringLiteral("1024x768"));
    EXPECT_EQ(w, 1024);

    w = h = -1;
    EXPECT_EQ(pictureSizeText(dir.filePath(QStringLiteral("missing.jpg")), &w, &h), QStringLiteral("0x0"));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

} // namespace
