// The add-on item dialog against real encrypted catalogues made by 7zz:
// layout of the boxes and pictures, the choice read from MYSET, apply and
// close, exclusivity groups, the hover pictures and a catalogue that cannot
// be read. The dialog is driven with real mouse events.
#include "gui/controls/EventLabel.h"
#include "gui/controls/ResourcePictures.h"
#include "gui/items/ItemDialog.h"
#include "core/session/ItemCatalogue.h"
#include "gui/controls/Dialogs.h"
#include "core/platform/Settings.h"
#include "tests/support/archives.h"
#include "tests/support/kit.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace dlg = platform::dialogs;

namespace {

struct ItemSpec {
    ItemSpec(QString name_, bool show_ = true, QSize picture_ = {40, 17}, QColor colour_ = Qt::darkCyan,
             QString pic_ = {})
        : name(std::move(name_)), show(show_), picture(picture_), colour(colour_), pic(std::move(pic_))
    {
    }
    QString name;
    bool show;
    QSize picture;  // an empty size: no picture file at all
    QColor colour;
    QString pic;    // the "png" value; empty gives pics/<position>.png
};

QByteArray pngBytes(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QImage shownPicture(const QLabel* label)
{
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage resourcePicture(const char* name)
{
    return chromePicture(QString::fromLatin1(name)).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage pictureOf(const EventLabel* label)
{
    return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

class SelectTest : public ::testing::Test {
protected:
    KitFolder kit{false};
    std::unique_ptr<ItemCatalogue> catalogue;
    std::unique_ptr<ItemDialog> dialog;

    void SetUp() override
    {
        dlg::setAutomaticAnswers(true);
        dlg::takeShownMessages();
        // The mouse starts away from where the dialog appears.
        QCursor::setPos(2, 2);
        resetCursor();
    }

    void TearDown() override
    {
        dialog.reset();
        catalogue.reset();
        resetCursor();
    }

    QString archive() const { return kit.dataPath() + QStringLiteral("Res.7z"); }

    // Config.ini and the item pictures, packed into Res.7z with the password.
    void makeCatalogue(const QList<ItemSpec>& items, const QString& password = platform::resArchivePassword())
    {
        const QString src = kit.root() + QStringLiteral("/src");
        QDir(src).removeRecursively();
        QByteArray ini = "[Config]\r\nshow=1\r\n";
        for (int i = 0; i < items.size(); ++i) {
            const ItemSpec& it = items[i];
            const QString pic = it.pic.isEmpty() ? QStringLiteral("pics/%1.png").arg(i) : it.pic;
            ini += "[" + it.name.toUtf8() + "]\r\npng=" + pic.toUtf8() + "\r\nshow=" + (it.show ? "1" : "0") + "\r\n";
            if (!it.picture.isEmpty()) {
                ASSERT_TRUE(writeTestFile(src + QLatin1Char('/') + pic, pngBytes(it.picture, it.colour)));
            }
        }
        ASSERT_TRUE(writeTestFile(src + QStringLiteral("/Config.ini"), ini));
        QDir().mkpath(src + QStringLiteral("/pics"));
        QFile::remove(archive());
        const platform::Result<void> packed =
            makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")}, archive(), password);
        ASSERT_TRUE(packed) << qPrintable(packed.error());
    }

    void writeMyset(const QByteArray& body)
    {
        ASSERT_TRUE(writeTestFile(kit.dataPath() + QStringLiteral("MYSET"), "[Kestovan]\r\n" + body));
    }

    ItemDialog& open()
    {
        if (!catalogue)
            catalogue = std::make_unique<ItemCatalogue>();
        if (!dialog)
            dialog = std::make_unique<ItemDialog>([this] { return catalogue.get(); }, nullptr);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    QLabel* itemPicture(int k) const
    {
        return dialog->findChild<QLabel*>(QStringLiteral("img_Item%1").arg(k));
    }

    // A control's place in the dialog's client area.
    QRect onDialog(const QWidget* w) const { return QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size()); }

    // A real left click in the middle of a control, the cursor moved there first.
    static void click(QWidget* w)
    {
        const QPoint centre = w->rect().center();
        QCursor::setPos(w->mapToGlobal(centre));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
    }

    std::vector<bool> ticks() const
    {
        std::vector<bool> out;
        for (const QCheckBox* b : dialog->checkBoxes())
            out.push_back(b->isChecked());
        return out;
    }

    std::vector<bool> selected() const
    {
        std::vector<bool> out;
        for (const CatalogueItem& item : catalogue->items())
            out.push_back(item.selected);
        return out;
    }
};

// ---- the designed dialog ----

TEST_F(SelectTest, DesignedWindowAndControls)
{
    ItemDialog& d = open(); // no catalogue at all
    EXPECT_EQ(d.windowTitle(), QStringLiteral("取消赞助"));
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(d.size(), QSize(480, 265));
    EXPECT_EQ(d.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(d.font().pixelSize(), 11);
    EXPECT_EQ(d.palette().color(QPalette::Window), d.palette().color(QPalette::Button));

    struct Placed {
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    };
    const Placed placed[] = {
        {d.m_topPanel, &d, {0, 0, 480, 30}},
        {d.m_topPicture, d.m_topPanel, {0, 0, 480, 30}},
        {d.m_closeButton, d.m_topPanel, {449, 1, 30, 20}},
        {d.m_centerPicture, &d, {0, 30, 480, 195}},
        {d.m_bottomPanel, &d, {0, 225, 480, 40}},
        {d.m_bottomPicture, d.m_bottomPanel, {0, 0, 480, 40}},
        {d.m_continueButton, d.m_bottomPanel, {182, 9, 120, 22}},
        {d.m_cancelSupportButton, d.m_bottomPanel, {308, 9, 130, 22}},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(p.control->parentWidget(), p.parent);
        EXPECT_EQ(p.control->geometry(), p.geometry);
        EXPECT_TRUE(p.control->isVisible());
    }
    EXPECT_EQ(pictureOf(d.m_closeButton), resourcePicture("close21"));
    EXPECT_EQ(pictureOf(d.m_continueButton), resourcePicture("tip11"));
    EXPECT_EQ(pictureOf(d.m_cancelSupportButton), resourcePicture("tip21"));
    EXPECT_EQ(pictureOf(d.m_topPicture), resourcePicture("seltop"));
    EXPECT_EQ(pictureOf(d.m_bottomPicture), resourcePicture("selbottom"));
    EXPECT_TRUE(d.m_centerPicture->hasScaledContents());
    EXPECT_TRUE(d.checkBoxes().empty());
}

TEST_F(SelectTest, CentredOverTheMainWindow)
{
    QWidget main(nullptr, Qt::Window | Qt::FramelessWindowHint);
    main.setGeometry(100, 80, 946, 640);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    catalogue = std::make_unique<ItemCatalogue>();
    auto* d = new ItemDialog([this] { return catalogue.get(); }, &main); // owned by the main window
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    EXPECT_EQ(d->frameGeometry().center(), main.frameGeometry().center());
    EXPECT_FALSE(d->isModal()) << "shown without exec, it stays modeless";
}

// ---- boxes and pictures built from the catalogue ----

struct LayoutCase {
    const char* title;
    QList<ItemSpec> items;
    QList<QPoint> boxes;        // top-left corners of the boxes, in order
    QList<QRect> pictures;      // geometry of each box's picture; empty rect: none
    int height;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.title; }

class SelectLayout : public SelectTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SelectLayout, BoxesPicturesAndHeight)
{
    const LayoutCase& c = GetParam();
    makeCatalogue(c.items);
    ItemDialog& d = open();

    EXPECT_EQ(d.height(), c.height);
    EXPECT_EQ(d.width(), 480);
    // The panels follow the new height.
    EXPECT_EQ(d.m_bottomPanel->geometry(), QRect(0, c.height - 40, 480, 40));
    EXPECT_EQ(d.m_centerPicture->geometry(), QRect(0, 30, 480, c.height - 70));

    ASSERT_EQ(int(d.checkBoxes().size()), c.boxes.size());
    QStringList visibleNames;
    for (const ItemSpec& it : c.items)
        if (it.show)
            visibleNames << it.name;
    for (int k = 0; k < c.boxes.size(); ++k) {
        SCOPED_TRACE(k);
        const QCheckBox* box = d.checkBoxes()[size_t(k)];
        EXPECT_EQ(box->window(), &d);
        EXPECT_EQ(onDialog(box), QRect(c.boxes[k], QSize(17, 17)));
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_TRUE(box->toolTip().isEmpty()) << "the hint is never shown";
        EXPECT_EQ(ItemDialog::boxHint(box), visibleNames[k]);
        EXPECT_EQ(ItemDialog::boxTag(box), 0);

        const QLabel* pic = itemPicture(k);
        if (c.pictures[k].isEmpty()) {
            EXPECT_EQ(pic, nullptr);
        } else {
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(onDialog(pic), c.pictures[k]);
            EXPECT_TRUE(pic->isVisible());
        }
    }
}

const QList<LayoutCase> kLayouts = {
    {"three visible items",
     {{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}, {QStringLiteral("Gamma")}},
     {{24, 57}, {256, 57}, {24, 117}},
     {{47, 57, 40, 17}, {279, 57, 40, 17}, {47, 117, 40, 17}},
     202},
    {"second of three hidden: the height still counts it",
     {{QStringLiteral("Alpha")}, {QStringLiteral("Beta"), false}, {QStringLiteral("Gamma")}},
     {{24, 57}, {256, 57}},
     {{47, 57, 40, 17}, {279, 57, 40, 17}},
     202},
    {"one item", {{QStringLiteral("Alpha"), true, {120, 40}}}, {{24, 57}}, {{47, 46, 120, 40}}, 142},
    {"picture 30 high beside the 17-pixel box",
     {{QStringLiteral("Alpha"), true, {50, 30}}, {QStringLiteral("Beta"), true, {50, 10}}},
     {{24, 57}, {256, 57}},
     {{47, 51, 50, 30}, {279, 60, 50, 10}},
     142},
    {"four items, two rows",
     {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}, {QStringLiteral("D")}},
     {{24, 57}, {256, 57}, {24, 117}, {256, 117}},
     {{47, 57, 40, 17}, {279, 57, 40, 17}, {47, 117, 40, 17}, {279, 117, 40, 17}},
     202},
    {"five items, three rows, Chinese names",
     {{QStringLiteral("浏览器主页")}, {QStringLiteral("桌面快捷图标")}, {QStringLiteral("装机必备软件")},
      {QStringLiteral("开机加速优化")}, {QStringLiteral("五")}},
     {{24, 57}, {256, 57}, {24, 117}, {256, 117}, {24, 177}},
     {{47, 57, 40, 17}, {279, 57, 40, 17}, {47, 117, 40, 17}, {279, 117, 40, 17}, {47, 177, 40, 17}},
     262},
    {"a picture file that is missing",
     {{QStringLiteral("Missing"), true, {}}, {QStringLiteral("Fine"), true, {20, 20}}},
     {{24, 57}, {256, 57}},
     {{}, {279, 56, 20, 20}},
     142},
};

INSTANTIATE_TEST_SUITE_P(Catalogues, SelectLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST_F(SelectTest, PicturesWithWindowsSeparatorsAndAnyLetterCase)
{
    makeCatalogue({{QStringLiteral("Alpha"), true, {33, 21}, Qt::blue, QStringLiteral("Pics/Item.png")}});
    // The catalogue names the picture as a Windows kit would.
    const QString src = kit.root() + QStringLiteral("/src");
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/Config.ini"),
                              "[Config]\r\n[Alpha]\r\npng=PICS\\ITEM.PNG\r\n"));
    QFile::remove(archive());
    const platform::Result<void> packed =
        makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("Pics")}, archive(),
                     platform::resArchivePassword());
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    open();
    const QLabel* pic = itemPicture(0);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(onDialog(pic), QRect(47, 55, 33, 21));
}

TEST_F(SelectTest, PictureNamesLeadingOutOfTheUnpackedFolderAreNotRead)
{
    // A real picture beside the unpacked folder, in the temporary folder.
    ASSERT_TRUE(writeTestFile(kit.tempPath() + QStringLiteral("/outside.png"), pngBytes({20, 20}, Qt::red)));
    makeCatalogue({{QStringLiteral("Up"), true, {}, Qt::red, QStringLiteral("../outside.png")},
                   {QStringLiteral("Around"), true, {}, Qt::red, QStringLiteral("pics/../../outside.png")},
                   {QStringLiteral("Inside"), true, {20, 20}}});
    ItemDialog& d = open();
    ASSERT_EQ(d.checkBoxes().size(), 3u);
    EXPECT_EQ(itemPicture(0), nullptr);
    EXPECT_EQ(itemPicture(1), nullptr);
    EXPECT_NE(itemPicture(2), nullptr);
}

TEST_F(SelectTest, UndecodablePicturesAndJpegsLeaveTheBoxAlone)
{
    makeCatalogue({{QStringLiteral("Jpeg"), true, {}, Qt::red, QStringLiteral("pics/photo.jpg")},
                   {QStringLiteral("Broken"), true, {}, Qt::red, QStringLiteral("pics/broken.png")}});
    const QString src = kit.root() + QStringLiteral("/src");
    QImage jpeg(20, 20, QImage::Format_RGB32);
    jpeg.fill(Qt::red);
    ASSERT_TRUE(jpeg.save(src + QStringLiteral("/pics/photo.jpg"), "JPEG"));
    // The PNG signature, then nothing a decoder can use.
    ASSERT_TRUE(writeTestFile(src + QStringLiteral("/pics/broken.png"),
                              QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x7f')));
    QFile::remove(archive());
    const platform::Result<void> packed =
        makeSevenZip(src, {QStringLiteral("Config.ini"), QStringLiteral("pics")}, archive(),
                     platform::resArchivePassword());
    ASSERT_TRUE(packed) << qPrintable(packed.error());
    ItemDialog& d = open();
    ASSERT_EQ(d.checkBoxes().size(), 2u);
    EXPECT_EQ(itemPicture(0), nullptr);
    EXPECT_EQ(itemPicture(1), nullptr);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
}

TEST_F(SelectTest, PicturesStayAfterTheUnpackedFolderIsGone)
{
    makeCatalogue({{QStringLiteral("Alpha"), true, {30, 12}, QColor(200, 40, 10)},
                   {QStringLiteral("Beta"), true, {25, 25}, QColor(10, 90, 200)}});
    open();
    // The unpacked folder was removed when the build step ended.
    EXPECT_TRUE(QDir(kit.tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QImage a(30, 12, QImage::Format_RGB32);
    a.fill(QColor(200, 40, 10));
    QImage b(25, 25, QImage::Format_RGB32);
    b.fill(QColor(10, 90, 200));
    EXPECT_EQ(shownPicture(itemPicture(0)), a);
    EXPECT_EQ(shownPicture(itemPicture(1)), b);
    // Closing and reopening keeps them, without unpacking again.
    click(dialog->m_closeButton);
    QFile::remove(archive());
    open();
    EXPECT_EQ(shownPicture(itemPicture(1)), b);
    EXPECT_EQ(dialog->checkBoxes().size(), 2u);
}

// ---- the choice ----

TEST_F(SelectTest, BoxesShowTheStoredChoice)
{
    makeCatalogue({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}, {QStringLiteral("Hidden"), false},
                   {QStringLiteral("Gamma")}});
    writeMyset("alpha=0\r\nBeta=1\r\nHidden=0\r\n"); // Gamma missing: selected
    open();
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true}));
    // Every item, hidden ones too, takes its stored choice.
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(SelectTest, NoMysetMeansNothingTicked)
{
    makeCatalogue({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}});
    open();
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false}));
}

TEST_F(SelectTest, ApplyThenReopenShowsTheAppliedTicks)
{
    makeCatalogue({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}, {QStringLiteral("Gamma")}});
    writeMyset("Alpha=1\r\nBeta=0\r\nGamma=1\r\n");
    const QByteArray mysetBefore = readTestFile(kit.dataPath() + QStringLiteral("MYSET"));
    ItemDialog& d = open();
    ASSERT_EQ(ticks(), (std::vector<bool>{true, false, true}));

    click(d.checkBoxes()[0]);
    click(d.checkBoxes()[1]);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, true})) << "nothing applied before the button";

    click(d.m_cancelSupportButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, true}));
    // Nothing is written to disk: the main window's save stores the choice.
    EXPECT_EQ(readTestFile(kit.dataPath() + QStringLiteral("MYSET")), mysetBefore);

    open();
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true}));
}

class SelectClose : public SelectTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SelectClose, CloseThenReopenShowsThePreviousTicks)
{
    makeCatalogue({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}});
    writeMyset("Alpha=1\r\nBeta=0\r\n");
    ItemDialog& d = open();
    click(d.checkBoxes()[0]);
    click(d.checkBoxes()[1]);
    ASSERT_EQ(ticks(), (std::vector<bool>{false, true}));

    auto* button = d.findChild<EventLabel*>(QString::fromLatin1(GetParam()));
    ASSERT_NE(button, nullptr);
    click(button);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(selected(), (std::vector<bool>{true, false}));

    open();
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, SelectClose, ::testing::Values("img_Close", "img_ContinueSupport"));

TEST_F(SelectTest, LaterShowingsMarkTheCurrentItemsWithoutRebuilding)
{
    makeCatalogue({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}});
    writeMyset("Alpha=1\r\nBeta=1\r\n");
    open();
    click(dialog->m_closeButton);
    const std::vector<QCheckBox*> boxes = dialog->checkBoxes();

    // A change of the items made elsewhere (restore defaults, for one) shows
    // at the next showing; the catalogue is not read again.
    QFile::remove(archive());
    writeMyset("Alpha=0\r\nBeta=0\r\n");
    catalogue->items()[1].selected = false;
    open();
    EXPECT_EQ(dialog->checkBoxes(), boxes);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(dialog->height(), 142);
}

TEST_F(SelectTest, NamesMatchIgnoringAsciiLetterCaseOnly)
{
    makeCatalogue({{QStringLiteral("Office")}, {QStringLiteral("Écran")}});
    open();
    click(dialog->m_closeButton);
    ASSERT_EQ(ticks(), (std::vector<bool>{false, false}));

    CatalogueItems& items = catalogue->items();
    items[0].name = QStringLiteral("oFFICE");
    items[0].selected = true;
    items[1].name = QStringLiteral("écran"); // not an ASCII letter: another name
    items[1].selected = true;
    open();
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false}));

    // The apply step ignores a box whose item is not found.
    click(dialog->m_cancelSupportButton);
    EXPECT_EQ(selected(), (std::vector<bool>{true, true}));
}

// ---- exclusivity groups ----

TEST_F(SelectTest, CheckingABoxUnchecksTheOthersOfItsGroup)
{
    makeCatalogue({{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}, {QStringLiteral("D")},
                   {QStringLiteral("E")}});
    ItemDialog& d = open();
    const ItemCheckBoxes& b = d.checkBoxes();
    // Groups set by the test: A, B and D form group 1, C is group 2, E none.
    for (int k : {0, 1, 3})
        b[size_t(k)]->setProperty("tag", 1);
    b[2]->setProperty("tag", 2);

    click(b[4]);
    click(b[2]);
    click(b[0]);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true, false, true}));
    click(b[1]); // checks B, unchecks A; C and E stay
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true, false, true}));
    click(b[3]);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true, true, true}));
    click(b[3]); // unchecking changes no other box
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true, false, true}));
    click(b[4]); // group 0 is independent
    click(b[4]);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(SelectTest, MarkingRunsTheGroupRuleForEveryBoxItChanges)
{
    makeCatalogue({{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}});
    ItemDialog& d = open();
    click(d.m_closeButton);
    for (QCheckBox* box : d.checkBoxes())
        box->setProperty("tag", 1);
    for (CatalogueItem& item : catalogue->items())
        item.selected = true;
    // Each box the marking checks unchecks the ones before it: the last wins.
    open();
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true}));
}

// ---- a catalogue that cannot be read ----

class SelectBroken : public SelectTest, public ::testing::WithParamInterface<int> {
protected:
    void breakCatalogue(int which)
    {
        switch (which) {
        case 0: // missing
            break;
        case 1: // wrong password
            makeCatalogue({{QStringLiteral("Alpha")}}, QStringLiteral("0123456789AB"));
            break;
        case 2: // not a 7-Zip archive
            ASSERT_TRUE(writeTestFile(archive(), pngBytes({4, 4}, Qt::red)));
            break;
        case 3: // a catalogue whose only item is hidden
            makeCatalogue({{QStringLiteral("Alpha"), false}});
            break;
        case 4: // a catalogue without items
            makeCatalogue({});
            break;
        }
    }
};

TEST_P(SelectBroken, ShowsTheDesignedDialogWithoutItemsAndTriesAgainNextTime)
{
    breakCatalogue(GetParam());
    ItemDialog& d = open();
    EXPECT_TRUE(d.checkBoxes().empty());
    EXPECT_TRUE(d.findChildren<QCheckBox*>().isEmpty());
    if (GetParam() == 3)
        EXPECT_EQ(d.height(), 142) << "the hidden item still counts for the height";
    else
        EXPECT_EQ(d.size(), QSize(480, 265));
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty()) << "nothing is reported";
    EXPECT_TRUE(QDir(kit.tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    click(d.m_cancelSupportButton);
    EXPECT_FALSE(d.isVisible());

    // Once the catalogue can be read, the next showing builds the boxes.
    makeCatalogue({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}, {QStringLiteral("Gamma")}});
    open();
    EXPECT_EQ(d.checkBoxes().size(), 3u);
    EXPECT_EQ(d.height(), 202);
}

std::string brokenName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"Missing", "WrongPassword", "NotSevenZip", "AllHidden", "NoItems"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Catalogues, SelectBroken, ::testing::Range(0, 5), brokenName);

// ---- hover pictures ----

struct HoverCase {
    const char* control;
    const char* normal;
    const char* hover;
};

void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.control; }

class SelectHover : public SelectTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(SelectHover, PictureAndHandCursorWhileOverTheButton)
{
    const HoverCase& c = GetParam();
    ItemDialog& d = open();
    auto* button = d.findChild<EventLabel*>(QString::fromLatin1(c.control));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QTest::mouseMove(button, button->rect().center());
    EXPECT_EQ(pictureOf(button), resourcePicture(c.hover));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    // Onto the middle area: normal picture, default cursor.
    QTest::mouseMove(d.m_centerPicture, d.m_centerPicture->rect().center());
    EXPECT_EQ(pictureOf(button), resourcePicture(c.normal));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Hovered again, then the dialog closes under the mouse: the hand goes.
    QTest::mouseMove(button, button->rect().center());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    d.hide();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(pictureOf(button), resourcePicture(c.normal));
}

INSTANTIATE_TEST_SUITE_P(Buttons, SelectHover,
                         ::testing::Values(HoverCase{"img_Close", "close21", "close22"},
                                           HoverCase{"img_ContinueSupport", "tip11", "tip12"},
                                           HoverCase{"img_CancelSupport", "tip21", "tip22"}),
                         [](const ::testing::TestParamInfo<HoverCase>& info) {
                             return std::string(info.param.control);
                         });

TEST_F(SelectTest, TitlePictureMovesTheDialog)
{
    ItemDialog& d = open();
    d.move(200, 150);
    const QPoint before = d.pos();
    const QPoint grab(100, 12);
    QCursor::setPos(d.m_topPicture->mapToGlobal(grab));
    QTest::mousePress(d.m_topPicture, Qt::LeftButton, Qt::NoModifier, grab);
    const QPoint to = d.m_topPicture->mapToGlobal(grab) + QPoint(37, 21);
    QMouseEvent move(QEvent::MouseMove, QPointF(d.m_topPicture->mapFromGlobal(to)), QPointF(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.m_topPicture, &move);
    QTest::mouseRelease(d.m_topPicture, Qt::LeftButton, Qt::NoModifier, d.m_topPicture->mapFromGlobal(to));
    EXPECT_EQ(d.pos(), before + QPoint(37, 21));
}

// ---- many items, and names MYSET cannot hold ----

TEST_F(SelectTest, ManyItemsScrollInADialogNoTallerThanTheScreen)
{
    QList<ItemSpec> items;
    for (int i = 0; i < 5000; ++i)
        items.append(ItemSpec(QStringLiteral("Item%1").arg(i), true, {}));
    items[0].picture = {40, 17};
    makeCatalogue(items);
    ItemDialog& d = open();
    const QRect screen = d.screen()->availableGeometry();

    // The dialog fits the screen and its buttons are on it.
    EXPECT_EQ(d.height(), screen.height());
    EXPECT_TRUE(screen.contains(d.frameGeometry())) << d.frameGeometry().y();
    for (const QWidget* button : {static_cast<QWidget*>(d.m_cancelSupportButton), static_cast<QWidget*>(d.m_continueButton),
                                  static_cast<QWidget*>(d.m_closeButton)}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }
    EXPECT_EQ(d.m_bottomPanel->geometry(), QRect(0, d.height() - 40, 480, 40));

    // The catalogue reads 255 sections: 254 items, and a note says so.
    ASSERT_EQ(d.checkBoxes().size(), size_t(254));
    EXPECT_TRUE(d.m_note->isVisible());
    EXPECT_TRUE(d.m_note->text().contains(QStringLiteral("5001"))) << qPrintable(d.m_note->text());
    EXPECT_TRUE(d.m_note->text().contains(QStringLiteral("255"))) << qPrintable(d.m_note->text());
    // Below the note the boxes keep their columns and rows.
    const int firstTop = onDialog(d.checkBoxes()[0]).top();
    EXPECT_EQ(onDialog(d.checkBoxes()[0]).left(), 24);
    EXPECT_EQ(onDialog(d.checkBoxes()[1]), onDialog(d.checkBoxes()[0]).translated(232, 0));
    EXPECT_EQ(onDialog(d.checkBoxes()[2]), onDialog(d.checkBoxes()[0]).translated(0, 60));
    EXPECT_EQ(onDialog(itemPicture(0)).left(), 47);

    // The last box lies below the visible part until the wheel scrolls there.
    QCheckBox* last = d.checkBoxes().back();
    QWidget* viewport = d.m_itemsScrollArea->viewport();
    auto shown = [&] { return viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), last->size())); };
    EXPECT_FALSE(shown());
    const QPoint at = viewport->rect().center();
    for (int i = 0; i < 400 && !shown(); ++i) {
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_TRUE(shown());
    EXPECT_LT(onDialog(d.checkBoxes()[0]).top(), firstTop) << "the items moved up";
    // A person ticks it there and applies.
    const bool was = last->isChecked();
    click(last);
    EXPECT_NE(last->isChecked(), was);
    click(d.m_cancelSupportButton);
    EXPECT_EQ(catalogue->items()[253].selected, !was);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(SelectTest, NamesThatCannotBeMysetKeysAreLeftOutWithANote)
{
    makeCatalogue({{QStringLiteral("a=b")}, {QStringLiteral("Plain")}, {QStringLiteral(";x")},
                   {QStringLiteral("After")}});
    writeMyset("a=0\r\nPlain=1\r\n");
    ItemDialog& d = open();
    ASSERT_EQ(d.checkBoxes().size(), size_t(2));
    EXPECT_EQ(ItemDialog::boxHint(d.checkBoxes()[0]), QStringLiteral("Plain"));
    EXPECT_EQ(ItemDialog::boxHint(d.checkBoxes()[1]), QStringLiteral("After"));
    ASSERT_TRUE(d.m_note->isVisible());
    EXPECT_TRUE(d.m_note->text().contains(QStringLiteral("a=b"))) << qPrintable(d.m_note->text());
    EXPECT_TRUE(d.m_note->text().contains(QStringLiteral("“;x”"))) << qPrintable(d.m_note->text());
    // The boxes stand below the note, still in two columns.
    const QRect note = onDialog(d.m_note);
    EXPECT_GT(onDialog(d.checkBoxes()[0]).top(), note.bottom());
    EXPECT_EQ(onDialog(d.checkBoxes()[1]), onDialog(d.checkBoxes()[0]).translated(232, 0));

    // Unticking and storing the choice leaves the other item's key alone.
    click(d.checkBoxes()[0]);
    click(d.m_cancelSupportButton);
    for (const CatalogueItem& item : catalogue->items())
        EXPECT_TRUE(catalogue->setSelected(item.name, item.selected));
    EXPECT_EQ(readTestFile(kit.dataPath() + QStringLiteral("MYSET")), QByteArray("[Kestovan]\r\na=0\r\nPlain=0\r\nAfter=1\r\n"));
}

} // namespace
