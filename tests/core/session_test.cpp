// The editing session without a display: preparing the sample kit, placing
// the title, the menu and the timeout bar, choosing backgrounds (with the
// question a picture of another size asks), the fonts, and a save and restore
// round trip with the real cpio on a copy of the sample kit.
#include "kit.h"

#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/Rendering.h"
#include "core/session/ItemCatalogue.h"
#include "core/platform/AtomicFile.h"
#include "core/session/EditingSession.h"
#include "core/session/GbkMap.h"
#include "core/formats/BootFont.h"
#include "core/session/PreviewGeometry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage decode(const QString& path)
{
    const platform::Result<QImage> img = loadPicture(path);
    return img ? *img : QImage();
}

// A picture of two halves, written in the given format ("JPG", "PNG", "BMP").
QString writePicture(const QString& path, QSize size, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(30, 60, 200));
    QPainter(&img).fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(220, 40, 40));
    EXPECT_TRUE(img.save(path, format, 90));
    return path;
}

// Files in the private temporary folder, working pictures left out.
QStringList temporaryCopies(const EditingSession& s)
{
    QStringList names = QDir(s.files().tempPath).entryList(QDir::Files);
    for (const QString& working : {QStringLiteral("Back.jpg"), QStringLiteral("Backnew.jpg"), QStringLiteral("Desk.jpg")})
        names.removeAll(working);
    return names;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<EditingSession>(kit.dataPath());
        ASSERT_TRUE(session->start());
        const PrepareOutcome prepared = session->prepare();
        ASSERT_FALSE(prepared.refused) << qPrintable(prepared.refusal);
        ASSERT_TRUE(prepared.menuRead) << qPrintable(prepared.menuProblem);
    }
    void TearDown() override
    {
        if (session)
            session->finish();
    }

    KitFolder kit;
    std::unique_ptr<EditingSession> session;
    const QString title = QStringLiteral("Kestovan 启动菜单");
};

} // namespace

TEST_F(SessionTest, PrepareReadsTheKitAndKeepsTheCleanBackgroundDecoded)
{
    const EditingSession& s = *session;
    EXPECT_EQ(s.files().appData, kit.dataPath());
    EXPECT_EQ(s.files().modifyDir, kit.dataPath() + QStringLiteral("Modify"));
    EXPECT_TRUE(QFileInfo(s.files().themeConfig).isFile());
    EXPECT_TRUE(QFileInfo(s.files().menuList).isFile());
    EXPECT_TRUE(QFileInfo(s.files().desktop).isFile());
    EXPECT_EQ(s.settings().customWidth, 800);
    EXPECT_EQ(s.settings().customHeight, 600);
    // The menu's corner is the layout file's, on the preview.
    EXPECT_GT(s.settings().menuX, s.settings().previewOriginX);
    EXPECT_GT(s.settings().menuY, s.settings().previewOriginY);
    EXPECT_FALSE(s.customBackground());
    EXPECT_EQ(s.lastTitlePoint(), QPoint(-1, -1));
    EXPECT_EQ(s.cleanBackground().size(), QSize(800, 600));
    EXPECT_TRUE(s.titledBackground().isNull());
}

TEST_F(SessionTest, PlacementFollowsThePreviewGeometry)
{
    const double ox = session->settings().previewOriginX;
    const double oy = session->settings().previewOriginY;
    for (const QPoint client : {QPoint(60, 90), QPoint(260, 140), QPoint(805, 633)}) {
        SCOPED_TRACE(client.x());
        // The title lands on the client point less the preview origin.
        const QImage titled = session->placeTitle(client, title);
        EXPECT_EQ(session->settings().titleX, client.x() - truncToInt(ox));
        EXPECT_EQ(session->settings().titleY, client.y() - truncToInt(oy));
        EXPECT_EQ(session->lastTitlePoint(), client);
        ASSERT_EQ(titled.size(), QSize(800, 600));
        EXPECT_EQ(decode(session->files().tempBackgroundNew).size(), QSize(800, 600));

        // The menu's corner goes where the right click was.
        EXPECT_EQ(session->placeMenu(client), client);
        EXPECT_EQ(session->settings().menuX, client.x());
        EXPECT_EQ(session->settings().menuY, client.y());
        EXPECT_EQ(session->menuLabel().rect().topLeft(), client);
        EXPECT_EQ(session->readout(client), mouseReadout(client, session->settings()));
    }
    // Placed again at the last point, after the title text changed.
    const std::optional<QImage> again = session->placeTitleAgain(QStringLiteral("Other"));
    ASSERT_TRUE(again);
    EXPECT_EQ(session->settings().titleX, 805 - truncToInt(ox));
}

TEST_F(SessionTest, TheTitleIsPaintedOnTheKeptCleanBackground)
{
    EXPECT_FALSE(session->placeTitleAgain(title)); // nothing placed yet
    const QImage clean = session->cleanBackground();
    const QImage first = session->placeTitle(QPoint(100, 120), title);
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first.convertToFormat(QImage::Format_RGB32), clean.convertToFormat(QImage::Format_RGB32));
    // A second place paints on the clean picture again, not on the first title.
    const QImage second = session->placeTitle(QPoint(400, 400), title);
    const QRect firstArea(100 - truncToInt(session->settings().previewOriginX),
                          120 - truncToInt(session->settings().previewOriginY), 60, 30);
    EXPECT_EQ(second.copy(firstArea).convertToFormat(QImage::Format_RGB32),
              session->cleanBackground().copy(firstArea).convertToFormat(QImage::Format_RGB32));
    // The written working picture is what was painted (one JPEG round trip).
    const QImage written = decode(session->files().tempBackgroundNew);
    ASSERT_EQ(written.size(), second.size());
    const QRgb a = written.pixel(600, 500);
    const QRgb b = second.pixel(600, 500);
    EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 12);
}

// The kept titled picture is painted again in place: after any sequence of
// redraws it must be exactly the clean background with only the last title,
// and the file exactly its encoding, whether or not the caller held on to an
// earlier picture.
TEST(TitleCanvasTest, EveryRedrawIsTheCleanBackgroundWithOnlyTheLastTitle)
{
    QImage clean(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < clean.height(); ++y) {
        for (int x = 0; x < clean.width(); ++x)
            clean.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dest = dir.filePath(QStringLiteral("Backnew.jpg"));
    struct Case {
        int x, y, size, style;
        const char* text;
    };
    const Case cases[] = {
        {40, 30, 27, 0, "Kestovan 启动菜单"},
        {10, 150, 48, 8 | 4, "Ågjpqy 斜体"}, // large, bold italic, far from the first
        {-20, -12, 20, 2 | 1, "partly outside"},
        {60, 200, 16, 0, "two\nlines 二行"},  // runs off the bottom
        {40, 30, 27, 0, "Kestovan 启动菜单"},
        {100, 400, 27, 0, "below the picture"},
        {150, 100, 9, 8, "small"},
    };
    TitleCanvas canvas;
    QImage held; // a picture the caller keeps while the next redraw runs
    QImage heldCopy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ThemeSettings s;
        s.titleFont = QStringLiteral("黑体");
        s.titleFontSize = c.size;
        s.titleStyle = c.style;
        s.titleColor = QStringLiteral("0xFFFFFF");
        s.titleX = c.x;
        s.titleY = c.y;
        const QString text = QString::fromUtf8(c.text);
        QImage expected = clean;
        ASSERT_TRUE(drawTextOnImage(&expected, s.titleFont, c.size, s.titleColor, c.style, c.x, c.y, 0, 0, text));
        const QImage titled = canvas.paint(clean, s, text, dest);
        EXPECT_TRUE(titled == expected);
        EXPECT_TRUE(canvas.picture() == expected);
        const platform::Result<QByteArray> jpeg = encodeJpeg(expected, 100);
        ASSERT_TRUE(jpeg) << qPrintable(jpeg.error());
        EXPECT_EQ(bytes(dest), *jpeg);
        if (!held.isNull()) {
            EXPECT_TRUE(held == heldCopy); // not painted over by the redraws after it
        }
        if (c.size == 48) {
            held = titled;
            heldCopy = titled.copy();
        }
    }

    // A failed redraw leaves no titled picture, nor its file; the next one
    // starts afresh.
    ThemeSettings s;
    s.titleFont = QStringLiteral("No Such Face 9f2c");
    s.titleFontSize = 27;
    s.titleColor = QStringLiteral("0xFFFFFF");
    EXPECT_TRUE(canvas.paint(clean, s, QStringLiteral("x"), dest).isNull());
    EXPECT_TRUE(canvas.picture().isNull());
    EXPECT_FALSE(QFileInfo::exists(dest));

    // Another clean background: nothing of the one before stays.
    QImage other(320, 240, QImage::Format_RGB32);
    other.fill(QColor(10, 90, 40));
    s.titleFont = QStringLiteral("黑体");
    s.titleX = 200;
    s.titleY = 200;
    QImage expected = other;
    ASSERT_TRUE(drawTextOnImage(&expected, s.titleFont, 27, s.titleColor, 0, 200, 200, 0, 0, QStringLiteral("x")));
    EXPECT_TRUE(canvas.paint(other, s, QStringLiteral("x"), dest) == expected);
}

TEST_F(SessionTest, TheBarIsDraggedWithinThePreview)
{
    const QPoint start = barRect(session->settings()).topLeft();
    const QPoint grab = start + QPoint(5, 3); // screen point of the press (window at the screen's corner)
    session->beginBarDrag(grab, start);
    EXPECT_TRUE(session->barDragging());
    struct Case {
        QPoint screen;
        QPoint expected;
    };
    const Case cases[] = {
        {grab + QPoint(40, 20), start + QPoint(40, 20)}, // both axes move
        {grab + QPoint(-10, 0), start + QPoint(-10, 0)},
        {QPoint(5000, grab.y() + 7), QPoint(start.x(), start.y() + 7)}, // x beyond the preview stays
        {QPoint(grab.x() + 9, -3000), QPoint(start.x() + 9, start.y())}, // y beyond stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(session->moveBar(c.screen, start), c.expected) << c.screen.x() << "," << c.screen.y();
    session->endBarDrag(start + QPoint(40, 20));
    EXPECT_FALSE(session->barDragging());
    EXPECT_EQ(session->settings().timeoutBarX, start.x() + 40);
    EXPECT_EQ(session->settings().timeoutBarY, start.y() + 20);
    // Without a drag, a move leaves the bar where it is.
    EXPECT_EQ(session->moveBar(QPoint(10, 10), start), start);
}

TEST_F(SessionTest, ChoosingABackground)
{
    using Step = BackgroundChoice::Step;
    struct Case {
        const char* name;
        QSize size;
        const char* format;
        std::optional<bool> answer; // the answer to the size question, when one is asked
        Step step;
        QSize background; // the working background afterwards
    };
    const Case cases[] = {
        {"800x600.jpg", {800, 600}, "JPG", {}, Step::Adopted, {800, 600}},
        {"1024x768.png", {1024, 768}, "PNG", {}, Step::Adopted, {1024, 768}},
        {"640x480.bmp", {640, 480}, "BMP", true, Step::Adopted, {800, 600}},
        {"1280x1024.jpg", {1280, 1024}, "JPG", false, Step::Declined, {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writePicture(kit.root() + QLatin1Char('/') + QLatin1String(c.name), c.size, c.format);
        const QByteArray before = bytes(session->files().tempBackground);
        const bool wasCustom = session->customBackground();
        platform::Result<BackgroundChoice> chosen = session->chooseBackground(file, BackgroundTarget::Boot, title);
        ASSERT_TRUE(chosen) << qPrintable(chosen.error());
        BackgroundChoice choice = chosen.value();
        if (c.answer) {
            ASSERT_EQ(choice.step, Step::AskConversion);
            EXPECT_EQ(choice.sizeText, QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()));
            choice = session->answerConversion(*c.answer, title);
        }
        EXPECT_EQ(choice.step, c.step);
        EXPECT_EQ(decode(session->files().tempBackground).size(), c.background);
        EXPECT_EQ(session->cleanBackground().size(), c.background);
        EXPECT_EQ(session->settings().customWidth, c.background.width());
        EXPECT_EQ(session->settings().customHeight, c.background.height());
        if (c.step == Step::Adopted) {
            EXPECT_TRUE(session->customBackground());
            EXPECT_EQ(choice.shown.size(), c.background);
            // The red half of the picture, with the title on it.
            EXPECT_GT(qRed(session->cleanBackground().pixel(10, c.background.height() - 10)), 150);
        } else {
            EXPECT_EQ(session->customBackground(), wasCustom);
            EXPECT_EQ(bytes(session->files().tempBackground), before);
        }
        // The temporary copies are gone, whichever way the choice ended.
        EXPECT_TRUE(temporaryCopies(*session).isEmpty()) << qPrintable(temporaryCopies(*session).join(u' '));
    }

    // Not a picture: nothing happens.
    const QString text = kit.root() + QStringLiteral("/notes.jpg");
    ASSERT_TRUE(platform::writeFileAtomic(text, "just words").ok());
    const platform::Result<BackgroundChoice> words = session->chooseBackground(text, BackgroundTarget::Boot, title);
    ASSERT_TRUE(words) << qPrintable(words.error());
    EXPECT_EQ(words->step, Step::NotAPicture);

    // A desktop picture is taken as it is.
    const QString desk = writePicture(kit.root() + QStringLiteral("/desk.png"), {1600, 1200}, "PNG");
    const platform::Result<BackgroundChoice> desktop = session->chooseBackground(desk, BackgroundTarget::Desktop, title);
    ASSERT_TRUE(desktop) << qPrintable(desktop.error());
    const BackgroundChoice& d = desktop.value();
    EXPECT_EQ(d.step, Step::Adopted);
    EXPECT_EQ(decode(session->files().tempDesktopNew).size(), QSize(1600, 1200));
    EXPECT_FALSE(d.shown.isNull());
    EXPECT_TRUE(temporaryCopies(*session).isEmpty());
}

TEST_F(SessionTest, FontsAreKeptInTheThemeValues)
{
    FontChoice t;
    t.family = QStringLiteral("黑体");
    t.pointSize = 31.6;
    t.color = QColor(0x11, 0x22, 0x33);
    t.bold = true;
    t.underline = true;
    session->setTitleFont(t);
    EXPECT_EQ(session->settings().titleFontSize, 32);
    EXPECT_EQ(session->settings().titleColor, QStringLiteral("0x332211"));
    const platform::Result<FontChoice> titleFont = session->titleFont();
    ASSERT_TRUE(titleFont) << qPrintable(titleFont.error());
    const FontChoice& back = titleFont.value();
    EXPECT_TRUE(back.bold);
    EXPECT_TRUE(back.underline);
    EXPECT_FALSE(back.italic);
    EXPECT_EQ(back.color, t.color);

    FontChoice m;
    m.family = QStringLiteral("黑体");
    m.pointSize = 14.7;
    m.color = QColor(0xAA, 0xBB, 0xCC);
    m.bold = true;
    session->setMenuFont(m);
    EXPECT_EQ(session->settings().menuFontSize, 14.7);
    EXPECT_TRUE(session->settings().menuFontBold);
    EXPECT_EQ(session->settings().menuTextColor, QStringLiteral("0xCCBBAA"));
    const platform::Result<FontChoice> menu = session->menuFont();
    ASSERT_TRUE(menu) << qPrintable(menu.error());
    EXPECT_EQ(menu->pointSize, 14); // the dialog is given whole points
}

TEST_F(SessionTest, SaveAndRestoreRoundTrip)
{
    const ThemeSettings factory = session->settings();
    session->placeTitle(QPoint(300, 200), title);
    session->placeMenu(QPoint(150, 160));
    const QPoint bar = barRect(session->settings()).topLeft();
    session->beginBarDrag(bar, bar);
    session->endBarDrag(bar + QPoint(30, -40));
    const QByteArray oldTheme = bytes(kit.file(QStringLiteral("msg.ok")));

    const SaveOutcome saved = session->save(QStringLiteral("2"), QStringLiteral("9"));
    ASSERT_FALSE(saved.failed()) << qPrintable(saved.error + saved.result.error());
    EXPECT_EQ(session->settings().timeout, QStringLiteral("9"));
    EXPECT_NE(bytes(kit.file(QStringLiteral("msg.ok"))), oldTheme);
    EXPECT_TRUE(bytes(kit.file(QStringLiteral("MENU.LST"))).contains("timeout 9"));

    // A new session on the kit reads back what was saved.
    {
        EditingSession reopened(kit.dataPath());
        ASSERT_TRUE(reopened.start());
        ASSERT_FALSE(reopened.prepare().refused);
        EXPECT_EQ(reopened.settings().menuX, 150);
        EXPECT_EQ(reopened.settings().menuY, 160);
        EXPECT_EQ(reopened.settings().timeoutBarX, bar.x() + 30);
        EXPECT_EQ(reopened.settings().timeoutBarY, bar.y() - 40);
        EXPECT_EQ(reopened.settings().timeout, QStringLiteral("9"));
        reopened.finish();
    }

    // Restore brings the factory layout back; MENU.LST keeps what was saved.
    const platform::Result<void> restored = session->restore();
    ASSERT_TRUE(restored) << qPrintable(restored.error());
    ASSERT_FALSE(session->prepare().refused);
    EXPECT_EQ(session->settings().menuX, factory.menuX);
    EXPECT_EQ(session->settings().menuY, factory.menuY);
    EXPECT_EQ(session->settings().timeoutBarX, factory.timeoutBarX);
    EXPECT_FALSE(session->customBackground());
    EXPECT_FALSE(QFileInfo::exists(session->files().tempBackgroundNew));
    EXPECT_EQ(session->settings().timeout, QStringLiteral("9"));
}

// The save runs off the window's thread on its request alone: the item
// choices stored are those of the moment the request was made, whatever the
// window's thread does with its catalogue meanwhile, and the menu values come
// back in the outcome for the window's thread to store, only when the save
// wrote the menu file.
TEST_F(SessionTest, TheSaveWorksOnItsRequestAndTheSessionStoresWhatItReturns)
{
    ItemCatalogue& catalogue = session->catalogue();
    using Choices = QList<std::pair<QString, bool>>;
    const Choices chosen = {{QStringLiteral("浏览器主页"), false}, {QStringLiteral("装机必备软件"), true}};
    auto setItems = [&](const Choices& choices, int extra) {
        catalogue.items().clear();
        for (const auto& [name, selected] : choices) {
            CatalogueItem item;
            item.name = name;
            item.selected = selected;
            catalogue.items().push_back(item);
        }
        for (int i = 0; i < extra; ++i) {
            CatalogueItem item;
            item.name = QStringLiteral("后来的项目%1").arg(i);
            catalogue.items().push_back(item);
        }
    };
    setItems(chosen, 0);
    const QString timeoutBefore = session->settings().timeout;
    const SaveRequest request = session->saveRequest(QStringLiteral("3"), QStringLiteral("7"));

    // The window's thread changes the ticks and rebuilds the list, again and
    // again, while the save runs.
    const Choices flipped = {{QStringLiteral("浏览器主页"), true}, {QStringLiteral("装机必备软件"), false}};
    setItems(flipped, 0);
    std::atomic<bool> done = false;
    SaveOutcome outcome;
    std::thread worker([&] {
        outcome = EditingSession::runSave(request);
        done = true;
    });
    for (int round = 0; !done; ++round) {
        setItems(flipped, round % 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    ASSERT_FALSE(outcome.failed()) << qPrintable(outcome.error + outcome.result.error());
    const QString myset = QString::fromUtf8(bytes(kit.file(QStringLiteral("MYSET"))));
    EXPECT_TRUE(myset.contains(QStringLiteral("浏览器主页=0"))) << myset.toStdString();
    EXPECT_TRUE(myset.contains(QStringLiteral("装机必备软件=1"))) << myset.toStdString();
    EXPECT_FALSE(myset.contains(QStringLiteral("后来的项目"))) << myset.toStdString();
    EXPECT_EQ(bytes(kit.file(QStringLiteral("Custom/MYSET"))), bytes(kit.file(QStringLiteral("MYSET"))));
    // The session's values change only when its thread takes the outcome.
    EXPECT_TRUE(outcome.menuUpdated);
    EXPECT_EQ(outcome.defaultEntry, QStringLiteral("2"));
    EXPECT_EQ(outcome.timeout, QStringLiteral("7"));
    EXPECT_EQ(session->settings().timeout, timeoutBefore);
    session->saveDone(outcome);
    EXPECT_EQ(session->settings().defaultEntry, QStringLiteral("2"));
    EXPECT_EQ(session->settings().timeout, QStringLiteral("7"));

    // A save refused before the menu step returns no menu values, and the
    // session keeps its own.
    for (const auto& [entry, timeout] : {std::pair{QStringLiteral("x"), QStringLiteral("5")},
                                         std::pair{QStringLiteral("1"), QStringLiteral("九")}}) {
        SCOPED_TRACE(entry.toStdString() + " " + timeout.toStdString());
        const SaveOutcome refused = EditingSession::runSave(session->saveRequest(entry, timeout));
        EXPECT_TRUE(refused.failed());
        EXPECT_FALSE(refused.menuUpdated);
        session->saveDone(refused);
        EXPECT_EQ(session->settings().defaultEntry, QStringLiteral("2"));
        EXPECT_EQ(session->settings().timeout, QStringLiteral("7"));
    }
}

// The GBK table the save packs is made with the system's own codec on either
// system (the Windows build's Qt has no GBK codec of its own): the kit's
// title characters get their GBK codes.
TEST_F(SessionTest, TheGbkTableHasTheCodesOfTheTitleCharacters)
{
    BootFont font;
    ASSERT_TRUE(font.loadFile(session->files().modifyDir + QStringLiteral("/16x16.fnt")));
    const QByteArray map = gbkMapFor(font);
    ASSERT_EQ(map.size() % 4, 0);
    EXPECT_GT(map.size(), 4 * 3000);
    // Code (lead, trail), then the character, low byte first.
    for (const char* entry : {"\xD6\xD0\x2D\x4E", "\xA3\xA8\x08\xFF", "\xA1\xBE\x10\x30"}) {
        const QByteArray e(entry, 4);
        bool found = false;
        for (qsizetype i = 0; i + 4 <= map.size() && !found; i += 4)
            found = map.mid(i, 4) == e;
        EXPECT_TRUE(found) << e.toHex().toStdString();
    }
}
