// The boot screen is the judge: each case gives the sample kit a menu, edits
// it through the real window, saves it with the real save, boots the saved
// theme and menu in QEMU with the kit's own loader (GRUB4DOS: the saved
// MENU.LST as menu.lst byte for byte but for its timeout line, left out so
// the screen stands still; the saved archive where its gfxmenu line points;
// our own boot screen program) and compares the settled boot screen with the
// editor's own 800x600 preview of the same state: the background away from the text and the selection mark within 8
// per channel, the timeout bar's rectangle, the menu text's bounding box
// within 2 pixels and in the chosen colour; over the whole picture at most
// 0.5% of the pixels outside the selection mark off by more than 8 and none
// of the menu text's. The figures of every case are printed and written to
// boot_check_test.out/figures.txt; a failing case leaves its pictures (boot
// screen, preview, difference) there too. The sample kit also boots with
// isolinux and gfxboot.c32, and a GBK menu with its UTF-8 twin: each pair of
// frames must be equal.
#include "controls.h"
#include "archives.h"
#include "editor_helpers.h"

#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "boot/CheckMenus.h"
#include "core/formats/BootFont.h"
#include "core/formats/MenuFile.h"
#include "core/pictures/BootMenu.h"
#include "gui/controls/EventLabel.h"
#include "core/session/PreviewFont.h"
#include "gui/controls/Dialogs.h"
#include "core/formats/ThemeConfig.h"
#include "core/formats/BootFont.h"

#include <QCheckBox>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace dlg = platform::dialogs;

namespace {

const QString kHei = QStringLiteral("WenQuanYi Zen Hei");
constexpr int kBackgroundTolerance = 8;
constexpr int kTextTolerance = 2;

// The figures and pictures of this run only: emptied on first use.
QString outFolder()
{
    const QString dir = QDir::currentPath() + QStringLiteral("/boot_check_test.out");
    static const bool emptied = QDir(dir).removeRecursively();
    static_cast<void>(emptied);
    QDir().mkpath(dir);
    return dir;
}

void record(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    QFile f(outFolder() + QStringLiteral("/figures.txt"));
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write(line.toUtf8() + '\n');
}

struct JpegErrorJump {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// A JPEG decoded the way the boot loader's decoder does it: chroma
// upsampled by repeating samples, not by interpolation.
QImage decodeLikeTheBootLoader(const QByteArray& bytes)
{
    jpeg_decompress_struct cinfo{};
    JpegErrorJump err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrorJump*>(c->err)->jump, 1); };
    QImage img;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    img = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = img.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return img.convertToFormat(QImage::Format_RGB32);
}

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QString rectText(const QRect& r)
{
    return r.isNull() ? QStringLiteral("none")
                      : QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Pixels of img inside area in the text colour (within tolerance) that the
// plain background does not have there.
QRect textBox(const QImage& img, const QImage& back, const QRect& area, QRgb color, int* count)
{
    QRect box;
    int n = 0;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (distance(p, color) <= kBackgroundTolerance && distance(p, back.pixel(x, y)) > 40) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
        }
    }
    if (count)
        *count = n;
    return box;
}

// Pixels of img inside area, but not inside skip, that differ from the plain
// background by more than the tolerance in some channel.
QRect changedBox(const QImage& img, const QImage& back, const QRect& area, const QRect& skip)
{
    QRect box;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (!skip.contains(x, y) && distance(img.pixel(x, y), back.pixel(x, y)) > kBackgroundTolerance)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool near(const QRect& a, const QRect& b, int tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// How many checks of the running test have failed so far.
int failedParts()
{
    const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i)
        n += r->GetTestPartResult(i).failed() ? 1 : 0;
    return n;
}

// A second boot of the same saved theme whose frame must equal the first:
// the sample kit with isolinux, a GBK menu as its UTF-8 twin.
enum class Twin { None, Isolinux, Utf8Menu };

struct BootCase {
    const char* name;
    std::function<void(FormFixture&)> edit;
    // Gives the kit's MENU.LST and gfba (the sample kit's menu bytes) another
    // menu before the window starts; none keeps the sample kit's.
    std::function<QByteArray(const QByteArray&)> menu = {};
    Twin twin = Twin::None;
};

// The grldr the boot check boots with; a failure says where it was looked for.
platform::Result<QString> grldrPath()
{
    return boot::findGrldr(QString::fromUtf8(KESTOVAN_GRLDR_DEFAULT));
}

// Boots a disc image until the screen settles and accept takes it.
boot::BootMachine::Wait bootSettled(const boot::BootTools& tools, const QString& iso,
                                 const std::function<bool(const QImage&)>& accept)
{
    boot::BootMachine machine;
    if (const platform::Result<void> started = machine.start(tools, iso); !started) {
        boot::BootMachine::Wait w;
        w.error = started.error();
        return w;
    }
    boot::BootMachine::Wait w = machine.waitForScreen(30000, accept);
    machine.stop();
    return w;
}

// What a person does to save: OK to the opening message, No to the closing
// question (the window stays open).
void clickSave(FormFixture& fx)
{
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::No);
    fx.click(fx.centerOf(control<EventLabel>(fx.form(), "img_SaveSetting")));
    waitForSaveEnd(fx.form());
}

void chooseMenuFont(FormFixture& fx, double points, const QColor& color)
{
    FontChoice f;
    f.family = kHei;
    f.pointSize = points;
    f.color = color;
    dlg::queueFont(f);
    fx.click(clientCenter(fx.form(), control<EventLabel>(fx.form(), "img_MenuFont")));
}

QRgb menuColor(MainWindow& f)
{
    quint32 v = 0;
    const QString text = f.settings().menuTextColor; // "0x" + BBGGRR
    v = text.mid(2).toUInt(nullptr, 16);
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

class BootCheck : public ::testing::TestWithParam<BootCase> {
protected:
    static void SetUpTestSuite()
    {
        const boot::BootTools tools = boot::findBootTools();
        if (!tools.canBootLoader())
            GTEST_SKIP() << "missing: " << tools.missingForLoader().join(QStringLiteral(", ")).toStdString();
    }
};

// A pixel on a sharp edge of text painted into the picture (the title): its
// neighbours span more than 100 in some channel. Decoders round such edges
// differently.
bool onSharpEdge(const QImage& img, int x, int y)
{
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(std::clamp(x + dx, 0, img.width() - 1), std::clamp(y + dy, 0, img.height() - 1));
            const QRgb c = img.pixel(p);
            const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
            }
        }
    }
    return hi[0] - lo[0] > 100 || hi[1] - lo[1] > 100 || hi[2] - lo[2] > 100;
}

// The figures of one comparison of the boot screen with a picture of the
// same state.
struct Figures {
    int differing = 0; // background pixels away from text and bar off by more than 8
    QRect where;       // their bounding box
    int onEdges = 0;   // pixels off by more than 8 on the sharp edges of text painted into the picture
    int worstOnEdges = 0;
    QRect bar;         // the bar on the boot screen
    QRect text;        // the menu text in the chosen colour on the boot screen
    int textPixels = 0;
    QImage diff;       // the difference: grey by amount, red where over 8
    QRect textZone;    // where the menu text lies on either picture, with a margin
};

// Compares shot (the boot screen, in the picture's pixels) with picture, the
// same state without menu and bar (back), expecting the bar at bar and the
// text inside textArea.
Figures compare(const QImage& shot, const QImage& picture, const QImage& back, const QRect& bar, const QRect& textArea,
                const QRect& pictureText, QRgb color, const QRect& mark = QRect())
{
    Figures r;
    // Not far to the left: the marks of more entries lie left of the menu.
    r.text = textBox(shot, back, textArea.adjusted(-8, -40, 200, 80), color, &r.textPixels);
    const QRect textZone = (pictureText | r.text).adjusted(-10, -10, 10, 10);
    r.textZone = textZone;
    r.bar = changedBox(shot, back, bar.adjusted(-30, -30, 30, 30), textZone);
    r.diff = QImage(shot.size(), QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int d = distance(shot.pixel(x, y), picture.pixel(x, y));
            const int g = std::min(255, d * 8);
            r.diff.setPixel(x, y, qRgb(g, g, g));
            if (textZone.contains(x, y) || mark.contains(x, y) || bar.adjusted(-1, -1, 1, 1).contains(x, y)
                || r.bar.adjusted(-1, -1, 1, 1).contains(x, y))
                continue;
            if (d > kBackgroundTolerance && onSharpEdge(picture, x, y)) {
                ++r.onEdges;
                r.worstOnEdges = std::max(r.worstOnEdges, d);
                continue;
            }
            if (d > kBackgroundTolerance) {
                ++r.differing;
                r.where |= QRect(x, y, 1, 1);
                r.diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return r;
}

// The boot screen against the preview over the whole picture, leaving out
// the selection mark (skip).
struct Whole {
    int counted = 0;
    int differing = 0;
    QRect where;
    int textPixels = 0;    // pixels in the text colour on either picture
    int textDiffering = 0; // of those, off by more than 8
};

Whole compareWhole(const QImage& shot, const QImage& preview, const QImage& back, const QRect& skip, QRgb color)
{
    Whole w;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            ++w.counted;
            const QRgb a = shot.pixel(x, y);
            const QRgb b = preview.pixel(x, y);
            const bool off = distance(a, b) > kBackgroundTolerance;
            if (off) {
                ++w.differing;
                w.where |= QRect(x, y, 1, 1);
            }
            const QRgb under = back.pixel(x, y);
            const bool text = (distance(a, color) <= kBackgroundTolerance && distance(a, under) > 40)
                || (distance(b, color) <= kBackgroundTolerance && distance(b, under) > 40);
            if (text) {
                ++w.textPixels;
                w.textDiffering += off ? 1 : 0;
            }
        }
    }
    return w;
}

// The bar drawn at rect as the boot screen program draws it: bar.jpg
// stretched by repeating pixels. Counts the pixels inside rect that differ
// from that by more than 8, and those of the one-pixel ring around rect that
// differ from the background by more than 8; pixels inside skip (the menu
// text) are left out.
struct BarCheck {
    int inside = 0;
    int ring = 0;
};

BarCheck checkBar(const QImage& shot, const QImage& back, const QImage& bar, const QRect& rect, const QRect& skip)
{
    BarCheck r;
    if (bar.isNull() || rect.isEmpty())
        return {1, 1};
    const QRect ring = rect.adjusted(-1, -1, 1, 1);
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!shot.rect().contains(x, y) || skip.contains(x, y))
                continue;
            if (rect.contains(x, y)) {
                const QRgb want = bar.pixel((x - rect.x()) * bar.width() / rect.width(),
                                            (y - rect.y()) * bar.height() / rect.height());
                r.inside += distance(shot.pixel(x, y), want) > kBackgroundTolerance;
            } else {
                r.ring += distance(shot.pixel(x, y), back.pixel(x, y)) > kBackgroundTolerance;
            }
        }
    }
    return r;
}

QString figuresText(const Figures& f, const QRect& bar, const QRect& text)
{
    return QStringLiteral("background pixels off by >8: %1 within %2 (and %3 on sharp edges of painted text, "
                          "at most %4); bar %5 (expected %6); menu text %7 (expected %8), %9 pixels in the chosen colour")
        .arg(f.differing)
        .arg(rectText(f.where))
        .arg(f.onEdges)
        .arg(f.worstOnEdges)
        .arg(rectText(f.bar), rectText(bar), rectText(f.text), rectText(text))
        .arg(f.textPixels);
}

void savePictures(const char* caseName, const QString& kind, const QImage& shot, const QImage& picture,
                  const QImage& diff)
{
    const QString out = outFolder() + QLatin1Char('/') + QString::fromLatin1(caseName);
    QDir().mkpath(out);
    shot.save(out + QStringLiteral("/boot.png"));
    picture.save(out + QLatin1Char('/') + kind + QStringLiteral(".png"));
    diff.save(out + QStringLiteral("/difference-") + kind + QStringLiteral(".png"));
    std::printf("pictures of %s (%s) in %s\n", caseName, kind.toUtf8().constData(), out.toUtf8().constData());
}

TEST_P(BootCheck, BootScreenShowsTheSavedTheme)
{
    const BootCase& c = GetParam();
    // The kit's own loader: a clear failure, not a skip, when it is missing.
    const platform::Result<QString> grldr = grldrPath();
    ASSERT_TRUE(grldr) << grldr.error().toStdString();
    FormFixture fx;
    if (c.menu) {
        const QByteArray sample = readTestFile(fx.kit().file(QStringLiteral("MENU.LST")));
        const QByteArray menu = c.menu(sample);
        for (const char* name : {"MENU.LST", "gfba"}) {
            QFile f(fx.kit().file(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(menu) == menu.size());
        }
    }
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    c.edit(fx);
    // As a person would, wait until the preview draws the menu with the boot
    // font of the choice (built in the background).
    for (int i = 0; i < 1200 && f.previewFonts()->busy(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(f.previewFonts()->busy());
    QApplication::processEvents();
    clickSave(fx);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    QStringList texts;
    for (const dlg::Shown& m : shown)
        texts << m.text;
    // The opening message and the closing question; between them only notes
    // naming title characters the boot screen will not show (a larger menu
    // font puts the full-width brackets past the font's 512 KiB reach).
    ASSERT_GE(shown.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(shown.last().text.startsWith(QStringLiteral("保存操作完成"))) << texts.join(QStringLiteral(" | ")).toStdString();
    for (qsizetype i = 1; i + 1 < shown.size(); ++i)
        EXPECT_TRUE(shown[i].text.contains(QStringLiteral("启动画面上不会显示"))
                    || shown[i].text.contains(QStringLiteral("省去了标题没有用到的")))
            << shown[i].text.toStdString();

    // The editor's preview, with and without its menu and bar.
    QApplication::processEvents();
    const QRect area = control<EventLabel>(f, "img_Diy")->geometry();
    ASSERT_EQ(area.size(), QSize(800, 600));
    const QImage preview = f.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    control<EventLabel>(f, "lbl_grldrMenu")->hide();
    control<EventLabel>(f, "img_Bar")->hide();
    const QImage previewBack = f.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    control<EventLabel>(f, "lbl_grldrMenu")->show();
    control<EventLabel>(f, "img_Bar")->show();
    const QRect previewLabel = control<EventLabel>(f, "lbl_grldrMenu")->geometry().translated(-area.topLeft());
    const QRect previewMark = control<EventLabel>(f, "lbl_MenuMark")->isVisible()
        ? control<EventLabel>(f, "lbl_MenuMark")->geometry().translated(-area.topLeft())
        : QRect();
    const QRect previewBar = control<EventLabel>(f, "img_Bar")->geometry().translated(-area.topLeft());
    const QRgb color = menuColor(f);
    int previewTextPixels = 0;
    const QRect previewText = textBox(preview, previewBack, previewLabel, color, &previewTextPixels);

    // What the save wrote: the archive's background and layout.
    const platform::Result<boot::SavedTheme> theme = boot::findSavedTheme(fx.kit().dataPath());
    ASSERT_TRUE(theme) << theme.error().toStdString();
    const QString archive = theme->archivePath;
    ASSERT_TRUE(archive.endsWith(QLatin1String("Custom/MESSAGE")))
        << archive.toStdString() << ": " << texts.join(QStringLiteral(" | ")).toStdString();
    QTemporaryDir dir;
    const QString members = dir.path() + QStringLiteral("/theme");
    ASSERT_TRUE(QDir().mkpath(members));
    ASSERT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("--quiet"), QStringLiteral("-F"), archive},
                      members),
              0);
    const QImage themeBack = decodeLikeTheBootLoader(readTestFile(members + QStringLiteral("/back.jpg")));
    const QSize screen(int(f.settings().customWidth), int(f.settings().customHeight));
    ASSERT_EQ(themeBack.size(), screen);
    const QString cfg = members + QStringLiteral("/gfxboot.cfg");
    auto cfgInt = [&](const char* key) {
        return int(std::floor(cfgReadFloat(cfg, QStringLiteral("Config"), QString::fromLatin1(key), -1)));
    };
    const QRect themeBar(cfgInt("timeout_bar_x"), cfgInt("timeout_bar_Y"), cfgInt("timeout_bar_width"),
                         cfgInt("timeout_bar_height"));
    const QPoint menuAt(cfgInt("menu_start_x"), cfgInt("menu_start_y"));

    const QImage barPicture = decodeLikeTheBootLoader(readTestFile(members + QStringLiteral("/bar.jpg")));
    const QRect themeTextArea(menuAt + QPoint(7, 5),
                              QSize(screen.width() - menuAt.x() - 7, screen.height() - menuAt.y() - 5));

    // The saved theme and menu booted with the kit's loader, the bar
    // standing still, until the screen shows the bar and the entries that
    // fit on it.
    const platform::Result<QByteArray> savedMenu = readMenuFileBytes(theme->menuPath);
    ASSERT_TRUE(savedMenu) << savedMenu.error().toStdString();
    const MenuScan scan = scanMenu(*savedMenu);
    BootFont font;
    const platform::Result<void> fontRead = font.loadFile(members + QStringLiteral("/16x16.fnt"));
    ASSERT_TRUE(fontRead) << fontRead.error().toStdString();
    // The list ends above the bar when the bar lies below its first band and
    // across its columns.
    const QRect barOnScreen = bootScreenBar(themeBar.topLeft(), themeBar.size(), screen);
    const int bandsWidth = bootMenuBandsWidth(font, scan.titles, screen.width() - menuAt.x() - kBootMenuPadX);
    const bool listEndsAboveBar = !barOnScreen.isEmpty()
        && barOnScreen.top() >= menuAt.y() + font.height() + 2 * kBootMenuPadY
        && barOnScreen.left() < menuAt.x() + bandsWidth && barOnScreen.right() >= menuAt.x();
    const int shownEntries = bootMenuShownEntries(int(scan.titles.size()), screen.height(), menuAt, font.height(),
                                                  bandsWidth, barOnScreen);
    const boot::BootTools tools = boot::findBootTools();
    const auto settled = [&](const QImage& frame) {
        if (frame.size() != screen)
            return false;
        int pixels = 0;
        const QRect text = textBox(frame, themeBack, themeTextArea.adjusted(-8, -40, 200, 80), color, &pixels);
        const BarCheck bar = checkBar(frame, themeBack, barPicture, themeBar, text.adjusted(-10, -10, 10, 10));
        // The entries stand at least a text line apart: the box of all of
        // them is taller than shown - 1 lines of 12 pixels.
        return bar.inside == 0 && pixels > 100 && text.height() > (shownEntries - 1) * 24;
    };
    const QString iso = dir.path() + QStringLiteral("/boot.iso");
    const platform::Result<void> made =
        boot::makeGrub4dosDisc(tools, *grldr, archive, boot::menuWithoutCountdown(*savedMenu), iso);
    ASSERT_TRUE(made) << made.error().toStdString();
    const boot::BootMachine::Wait w = bootSettled(tools, iso, settled);
    ASSERT_TRUE(w.stable) << w.error.toStdString() << " " << w.frame.width() << "x" << w.frame.height()
                          << (w.frame.save(outFolder() + QStringLiteral("/") + QString::fromLatin1(c.name)
                                           + QStringLiteral("-last.png"))
                                  ? " (last screen saved)"
                                  : "");
    ASSERT_EQ(w.frame.size(), screen);

    // The boot screen against the saved theme, in boot screen pixels: the
    // text stands 7 and 5 pixels inside its band, which starts at the menu
    // position; only the first line's glyph bearings may move it further.
    // A menu longer than the screen has marks of more entries left of it,
    // which the saved theme does not show (the preview does, below).
    const QRect marks = shownEntries < scan.titles.size()
        ? QRect(menuAt.x() - kBootMenuMarkLeft, menuAt.y(), kBootMenuMarkWidth, screen.height() - menuAt.y())
        : QRect();
    const Figures t = compare(w.frame, themeBack, themeBack, themeBar, themeTextArea, QRect(), color, marks);
    record(QStringLiteral("%1 on GRUB4DOS against the saved theme (%2x%3, shown %4 ms after QEMU started): ")
               .arg(QString::fromLatin1(c.name))
               .arg(screen.width())
               .arg(screen.height())
               .arg(w.firstShownMs)
        + figuresText(t, themeBar, QRect(themeTextArea.topLeft(), QSize(1, 1))));
    const BarCheck bar = checkBar(w.frame, themeBack, barPicture, themeBar, (t.text | QRect()).adjusted(-10, -10, 10, 10));
    record(QStringLiteral("%1: bar at %2 from bar.jpg: %3 pixels inside and %4 on its edge off by >8")
               .arg(QString::fromLatin1(c.name), rectText(themeBar))
               .arg(bar.inside)
               .arg(bar.ring));
    EXPECT_EQ(t.differing, 0) << "background pixels differ by more than 8 within " << rectText(t.where).toStdString();
    EXPECT_EQ(bar.inside, 0);
    EXPECT_EQ(bar.ring, 0);
    EXPECT_GE(t.text.left(), themeTextArea.left());
    EXPECT_LE(t.text.left(), themeTextArea.left() + 3);
    EXPECT_GE(t.text.top(), themeTextArea.top());
    EXPECT_LE(t.text.top(), themeTextArea.top() + 6);
    EXPECT_GT(t.textPixels, 100) << "the boot screen shows little text in the chosen colour";
    // No entry runs under a bar that lies across the list: the last band on
    // the screen ends above the bar's top.
    if (listEndsAboveBar) {
        EXPECT_LE(t.text.bottom() + 1 + kBootMenuPadY, barOnScreen.top())
            << "menu text " << rectText(t.text).toStdString() << ", bar " << rectText(barOnScreen).toStdString();
    }
    if (HasFailure())
        savePictures(c.name, QStringLiteral("theme"), w.frame, themeBack, t.diff);

    // The second boot of the same saved theme: its frame is the same, byte
    // for byte.
    if (c.twin != Twin::None) {
        const QString twinIso = dir.path() + QStringLiteral("/twin.iso");
        QString host;
        if (c.twin == Twin::Isolinux) {
            ASSERT_TRUE(tools.ok()) << "missing: " << tools.missing.join(QStringLiteral(", ")).toStdString();
            platform::Result<boot::BootMenu> read = boot::readBootMenu(theme->menuPath);
            ASSERT_TRUE(read) << read.error().toStdString();
            read->timeoutSeconds = 0;
            const platform::Result<void> twinMade = boot::makeBootDisc(tools, archive, *read, twinIso);
            ASSERT_TRUE(twinMade) << twinMade.error().toStdString();
            host = QStringLiteral("isolinux");
        } else {
            const platform::Result<void> twinMade = boot::makeGrub4dosDisc(
                tools, *grldr, archive, boot::menuWithoutCountdown(boot::menuFromGbk(*savedMenu)), twinIso);
            ASSERT_TRUE(twinMade) << twinMade.error().toStdString();
            host = QStringLiteral("GRUB4DOS, the menu in UTF-8");
        }
        const boot::BootMachine::Wait twin = bootSettled(tools, twinIso, settled);
        ASSERT_TRUE(twin.stable) << twin.error.toStdString();
        int differing = 0;
        if (twin.frame.size() == w.frame.size()) {
            for (int y = 0; y < w.frame.height(); ++y)
                for (int x = 0; x < w.frame.width(); ++x)
                    differing += w.frame.pixel(x, y) != twin.frame.pixel(x, y);
        }
        record(QStringLiteral("%1: GRUB4DOS against %2 (shown %3 ms after QEMU started): %4x%5 against %6x%7, %8 pixels differ")
                   .arg(QString::fromLatin1(c.name), host)
                   .arg(twin.firstShownMs)
                   .arg(w.frame.width())
                   .arg(w.frame.height())
                   .arg(twin.frame.width())
                   .arg(twin.frame.height())
                   .arg(differing));
        EXPECT_EQ(twin.frame.size(), w.frame.size());
        EXPECT_EQ(differing, 0) << "the frames of GRUB4DOS and " << host.toStdString() << " differ";
        if (differing != 0)
            savePictures(c.name, QStringLiteral("twin"), w.frame, twin.frame, twin.frame);
    }

    // The boot screen against the editor's own preview, at 800x600. These
    // figures measure how far the preview is from the real boot screen; they
    // are recorded, and the pictures kept when they are out of tolerance.
    const QImage shot = w.frame.size() == QSize(800, 600)
        ? w.frame
        : w.frame.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const Figures p =
        compare(shot, preview, previewBack, previewBar, previewLabel, previewText, color, previewMark.adjusted(-2, -2, 2, 2));
    // Every case's two pictures are kept, side by side in one file.
    {
        QImage both(1600 + 10, 600, QImage::Format_RGB32);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, shot);
        painter.drawImage(810, 0, preview);
        painter.end();
        both.save(outFolder() + QLatin1Char('/') + QString::fromLatin1(c.name) + QStringLiteral("-boot-and-preview.png"));
    }
    record(QStringLiteral("%1 against the preview: ").arg(QString::fromLatin1(c.name))
        + figuresText(p, previewBar, previewText));
    const int failuresBefore = failedParts();
    // The background away from the text: the preview decodes and shows the
    // pictures as the boot loader does.
    EXPECT_EQ(p.differing, 0) << "preview background pixels differ by more than 8 within "
                              << rectText(p.where).toStdString();
    // The bar where the boot screen has it, to the preview's pixel: each edge
    // of the preview's bar, in boot screen pixels, less than one preview
    // pixel from the booted bar's edge.
    const double sx = double(screen.width()) / 800;
    const double sy = double(screen.height()) / 600;
    EXPECT_LT(std::abs(previewBar.x() * sx - themeBar.x()), sx) << rectText(previewBar).toStdString();
    EXPECT_LT(std::abs(previewBar.y() * sy - themeBar.y()), sy) << rectText(previewBar).toStdString();
    EXPECT_LT(std::abs((previewBar.x() + previewBar.width()) * sx - (themeBar.x() + themeBar.width())), sx)
        << rectText(previewBar).toStdString();
    EXPECT_LT(std::abs((previewBar.y() + previewBar.height()) * sy - (themeBar.y() + themeBar.height())), sy)
        << rectText(previewBar).toStdString();
    // The bar's rectangle as found, where no menu text lies over it.
    if (screen == QSize(800, 600) && !p.bar.isNull() && !p.textZone.intersects(previewBar)) {
        EXPECT_EQ(p.bar, previewBar);
    }
    // The menu text where the boot screen has it and in the chosen colour.
    EXPECT_TRUE(near(p.text, previewText, kTextTolerance))
        << rectText(p.text).toStdString() << " booted, " << rectText(previewText).toStdString() << " previewed";
    EXPECT_GT(previewTextPixels, 100) << "the preview shows little text in the chosen colour";
    // The whole picture: pixels off by more than 8 outside the selection
    // mark at most 0.5%, and the menu text's pixels (in the chosen colour on
    // either picture) the same.
    const Whole whole = compareWhole(shot, preview, previewBack, previewMark.adjusted(-2, -2, 2, 2), color);
    record(QStringLiteral("%1 whole GRUB4DOS frame against the preview: %2 of %3 pixels outside the selection mark off "
                          "by >8 (%4%) within %5; menu text pixels %6, %7 of them off by >8")
               .arg(QString::fromLatin1(c.name))
               .arg(whole.differing)
               .arg(whole.counted)
               .arg(100.0 * whole.differing / std::max(1, whole.counted), 0, 'f', 3)
               .arg(rectText(whole.where))
               .arg(whole.textPixels)
               .arg(whole.textDiffering));
    EXPECT_LE(whole.differing * 200, whole.counted) << "more than 0.5% of the pixels differ";
    EXPECT_EQ(whole.textDiffering, 0) << "menu text pixels differ";
    if (failedParts() != failuresBefore)
        savePictures(c.name, QStringLiteral("preview"), shot, preview, p.diff);
}

// The bar dragged by a person until its corner is at client point to.
void dragBar(FormFixture& fx, QPoint to)
{
    const QRect bar = control<EventLabel>(fx.form(), "img_Bar")->geometry();
    const QPoint grab(20, 5);
    fx.press(bar.topLeft() + grab);
    fx.drag(to + grab);
    fx.release(to + grab);
    ASSERT_EQ(control<EventLabel>(fx.form(), "img_Bar")->pos(), to);
}

const BootCase kCases[] = {
    {"SampleKitUntouched", [](FormFixture&) {}, {}, Twin::Isolinux},
    {"MenuPlacedColouredAndSized",
     [](FormFixture& fx) {
         fx.click({140, 180}, Qt::RightButton);
         chooseMenuFont(fx, 16, QColor(255, 214, 40));
     }},
    {"BarDragged", [](FormFixture& fx) { dragBar(fx, QPoint(300, 560)); }},
    // Long menus with the bar inside the list's height: across the list, with
    // the last entry selected (the list ends above the bar, marks above it),
    // and beside the list (the list runs past the bar as it would without).
    {"ThirtyTitlesBarAcrossTheList", [](FormFixture& fx) { dragBar(fx, QPoint(200, 330)); },
     [](const QByteArray&) { return boot::menuOfLength(30, 29); }},
    {"ThirtyTitlesBarBesideTheList", [](FormFixture& fx) { dragBar(fx, QPoint(430, 330)); },
     [](const QByteArray&) { return boot::menuOfLength(30, 19); }},
    {"Background1024x768",
     [](FormFixture& fx) {
         QImage pic(1024, 768, QImage::Format_RGB32);
         QPainter p(&pic);
         QLinearGradient g(0, 0, 1024, 768);
         g.setColorAt(0, QColor(20, 40, 90));
         g.setColorAt(1, QColor(120, 60, 40));
         p.fillRect(pic.rect(), g);
         p.end();
         const QString file = fx.kit().root() + QStringLiteral("/wide.jpg");
         writeJpeg(file, pic);
         choosePicture(fx, file);
     }},
    {"NewTitlePainted",
     [](FormFixture& fx) {
         // Typed through an input method, as Chinese text is.
         QLineEdit* title = control<QLineEdit>(fx.form(), "edt_grldrTitle");
         fx.click(clientCenter(fx.form(), title));
         title->selectAll();
         QInputMethodEvent typed;
         typed.setCommitString(QStringLiteral("启动盘测试 Boot"));
         QApplication::sendEvent(title, &typed);
         fx.doubleClick({260, 420});
     }},
};

// What the GRUB4DOS disc takes from a menu: the archive's path from the
// first gfxmenu line of the global part, and the menu without its timeout
// lines (every other byte as it is).
TEST(BootDiscMenu, TheArchivePathComesFromTheGfxmenuLine)
{
    struct Case {
        const char* menu;
        const char* path; // empty: refused
    };
    const Case cases[] = {
        {"timeout 5\r\ngfxmenu /boot/kestovan/message\r\ntitle a\r\n", "/boot/kestovan/message"},
        {"  GFXMENU=(cd)/boot/x/msg\n", "/boot/x/msg"},
        {"gfxmenu\t(hd0,0)/message --more\n", "/message"},
        {"gfxmenu boot//x\n", "/boot/x"},
        {"gfxmenu /first\ngfxmenu /second\n", "/first"}, // GRUB4DOS shows the first one
        {"# gfxmenu /a\n", ""},
        {"#gfxmenu /a\n", ""},
        {"gfxmenus /a\n", ""},
        {"title a\ngfxmenu /a\n", ""}, // inside an entry: not the menu's
        {"gfxmenu /boot/../etc/x\n", ""},
        {"gfxmenu\n", ""},
        {"gfxmenu (cd)\n", ""},
    };
    for (const Case& c : cases) {
        const platform::Result<QString> path = boot::gfxmenuPath(QByteArray(c.menu));
        if (*c.path) {
            ASSERT_TRUE(path) << c.menu << ": " << path.error().toStdString();
            EXPECT_EQ(*path, QString::fromLatin1(c.path)) << c.menu;
        } else {
            EXPECT_FALSE(path) << c.menu;
        }
    }
}

TEST(BootDiscMenu, TheStillMenuLeavesOutTheTimeoutLinesOfTheGlobalPartOnly)
{
    struct Case {
        const char* menu;
        const char* still;
    };
    const Case cases[] = {
        {"color x\r\ntimeout 5\r\ndefault 0\r\ntitle a\r\ntimeout 3\r\n", "color x\r\ndefault 0\r\ntitle a\r\ntimeout 3\r\n"},
        {"timeout 5\ntimeout=7\n\tTIMEOUT 9\ntitle a\n", "title a\n"},
        {"#timeout 5\ntimeouts 2\ntitle a\n", "#timeout 5\ntimeouts 2\ntitle a\n"},
        {"default 1\ntimeout 5", "default 1\n"},
        {"\xEF\xBB\xBFtimeout 5\rtitle a", "\xEF\xBB\xBFtitle a"},
        {"title a\n", "title a\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boot::menuWithoutCountdown(QByteArray(c.menu)), QByteArray(c.still)) << c.menu;
}

// Keys move the selection through a menu longer than the screen, and the
// window of entries follows it: after each key the boot screen equals the
// screen of the same menu booted with the selected entry as its default
// (which the cases above compare with the editor's preview), and keys that
// lead back to a state lead back to its screen.
TEST(BootCheckKeys, TheSelectedEntryStaysOnTheScreenAsKeysMoveIt)
{
    const platform::Result<QString> grldr = grldrPath();
    ASSERT_TRUE(grldr) << grldr.error().toStdString();
    const boot::BootTools tools = boot::findBootTools();
    if (!tools.canBootLoader())
        GTEST_SKIP() << "missing: " << tools.missingForLoader().join(QStringLiteral(", ")).toStdString();
    const QString archive = sampleKitTemplate() + QStringLiteral("/MSG");
    QTemporaryDir dir;
    auto disc = [&](int defaultEntry) {
        const QString iso = dir.path() + QStringLiteral("/default%1.iso").arg(defaultEntry);
        const platform::Result<void> made = boot::makeGrub4dosDisc(
            tools, *grldr, archive, boot::menuWithoutCountdown(boot::menuOfLength(30, defaultEntry)), iso);
        EXPECT_TRUE(made) << made.error().toStdString();
        return iso;
    };
    // The menu is drawn: white text left below the menu's corner (the
    // background decodes first, and a slow decode can hold a screen still).
    const auto drawn = [](const QImage& frame) {
        if (frame.width() != 800)
            return false;
        int white = 0;
        for (int y = 140; y < 580; ++y)
            for (int x = 227; x < 527; ++x)
                white += qRed(frame.pixel(x, y)) > 240 && qGreen(frame.pixel(x, y)) > 240 && qBlue(frame.pixel(x, y)) > 240;
        return white > 1000;
    };
    QMap<int, QImage> byDefault;
    auto screenOf = [&](int defaultEntry) {
        if (!byDefault.contains(defaultEntry)) {
            const boot::BootMachine::Wait w = bootSettled(tools, disc(defaultEntry), drawn);
            EXPECT_TRUE(w.stable) << w.error.toStdString();
            byDefault[defaultEntry] = w.frame;
        }
        return byDefault[defaultEntry];
    };

    boot::BootMachine machine;
    const platform::Result<void> started = machine.start(tools, disc(19));
    ASSERT_TRUE(started) << started.error().toStdString();
    QImage last = machine.waitForScreen(30000, drawn).frame;
    ASSERT_EQ(last.width(), 800);
    EXPECT_EQ(last, screenOf(19));
    auto press = [&](const char* key) {
        const platform::Result<void> sent = machine.sendKey(QString::fromLatin1(key));
        EXPECT_TRUE(sent) << sent.error().toStdString();
        const QImage before = last;
        const boot::BootMachine::Wait w =
            machine.waitForScreen(60000, [&](const QImage& f) { return f.width() == 800 && f != before; });
        EXPECT_TRUE(w.stable) << key << ": the screen did not change";
        last = w.frame;
        return last;
    };
    struct Step {
        const char* key;
        int selected; // the screen then equals the one booted with this default, when >= 0
    };
    // 6 entries fit above the sample kit's bar, which lies across the list:
    // Down from the 20th scrolls by one, Page Down by a screen (to the 27th),
    // Home to the top, Page Down one screen from there (the 7th is the
    // bottom one), End to the last.
    const Step steps[] = {{"down", 20}, {"pgdn", 26}, {"home", 0}, {"pgdn", 6}, {"end", 29}};
    for (const Step& step : steps) {
        const QImage now = press(step.key);
        EXPECT_EQ(now, screenOf(step.selected)) << step.key << " should select entry " << step.selected;
        if (now != screenOf(step.selected))
            now.save(outFolder() + QStringLiteral("/keys-%1.png").arg(QString::fromLatin1(step.key)));
    }
    // Page Up and Up scroll the window up (the selected entry on top), and
    // Page Down then End lead back to the last entry's screen.
    const QImage atEnd = last;
    const QImage pageUp = press("pgup");
    const QImage up = press("up");
    EXPECT_NE(pageUp, atEnd);
    EXPECT_NE(up, pageUp);
    press("pgdn");
    EXPECT_EQ(press("end"), atEnd);
    machine.stop();
}

// Every character of the sample kit's font that GBK has, in titles written in
// GBK, is drawn as in the same titles written in UTF-8: the menu's pages,
// one after another, are the same on both boot screens, pixel for pixel.
TEST(BootCheckGbk, EveryCharacterOfTheFontIsDrawnAsInUtf8)
{
    const platform::Result<QString> grldr = grldrPath();
    ASSERT_TRUE(grldr) << grldr.error().toStdString();
    const boot::BootTools tools = boot::findBootTools();
    if (!tools.canBootLoader())
        GTEST_SKIP() << "missing: " << tools.missingForLoader().join(QStringLiteral(", ")).toStdString();
    const QString archive = sampleKitTemplate() + QStringLiteral("/MSG");
    QTemporaryDir dir;
    ASSERT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("--quiet"), QStringLiteral("-F"), archive},
                      dir.path()),
              0);
    const QByteArray map = readTestFile(dir.path() + QStringLiteral("/gbk.map"));
    ASSERT_GT(map.size(), 4 * 3000);
    QString chars;
    for (qsizetype i = 0; i + 3 < map.size(); i += 4)
        chars += QChar(char16_t(quint8(map[i + 2]) | quint8(map[i + 3]) << 8));
    // 24 characters a title fit the sample kit's screen.
    QByteArray utf8 = "default 0\r\ngfxmenu /boot/kestovan/message\r\n";
    int titles = 0;
    for (qsizetype i = 0; i < chars.size(); i += 24, ++titles)
        utf8 += "title " + chars.mid(i, 24).toUtf8() + "\r\nreboot\r\n";
    const QByteArray gbk = boot::menuInGbk(utf8);
    ASSERT_NE(gbk, utf8);
    ASSERT_EQ(boot::menuFromGbk(gbk), utf8) << "every character has its GBK code";

    const auto drawn = [](const QImage& frame) {
        if (frame.width() != 800)
            return false;
        int white = 0;
        for (int y = 140; y < 580; ++y)
            for (int x = 227; x < 527; ++x)
                white += qRed(frame.pixel(x, y)) > 240 && qGreen(frame.pixel(x, y)) > 240 && qBlue(frame.pixel(x, y)) > 240;
        return white > 1000;
    };
    // Page Down moves the selection 10 entries on; the screen follows it to
    // the last entry.
    const int presses = (titles - 1 + 9) / 10;
    auto pages = [&](const QByteArray& menu, const QString& name) {
        QList<QImage> frames;
        const QString iso = dir.path() + QLatin1Char('/') + name + QStringLiteral(".iso");
        const platform::Result<void> made = boot::makeGrub4dosDisc(tools, *grldr, archive, menu, iso);
        EXPECT_TRUE(made) << made.error().toStdString();
        boot::BootMachine machine;
        const platform::Result<void> started = machine.start(tools, iso);
        EXPECT_TRUE(started) << started.error().toStdString();
        if (!started)
            return frames;
        frames << machine.waitForScreen(60000, drawn).frame;
        for (int i = 0; i < presses; ++i) {
            EXPECT_TRUE(machine.sendKey(QStringLiteral("pgdn")));
            const QImage before = frames.last();
            const boot::BootMachine::Wait w =
                machine.waitForScreen(120000, [&](const QImage& f) { return drawn(f) && f != before; });
            EXPECT_TRUE(w.stable) << name.toStdString() << ": page " << i + 1 << " did not come";
            frames << w.frame;
        }
        machine.stop();
        return frames;
    };
    const QList<QImage> fromGbk = pages(gbk, QStringLiteral("gbk"));
    const QList<QImage> fromUtf8 = pages(utf8, QStringLiteral("utf8"));
    ASSERT_EQ(fromGbk.size(), presses + 1);
    ASSERT_EQ(fromUtf8.size(), presses + 1);
    int differing = 0;
    for (int p = 0; p <= presses; ++p) {
        if (fromGbk[p] != fromUtf8[p]) {
            ++differing;
            fromGbk[p].save(outFolder() + QStringLiteral("/gbk-page%1.png").arg(p));
            fromUtf8[p].save(outFolder() + QStringLiteral("/utf8-page%1.png").arg(p));
        }
    }
    record(QStringLiteral("Every character: %1 characters in %2 titles, %3 screens of them in GBK and in UTF-8, %4 differ")
               .arg(chars.size())
               .arg(titles)
               .arg(presses + 1)
               .arg(differing));
    EXPECT_EQ(differing, 0);
}

// Besides the edits, the sample kit saved as it is with the menus real kits
// have: in GBK (booted again as its UTF-8 twin), another default entry, 30
// entries, a title wider than the screen, characters the font lacks.
std::vector<BootCase> allCases()
{
    std::vector<BootCase> cases(std::begin(kCases), std::end(kCases));
    for (const boot::CheckMenu& m : boot::checkMenus()) {
        if (!m.make)
            continue; // the sample kit's own menu: SampleKitUntouched
        const bool gbk = QByteArray(m.name) == "GbkMenu";
        cases.push_back({m.name, [](FormFixture&) {}, m.make, gbk ? Twin::Utf8Menu : Twin::None});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, BootCheck, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<BootCase>& i) { return std::string(i.param.name); });

// ---- the theme fitted to the boot loader: menu sizes x backgrounds x "图片优化" ----

struct GridCase {
    int points;
    QSize background;
    bool optimise;
};

std::string gridName(const GridCase& c)
{
    return "Menu" + std::to_string(c.points) + "pt_" + std::to_string(c.background.width()) + "x"
        + std::to_string(c.background.height()) + (c.optimise ? "_Optimised" : "_AsUsual");
}

// A photo-like background that compresses badly: gradients under noise
// (never near the menu's yellow, so its text stands out).
QImage photoLikeBackground(QSize size, quint32 seed)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 25) - 64; // -64..63
            line[x] = qRgb(std::clamp(40 + x * 120 / size.width() + n, 0, 255),
                           std::clamp(30 + y * 140 / size.height() + n, 0, 255), std::clamp(200 - n, 0, 255));
        }
    }
    return img;
}

// The boxes of the menu's text lines: rows of area holding text pixels (in
// color, away from back), grouped where fewer than kLineGap empty rows part
// them (the gaps inside a line of glyphs are smaller, those between entries
// larger).
constexpr int kLineGap = 6;

QList<QRect> lineBoxes(const QImage& img, const QImage& back, const QRect& area, QRgb color)
{
    QList<QRect> lines;
    QRect current;
    int gap = 0;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        // Scaled text blends with the background at its edges: a pixel
        // within 60 of the colour counts (the grid's backgrounds stay
        // farther from it than that).
        QRect row;
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (distance(p, color) <= 60 && distance(p, back.pixel(x, y)) > 40)
                row |= QRect(x, y, 1, 1);
        }
        if (!row.isNull()) {
            current |= row;
            gap = 0;
        } else if (!current.isNull() && ++gap >= kLineGap) {
            lines.append(current);
            current = QRect();
        }
    }
    if (!current.isNull())
        lines.append(current);
    return lines;
}

QRect scaled(const QRect& r, double sx, double sy)
{
    return QRect(QPoint(int(std::floor(r.left() / sx)), int(std::floor(r.top() / sy))),
                 QPoint(int(std::floor(r.right() / sx)), int(std::floor(r.bottom() / sy))));
}

// The grid's table and the pictures of a failing case: a folder of its own,
// as the grid runs as a test of its own beside the boot check.
QString gridFolder()
{
    const QString dir = QDir::currentPath() + QStringLiteral("/boot_fit_grid.out");
    QDir().mkpath(dir);
    return dir;
}

class BootFitGrid : public ::testing::TestWithParam<GridCase> {
protected:
    static void SetUpTestSuite()
    {
        const boot::BootTools tools = boot::findBootTools();
        if (!tools.ok())
            GTEST_SKIP() << "missing: " << tools.missing.join(QStringLiteral(", ")).toStdString();
        QDir(gridFolder()).removeRecursively();
    }
};

void gridRow(const GridCase& c, const QString& archive, const QString& quality, const QString& reach,
             const QString& boot)
{
    const QString row = QStringLiteral("| %1 pt | %2x%3 | %4 | %5 | %6 | %7 | %8 |")
                            .arg(c.points)
                            .arg(c.background.width())
                            .arg(c.background.height())
                            .arg(c.optimise ? QStringLiteral("on") : QStringLiteral("off"), archive, quality, reach,
                                 boot);
    std::printf("%s\n", row.toUtf8().constData());
    QFile f(gridFolder() + QStringLiteral("/fit-grid.txt"));
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write(row.toUtf8() + '\n');
}

// Each combination is saved through the window and booted. With "图片优化"
// every one saves within 1 MiB, boots, and draws every title character as
// the preview does (line by line, within 2 pixels). Without it, a theme that
// does not fit is refused with the offer to optimise (answered No: nothing
// is written), and one that fits is booted the same way.
TEST_P(BootFitGrid, SavedBootedAndEveryTitleCharacterDrawn)
{
    const GridCase& c = GetParam();
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QString file = fx.kit().root() + QStringLiteral("/photo.jpg");
    writeJpeg(file, photoLikeBackground(c.background, quint32(c.points)));
    choosePicture(fx, file);
    chooseMenuFont(fx, c.points, QColor(255, 214, 40));
    auto* box = control<QCheckBox>(f, "chk_ImgQulity");
    if (box->isChecked() != c.optimise)
        fx.click(checkBoxPoint(f, box));
    ASSERT_EQ(box->isChecked(), c.optimise);
    for (int i = 0; i < 1200 && f.previewFonts()->busy(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(f.previewFonts()->busy());
    QApplication::processEvents();
    const QString budget = control<EventLabel>(f, "lbl_Budget")->text();

    // A person reading the boxes: OK to notes, No to the offer to optimise
    // and to the closing question.
    dlg::takeShownMessages();
    dlg::setMessageAnswerer([](const dlg::Shown& m) { return (m.buttons & dlg::No) ? int(dlg::No) : int(dlg::Ok); });
    fx.click(fx.centerOf(control<EventLabel>(f, "img_SaveSetting")));
    waitForSaveEnd(f);
    dlg::setMessageAnswerer({});
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    QStringList texts;
    for (const dlg::Shown& m : shown)
        texts << m.text;
    const QString all = texts.join(QStringLiteral(" | "));
    const QString custom = fx.kit().file(QStringLiteral("Custom/MESSAGE"));
    if (all.contains(QStringLiteral("是否降低背景图片的 JPEG 质量"))) {
        EXPECT_FALSE(c.optimise) << all.toStdString();
        EXPECT_TRUE(budget.contains(QStringLiteral("超出，"))) << budget.toStdString();
        EXPECT_FALSE(QFileInfo::exists(custom));
        const QRegularExpression size(QStringLiteral("新的主题文件包有 ([0-9,]+) 字节"));
        gridRow(c, size.match(all).captured(1) + QStringLiteral(" (refused)"), QStringLiteral("—"),
                QStringLiteral("—"), QStringLiteral("refused, optimisation offered; nothing written"));
        return;
    }
    ASSERT_TRUE(shown.last().text.startsWith(QStringLiteral("保存操作完成"))) << all.toStdString();
    const qint64 archiveBytes = QFileInfo(custom).size();
    ASSERT_GT(archiveBytes, 0);
    EXPECT_LE(archiveBytes, 1'048'576);
    const QRegularExpression qualityNote(QStringLiteral("back.jpg 以 JPEG 质量 (\\d+) 保存"));
    const QRegularExpressionMatch q = qualityNote.match(all);
    const QString quality = q.hasMatch() ? q.captured(1) : QStringLiteral("100 (usual)");

    // What the save packed: the font holds every title character within reach.
    QTemporaryDir dir;
    const QString members = dir.path() + QStringLiteral("/theme");
    ASSERT_TRUE(QDir().mkpath(members));
    ASSERT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-i"), QStringLiteral("--quiet"), QStringLiteral("-F"), custom},
                      members),
              0);
    BootFont font;
    ASSERT_TRUE(font.loadFile(members + QStringLiteral("/16x16.fnt")));
    const QString titles = f.settings().menuTitles;
    const QList<char32_t> lost = font.missing(titles);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " title characters not drawable";
    EXPECT_TRUE(font.unreachable().isEmpty());
    const QString reach = QStringLiteral("%1 in font, %2")
                              .arg(font.count())
                              .arg(lost.isEmpty() ? QStringLiteral("all title characters")
                                                  : QStringLiteral("%1 title characters lost").arg(lost.size()));

    // The preview's menu text, line by line.
    const QRect area = control<EventLabel>(f, "img_Diy")->geometry();
    const QImage preview = f.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    // The menu's background: the entries, their scroll marks (a list the bar
    // cuts short has one, as the boot screen's has) and the bar taken away.
    EventLabel* const marks = control<EventLabel>(f, "lbl_MenuMore");
    const bool marksShown = marks->isVisible();
    control<EventLabel>(f, "lbl_grldrMenu")->hide();
    control<EventLabel>(f, "img_Bar")->hide();
    marks->hide();
    const QImage previewBack = f.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    control<EventLabel>(f, "lbl_grldrMenu")->show();
    control<EventLabel>(f, "img_Bar")->show();
    marks->setVisible(marksShown);
    const QRect previewLabel = control<EventLabel>(f, "lbl_grldrMenu")->geometry().translated(-area.topLeft());
    const QRgb color = menuColor(f);
    const QList<QRect> previewLines = lineBoxes(preview, previewBack, previewLabel.adjusted(-40, -40, 200, 80), color);

    // The boot screen's.
    const QImage themeBack = decodeLikeTheBootLoader(readTestFile(members + QStringLiteral("/back.jpg")));
    const QSize screen(c.background);
    ASSERT_EQ(themeBack.size(), screen);
    const QString cfg = members + QStringLiteral("/gfxboot.cfg");
    auto cfgInt = [&](const char* key) {
        return int(std::floor(cfgReadFloat(cfg, QStringLiteral("Config"), QString::fromLatin1(key), -1)));
    };
    const QPoint menuAt(cfgInt("menu_start_x"), cfgInt("menu_start_y"));
    const QRect themeTextArea(menuAt + QPoint(7, 5),
                              QSize(screen.width() - menuAt.x() - 7, screen.height() - menuAt.y() - 5));
    // The saved menu booted as the kit boots it, with GRUB4DOS, its countdown
    // left out so the screen stands still.
    const QString menuPath = fx.kit().file(QStringLiteral("Custom/MENU.LST"));
    platform::Result<boot::BootMenu> read = boot::readBootMenu(menuPath);
    ASSERT_TRUE(read) << read.error().toStdString();
    const boot::BootMenu menu = std::move(*read);
    const platform::Result<QString> grldr = grldrPath();
    ASSERT_TRUE(grldr) << grldr.error().toStdString();
    const QString iso = dir.path() + QStringLiteral("/boot.iso");
    const boot::BootTools tools = boot::findBootTools();
    const platform::Result<void> made =
        boot::makeGrub4dosDisc(tools, *grldr, custom, boot::menuWithoutCountdown(readTestFile(menuPath)), iso);
    ASSERT_TRUE(made) << made.error().toStdString();
    boot::BootMachine machine;
    const platform::Result<void> started = machine.start(tools, iso);
    ASSERT_TRUE(started) << started.error().toStdString();
    const int entries = int(menu.titles.size());
    const boot::BootMachine::Wait w = machine.waitForScreen(60000, [&](const QImage& frame) {
        if (frame.size() != screen)
            return false;
        int pixels = 0;
        const QRect text = textBox(frame, themeBack, themeTextArea.adjusted(-40, -40, 200, 80), color, &pixels);
        return pixels > 100 && text.height() > (entries - 1) * 24;
    });
    machine.stop();
    ASSERT_TRUE(w.stable) << w.error.toStdString()
                          << (w.frame.save(gridFolder() + QLatin1Char('/') + QString::fromStdString(gridName(c))
                                           + QStringLiteral("-last.png"))
                                  ? " (last screen saved)"
                                  : "");
    ASSERT_EQ(w.frame.size(), screen);
    // Compared at the preview's 800x600, the boot screen scaled as the
    // preview scales it.
    const double sx = screen.width() / 800.0;
    const double sy = screen.height() / 600.0;
    const auto at800 = [&](const QImage& img) {
        return img.size() == QSize(800, 600)
            ? img
            : img.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    };
    const QList<QRect> bootLines = lineBoxes(at800(w.frame), at800(themeBack),
                                             scaled(themeTextArea, sx, sy).adjusted(-40, -40, 200, 80), color);
    int matching = 0;
    for (qsizetype i = 0; i < std::min(bootLines.size(), previewLines.size()); ++i)
        matching += near(bootLines[i], previewLines[i], kTextTolerance) ? 1 : 0;
    const bool same = bootLines.size() == previewLines.size() && matching == previewLines.size();
    gridRow(c, QLocale(QLocale::English).toString(archiveBytes), quality, reach,
            QStringLiteral("%1 of %2 lines as previewed (boot shown %3 ms after start)")
                .arg(matching)
                .arg(previewLines.size())
                .arg(w.firstShownMs));
    EXPECT_TRUE(same) << "boot lines " << bootLines.size() << ", preview lines " << previewLines.size();
    for (qsizetype i = 0; i < std::min(bootLines.size(), previewLines.size()); ++i)
        EXPECT_TRUE(near(bootLines[i], previewLines[i], kTextTolerance))
            << "line " << i << ": " << rectText(bootLines[i]).toStdString() << " booted, "
            << rectText(previewLines[i]).toStdString() << " previewed";
    if (!same) {
        const QString out = gridFolder() + QLatin1Char('/') + QString::fromStdString(gridName(c));
        QDir().mkpath(out);
        w.frame.save(out + QStringLiteral("/boot.png"));
        preview.save(out + QStringLiteral("/preview.png"));
    }
}

std::vector<GridCase> gridCases()
{
    std::vector<GridCase> cases;
    for (const bool optimise : {true, false})
        for (const QSize size : {QSize(800, 600), QSize(1024, 768)})
            for (const int points : {9, 12, 16, 20, 24, 28})
                cases.push_back({points, size, optimise});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Grid, BootFitGrid, ::testing::ValuesIn(gridCases()),
                         [](const ::testing::TestParamInfo<GridCase>& i) { return gridName(i.param); });

} // namespace
