// The preview of the boot screen: the working background, the menu label
// drawn with the boot font, the selected entry's band, the timeout bar, the
// read-out line and the switch between the boot background and WinPE desktop
// modes.
#include "gui/preview/PreviewPane.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/Layout.h"
#include "gui/controls/ResourcePictures.h"
#include "core/formats/BootFont.h"
#include "core/pictures/BootMenu.h"
#include "core/session/EditingSession.h"
#include "core/session/PreviewFont.h"
#include "core/pictures/Pictures.h"
#include "core/platform/Fonts.h"
#include "core/platform/Log.h"
#include "core/formats/BgrColor.h"
#include "core/formats/MenuFile.h"
#include "core/session/BootLimits.h"
#include "core/session/PreviewGeometry.h"
#include "core/session/Workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// The budget at the end of the read-out line, in two short lines: on the
// title band above the preview's right end (6 + 800), left of the window's
// own caption, which the chrome picture carries right of the preview.
constexpr int kPreviewRight = 806;
constexpr int kBudgetLeft = 700;
constexpr int kBudgetRight = kPreviewRight;
// The note of missing title characters: from behind the mouse read-out to
// the budget.
constexpr int kMissingGlyphsLeft = 420;
constexpr int kMissingGlyphsRight = kBudgetLeft - 6;

// A picture file for a preview control; a damaged or missing file is the
// picture loader's error. Pictures of the boot screen are decoded as the boot
// loader decodes them; the WinPE desktop picture as any viewer does.
platform::Result<QPixmap> LoadPreviewPicture(const QString& file, bool bootScreen = true)
{
    const platform::Result<QImage> img = bootScreen ? LoadBootPicture(file) : LoadPicture(file);
    if (!img)
        return platform::fail(img.error());
    return QPixmap::fromImage(*img);
}

// The picture of file in the preview control.
platform::Result<void> ShowPreviewFile(EventLabel* control, const QString& file, bool bootScreen = true)
{
    const platform::Result<QPixmap> picture = LoadPreviewPicture(file, bootScreen);
    if (!picture)
        return platform::fail(picture.error());
    control->setPicture(picture.value());
    return {};
}

} // namespace

PreviewPane::PreviewPane(QWidget* panel, QObject* parent)
    : QObject(parent)
{
    BuildLayout(panel);
    // Boot fonts for the preview are built on a worker thread; the menu
    // label is drawn again when the newest one is ready.
    FPreviewFonts = new PreviewFontBuilder(this);
    connect(FPreviewFonts, &PreviewFontBuilder::finished, this, [this](const QString& path, const QString& error) {
        if (FFinished)
            return;
        if (path.isEmpty())
            qCDebug(lcTrace) << "preview font not built:" << error;
        // Drawn outside any handler: a failure (a stored colour that is no
        // number, already named when the window was shown) leaves the label.
        if (const platform::Result<void> shown = ShowBootMenu(); !shown)
            qCDebug(lcTrace) << "boot menu not drawn:" << shown.error();
    });
    connect(img_Diy, &EventLabel::doubleClicked, this, [this](QPoint global) { emit doubleClicked(img_Diy, global); });
    connect(lbl_grldrMenu, &EventLabel::doubleClicked, this,
            [this](QPoint global) { emit doubleClicked(lbl_grldrMenu, global); });
    for (EventLabel* l : {img_Diy, lbl_grldrMenu}) {
        connect(l, &EventLabel::mousePressed, this, &PreviewPane::mousePressed);
        connect(l, &EventLabel::mouseMoved, this, &PreviewPane::mouseMoved);
    }
    connect(img_Bar, &EventLabel::mousePressed, this, [this](Qt::MouseButton, QPoint global) { emit barPressed(global); });
    connect(img_Bar, &EventLabel::mouseMoved, this, &PreviewPane::barMoved);
    connect(img_Bar, &EventLabel::mouseReleased, this, &PreviewPane::barReleased);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::BuildLayout(QWidget* panel)
{
    using namespace layout;
    img_Diy = picture(panel, 6, 34, 800, 600);
    img_Diy->setScaledContents(true);

    img_Bar = picture(panel, 244, 491, 300, 10);
    img_Bar->setScaledContents(true);

    // The selection band lies under the menu label; clicks go through it to
    // the picture.
    lbl_MenuMark = label(panel, 137, 106, 1, 1, QString());
    lbl_MenuMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl_MenuMark->setScaledContents(true);
    lbl_MenuMark->hide();

    lbl_grldrMenu = label(panel, 144, 111, 3, 13, QString());
    lbl_grldrMenu->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The marks of entries above and below those the boot screen shows lie
    // left of the menu; clicks go through them to the picture.
    lbl_MenuMore = label(panel, 130, 111, 1, 1, QString());
    lbl_MenuMore->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl_MenuMore->hide();

    lbl_MoseInfo = label(panel, 14, 11, 291, 17,
                         QCoreApplication::translate("TForm5", "- 双击定位标题(右击定位菜单) - 鼠标坐标(X,Y):"));
    lbl_MoseInfo->setFont(tahoma(14));
    lbl_MouseXY = label(panel, 319, 10, 33, 18, QStringLiteral("(0,0)"));
    lbl_MouseXY->setFont(tahoma(15));
    for (EventLabel* l : {lbl_MoseInfo, lbl_MouseXY}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }
    lbl_MouseXY->adjustSize();
    // The note keeps to the title band above the preview picture, from
    // behind the read-out to the budget; a longer text is cut there and
    // shown whole in its tooltip.
    lbl_MissingGlyphs = label(panel, kMissingGlyphsLeft, 11, kMissingGlyphsRight - kMissingGlyphsLeft, 17, QString());
    lbl_MissingGlyphs->setFont(tahoma(14));
    {
        QPalette pal = lbl_MissingGlyphs->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 200, 60));
        lbl_MissingGlyphs->setPalette(pal);
    }
    // The note lies on the title band: a press there still moves the window
    // (it takes the mouse itself, for its tooltip). Without a note it is
    // hidden and leaves the band to the window.
    lbl_MissingGlyphs->hide();
    connect(lbl_MissingGlyphs, &EventLabel::mousePressed, this,
            [panel](Qt::MouseButton, QPoint global) { MoveWindowWithMouse(panel->window(), global); });

    lbl_Budget = label(panel, kBudgetLeft, 4, kBudgetRight - kBudgetLeft, 28, QString());
    lbl_Budget->setFont(tahoma(11));
    lbl_Budget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(lbl_Budget, &EventLabel::mousePressed, this,
            [panel](Qt::MouseButton, QPoint global) { MoveWindowWithMouse(panel->window(), global); });

    // Object names let tests and accessibility tools find every control.
    const std::pair<QObject*, const char*> names[] = {
        {img_Diy, "img_Diy"}, {img_Bar, "img_Bar"}, {lbl_MenuMark, "lbl_MenuMark"}, {lbl_MenuMore, "lbl_MenuMore"},
        {lbl_grldrMenu, "lbl_grldrMenu"}, {lbl_MoseInfo, "lbl_MoseInfo"}, {lbl_MouseXY, "lbl_MouseXY"},
        {lbl_MissingGlyphs, "lbl_MissingGlyphs"}, {lbl_Budget, "lbl_Budget"}};
    for (const auto& [obj, name] : names)
        obj->setObjectName(QString::fromLatin1(name));
}

void PreviewPane::setFontFolder(const QString& folder)
{
    FPreviewFonts->setFolder(folder);
}

void PreviewPane::Finish()
{
    FFinished = true;
    FPreviewFonts->waitForIdle();
}

const ThemeSettings& PreviewPane::Settings() const
{
    return FSession->settings();
}

const KitFiles& PreviewPane::Files() const
{
    static const KitFiles none;
    return FSession ? FSession->files() : none;
}

platform::Result<void> PreviewPane::RefreshPicture()
{
    if (platform::Result<void> shown = ShowPreviewFile(img_Diy, Files().tempBackground); !shown)
        return shown;
    return LayoutMenuLabel();
}

platform::Result<void> PreviewPane::RefreshBar()
{
    const KitFiles& files = Files();
    // The built-in bar picture for the preview.
    const QString& diybar = files.previewBar;
    if (platform::Result<void> bar = ExtractResourceToFile(QStringLiteral("bar"), diybar); !bar)
        return bar;
    // The bar is set up only when the theme has one.
    if (QFileInfo(files.bar).isFile()) {
        if (platform::Result<void> shown = ShowPreviewFile(img_Bar, diybar); !shown)
            return shown;
        img_Bar->setGeometry(BarRect(Settings()));
    }
    return {};
}

platform::Result<void> PreviewPane::StyleMenuLabel(const MenuLabelBox& box)
{
    const ThemeSettings& s = Settings();
    QFont font = lbl_grldrMenu->font();
    const QString family = platform::InstalledFamilyFor(s.MenuFont);
    font.setFamily(family.isEmpty() ? s.MenuFont : family);
    // Points at the window's fixed 96 dots per inch (the window is not scaled).
    font.setPixelSize(std::max(1, int(std::lround(box.points * 96.0 / 72.0))));
    font.setBold(s.MenuFontBold);
    lbl_grldrMenu->setFont(font);
    const platform::Result<QColor> color = QColorFromHexString(s.MenuTextColor);
    if (!color)
        return platform::fail(color.error());
    QPalette pal = lbl_grldrMenu->palette();
    pal.setColor(QPalette::WindowText, color.value());
    lbl_grldrMenu->setPalette(pal);
    return {};
}

platform::Result<void> PreviewPane::LayoutMenuLabel()
{
    const MenuLabelBox box = FSession->menuLabel();
    lbl_grldrMenu->setGeometry(box.rect());
    lbl_grldrMenu->setText(MenuLabelText(Settings().MenuTitles));
    if (platform::Result<void> styled = StyleMenuLabel(box); !styled)
        return styled;
    // The label sizes itself to its text.
    lbl_grldrMenu->adjustSize();
    return ShowBootMenu();
}

QString PreviewPane::MenuBootFontPath()
{
    const ThemeSettings& s = Settings();
    const bool rebuilt = s.MenuFontSize != s.MenuFontSizeAtLoad || s.MenuFont != s.MenuFontAtLoad;
    if (!rebuilt) {
        const QString& working = Files().bootFont;
        return QFileInfo(working).isFile() ? working : QString();
    }
    return FPreviewFonts->request({s.MenuFont, s.MenuFontSize, s.MenuFontBold, s.MenuTitles});
}

platform::Result<void> PreviewPane::ShowBootMenu()
{
    const ThemeSettings& s = Settings();
    const QString path = Files().modifyDir.isEmpty() ? QString() : MenuBootFontPath();
    if (!path.isEmpty() && path != FMenuBootFontPath) {
        auto font = std::make_unique<BootFont>();
        if (const platform::Result<void> loaded = font->loadFile(path); loaded) {
            FMenuBootFont = std::move(font);
            FMenuBootFontPath = path;
        } else {
            qCDebug(lcTrace) << "boot font" << path << "not usable:" << loaded.error();
            FMenuBootFont.reset();
            FMenuBootFontPath.clear();
        }
    }
    const bool haveFont = !path.isEmpty() && path == FMenuBootFontPath && FMenuBootFont;
    const QString labelText = MenuLabelText(s.MenuTitles);
    lbl_grldrMenu->setAccessibleName(labelText);
    if (!haveFont) {
        // Today's approximation: the chosen face through the label's font.
        if (lbl_grldrMenu->text().isEmpty()) {
            lbl_grldrMenu->setText(labelText);
            lbl_grldrMenu->adjustSize();
        }
        FMenuMarkBand = QRect();
        lbl_MenuMark->hide();
        lbl_MenuMore->clear();
        lbl_MenuMore->hide();
        lbl_MissingGlyphs->clear();
        lbl_MissingGlyphs->setToolTip(QString());
        lbl_MissingGlyphs->hide();
        ShowBudget();
        return {};
    }
    const QStringList titles = MenuTitleList(s.MenuTitles);
    bool numeric = false;
    const int selected = s.DefaultEntry.toInt(&numeric);
    const platform::Result<QColor> color = QColorFromHexString(s.MenuTextColor);
    if (!color)
        return platform::fail(color.error());
    // The menu's corner as the boot screen program reads it from gfxboot.cfg
    // (the fraction cut off), on a screen of the background's size.
    const QPointF corner = MenuPositionToTheme(s);
    const QSize screen(int(s.CustomWidth), int(s.CustomHeight));
    const QPoint origin(Trunc(s.PreviewOriginX), Trunc(s.PreviewOriginY));
    // GRUB4DOS selects the first entry for a default the menu does not have
    // (measured with default 40 of 6 entries), and without a default line.
    const int entry = numeric && selected >= 0 && selected < titles.size() ? selected : 0;
    // The list ends above the timeout bar when the bar lies across it.
    ThemeSettings barAt = s;
    if (FDraggedBar) {
        barAt.TimeoutBarX = FDraggedBar->x();
        barAt.TimeoutBarY = FDraggedBar->y();
    }
    const BootMenuPicture menu = DrawBootMenu(*FMenuBootFont, titles, entry, color->rgb(),
                                              QPoint(Trunc(corner.x()), Trunc(corner.y())), screen,
                                              BootScreenBarRect(barAt));
    const QImage shown = MenuPreviewPicture(menu.text, corner, lbl_grldrMenu->pos(), screen,
                                            QSize(kPreviewWidth, kPreviewHeight), origin);
    lbl_grldrMenu->setPixmap(QPixmap::fromImage(shown));
    lbl_grldrMenu->resize(shown.size());
    PlaceMenuMark(menu.band);
    if (menu.marks.isNull()) {
        lbl_MenuMore->clear();
    } else {
        const PreviewPiece marks =
            ShrinkToPreview(menu.marks, QPoint(Trunc(corner.x()) - kBootMenuMarkLeft, Trunc(corner.y())), screen,
                            QSize(kPreviewWidth, kPreviewHeight), origin);
        lbl_MenuMore->setPixmap(QPixmap::fromImage(marks.image));
        lbl_MenuMore->resize(marks.image.size());
        FMenuMoreOffset = marks.at - lbl_grldrMenu->pos();
    }
    PlaceMenuMore();

    const QList<char32_t> missing = FMenuBootFont->missing(s.MenuTitles);
    if (missing.isEmpty()) {
        lbl_MissingGlyphs->clear();
        lbl_MissingGlyphs->setToolTip(QString());
        lbl_MissingGlyphs->hide();
    } else {
        QString chars;
        for (const char32_t c : missing)
            chars += QString::fromUcs4(&c, 1);
        const QString note =
            QCoreApplication::translate("PreviewForm", "启动字体缺字（启动画面上不显示）：%1").arg(chars);
        // Cut with "…" to the note's own width; the tooltip has every character.
        lbl_MissingGlyphs->setText(
            lbl_MissingGlyphs->fontMetrics().elidedText(note, Qt::ElideRight, lbl_MissingGlyphs->width()));
        lbl_MissingGlyphs->setToolTip(note);
        lbl_MissingGlyphs->show();
    }
    ShowBudget();
    return {};
}

void PreviewPane::ShowBudget()
{
    if (!FSession || Files().modifyDir.isEmpty()) {
        lbl_Budget->clear();
        return;
    }
    const QString font = FMenuBootFontPath.isEmpty() ? Files().bootFont : FMenuBootFontPath;
    const platform::Result<QList<PackedMember>> members =
        PlannedThemeMembers(Files().modifyDir, font, Files().tempBackgroundNew);
    if (!members) {
        lbl_Budget->clear();
        return;
    }
    // Title characters the font holds but the boot screen cannot reach, or
    // gave up for reach.
    QList<char32_t> out = PreviewFontLeftOut(font);
    if (FMenuBootFont)
        out += FMenuBootFont->unreachable();
    const ArchiveBudget b = DescribeArchiveBudget(CpioBinArchiveSize(*members), FSession->optimisePictures(),
                                                  TitleCharactersAmong(Settings().MenuTitles, out));
    lbl_Budget->setText(b.text);
    lbl_Budget->setToolTip(b.tip);
    QPalette pal = lbl_Budget->palette();
    pal.setColor(QPalette::WindowText, b.warn ? QColor(255, 200, 60) : QColor(Qt::white));
    lbl_Budget->setPalette(pal);
}

void PreviewPane::PlaceMenuMark(const QRect& band)
{
    FMenuMarkBand = band;
    if (band.isEmpty() || lbl_grldrMenu->isHidden() || !FMenuBootFont) {
        lbl_MenuMark->hide();
        return;
    }
    const QRect r = MenuBandRect(lbl_grldrMenu->pos(), band, Settings());
    QPixmap shade(r.size());
    shade.fill(QColor(0, 0, 0, 255 - (kBootMenuShadeLevel * 255 + 128) / 256));
    lbl_MenuMark->setPixmap(shade);
    lbl_MenuMark->setGeometry(r);
    lbl_MenuMark->stackUnder(lbl_grldrMenu);
    lbl_MenuMark->show();
}

void PreviewPane::PlaceMenuMore()
{
    if (lbl_MenuMore->pixmap().isNull() || lbl_grldrMenu->isHidden() || !FMenuBootFont) {
        lbl_MenuMore->hide();
        return;
    }
    lbl_MenuMore->move(lbl_grldrMenu->pos() + FMenuMoreOffset);
    lbl_MenuMore->show();
}

platform::Result<void> PreviewPane::ShowBootScreen()
{
    lbl_grldrMenu->setVisible(true);
    PlaceMenuMark(FMenuMarkBand);
    PlaceMenuMore();
    img_Bar->setVisible(true);
    return ShowPreviewFile(img_Diy, Files().tempBackground);
}

platform::Result<void> PreviewPane::ShowDesktop()
{
    lbl_grldrMenu->setVisible(false);
    lbl_MenuMark->hide();
    lbl_MenuMore->hide();
    img_Bar->setVisible(false);
    const KitFiles& files = Files();
    const QString desktop = QFile::exists(files.tempDesktopNew) ? files.tempDesktopNew : files.desktop;
    return ShowPreviewFile(img_Diy, desktop, false);
}

void PreviewPane::ShowTitledPicture(const QImage& titled)
{
    // The preview shows the titled picture as it was written (what the save
    // takes), decoded as the boot loader decodes it.
    if (titled.isNull())
        return;
    if (const platform::Result<QImage> written = LoadBootPicture(Files().tempBackgroundNew))
        img_Diy->setPicture(QPixmap::fromImage(*written));
    ShowBudget();
}

void PreviewPane::ShowPreviewPicture(const QImage& picture)
{
    if (!picture.isNull())
        img_Diy->setPicture(QPixmap::fromImage(picture));
}

platform::Result<void> PreviewPane::FitToScreenSize()
{
    // The timeout bar and the menu label for the new size; no change of text
    // or font follows, so the label keeps this width and height.
    img_Bar->setGeometry(BarRect(Settings()));
    const MenuLabelBox box = FSession->menuLabel();
    if (platform::Result<void> styled = StyleMenuLabel(box); !styled)
        return styled;
    lbl_grldrMenu->setGeometry(box.rect());
    // With the boot font at hand the label shows its glyphs at the new scale.
    return ShowBootMenu();
}

platform::Result<void> PreviewPane::ShowMenuFont()
{
    // The position stays, and the label sizes itself to its text in the new
    // font, then shows the boot font's glyphs when that font is at hand.
    const MenuLabelBox box = FSession->menuLabel();
    lbl_grldrMenu->resize(box.size());
    if (platform::Result<void> styled = StyleMenuLabel(box); !styled)
        return styled;
    lbl_grldrMenu->setText(MenuLabelText(Settings().MenuTitles));
    lbl_grldrMenu->adjustSize();
    return ShowBootMenu();
}

void PreviewPane::MoveMenu(QPoint place)
{
    lbl_grldrMenu->move(place);
    // How many entries fit below the menu and where titles are cut depend on
    // its place: drawn again there.
    RedrawBootMenu();
}

void PreviewPane::ShowReadout(QPoint pixel)
{
    lbl_MouseXY->setText(QStringLiteral("(%1,%2)").arg(pixel.x()).arg(pixel.y()));
    lbl_MouseXY->adjustSize();
}

QPoint PreviewPane::BarPlace() const
{
    return img_Bar->pos();
}

void PreviewPane::MoveBar(QPoint place)
{
    if (place == img_Bar->pos())
        return;
    img_Bar->move(place);
    // How many entries the list shows depends on where the bar lies: while
    // it is dragged, the settings hold the grab, the bar's place is its own.
    FDraggedBar = place;
    RedrawBootMenu();
}

void PreviewPane::BarDropped()
{
    FDraggedBar.reset();
    RedrawBootMenu();
}

void PreviewPane::RedrawBootMenu()
{
    if (const platform::Result<void> shown = ShowBootMenu(); !shown)
        qCDebug(lcTrace) << "boot menu not drawn:" << shown.error();
    PlaceMenuMark(MenuMarkBand());
    PlaceMenuMore();
}
