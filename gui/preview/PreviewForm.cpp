// Preview synchronisation: the theme values shown in the preview and the
// controls, the guards of the two menu number fields and the switch between
// the boot background and WinPE desktop modes.
#include "gui/window/MainDiy.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ResourcePictures.h"
#include "gui/controls/UpDown.h"
#include "core/formats/BootFont.h"
#include "core/pictures/BootMenu.h"
#include "core/session/PreviewFont.h"
#include "core/pictures/Pictures.h"
#include "core/platform/Fonts.h"
#include "core/platform/Log.h"
#include "core/formats/BgrColor.h"
#include "core/formats/MenuFile.h"
#include "core/session/PreviewGeometry.h"
#include "core/session/Workspace.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <cmath>

namespace {

// A picture file for a preview control; a damaged or missing file is the
// picture loader's error. Pictures of the boot screen are decoded as the boot
// loader decodes them; the WinPE desktop picture as any viewer does.
platform::Result<QPixmap> LoadPreviewPicture(const QString& file, bool bootScreen = true)
{
    const QString& path = file;
    const platform::Result<QImage> img = bootScreen ? LoadBootPicture(path) : LoadPicture(path);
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

platform::Result<void> TForm5::RefreshPreview()
{
    const KitFiles& files = Files();
    if (platform::Result<void> shown = ShowPreviewFile(img_Diy, files.tempBackground); !shown)
        return shown;
    if (platform::Result<void> laid = LayoutMenuLabel(); !laid)
        return laid;
    ShowMenuOptions();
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

platform::Result<void> TForm5::StyleMenuLabel(const MenuLabelBox& box)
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

platform::Result<void> TForm5::LayoutMenuLabel()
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

QString TForm5::MenuBootFontPath()
{
    const ThemeSettings& s = Settings();
    const bool rebuilt = s.MenuFontSize != s.MenuFontSizeAtLoad || s.MenuFont != s.MenuFontAtLoad;
    if (!rebuilt) {
        const QString& working = Files().bootFont;
        return QFileInfo(working).isFile() ? working : QString();
    }
    return FPreviewFonts->request({s.MenuFont, s.MenuFontSize, s.MenuFontBold, s.MenuTitles});
}

platform::Result<void> TForm5::ShowBootMenu()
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
        lbl_MissingGlyphs->clear();
        return {};
    }
    const QStringList titles = MenuTitleList(s.MenuTitles);
    bool numeric = false;
    const int selected = s.DefaultEntry.toInt(&numeric);
    const platform::Result<QColor> color = QColorFromHexString(s.MenuTextColor);
    if (!color)
        return platform::fail(color.error());
    const BootMenuPicture menu = DrawBootMenu(*FMenuBootFont, titles, numeric ? selected : 0, color->rgb());
    const QImage shown = MenuPreviewPicture(menu.text, MenuPositionToTheme(s), lbl_grldrMenu->pos(),
                                            QSize(int(s.CustomWidth), int(s.CustomHeight)),
                                            QPoint(Trunc(s.PreviewOriginX), Trunc(s.PreviewOriginY)));
    lbl_grldrMenu->setPixmap(QPixmap::fromImage(shown));
    lbl_grldrMenu->resize(shown.size());
    PlaceMenuMark(menu.band);

    const QList<char32_t> missing = FMenuBootFont->missing(s.MenuTitles);
    if (missing.isEmpty()) {
        lbl_MissingGlyphs->clear();
    } else {
        QString chars;
        for (const char32_t c : missing)
            chars += QString::fromUcs4(&c, 1);
        lbl_MissingGlyphs->setText(
            QCoreApplication::translate("PreviewForm", "启动字体缺字（启动画面上不显示）：%1").arg(chars));
        lbl_MissingGlyphs->adjustSize();
    }
    return {};
}

void TForm5::PlaceMenuMark(const QRect& band)
{
    FMenuMarkBand = band;
    if (band.isEmpty() || lbl_grldrMenu->isHidden() || !FMenuBootFont) {
        lbl_MenuMark->hide();
        return;
    }
    const double sx = kPreviewWidth / Settings().CustomWidth;
    const double sy = kPreviewHeight / Settings().CustomHeight;
    // The band's corner is the menu's corner, kBootMenuPadX and kBootMenuPadY
    // outside the first entry's text.
    const QRect r(Trunc(lbl_grldrMenu->x() - kBootMenuPadX * sx + band.x() * sx),
                  Trunc(lbl_grldrMenu->y() - kBootMenuPadY * sy + band.y() * sy),
                  std::max(1, int(std::lround(band.width() * sx))), std::max(1, int(std::lround(band.height() * sy))));
    QPixmap shade(r.size());
    shade.fill(QColor(0, 0, 0, 255 - (kBootMenuShadeLevel * 255 + 128) / 256));
    lbl_MenuMark->setPixmap(shade);
    lbl_MenuMark->setGeometry(r);
    lbl_MenuMark->stackUnder(lbl_grldrMenu);
    lbl_MenuMark->show();
}

void TForm5::ShowMenuOptions()
{
    const ThemeSettings& s = Settings();
    // A value the menu gives as something other than a number ("default
    // saved", "timeout -1") is left to the menu: its edit is shown empty and
    // disabled, and the save keeps the line as it is.
    const auto fixedNote = [](const QString& keyword, const QString& argument) {
        return QCoreApplication::translate("PreviewForm", "菜单文件中为“%1 %2”，这里不作修改。")
            .arg(keyword, argument.trimmed());
    };
    edt_defaultItem->setText(DefaultEntryShown(s));
    const bool defaultFixed = !s.DefaultEntryOther.isEmpty();
    edt_defaultItem->setEnabled(!defaultFixed);
    ud_defaultItem->setEnabled(!defaultFixed);
    edt_defaultItem->setToolTip(defaultFixed ? fixedNote(QStringLiteral("default"), s.DefaultEntryOther)
                                             : QString());
    edt_timeout->setText(s.Timeout);
    const bool timeoutFixed = !s.TimeoutOther.isEmpty();
    edt_timeout->setEnabled(!timeoutFixed);
    ud_timeout->setEnabled(!timeoutFixed);
    edt_timeout->setToolTip(timeoutFixed ? fixedNote(QStringLiteral("timeout"), s.TimeoutOther) : QString());
    ud_defaultItem->setMaximum(std::max(1, Trunc(s.MenuTitleCount)));
}

void TForm5::edt_defaultItemChange()
{
    const QString text = GuardDefaultEntryText(edt_defaultItem->text(), Settings());
    if (text != edt_defaultItem->text())
        edt_defaultItem->setText(text);
}

void TForm5::edt_timeoutChange()
{
    const QString text = GuardTimeoutText(edt_timeout->text(), Settings());
    if (text != edt_timeout->text())
        edt_timeout->setText(text);
}

bool TForm5::DesktopMode() const
{
    return chk_PEbackground->isChecked();
}

// The two boxes act as a pair of radio choices: each handler unchecks the
// other box and sets its own to the opposite; the program-made changes run
// the handlers again until both settle, the clicked mode applied last.
platform::Result<void> TForm5::chk_StartupBackgroundClick()
{
    chk_PEbackground->setChecked(false);
    chk_StartupBackground->setChecked(!chk_PEbackground->isChecked());
    chk_ImgQulity->setEnabled(true);
    lbl_grldrMenu->setVisible(true);
    PlaceMenuMark(FMenuMarkBand);
    img_TitleFont->setEnabled(true);
    img_MenuFont->setEnabled(true);
    img_Bar->setVisible(true);
    return ShowPreviewFile(img_Diy, Files().tempBackground);
}

platform::Result<void> TForm5::chk_PEbackgroundClick()
{
    chk_StartupBackground->setChecked(false);
    chk_PEbackground->setChecked(!chk_StartupBackground->isChecked());
    chk_ImgQulity->setEnabled(false);
    lbl_grldrMenu->setVisible(false);
    lbl_MenuMark->hide();
    img_TitleFont->setEnabled(false);
    img_MenuFont->setEnabled(false);
    img_Bar->setVisible(false);
    const KitFiles& files = Files();
    const QString desktop = QFile::exists(files.tempDesktopNew) ? files.tempDesktopNew : files.desktop;
    return ShowPreviewFile(img_Diy, desktop, false);
}
