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

// Expected word for word when the content is none of the three types. A picture of a known type
// that fails to decode must bring a different message, which the last test checks against this
// text.
const QString kRefusal = QStringLiteral("您选择的图片不是bmp、jpg或png格式，请重新选择。");

// The size goes in as plain "1920x1080", without spaces, although the advice in the same sentence
// writes "800 x 600" with them. The tests compare the whole text, so both spellings matter.
QString Question(const char* size)
{
    return QStringLiteral("你选择了") + QString::fromLatin1(size)
        + QStringLiteral("分辨率图片，建议使用800 x 600分辨率的图片！\n\n单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。");
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. PngClaiming needs it
// because a changed header with its old checksum could be rejected for the checksum instead of the
// size.
quint32 Crc32(const QByteArray& data)
{
    // The register starts as all ones and is inverted at the end; PNG's CRC needs both.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= quint8(ch);
        // One round for each bit, lowest first. The factor 0u - (crc & 1u) is all ones when the
        // low bit is set and zero otherwise, so the polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width x height (its CRC correct), its pixel data
// those of a small picture: an oversized picture or a decompression bomb.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    const QString path = QDir::tempPath() + QStringLiteral("/kestovan-claim.png");
    // A real picture supplies valid chunks and pixel data; only the header is altered afterwards.
    Quarters(64, 48).save(path, "PNG");
    QByteArray png = FileBytes(path);
    QFile::remove(path);
    // Signature (8), then the IHDR chunk: length (4), "IHDR" (4), data (13), CRC (4).
    qToBigEndian(width, png.data() + 16);
    // The data of IHDR begins at 8 + 4 + 4 = 16 with the width, so the height follows at 20. PNG
    // stores both big-endian.
    qToBigEndian(height, png.data() + 20);
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, ending at 29, where the checksum itself stands. It has to be computed after both
    // sizes are written.
    qToBigEndian(Crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A minimal GIF picture (1 x 1).
QByteArray Gif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                          0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The length is passed explicitly because the data contains zero bytes, at which a length-less
    // constructor would stop.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Everything a refused or abandoned choice must leave as it was.
struct Snapshot {
    QImage preview;
    double width = 0, height = 0;
    bool custom = false;
    // Whole file contents rather than decoded pictures, so even encoding the same picture again
    // counts as a change.
    QByteArray background, titled;
    // The names in the temporary folder, so that a working copy left behind by a refused choice is
    // noticed.
    QStringList temporary;
    QRect bar, label;

    // Reads the state from the form and from its files at the moment of the call. Tests take it
    // after all their preparation and right before the choice, so a difference can only come from
    // the choice.
    static Snapshot of(TForm5& f)
    {
        Snapshot s;
        s.preview = PreviewImage(f);
        s.width = f.Settings().CustomWidth;
        s.height = f.Settings().CustomHeight;
        s.custom = f.CustomBackground();
        s.background = FileBytes(f.TempBackground());
        s.titled = FileBytes(f.TempBackgroundNew());
        s.temporary = FolderEntries(f.TempPath());
        s.bar = Control<EventLabel>(f, "img_Bar")->geometry();
        s.label = Control<EventLabel>(f, "lbl_grldrMenu")->geometry();
        return s;
    }
};

// Takes a second snapshot and compares it field by field. The checks are EXPECTs, so one run
// reports every field that changed.
void ExpectUnchanged(TForm5& f, const Snapshot& before)
{
    const Snapshot now = Snapshot::of(f);
    EXPECT_TRUE(SamePicture(now.preview, before.preview));
    // Exact comparison of doubles is right here: an untouched value is bit for bit the same.
    EXPECT_EQ(now.width, before.width);
    EXPECT_EQ(now.height, before.height);
    EXPECT_EQ(now.custom, before.custom);
    EXPECT_EQ(now.background, before.background);
    EXPECT_EQ(now.titled, before.titled);
    EXPECT_EQ(now.temporary, before.temporary);
    EXPECT_EQ(now.bar, before.bar);
    EXPECT_EQ(now.label, before.label);
}

// A picture whose size cannot be read gives the invalid QSize(), -1 x -1, so a comparison with any
// real size fails instead of passing by chance.
QSize SizeOf(const QString& path)
{
    QSize s;
    return ReadPictureSize(path, &s) ? s : QSize();
}

} // namespace

TEST(Backgrounds, TypeIsDecidedByContentNotByName)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        bool accepted;
    };
    // The accepted pictures are all 800x600, so no question about the size gets in the way.
    // "two.jpg" holds nothing but the two bytes a JPEG starts with, and that is not enough to be
    // taken for one.
    const Case cases[] = {
        {"jpeg.png", [](const QString& p) { WriteJpeg(p, Quarters(800, 600)); }, true},
        {"png.jpg", [](const QString& p) { WriteWithQt(p, Quarters(800, 600), "PNG"); }, true},
        {"bitmap.bmp", [](const QString& p) { WriteWithQt(p, Quarters(800, 600), "BMP"); }, true},
        {"picture.gif", [](const QString& p) { WriteBytes(p, Gif()); }, false},
        {"two.jpg", [](const QString& p) { WriteBytes(p, QByteArray("\xFF\xD8", 2)); }, false},
        {"empty.jpg", [](const QString& p) { WriteBytes(p, QByteArray()); }, false},
        // A named pipe nobody writes to: refused at once, the window does not wait on it.
        {"pipe.jpg", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own kit and window, so an accepted picture cannot affect the snapshot
        // of the next case.
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        TForm5& f = fx.form();
        const QString pic = fx.kit().root() + QLatin1Char('/') + QString::fromLatin1(c.name);
        c.write(pic);
        const Snapshot before = Snapshot::of(f);

        ChoosePicture(fx, pic);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        if (c.accepted) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_TRUE(f.CustomBackground());
            EXPECT_EQ(SizeOf(f.TempBackground()), QSize(800, 600));
            // The working background now is the chosen picture.
            const QImage back = Decoded(f.TempBackground());
            // The sample points lie 20 pixels in from opposite corners, well inside their
            // quarters. The tolerance of 12 allows for JPEG loss.
            EXPECT_LE(ColorDistance(back.pixelColor(20, 20), kQuarterTopLeft), 12);
            EXPECT_LE(ColorDistance(back.pixelColor(780, 580), kQuarterBottomRight), 12);
            EXPECT_TRUE(SamePicture(PreviewImage(f), BootDecoded(f.TempBackgroundNew())));
            // The temporary copies are gone again.
            EXPECT_EQ(FolderEntries(f.TempPath()), QStringList({QStringLiteral("Back.jpg"), QStringLiteral("Backnew.jpg")}));
        } else {
            // An ASSERT, because the following lines index the first message.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, kRefusal);
            EXPECT_EQ(shown[0].caption, QStringLiteral("自定义背景图片"));
            EXPECT_EQ(shown[0].icon, dlg::Icon::Information);
            EXPECT_EQ(shown[0].buttons, int(dlg::Ok));
            ExpectUnchanged(f, before);
        }
    }
}

TEST(Backgrounds, CancelledFileDialogChangesNothing)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const Snapshot before = Snapshot::of(fx.form());
    // An empty path stands for a file dialog closed without a choice.
    ChoosePicture(fx, QString());
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    ExpectUnchanged(fx.form(), before);
}

TEST(Backgrounds, TheTwoBootScreenSizesAreTakenAsTheyAre)
{
    struct Case {
        int width, height;
        // The preview is always 800x600, so a 300x10 bar shrinks with a larger screen: 300 * 800 /
        // 1024 = 234.4 and 10 * 600 / 768 = 7.8, both cut to whole pixels, give 234x7.
        QSize bar;
        // For 1024 the points are 12 * 800 / 1024 = 9.4, cut to 9. At 96 dpi that is 12 pixels, as
        // 12 points are 16.
        int labelPixels;  // font of the label: Trunc(12 * 800 / W) points
        // 394 * 800 / 1024 is 307.8, hence 308 in the second case.
        int textWidth;    // the boot font's widest title, shrunk to the preview
    };
    const Case cases[] = {
        {800, 600, {300, 10}, 16, 394},
        {1024, 768, {234, 7}, 12, 308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        TForm5& f = fx.form();
        // The expected label sizes in the table hold only for a 12 point menu font and the sample
        // kit's six titles, so both are checked first.
        ASSERT_EQ(f.Settings().MenuFontSize, 12);
        ASSERT_EQ(f.Settings().MenuTitleCount, 6);
        const QPoint barAt = Control<EventLabel>(f, "img_Bar")->pos();
        const QPoint labelAt = Control<EventLabel>(f, "lbl_grldrMenu")->pos();
        const QString pic = fx.kit().root() + QStringLiteral("/pick.jpg");
        WriteJpeg(pic, Quarters(c.width, c.height));

        ChoosePicture(fx, pic);
        EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
        EXPECT_EQ(f.Settings().CustomWidth, c.width);
        EXPECT_EQ(f.Settings().CustomHeight, c.height);
        EXPECT_TRUE(f.CustomBackground());
        // Decoded and encoded again, at the size it has.
        EXPECT_EQ(SizeOf(f.TempBackground()), QSize(c.width, c.height));
        // Different bytes show that the file was encoded anew and not merely copied.
        EXPECT_NE(FileBytes(f.TempBackground()), FileBytes(pic));
        EXPECT_EQ(SizeOf(f.TempBackgroundNew()), QSize(c.width, c.height));
        EXPECT_TRUE(SamePicture(PreviewImage(f), BootDecoded(f.TempBackgroundNew())));
        // Bar and menu stay where they were on the screen, sized for the new size.
        EXPECT_EQ(Control<EventLabel>(f, "img_Bar")->geometry(), QRect(barAt, c.bar));
        // The label shows the boot font's glyphs at the new scale.
        EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->pos(), labelAt);
        EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->size(), Control<EventLabel>(f, "lbl_grldrMenu")->pixmap().size());
        // The margin of 26 is well below the 86 pixels between the two widths, so a label left at
        // the old scale still fails.
        EXPECT_NEAR(Control<EventLabel>(f, "lbl_grldrMenu")->width(), c.textWidth, 26);
        EXPECT_EQ(Control<EventLabel>(f, "lbl_grldrMenu")->font().pixelSize(), c.labelPixels);
    }
}

TEST(Backgrounds, OtherSizesAskYesStretchesTo800x600)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    const QString pic = fx.kit().root() + QStringLiteral("/wide.png");
    WriteWithQt(pic, Quarters(1920, 1080), "PNG");

    // The answer must be queued before the choice, because the question is asked while
    // ChoosePicture runs.
    dlg::queueMessageAnswer(dlg::Yes);
    ChoosePicture(fx, pic);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, Question("1920x1080"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(shown[0].icon, dlg::Icon::Information);
    EXPECT_EQ(shown[0].buttons, int(dlg::Yes | dlg::No));

    // The settings take the size of the stretched picture, not the 1920x1080 of the chosen file.
    EXPECT_EQ(f.Settings().CustomWidth, 800);
    EXPECT_EQ(f.Settings().CustomHeight, 600);
    EXPECT_TRUE(f.CustomBackground());
    // Stretched over the whole picture, the aspect ratio not kept: every
    // corner shows its quarter.
    const QImage back = Decoded(f.TempBackground());
    ASSERT_EQ(back.size(), QSize(800, 600));
    // Each point lies 4 pixels from two edges (795 = 799 - 4, 595 = 599 - 4). Fitted with its
    // aspect ratio kept, the picture would be 800x450 and leave bands of 75 pixels above and
    // below, where these points would miss it.
    EXPECT_LE(ColorDistance(back.pixelColor(4, 4), kQuarterTopLeft), 12);
    EXPECT_LE(ColorDistance(back.pixelColor(795, 4), kQuarterTopRight), 12);
    EXPECT_LE(ColorDistance(back.pixelColor(4, 595), kQuarterBottomLeft), 12);
    EXPECT_LE(ColorDistance(back.pixelColor(795, 595), kQuarterBottomRight), 12);
    EXPECT_TRUE(SamePicture(PreviewImage(f), BootDecoded(f.TempBackgroundNew())));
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
        TForm5& f = fx.form();
        const QString pic = fx.kit().root() + QLatin1Char('/') + QString::fromLatin1(name);
        const bool jpeg = QString::fromLatin1(name).endsWith(QLatin1String(".jpg"));
        if (jpeg)
            WriteJpeg(pic, Quarters(800, 600));
        else
            WriteWithQt(pic, Quarters(800, 600), "PNG");
        // Orientation 6: the stored top row is the picture's right side.
        const QByteArray tiff = exifTiff(6, true);
        // The orientation is put into the finished file, so the stored pixels stay landscape and
        // only the tag asks for turning.
        WriteBytes(pic, jpeg ? withJpegExif(FileBytes(pic), tiff) : withPngExif(FileBytes(pic), tiff));

        dlg::queueMessageAnswer(dlg::Yes);
        ChoosePicture(fx, pic);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        // The question names the upright size, so the orientation has to be applied before the
        // size is judged. By its stored 800x600 the picture would be taken without asking.
        EXPECT_EQ(shown[0].text, Question("600x800"));
        const QImage back = Decoded(f.TempBackground());
        ASSERT_EQ(back.size(), QSize(800, 600));
        // Turned a quarter clockwise, the stored top left lands at the top right, the top right at
        // the bottom right, the bottom left at the top left and the bottom right at the bottom
        // left.
        EXPECT_LE(ColorDistance(back.pixelColor(795, 4), kQuarterTopLeft), 12);
        EXPECT_LE(ColorDistance(back.pixelColor(795, 595), kQuarterTopRight), 12);
        EXPECT_LE(ColorDistance(back.pixelColor(4, 4), kQuarterBottomLeft), 12);
        EXPECT_LE(ColorDistance(back.pixelColor(4, 595), kQuarterBottomRight), 12);
    }
}

TEST(Backgrounds, OtherSizesAskNoLeavesEverythingAsItWas)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    fx.doubleClick({300, 200}); // a titled preview to keep
    // Taken after the double click, so the titled picture is part of what must survive the answer
    // No.
    const Snapshot before = Snapshot::of(f);
    const QString pic = fx.kit().root() + QStringLiteral("/wide.jpg");
    WriteJpeg(pic, Quarters(1920, 1080));

    dlg::queueMessageAnswer(dlg::No);
    ChoosePicture(fx, pic);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, Question("1920x1080"));
    ExpectUnchanged(f, before);
}

TEST(Backgrounds, DesktopModeTakesAnyPictureUnchangedWithoutTitle)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    TForm5& f = fx.form();
    fx.click(CheckBoxPoint(f, Control<QCheckBox>(f, "chk_PEbackground")));
    // Without this mode the same choice would lead to the question about the size, and the checks
    // below would mean nothing.
    ASSERT_TRUE(f.DesktopMode());
    const QByteArray background = FileBytes(f.TempBackground());
    const QString pic = fx.kit().root() + QStringLiteral("/wide.jpg");
    WriteJpeg(pic, Quarters(1920, 1080));

    ChoosePicture(fx, pic);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    // A JPEG is taken over byte for byte, whatever its size; no question appears even at
    // 1920x1080.
    EXPECT_EQ(FileBytes(f.TempDesktopNew()), FileBytes(pic));
    // The desktop picture leaves the boot screen's size and background alone.
    EXPECT_EQ(f.Settings().CustomWidth, 800);
    EXPECT_FALSE(f.CustomBackground());
    EXPECT_EQ(FileBytes(f.TempBackground()), background);
    EXPECT_FALSE(QFile::exists(f.TempBackgroundNew()));
    // The preview shows the picture, its corners in their colours and no
    // white title anywhere.
    const QImage shown = PreviewImage(f);
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(ColorDistance(shown.pixelColor(2, 2), kQuarterTopLeft), 12);
    EXPECT_LE(ColorDistance(shown.pixelColor(shown.width() - 3, shown.height() - 3), kQuarterBottomRight), 12);
    int white = 0;
    // Counts near-white pixels, each true comparison adding one. The distance of 60 also catches
    // the softened edges of letters. The check relies on none of the four quarter colours being
    // that close to white.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += ColorDistance(shown.pixelColor(x, y), Qt::white) < 60;
    EXPECT_EQ(white, 0);

    // A PNG becomes a JPEG of its own size.
    const QString png = fx.kit().root() + QStringLiteral("/desk.png");
    WriteWithQt(png, Quarters(1000, 500), "PNG");
    // A second choice in the same window replaces the desktop picture of the first.
    ChoosePicture(fx, png);
    EXPECT_TRUE(IsJpegFile(f.TempDesktopNew()));
    EXPECT_EQ(SizeOf(f.TempDesktopNew()), QSize(1000, 500));
}

TEST(Backgrounds, PicturesThatCannotBeDecodedChangeNothing)
{
    struct Case {
        const char* name;
        // Called only when its case runs, so the bytes are made just before they are written.
        std::function<QByteArray()> bytes;
    };
    // Every entry still begins like a picture of an accepted type, so it passes the check by
    // content and fails only later, at its size or its data.
    const Case cases[] = {
        {"truncated.png", [] {
             const QString p = QDir::tempPath() + QStringLiteral("/kestovan-full.png");
             Quarters(800, 600).save(p, "PNG");
             const QByteArray b = FileBytes(p);
             QFile::remove(p);
             // Half the file keeps the signature and the header with the true size; just the pixel
             // data ends early.
             return b.left(b.size() / 2);
         }},
        {"damaged.png", [] {
             // Claims the size the picture really has, so the header is valid and the damage below
             // is the only reason to fail.
             QByteArray b = PngClaiming(64, 48);
             // Skips the four letters of the chunk type to reach the first byte of its data.
             const qsizetype data = b.indexOf("IDAT") + 4;
             // XOR with a value other than zero changes the byte whatever it was, so the damage is
             // certain.
             b[data + 6] = char(b[data + 6] ^ 0x5A); // pixel data whose CRC no longer matches
             return b;
         }},
        {"oversized.png", [] { return PngClaiming(20000, 20000); }},   // 400 million pixels
        {"bomb.png", [] { return PngClaiming(30000, 3334); }},        // above 64 million
        {"truncated.jpg", [] {
             const QString p = QDir::tempPath() + QStringLiteral("/kestovan-full.jpg");
             WriteJpeg(p, Quarters(800, 600));
             const QByteArray b = FileBytes(p);
             QFile::remove(p);
             return b.left(b.size() / 2);
         }},
        {"header-only.bmp", [] { return QByteArray("BM\x10\0\0\0\0\0\0\0", 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        TForm5& f = fx.form();
        // Puts a title on the preview first, so the comparison also covers the titled picture.
        fx.doubleClick({300, 200});
        const Snapshot before = Snapshot::of(f);
        const QString pic = fx.kit().root() + QLatin1Char('/') + QString::fromLatin1(c.name);
        WriteBytes(pic, c.bytes());

        ChoosePicture(fx, pic);
        const QList<dlg::Shown> shown = dlg::takeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        // The message names the file that failed, unlike the general refusal for a wrong type.
        EXPECT_TRUE(shown[0].text.contains(pic)) << shown[0].text.toStdString();
        EXPECT_NE(shown[0].text, kRefusal);
        EXPECT_EQ(shown[0].caption, QStringLiteral("自定义背景图片"));
        // A failed decode is reported as an error, while a wrong type only brings an information
        // box.
        EXPECT_EQ(shown[0].icon, dlg::Icon::Error);
        ExpectUnchanged(f, before);
    }
}
