// Choosing a background picture through the button: the type by content,
// the two boot screen sizes taken as they are, the question for any other
// size, the WinPE desktop picture, and pictures that cannot be decoded.
#include "controls.h"
#include "editor_helpers.h"

#include "gui/controls/EventLabel.h"
#include "core/pictures/Pictures.h"
#include "gui/controls/Dialogs.h"
#include "jpegbytes.h"
#include "pngbytes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dlg = platform::dialogs;

namespace {

// Shown when the content is none of the three types. A picture of the right type that fails to
// decode must give a different text, so the last test checks against this one too.
const QString kRefusal = QStringLiteral("您选择的图片不是bmp、jpg或png格式，请重新选择。");

// The size is the one the picture has when seen upright, written as width x height, so a turned
// 800 x 600 photo asks about 600x800.
QString sizeQuestion(const char* size)
{
    return QStringLiteral("你选择了") + QString::fromLatin1(size)
        + QStringLiteral("分辨率图片，建议使用800 x 600分辨率的图片！\n\n单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。");
}

// The CRC-32 that PNG chunks use, one bit at a time from the low end. 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is mixed in only for a set bit.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width x height (its CRC correct), its pixel data
// those of a small picture: an oversized picture or a decompression bomb.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    const QString path = QDir::tempPath() + QStringLiteral("/kestovan-claim.png");
    // Only the header is patched later, so the file keeps the compressed data of 64 x 48 pixels
    // whatever size it claims.
    quarters(64, 48).save(path, "PNG");
    QByteArray png = fileBytes(path);
    QFile::remove(path);
    // Signature (8), then the IHDR chunk: length (4), "IHDR" (4), data (13), CRC (4).
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The CRC covers the chunk type and its data but not the length: 4 + 13 = 17 bytes from offset
    // 12. It is stored right behind them at 12 + 17 = 29, and must be computed after both sizes
    // are written.
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A minimal GIF picture (1 x 1).
QByteArray gif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                          0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The length is passed explicitly because the table contains zero bytes, at which a plain C
    // string would end.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Everything a refused or abandoned choice must leave as it was.
struct Snapshot {
    QImage preview;
    double width = 0, height = 0;
    bool custom = false;
    QByteArray background, titled;
    QStringList temporary;
    QRect bar, label;

    static Snapshot of(MainWindow& f)
    {
        Snapshot s;
        s.preview = previewImage(f);
        s.width = f.settings().customWidth;
        s.height = f.settings().customHeight;
        s.custom = f.customBackground();
        s.background = fileBytes(f.tempBackground());
        s.titled = fileBytes(f.tempBackgroundNew());
        // The folder listing shows temporary files left behind, which comparing the contents of
        // the two known files would miss.
        s.temporary = folderEntries(f.tempPath());
        s.bar = control<EventLabel>(f, "img_Bar")->geometry();
        s.label = control<EventLabel>(f, "lbl_grldrMenu")->geometry();
        return s;
    }
};

// Takes a second snapshot and compares it field by field. The checks are EXPECT, so one run
// reports everything that differs and not just the first field.
void expectUnchanged(MainWindow& f, const Snapshot& before)
{
    const Snapshot now = Snapshot::of(f);
    EXPECT_TRUE(samePicture(now.preview, before.preview));
    EXPECT_EQ(now.width, before.width);
    EXPECT_EQ(now.height, before.height);
    EXPECT_EQ(now.custom, before.custom);
    EXPECT_EQ(now.background, before.background);
    EXPECT_EQ(now.titled, before.titled);
    EXPECT_EQ(now.temporary, before.temporary);
    EXPECT_EQ(now.bar, before.bar);
    EXPECT_EQ(now.label, before.label);
}

// An unreadable header gives the invalid size -1 x -1, which is unequal to every real size the
// tests expect.
QSize sizeOf(const QString& path)
{
    QSize s;
    return readPictureSize(path, &s) ? s : QSize();
}

} // namespace

TEST(Backgrounds, TypeIsDecidedByContentNotByName)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        bool accepted;
    };
    // The first two names contradict their content. two.jpg holds two of the three signature bytes
    // that mark a JPEG, so it must be refused just like the empty file.
    const Case cases[] = {
        {"jpeg.png", [](const QString& p) { writeJpeg(p, quarters(800, 600)); }, true},
        {"png.jpg", [](const QString& p) { writeWithQt(p, quarters(800, 600), "PNG"); }, true},
        {"bitmap.bmp", [](const QString& p) { writeWithQt(p, quarters(800, 600), "BMP"); }, true},
        {"picture.gif", [](const QString& p) { writeBytesTo(p, gif()); }, false},
        {"two.jpg", [](const QString& p) { writeBytesTo(p, QByteArray("\xFF\xD8", 2)); }, false},
        {"empty.jpg", [](const QString& p) { writeBytesTo(p, QByteArray()); }, false},
        // A named pipe nobody writes to: refused at once, the window does not wait on it.
        {"pipe.jpg", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so a picture accepted in one does not count as the custom
        // background of the next.
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        MainWindow& f = fx.form();
        const QString pic = fx.kit().root() + QLatin1Char('/') + QString::fromLatin1(c.name);
        c.write(pic);
        // Taken after the picture is written and before it is chosen, so any difference found
        // later comes from the choice itself.
        const Snapshot before = Snapshot::of(f);

        choosePicture(fx, pic);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        if (c.accepted) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_TRUE(f.customBackground());
            EXPECT_EQ(sizeOf(f.tempBackground()), QSize(800, 600));
            // The working background now is the chosen picture.
            const QImage back = decoded(f.tempBackground());
            // JPEG is lossy, so colours are compared with a tolerance of 12. The two points lie
            // well inside opposite quarters, away from the edges where colours blend.
            EXPECT_LE(colorDistance(back.pixelColor(20, 20), kQuarterTopLeft), 12);
            EXPECT_LE(colorDistance(back.pixelColor(780, 580), kQuarterBottomRight), 12);
            // The preview is compared with the titled picture, Backnew.jpg, and not with the plain
            // background.
            EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
            // The temporary copies are gone again.
            EXPECT_EQ(folderEntries(f.tempPath()), QStringList({QStringLiteral("Back.jpg"), QStringLiteral("Backnew.jpg")}));
        } else {
            // An ASSERT, because shown[0] below must not be read from an empty list.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, kRefusal);
            EXPECT_EQ(shown[0].caption, QStringLiteral("自定义背景图片"));
            EXPECT_EQ(shown[0].icon, dlg::Icon::Information);
            EXPECT_EQ(shown[0].buttons, int(dlg::Ok));
            expectUnchanged(f, before);
        }
    }
}

TEST(Backgrounds, CancelledFileDialogChangesNothing)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const Snapshot before = Snapshot::of(fx.form());
    // An empty path stands for the cancelled dialog.
    choosePicture(fx, QString());
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    expectUnchanged(fx.form(), before);
}

TEST(Backgrounds, TheTwoBootScreenSizesAreTakenAsTheyAre)
{
    struct Case {
        int width, height;
        QSize bar;
        int labelPixels;  // font of the label: Trunc(12 * 800 / W) points
        int textWidth;    // the boot font's widest title, shrunk to the preview
    };
    // The second row is the first scaled by 800 / 1024: 300 gives 234.4 and 10 gives 7.8, cut to
    // 234 and 7, while 394 gives 307.8, taken as 308. The font is 12 * 800 / 1024 = 9.375, cut to
    // 9 points, which is 12 pixels at 96 dpi; 12 points are 16 pixels.
    const Case cases[] = {
        {800, 600, {300, 10}, 16, 394},
        {1024, 768, {234, 7}, 12, 308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        MainWindow& f = fx.form();
        // The widths and font sizes in the table hold only for a 12 point menu with these six
        // titles, so the test stops here if the fixture starts with other values.
        ASSERT_EQ(f.settings().menuFontSize, 12);
        ASSERT_EQ(f.settings().menuTitleCount, 6);
        // Both positions are read before the choice, because the checks below expect them to
        // survive it while the sizes change.
        const QPoint barAt = control<EventLabel>(f, "img_Bar")->pos();
        const QPoint labelAt = control<EventLabel>(f, "lbl_grldrMenu")->pos();
        const QString pic = fx.kit().root() + QStringLiteral("/pick.jpg");
        writeJpeg(pic, quarters(c.width, c.height));

        choosePicture(fx, pic);
        EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
        EXPECT_EQ(f.settings().customWidth, c.width);
        EXPECT_EQ(f.settings().customHeight, c.height);
        EXPECT_TRUE(f.customBackground());
        // Decoded and encoded again, at the size it has.
        EXPECT_EQ(sizeOf(f.tempBackground()), QSize(c.width, c.height));
        // Equal bytes would mean the file was merely copied; the background has to be encoded anew
        // even when its size already fits.
        EXPECT_NE(fileBytes(f.tempBackground()), fileBytes(pic));
        EXPECT_EQ(sizeOf(f.tempBackgroundNew()), QSize(c.width, c.height));
        EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
        // Bar and menu stay where they were on the screen, sized for the new size.
        EXPECT_EQ(control<EventLabel>(f, "img_Bar")->geometry(), QRect(barAt, c.bar));
        // The label shows the boot font's glyphs at the new scale.
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->pos(), labelAt);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->size(), control<EventLabel>(f, "lbl_grldrMenu")->pixmap().size());
        // The tolerance of 26 allows 368 to 420 for the first case and 282 to 334 for the second.
        // The ranges do not overlap, so a label left at the wrong scale still fails.
        EXPECT_NEAR(control<EventLabel>(f, "lbl_grldrMenu")->width(), c.textWidth, 26);
        EXPECT_EQ(control<EventLabel>(f, "lbl_grldrMenu")->font().pixelSize(), c.labelPixels);
    }
}

TEST(Backgrounds, OtherSizesAskYesStretchesTo800x600)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QString pic = fx.kit().root() + QStringLiteral("/wide.png");
    writeWithQt(pic, quarters(1920, 1080), "PNG");

    // The answer is queued before the picture is chosen, since the question comes up inside
    // choosePicture.
    dlg::queueMessageAnswer(dlg::Yes);
    choosePicture(fx, pic);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, sizeQuestion("1920x1080"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[0].icon, dlg::Icon::Information);
    EXPECT_EQ(shown[0].buttons, int(dlg::Yes | dlg::No));

    // The settings take the size of the generated picture, not the 1920 x 1080 of the chosen one.
    EXPECT_EQ(f.settings().customWidth, 800);
    EXPECT_EQ(f.settings().customHeight, 600);
    EXPECT_TRUE(f.customBackground());
    // Stretched over the whole picture, the aspect ratio not kept: every
    // corner shows its quarter.
    const QImage back = decoded(f.tempBackground());
    // Fitted with its ratio kept, 1920 x 1080 would fill only 800 x 450, and row 4 or row 595
    // would fall outside it. The size is asserted first because the points below need a picture
    // this large.
    ASSERT_EQ(back.size(), QSize(800, 600));
    EXPECT_LE(colorDistance(back.pixelColor(4, 4), kQuarterTopLeft), 12);
    EXPECT_LE(colorDistance(back.pixelColor(795, 4), kQuarterTopRight), 12);
    EXPECT_LE(colorDistance(back.pixelColor(4, 595), kQuarterBottomLeft), 12);
    EXPECT_LE(colorDistance(back.pixelColor(795, 595), kQuarterBottomRight), 12);
    EXPECT_TRUE(samePicture(previewImage(f), bootDecoded(f.tempBackgroundNew())));
}

// A phone's portrait photo stores its pixels landscape with an EXIF
// orientation: it is adopted upright (600x800, so the question comes), for
// JPEG and PNG alike.
TEST(Backgrounds, PhonePhotosAreAdoptedUpright)
{
    for (const char* name : {"portrait.jpg", "portrait.png"}) {
        SCOPED_TRACE(name);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        MainWindow& f = fx.form();
        const QString pic = fx.kit().root() + QLatin1Char('/') + QString::fromLatin1(name);
        const bool jpeg = QString::fromLatin1(name).endsWith(QLatin1String(".jpg"));
        // The pixels are stored as 800 x 600 first; the EXIF block is then put into the finished
        // file, so nothing but the orientation tells that the photo is upright.
        if (jpeg)
            writeJpeg(pic, quarters(800, 600));
        else
            writeWithQt(pic, quarters(800, 600), "PNG");
        // Orientation 6: the stored top row is the picture's right side.
        const QByteArray tiff = exifTiff(6, true);
        writeBytesTo(pic, jpeg ? withJpegExif(fileBytes(pic), tiff) : withPngExif(fileBytes(pic), tiff));

        dlg::queueMessageAnswer(dlg::Yes);
        choosePicture(fx, pic);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        // Were the orientation ignored, the stored 800 x 600 would pass as a boot screen size and
        // no question would come. The text therefore shows that the turn happens before the size
        // is judged.
        EXPECT_EQ(shown[0].text, sizeQuestion("600x800"));
        const QImage back = decoded(f.tempBackground());
        ASSERT_EQ(back.size(), QSize(800, 600));
        // Orientation 6 is a quarter turn clockwise: the stored top left goes to the top right,
        // the top right to the bottom right, the bottom left to the top left and the bottom right
        // to the bottom left. The stretch to 800 x 600 afterwards keeps each colour in its corner.
        EXPECT_LE(colorDistance(back.pixelColor(795, 4), kQuarterTopLeft), 12);
        EXPECT_LE(colorDistance(back.pixelColor(795, 595), kQuarterTopRight), 12);
        EXPECT_LE(colorDistance(back.pixelColor(4, 4), kQuarterBottomLeft), 12);
        EXPECT_LE(colorDistance(back.pixelColor(4, 595), kQuarterBottomRight), 12);
    }
}

TEST(Backgrounds, OtherSizesAskNoLeavesEverythingAsItWas)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    fx.doubleClick({300, 200}); // a titled preview to keep
    const Snapshot before = Snapshot::of(f);
    const QString pic = fx.kit().root() + QStringLiteral("/wide.jpg");
    writeJpeg(pic, quarters(1920, 1080));

    dlg::queueMessageAnswer(dlg::No);
    choosePicture(fx, pic);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, sizeQuestion("1920x1080"));
    // The background, the settings and the geometry must stay, and so must the titled picture made
    // by the double click.
    expectUnchanged(f, before);
}

TEST(Backgrounds, DesktopModeTakesAnyPictureUnchangedWithoutTitle)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    fx.click(checkBoxPoint(f, control<QCheckBox>(f, "chk_PEbackground")));
    // Everything below depends on this mode; without it the 1920 x 1080 picture would bring up the
    // size question.
    ASSERT_TRUE(f.desktopMode());
    // Kept to show that the desktop picture goes to a file of its own and leaves the boot
    // background alone.
    const QByteArray background = fileBytes(f.tempBackground());
    const QString pic = fx.kit().root() + QStringLiteral("/wide.jpg");
    writeJpeg(pic, quarters(1920, 1080));

    choosePicture(fx, pic);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    // A JPEG is taken over byte for byte, neither resized nor encoded again.
    EXPECT_EQ(fileBytes(f.tempDesktopNew()), fileBytes(pic));
    EXPECT_EQ(f.settings().customWidth, 800);
    EXPECT_FALSE(f.customBackground());
    EXPECT_EQ(fileBytes(f.tempBackground()), background);
    EXPECT_FALSE(QFile::exists(f.tempBackgroundNew()));
    // The preview shows the picture, its corners in their colours and no
    // white title anywhere.
    const QImage shown = previewImage(f);
    // A null picture would have no pixels to visit, and the count of white ones below would be
    // zero without proving anything.
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(colorDistance(shown.pixelColor(2, 2), kQuarterTopLeft), 12);
    EXPECT_LE(colorDistance(shown.pixelColor(shown.width() - 3, shown.height() - 3), kQuarterBottomRight), 12);
    int white = 0;
    // Every pixel is visited, as the title could be anywhere. The distance of 60 also counts
    // pixels that are nearly white, and each comparison adds 0 or 1 to the sum.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += colorDistance(shown.pixelColor(x, y), Qt::white) < 60;
    EXPECT_EQ(white, 0);

    // A PNG becomes a JPEG of its own size.
    const QString png = fx.kit().root() + QStringLiteral("/desk.png");
    // 1000 x 500 is no boot screen size, so the check of the result also shows that this mode does
    // not stretch the picture.
    writeWithQt(png, quarters(1000, 500), "PNG");
    choosePicture(fx, png);
    EXPECT_TRUE(isJpegFile(f.tempDesktopNew()));
    EXPECT_EQ(sizeOf(f.tempDesktopNew()), QSize(1000, 500));
}

TEST(Backgrounds, PicturesThatCannotBeDecodedChangeNothing)
{
    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
    };
    // Each file begins like one of the accepted types, so it passes the type test and has to fail
    // later. The bomb claims 30000 x 3334 = 100,020,000 pixels. The BMP is given its length of 10
    // explicitly because it contains zero bytes.
    const Case cases[] = {
        {"truncated.png", [] {
             const QString p = QDir::tempPath() + QStringLiteral("/kestovan-full.png");
             quarters(800, 600).save(p, "PNG");
             const QByteArray b = fileBytes(p);
             QFile::remove(p);
             // The first half keeps the signature and the header, so the size is readable and only
             // the pixel data ends too early.
             return b.left(b.size() / 2);
         }},
        {"damaged.png", [] {
             // Claiming the real size, 64 x 48, gives an intact PNG, so the byte changed below is
             // its only damage.
             QByteArray b = pngClaiming(64, 48);
             // The chunk data begins right after the four letters of its type. Offset 6 lies
             // behind the two-byte zlib header, within the compressed stream, and XOR with a value
             // other than zero is certain to change the byte.
             const qsizetype data = b.indexOf("IDAT") + 4;
             b[data + 6] = char(b[data + 6] ^ 0x5A); // pixel data whose CRC no longer matches
             return b;
         }},
        {"oversized.png", [] { return pngClaiming(20000, 20000); }},   // 400 million pixels
        {"bomb.png", [] { return pngClaiming(30000, 3334); }},        // above 64 million
        {"truncated.jpg", [] {
             const QString p = QDir::tempPath() + QStringLiteral("/kestovan-full.jpg");
             writeJpeg(p, quarters(800, 600));
             const QByteArray b = fileBytes(p);
             QFile::remove(p);
             return b.left(b.size() / 2);
         }},
        {"header-only.bmp", [] { return QByteArray("BM\x10\0\0\0\0\0\0\0", 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        MainWindow& f = fx.form();
        // The double click puts a title into the preview first, so the snapshot also covers a
        // titled picture that a failed choice could spoil.
        fx.doubleClick({300, 200});
        const Snapshot before = Snapshot::of(f);
        const QString pic = fx.kit().root() + QLatin1Char('/') + QString::fromLatin1(c.name);
        writeBytesTo(pic, c.bytes());

        choosePicture(fx, pic);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        // The message has to name the file. Its whole text is printed if the path is not in it.
        EXPECT_TRUE(shown[0].text.contains(pic)) << shown[0].text.toStdString();
        EXPECT_NE(shown[0].text, kRefusal);
        EXPECT_EQ(shown[0].caption, QStringLiteral("自定义背景图片"));
        // A file that cannot be decoded is reported as an error, whereas an unsupported type in
        // the first test gets the information icon under the same caption.
        EXPECT_EQ(shown[0].icon, dlg::Icon::Error);
        expectUnchanged(f, before);
    }
}
