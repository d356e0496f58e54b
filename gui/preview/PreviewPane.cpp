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
platform::Result<QPixmap> loadPreviewPicture(const QString& file, bool bootScreen = true)
{
    const platform::Result<QImage> img = bootScreen ? loadBootPicture(file) : loadPicture(file);
    if (!img)
        return platform::fail(img.error());
    return QPixmap::fromImage(*img);
}

// The picture of file in the preview control.
platform::Result<void> showPreviewFile(EventLabel* control, const QString& file, bool bootScreen = true)
{
    const platform::Result<QPixmap> picture = loadPreviewPicture(file, bootScreen);
    if (!picture)
        return platform::fail(picture.error());
    control->setPicture(picture.value());
    return {};
}

} // namespace

PreviewPane::PreviewPane(QWidget* panel, QObject* parent)
    : QObject(parent)
{
    buildLayout(panel);
    // Boot fonts for the preview are built on a worker thread; the menu
    // label is drawn again when the newest one is ready.
    m_previewFonts = new PreviewFontBuilder(this);
    connect(m_previewFonts, &PreviewFontBuilder::finished, this, [this](const QString& path, const QString& error) {
        if (m_finished)
            return;
        if (path.isEmpty())
            qCDebug(lcTrace) << "preview font not built:" << error;
        // Drawn outside any handler: a failure (a stored colour that is no
        // number, already named when the window was shown) leaves the label.
        if (const platform::Result<void> shown = showBootMenu(); !shown)
            qCDebug(lcTrace) << "boot menu not drawn:" << shown.error();
    });
    connect(m_previewPicture, &EventLabel::doubleClicked, this, [this](QPoint global) { emit doubleClicked(m_previewPicture, global); });
    connect(m_menuLabel, &EventLabel::doubleClicked, this,
            [this](QPoint global) { emit doubleClicked(m_menuLabel, global); });
    for (EventLabel* l : {m_previewPicture, m_menuLabel}) {
        connect(l, &EventLabel::mousePressed, this, &PreviewPane::mousePressed);
        connect(l, &EventLabel::mouseMoved, this, &PreviewPane::mouseMoved);
    }
    connect(m_timeoutBar, &EventLabel::mousePressed, this, [this](Qt::MouseButton, QPoint global) { emit barPressed(global); });
    connect(m_timeoutBar, &EventLabel::mouseMoved, this, &PreviewPane::barMoved);
    connect(m_timeoutBar, &EventLabel::mouseReleased, this, &PreviewPane::barReleased);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::buildLayout(QWidget* panel)
{
    using namespace layout;
    m_previewPicture = picture(panel, 6, 34, 800, 600);
    m_previewPicture->setScaledContents(true);

    m_timeoutBar = picture(panel, 244, 491, 300, 10);
    m_timeoutBar->setScaledContents(true);

    // The selection band lies under the menu label; clicks go through it to
    // the picture.
    m_menuMark = label(panel, 137, 106, 1, 1, QString());
    m_menuMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_menuMark->setScaledContents(true);
    m_menuMark->hide();

    m_menuLabel = label(panel, 144, 111, 3, 13, QString());
    m_menuLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The marks of entries above and below those the boot screen shows lie
    // left of the menu; clicks go through them to the picture.
    m_menuMore = label(panel, 130, 111, 1, 1, QString());
    m_menuMore->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_menuMore->hide();

    m_mouseInfo = label(panel, 14, 11, 291, 17,
                         QCoreApplication::translate("MainWindow", "- 双击定位标题(右击定位菜单) - 鼠标坐标(X,Y):"));
    m_mouseInfo->setFont(tahoma(14));
    m_mouseXY = label(panel, 319, 10, 33, 18, QStringLiteral("(0,0)"));
    m_mouseXY->setFont(tahoma(15));
    for (EventLabel* l : {m_mouseInfo, m_mouseXY}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }
    m_mouseXY->adjustSize();
    // The note keeps to the title band above the preview picture, from
    // behind the read-out to the budget; a longer text is cut there and
    // shown whole in its tooltip.
    m_missingGlyphs = label(panel, kMissingGlyphsLeft, 11, kMissingGlyphsRight - kMissingGlyphsLeft, 17, QString());
    m_missingGlyphs->setFont(tahoma(14));
    {
        QPalette pal = m_missingGlyphs->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 200, 60));
        m_missingGlyphs->setPalette(pal);
    }
    // The note lies on the title band: a press there still moves the window
    // (it takes the mouse itself, for its tooltip). Without a note it is
    // hidden and leaves the band to the window.
    m_missingGlyphs->hide();
    connect(m_missingGlyphs, &EventLabel::mousePressed, this,
            [panel](Qt::MouseButton, QPoint global) { moveWindowWithMouse(panel->window(), global); });

    m_budget = label(panel, kBudgetLeft, 4, kBudgetRight - kBudgetLeft, 28, QString());
    m_budget->setFont(tahoma(11));
    m_budget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_budget, &EventLabel::mousePressed, this,
            [panel](Qt::MouseButton, QPoint global) { moveWindowWithMouse(panel->window(), global); });

    // Object names let tests and accessibility tools find every control.
    const std::pair<QObject*, const char*> names[] = {
        {m_previewPicture, "img_Diy"}, {m_timeoutBar, "img_Bar"}, {m_menuMark, "lbl_MenuMark"}, {m_menuMore, "lbl_MenuMore"},
        {m_menuLabel, "lbl_grldrMenu"}, {m_mouseInfo, "lbl_MoseInfo"}, {m_mouseXY, "lbl_MouseXY"},
        {m_missingGlyphs, "lbl_MissingGlyphs"}, {m_budget, "lbl_Budget"}};
    for (const auto& [obj, name] : names)
        obj->setObjectName(QString::fromLatin1(name));
}

void PreviewPane::setFontFolder(const QString& folder)
{
    m_previewFonts->setFolder(folder);
}

void PreviewPane::finish()
{
    m_finished = true;
    m_previewFonts->waitForIdle();
}

const ThemeSettings& PreviewPane::settings() const
{
    return m_session->settings();
}

const KitFiles& PreviewPane::kitFiles() const
{
    static const KitFiles none;
    return m_session ? m_session->files() : none;
}

platform::Result<void> PreviewPane::refreshPicture()
{
    if (platform::Result<void> shown = showPreviewFile(m_previewPicture, kitFiles().tempBackground); !shown)
        return shown;
    return layoutMenuLabel();
}

platform::Result<void> PreviewPane::refreshBar()
{
    const KitFiles& files = kitFiles();
    // The built-in bar picture for the preview.
    const QString& diybar = files.previewBar;
    if (platform::Result<void> bar = extractResourceToFile(QStringLiteral("bar"), diybar); !bar)
        return bar;
    // The bar is set up only when the theme has one.
    if (QFileInfo(files.bar).isFile()) {
        if (platform::Result<void> shown = showPreviewFile(m_timeoutBar, diybar); !shown)
            return shown;
        m_timeoutBar->setGeometry(barRect(settings()));
    }
    return {};
}

platform::Result<void> PreviewPane::styleMenuLabel(const MenuLabelBox& box)
{
    const ThemeSettings& s = settings();
    QFont font = m_menuLabel->font();
    const QString family = platform::installedFamilyFor(s.menuFont);
    font.setFamily(family.isEmpty() ? s.menuFont : family);
    // Points at the window's fixed 96 dots per inch (the window is not scaled).
    font.setPixelSize(std::max(1, int(std::lround(box.points * 96.0 / 72.0))));
    font.setBold(s.menuFontBold);
    m_menuLabel->setFont(font);
    const platform::Result<QColor> color = qColorFromHexString(s.menuTextColor);
    if (!color)
        return platform::fail(color.error());
    QPalette pal = m_menuLabel->palette();
    pal.setColor(QPalette::WindowText, color.value());
    m_menuLabel->setPalette(pal);
    return {};
}

platform::Result<void> PreviewPane::layoutMenuLabel()
{
    const MenuLabelBox box = m_session->menuLabel();
    m_menuLabel->setGeometry(box.rect());
    m_menuLabel->setText(menuLabelText(settings().menuTitles));
    if (platform::Result<void> styled = styleMenuLabel(box); !styled)
        return styled;
    // The label sizes itself to its text.
    m_menuLabel->adjustSize();
    return showBootMenu();
}

QString PreviewPane::menuBootFontPath()
{
    const ThemeSettings& s = settings();
    const bool rebuilt = s.menuFontSize != s.menuFontSizeAtLoad || s.menuFont != s.menuFontAtLoad;
    if (!rebuilt) {
        const QString& working = kitFiles().bootFont;
        return QFileInfo(working).isFile() ? working : QString();
    }
    return m_previewFonts->request({s.menuFont, s.menuFontSize, s.menuFontBold, s.menuTitles});
}

platform::Result<void> PreviewPane::showBootMenu()
{
    const ThemeSettings& s = settings();
    const QString path = kitFiles().modifyDir.isEmpty() ? QString() : menuBootFontPath();
    if (!path.isEmpty() && path != m_menuBootFontPath) {
        auto font = std::make_unique<BootFont>();
        if (const platform::Result<void> loaded = font->loadFile(path); loaded) {
            m_menuBootFont = std::move(font);
            m_menuBootFontPath = path;
        } else {
            qCDebug(lcTrace) << "boot font" << path << "not usable:" << loaded.error();
            m_menuBootFont.reset();
            m_menuBootFontPath.clear();
        }
    }
    const bool haveFont = !path.isEmpty() && path == m_menuBootFontPath && m_menuBootFont;
    const QString labelText = menuLabelText(s.menuTitles);
    m_menuLabel->setAccessibleName(labelText);
    if (!haveFont) {
        // Today's approximation: the chosen face through the label's font.
        if (m_menuLabel->text().isEmpty()) {
            m_menuLabel->setText(labelText);
            m_menuLabel->adjustSize();
        }
        m_menuMarkBand = QRect();
        m_menuMark->hide();
        m_menuMore->clear();
        m_menuMore->hide();
        m_missingGlyphs->clear();
        m_missingGlyphs->setToolTip(QString());
        m_missingGlyphs->hide();
        showBudget();
        return {};
    }
    const QStringList titles = menuTitleList(s.menuTitles);
    bool numeric = false;
    const int selected = s.defaultEntry.toInt(&numeric);
    const platform::Result<QColor> color = qColorFromHexString(s.menuTextColor);
    if (!color)
        return platform::fail(color.error());
    // The menu's corner as the boot screen program reads it from gfxboot.cfg
    // (the fraction cut off), on a screen of the background's size.
    const QPointF corner = menuPositionToTheme(s);
    const QSize screen(int(s.customWidth), int(s.customHeight));
    const QPoint origin(truncToInt(s.previewOriginX), truncToInt(s.previewOriginY));
    // GRUB4DOS selects the first entry for a default the menu does not have
    // (measured with default 40 of 6 entries), and without a default line.
    const int entry = numeric && selected >= 0 && selected < titles.size() ? selected : 0;
    // The list ends above the timeout bar when the bar lies across it.
    ThemeSettings barAt = s;
    if (m_draggedBar) {
        barAt.timeoutBarX = m_draggedBar->x();
        barAt.timeoutBarY = m_draggedBar->y();
    }
    const BootMenuPicture menu = drawBootMenu(*m_menuBootFont, titles, entry, color->rgb(),
                                              QPoint(truncToInt(corner.x()), truncToInt(corner.y())), screen,
                                              bootScreenBarRect(barAt));
    const QImage shown = menuPreviewPicture(menu.text, corner, m_menuLabel->pos(), screen,
                                            QSize(kPreviewWidth, kPreviewHeight), origin);
    m_menuLabel->setPixmap(QPixmap::fromImage(shown));
    m_menuLabel->resize(shown.size());
    placeMenuMark(menu.band);
    if (menu.marks.isNull()) {
        m_menuMore->clear();
    } else {
        const PreviewPiece marks =
            shrinkToPreview(menu.marks, QPoint(truncToInt(corner.x()) - kBootMenuMarkLeft, truncToInt(corner.y())), screen,
                            QSize(kPreviewWidth, kPreviewHeight), origin);
        m_menuMore->setPixmap(QPixmap::fromImage(marks.image));
        m_menuMore->resize(marks.image.size());
        m_menuMoreOffset = marks.at - m_menuLabel->pos();
    }
    placeMenuMore();

    const QList<char32_t> missing = m_menuBootFont->missing(s.menuTitles);
    if (missing.isEmpty()) {
        m_missingGlyphs->clear();
        m_missingGlyphs->setToolTip(QString());
        m_missingGlyphs->hide();
    } else {
        QString chars;
        for (const char32_t c : missing)
            chars += QString::fromUcs4(&c, 1);
        const QString note =
            QCoreApplication::translate("PreviewForm", "启动字体缺字（启动画面上不显示）：%1").arg(chars);
        // Cut with "…" to the note's own width; the tooltip has every character.
        m_missingGlyphs->setText(
            m_missingGlyphs->fontMetrics().elidedText(note, Qt::ElideRight, m_missingGlyphs->width()));
        m_missingGlyphs->setToolTip(note);
        m_missingGlyphs->show();
    }
    showBudget();
    return {};
}

void PreviewPane::showBudget()
{
    if (!m_session || kitFiles().modifyDir.isEmpty()) {
        m_budget->clear();
        return;
    }
    const QString font = m_menuBootFontPath.isEmpty() ? kitFiles().bootFont : m_menuBootFontPath;
    const platform::Result<QList<PackedMember>> members =
        plannedThemeMembers(kitFiles().modifyDir, font, kitFiles().tempBackgroundNew);
    if (!members) {
        m_budget->clear();
        return;
    }
    // Title characters the font holds but the boot screen cannot reach, or
    // gave up for reach.
    QList<char32_t> out = previewFontLeftOut(font);
    if (m_menuBootFont)
        out += m_menuBootFont->unreachable();
    const ArchiveBudget b = describeArchiveBudget(cpioBinArchiveSize(*members), m_session->optimisePictures(),
                                                  titleCharactersAmong(settings().menuTitles, out));
    m_budget->setText(b.text);
    m_budget->setToolTip(b.tip);
    QPalette pal = m_budget->palette();
    pal.setColor(QPalette::WindowText, b.warn ? QColor(255, 200, 60) : QColor(Qt::white));
    m_budget->setPalette(pal);
}

void PreviewPane::placeMenuMark(const QRect& band)
{
    m_menuMarkBand = band;
    if (band.isEmpty() || m_menuLabel->isHidden() || !m_menuBootFont) {
        m_menuMark->hide();
        return;
    }
    const QRect r = menuBandRect(m_menuLabel->pos(), band, settings());
    QPixmap shade(r.size());
    shade.fill(QColor(0, 0, 0, 255 - (kBootMenuShadeLevel * 255 + 128) / 256));
    m_menuMark->setPixmap(shade);
    m_menuMark->setGeometry(r);
    m_menuMark->stackUnder(m_menuLabel);
    m_menuMark->show();
}

void PreviewPane::placeMenuMore()
{
    if (m_menuMore->pixmap().isNull() || m_menuLabel->isHidden() || !m_menuBootFont) {
        m_menuMore->hide();
        return;
    }
    m_menuMore->move(m_menuLabel->pos() + m_menuMoreOffset);
    m_menuMore->show();
}

platform::Result<void> PreviewPane::showBootScreen()
{
    m_menuLabel->setVisible(true);
    placeMenuMark(m_menuMarkBand);
    placeMenuMore();
    m_timeoutBar->setVisible(true);
    return showPreviewFile(m_previewPicture, kitFiles().tempBackground);
}

platform::Result<void> PreviewPane::showDesktop()
{
    m_menuLabel->setVisible(false);
    m_menuMark->hide();
    m_menuMore->hide();
    m_timeoutBar->setVisible(false);
    const KitFiles& files = kitFiles();
    const QString desktop = QFile::exists(files.tempDesktopNew) ? files.tempDesktopNew : files.desktop;
    return showPreviewFile(m_previewPicture, desktop, false);
}

void PreviewPane::showTitledPicture(const QImage& titled)
{
    // The preview shows the titled picture as it was written (what the save
    // takes), decoded as the boot loader decodes it.
    if (titled.isNull())
        return;
    if (const platform::Result<QImage> written = loadBootPicture(kitFiles().tempBackgroundNew))
        m_previewPicture->setPicture(QPixmap::fromImage(*written));
    showBudget();
}

void PreviewPane::showPreviewPicture(const QImage& picture)
{
    if (!picture.isNull())
        m_previewPicture->setPicture(QPixmap::fromImage(picture));
}

platform::Result<void> PreviewPane::fitToScreenSize()
{
    // The timeout bar and the menu label for the new size; no change of text
    // or font follows, so the label keeps this width and height.
    m_timeoutBar->setGeometry(barRect(settings()));
    const MenuLabelBox box = m_session->menuLabel();
    if (platform::Result<void> styled = styleMenuLabel(box); !styled)
        return styled;
    m_menuLabel->setGeometry(box.rect());
    // With the boot font at hand the label shows its glyphs at the new scale.
    return showBootMenu();
}

platform::Result<void> PreviewPane::showMenuFont()
{
    // The position stays, and the label sizes itself to its text in the new
    // font, then shows the boot font's glyphs when that font is at hand.
    const MenuLabelBox box = m_session->menuLabel();
    m_menuLabel->resize(box.size());
    if (platform::Result<void> styled = styleMenuLabel(box); !styled)
        return styled;
    m_menuLabel->setText(menuLabelText(settings().menuTitles));
    m_menuLabel->adjustSize();
    return showBootMenu();
}

void PreviewPane::moveMenu(QPoint place)
{
    m_menuLabel->move(place);
    // How many entries fit below the menu and where titles are cut depend on
    // its place: drawn again there.
    redrawBootMenu();
}

void PreviewPane::showReadout(QPoint pixel)
{
    m_mouseXY->setText(QStringLiteral("(%1,%2)").arg(pixel.x()).arg(pixel.y()));
    m_mouseXY->adjustSize();
}

QPoint PreviewPane::barPlace() const
{
    return m_timeoutBar->pos();
}

void PreviewPane::moveBar(QPoint place)
{
    if (place == m_timeoutBar->pos())
        return;
    m_timeoutBar->move(place);
    // How many entries the list shows depends on where the bar lies: while
    // it is dragged, the settings hold the grab, the bar's place is its own.
    m_draggedBar = place;
    redrawBootMenu();
}

void PreviewPane::barDropped()
{
    m_draggedBar.reset();
    redrawBootMenu();
}

void PreviewPane::redrawBootMenu()
{
    if (const platform::Result<void> shown = showBootMenu(); !shown)
        qCDebug(lcTrace) << "boot menu not drawn:" << shown.error();
    placeMenuMark(menuMarkBand());
    placeMenuMore();
}
