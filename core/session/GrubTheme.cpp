/*
 * Turns the settings, font and pictures of a boot screen theme folder into a GRUB2 graphical menu
 * theme and puts it on disk. Control runs from grubThemeInputFromFolder, which loads the inputs,
 * through makeGrubTheme, which works out the layout and encodes the files in memory, to
 * writeGrubThemeFolder, which swaps the finished folder in. The pictures have to be loaded before
 * readBootScreenDesign runs, because the screen mode and the bar's default size come from their
 * sizes. The output folder is touched in the last step alone, so an error while loading or
 * encoding leaves an existing theme as it was.
 */
#include "core/session/GrubTheme.h"

#include "core/formats/IniFile.h"
#include "core/formats/Pf2Font.h"
#include "core/pictures/BootMenu.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/PngCodec.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Errors.h"
#include "core/platform/FileNames.h"
#include "core/session/CaseFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

const QString kSection = QStringLiteral("Config");
const QString kFamily = QStringLiteral("Kestovan Boot");

// The smallest progress bar GRUB draws.
constexpr int kGrubBarMinWidth = 200;
constexpr int kGrubBarMinHeight = 28;
// The band's black over the background: GRUB blends (255 - alpha) / 255 of
// the background in, the boot screen keeps 160 of 256.
constexpr int kBandAlpha = 96;

// A whole number as the boot screen program reads one: an optional quote
// and sign, then digits up to the first other character; none: def.
int cfgInt(const IniFile& ini, const QString& key, int def)
{
    if (!ini.hasKey(kSection, key))
        return def;
    QString v = ini.read(kSection, key, QString()).trimmed();
    // For a value such as "-12.7" the opening quote goes first, then the sign, and the digits end
    // at the point, which gives -12. A closing quote needs no step of its own, since it ends the
    // digits as well.
    if (v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\'')))
        v.remove(0, 1);
    bool negative = false;
    if (v.startsWith(QLatin1Char('-')) || v.startsWith(QLatin1Char('+'))) {
        negative = v.front() == QLatin1Char('-');
        v.remove(0, 1);
    }
    qsizetype n = 0;
    while (n < v.size() && v[n] >= QLatin1Char('0') && v[n] <= QLatin1Char('9'))
        ++n;
    if (n == 0)
        return def;
    // Nine digits make at most 999999999, which fits an int, so toInt cannot overflow. Longer
    // numbers are cut, not refused: 12345678901 reads as 123456789.
    const int value = v.left(std::min<qsizetype>(n, 9)).toInt();
    return negative ? -value : value;
}

// A colour as the boot screen program reads one: hexadecimal digits, with or
// without "0x", at most 8 of them, the low 24 bits as 0xRRGGBB.
QRgb cfgColor(const IniFile& ini, const QString& key, QRgb def)
{
    if (!ini.hasKey(kSection, key))
        return def;
    QString v = ini.read(kSection, key, QString()).trimmed();
    if (v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\'')))
        v.remove(0, 1);
    if (v.size() > 1 && v[0] == QLatin1Char('0') && v[1].toLower() == QLatin1Char('x'))
        v.remove(0, 2);
    qsizetype n = 0;
    // toLatin1 gives 0 for a character outside Latin-1, so such a character ends the number. The
    // cast to uchar is needed because isxdigit is undefined for negative values.
    while (n < v.size() && std::isxdigit(uchar(v[n].toLatin1())))
        ++n;
    // Unlike cfgInt, a number that is too long gives the default instead of being cut. Eight
    // digits still fit a uint, and the mask below then drops the top byte: 80FF8000 becomes
    // 0xFF8000.
    if (n == 0 || n > 8)
        return def;
    return QRgb(v.left(n).toUInt(nullptr, 16) & 0xFFFFFFu);
}

// The padding to six digits matters: 0x0000FF has to come out as #0000ff, not as #ff. The mask
// takes off an alpha byte that would make the text longer.
QString colorText(QRgb c)
{
    return QStringLiteral("#%1").arg(uint(c & 0xFFFFFFu), 6, 16, QLatin1Char('0'));
}

// A double quote inside the text would end the string early in theme.txt, so it becomes a single
// one.
QString quoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The free functions here have no QObject class to take a translation context from, so they share
// the fixed context GrubTheme; translations of these texts are looked up under that name.
QString tr(const char* text)
{
    return QCoreApplication::translate("GrubTheme", text);
}

} // namespace

BootScreenDesign readBootScreenDesign(const QByteArray& gfxbootCfg, QSize background, QSize barPicture)
{
    const IniFile ini = IniFile::fromBytes(gfxbootCfg);
    BootScreenDesign d;
    // Only a picture of exactly 1024x768 selects that mode. Any other size, a larger one too,
    // gives 800x600.
    d.screen = background == QSize(1024, 768) ? QSize(1024, 768) : QSize(800, 600);
    d.menu = QPoint(cfgInt(ini, QStringLiteral("menu_start_x"), 227), cfgInt(ini, QStringLiteral("menu_start_y"), 132));
    d.menuColor = cfgColor(ini, QStringLiteral("menu_text_normal"), 0xFFFFFF);
    d.digitColor = cfgColor(ini, QStringLiteral("Font_Color"), 0xFFFFFF);
    const QPoint barAt(cfgInt(ini, QStringLiteral("timeout_bar_x"), 243), cfgInt(ini, QStringLiteral("timeout_bar_Y"), 440));
    // The bar's position is read first because the digits' defaults hang on it: with no keys set
    // they stand at x 243 + 315 = 558 and y 440, and a theme that moves just the bar moves the
    // digits along.
    d.digits = QPoint(cfgInt(ini, QStringLiteral("timeout_digit_x"), barAt.x() + 315),
                      cfgInt(ini, QStringLiteral("timeout_digit_y"), barAt.y()));
    // Without a bar picture d.bar stays an empty rectangle, which makeGrubTheme takes as no
    // countdown bar, whatever the timeout_bar keys say.
    if (!barPicture.isEmpty()) {
        const QSize size(cfgInt(ini, QStringLiteral("timeout_bar_width"), barPicture.width()),
                         cfgInt(ini, QStringLiteral("timeout_bar_height"), barPicture.height()));
        d.bar = bootScreenBar(barAt, size, d.screen);
    }
    return d;
}

platform::Result<GrubTheme> makeGrubTheme(const GrubThemeInput& in)
{
    const BootFont& font = in.font;
    if (font.isNull())
        return platform::fail(tr("没有启动字体，无法生成 UEFI 菜单字体"));
    const BootScreenDesign& d = in.design;
    GrubTheme theme;
    GrubThemeLayout& lay = theme.layout;

    // menu.pf2: the printable ASCII characters (the seconds' digits among
    // them) and every character of the titles.
    QList<char32_t> wanted;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        wanted << c;
    // toUcs4 joins surrogate pairs, so a character beyond the basic plane counts as one. Control
    // characters are passed over, and the contains test keeps a character that occurs in several
    // titles from being listed twice.
    for (const QString& t : in.titles)
        for (const char32_t c : t.toUcs4())
            if (c >= 0x20 && !wanted.contains(c))
                wanted << c;
    const Pf2Font pf2 = pf2FromBootFont(font, wanted, kFamily);
    // theme.txt has to name the font just as menu.pf2 names itself, or GRUB would not find it. The
    // name is therefore taken from the font made here.
    theme.fontName = pf2.name;
    theme.characters = pf2.glyphs.keys();
    const platform::Result<QByteArray> pf2Bytes = writePf2Font(pf2);
    if (!pf2Bytes)
        return platform::fail(pf2Bytes.error());

    // The rows: one every two font heights, the base line where the boot
    // screen has it.
    const int h = font.height();
    // The ascent and descent come from the PF2 font and not from the boot font, as they are the
    // values GRUB places text with.
    const int ascent = pf2.ascent;
    const int descent = pf2.descent;
    lay.itemHeight = 2 * h;
    const int bandHeight = h + 2 * kBootMenuPadY;
    const int baseline = d.menu.y() + kBootMenuPadY + h - font.baseline();
    // The header's base line formula solved for the row's top. With ascent 14, descent 2 and rows
    // of 32 the base line lies (32 - 16) / 2 + 14 = 22 below the row's top, so the row starts at
    // baseline - 22.
    const int rowTop = baseline - ((lay.itemHeight - (ascent + descent)) / 2 + ascent);
    // Two cases meet here. If the row starts below the band's top, the rows between become the
    // north slice and the box starts with the band. If it starts above, there is no north slice,
    // the box starts with the row, and bandInBox counts the clear rows over the band.
    lay.northSlice = std::max(0, rowTop - d.menu.y());
    const int boxTop = rowTop - lay.northSlice;
    const int bandInBox = d.menu.y() - boxTop;
    // GRUB sizes the selected entry's box to item_height rows of content
    // (its centre slice is scaled to that), below the north slice.
    const int contentHeight = lay.itemHeight;
    // The part of the band that reaches below the centre slice. It is 0 when the band ends inside
    // the row.
    lay.southSlice = std::max(0, bandInBox + bandHeight - (lay.northSlice + contentHeight));

    const int count = int(in.titles.size());
    // The widest a title may be: from the menu's left edge to the screen's right edge, less the
    // inset on the left.
    const int room = d.screen.width() - d.menu.x() - kBootMenuPadX;
    const int bandsWidth = bootMenuBandsWidth(font, in.titles, room);
    lay.shownEntries = count == 0 ? 0 : bootMenuShownEntries(count, d.screen.height(), d.menu, h, bandsWidth, d.bar);
    // An index outside the list falls back to the first entry. With no titles it is 0 as well, and
    // the code below must then not use it as an index, hence the checks of count.
    const int selected = in.selected >= 0 && in.selected < count ? in.selected : 0;
    // At least one row is passed even when none is shown, so the call never gets a window of zero
    // rows.
    const int first = bootMenuFirstShown(0, selected, std::max(1, lay.shownEntries));
    const int selectedWidth = count == 0 ? 0
        : std::min(font.textWidth(bootMenuCutTitle(font, in.titles[selected], room)) + 2 * kBootMenuPadX,
                   d.screen.width() - d.menu.x());
    // GRUB's band box is the list's width less 2; the titles must not be cut
    // by the list (glyphs may reach a little past their advance).
    const int listWidth = std::max(bandsWidth, selectedWidth) + 2 + 4;
    // The list's width less 2 is the box, and the box less the left inset is the centre slice. The
    // west and centre slices together are thus exactly as wide as the box picture below.
    const int contentWidth = listWidth - 2 - kBootMenuPadX;
    // The spare itemHeight - 1 pixels give the box's slices room without making up another whole
    // row: 10 rows of 32 give 351, and 351 / 32 is still 10.
    lay.list = QRect(d.menu.x(), boxTop, listWidth, std::max(1, lay.shownEntries) * lay.itemHeight + lay.itemHeight - 1);
    // The band moves down by the selected entry's place among the rows shown, not by its index:
    // entry 12 with the first shown row 5 lies 7 rows down.
    lay.band = QRect(d.menu.x(), d.menu.y() + (selected - first) * lay.itemHeight, selectedWidth, bandHeight);

    // The band's slices, cut from one picture of the box.
    const int boxHeight = lay.northSlice + contentHeight + lay.southSlice;
    QImage box(kBootMenuPadX + contentWidth, boxHeight, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    // Just the band's own area gets the black. The box is as wide as the list needs, so whatever
    // lies right of the selected title's band stays transparent and no east slice is needed.
    for (int y = bandInBox; y < bandInBox + bandHeight; ++y)
        for (int x = 0; x < std::min(selectedWidth, box.width()); ++x)
            box.setPixel(x, y, qRgba(0, 0, 0, kBandAlpha));
    // Cuts one rectangle out of box and adds it as a PNG. An empty slice succeeds without a file,
    // since the north and south slices can be 0 high and an image without pixels cannot be
    // encoded.
    auto slice = [&](const QString& name, int x, int y, int w, int hh) -> platform::Result<void> {
        if (w <= 0 || hh <= 0)
            return {};
        const platform::Result<QByteArray> png = encodePng(box.copy(x, y, w, hh));
        if (!png)
            return platform::fail(png.error());
        theme.files.append({name, *png});
        return {};
    };
    // Top and height of the three slice rows, in the order of the rows of names. They follow each
    // other without a gap and add up to boxHeight.
    const int rows[3][2] = {{0, lay.northSlice}, {lay.northSlice, contentHeight}, {lay.northSlice + contentHeight, lay.southSlice}};
    const char* names[3][2] = {{"select_nw.png", "select_n.png"}, {"select_w.png", "select_c.png"}, {"select_sw.png", "select_s.png"}};
    for (int r = 0; r < 3; ++r) {
        for (const auto& [i, x, w] : {std::tuple{0, 0, kBootMenuPadX}, std::tuple{1, kBootMenuPadX, contentWidth}})
            if (platform::Result<void> ok = slice(QString::fromLatin1(names[r][i]), x, rows[r][0], w, rows[r][1]); !ok)
                return platform::fail(ok.error());
    }

    // The countdown bar: bar.jpg stretched to the bar's size by nearest
    // neighbour (the boot screen's columns x * width / w, rows y * height / h),
    // inside transparent slices that make up GRUB's smallest bar.
    QString barComponent;
    // Both a visible bar rectangle and a decoded picture are needed. Otherwise barComponent stays
    // empty and theme.txt gets no progress_bar at all.
    if (!d.bar.isEmpty() && !in.bar.isNull()) {
        lay.bar = d.bar;
        // What the bar lacks to GRUB's smallest size is shared out on both sides. A bar 300 x 10
        // at y 440 needs 18 more rows, 9 above and 9 below. At y 4 just 4 fit above, so the other
        // 14 go below; the widget never starts at a negative coordinate, and the bar inside keeps
        // its place.
        const int needW = std::max(0, kGrubBarMinWidth - d.bar.width());
        const int needH = std::max(0, kGrubBarMinHeight - d.bar.height());
        const int left = std::min(d.bar.x(), (needW + 1) / 2);
        const int top = std::min(d.bar.y(), (needH + 1) / 2);
        lay.barWidget = QRect(d.bar.x() - left, d.bar.y() - top, d.bar.width() + needW, d.bar.height() + needH);
        QImage fill(d.bar.size(), QImage::Format_RGB32);
        const QImage src = in.bar.convertToFormat(QImage::Format_RGB32);
        // As x stays below fill.width(), the quotient stays below src.width(), and likewise for y,
        // so no read leaves the source picture. From 100 to 300 columns, x = 299 reads column 299
        // * 100 / 300 = 99.
        for (int y = 0; y < fill.height(); ++y)
            for (int x = 0; x < fill.width(); ++x)
                fill.setPixel(x, y, src.pixel(x * src.width() / fill.width(), y * src.height() / fill.height()));
        QImage clear(1, 1, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // Unlike slice, this takes a whole image. A side that needs no padding arrives as a null
        // image and is left out of the files.
        auto add = [&](const QString& name, const QImage& img) -> platform::Result<void> {
            if (img.width() <= 0 || img.height() <= 0)
                return {};
            const platform::Result<QByteArray> png = encodePng(img);
            if (!png)
                return platform::fail(png.error());
            theme.files.append({name, *png});
            return {};
        };
        auto transparent = [&](int w, int hh) {
            QImage img(std::max(0, w), std::max(0, hh), QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            return img;
        };
        // The clear pictures carry the padding: their sizes set the slice sizes GRUB insets the
        // inner part by. The highlight has a centre alone, made at the bar's own size.
        for (const auto& [name, img] : {std::pair{QStringLiteral("bar_c.png"), clear},
                                        std::pair{QStringLiteral("bar_n.png"), transparent(d.bar.width(), top)},
                                        std::pair{QStringLiteral("bar_s.png"), transparent(d.bar.width(), needH - top)},
                                        std::pair{QStringLiteral("bar_w.png"), transparent(left, d.bar.height())},
                                        std::pair{QStringLiteral("bar_e.png"), transparent(needW - left, d.bar.height())},
                                        std::pair{QStringLiteral("hl_c.png"), fill}})
            if (platform::Result<void> ok = add(name, img); !ok)
                return platform::fail(ok.error());
        // The id __timeout__ is what ties a component to GRUB's countdown; the label below uses
        // the same one, so bar and seconds run together.
        barComponent = QStringLiteral("+ progress_bar {\n"
                                      "    id = \"__timeout__\"\n"
                                      "    left = %1\n    top = %2\n    width = %3\n    height = %4\n"
                                      "    bar_style = \"bar_*.png\"\n"
                                      "    highlight_style = \"hl_*.png\"\n"
                                      "}\n")
                           .arg(lay.barWidget.x())
                           .arg(lay.barWidget.y())
                           .arg(lay.barWidget.width())
                           .arg(lay.barWidget.height());
    }

    // The seconds: GRUB's label puts its base line ascent below its top.
    const int digitsBaseline = d.digits.y() + h - font.baseline();
    // The label starts ascent above the base line worked out before, the reverse of what GRUB does
    // when it draws. The width has room for three digits plus 4 pixels, and the height is kept at
    // 1 or more.
    lay.label = QRect(d.digits.x(), digitsBaseline - ascent, font.textWidth(QStringLiteral("000")) + 4,
                      std::max(1, ascent + descent));

    const platform::Result<QByteArray> background = encodePng(in.background.convertToFormat(QImage::Format_RGB32));
    if (!background)
        return platform::fail(background.error());

    const QString name = quoted(theme.fontName);
    QString text;
    text += QStringLiteral("# The UEFI boot menu: the boot screen's design, placed for GRUB's drawing rules.\n"
                           "title-text: \"\"\n"
                           "desktop-image: \"background.png\"\n"
                           "desktop-color: \"#000000\"\n");
    text += QStringLiteral("message-font: %1\nterminal-font: %1\n\n").arg(name);
    // Each arg call fills the lowest markers still open, so the order of the calls has to follow
    // the numbers. Marker 6 stands twice because the selected title keeps the normal colour; only
    // the band marks it.
    text += QStringLiteral("+ boot_menu {\n"
                           "    left = %1\n    top = %2\n    width = %3\n    height = %4\n"
                           "    item_font = %5\n"
                           "    item_color = \"%6\"\n"
                           "    selected_item_color = \"%6\"\n"
                           "    item_height = %7\n"
                           "    item_spacing = 0\n"
                           "    item_padding = 0\n"
                           "    icon_width = 0\n"
                           "    icon_height = 0\n"
                           "    item_icon_space = 0\n"
                           "    selected_item_pixmap_style = \"select_*.png\"\n"
                           "    scrollbar = false\n"
                           "}\n")
                .arg(lay.list.x())
                .arg(lay.list.y())
                .arg(lay.list.width())
                .arg(lay.list.height())
                .arg(name, colorText(d.menuColor))
                .arg(lay.itemHeight);
    text += barComponent;
    // The %d is not a marker for arg, which looks for digits after the percent sign. It reaches
    // theme.txt unchanged, and GRUB puts the seconds in its place.
    text += QStringLiteral("+ label {\n"
                           "    id = \"__timeout__\"\n"
                           "    left = %1\n    top = %2\n    width = %3\n    height = %4\n"
                           "    text = \"%d\"\n"
                           "    font = %5\n"
                           "    color = \"%6\"\n"
                           "}\n")
                .arg(lay.label.x())
                .arg(lay.label.y())
                .arg(lay.label.width())
                .arg(lay.label.height())
                .arg(name, colorText(d.digitColor));

    // Prepending in this order puts theme.txt first, then background.png, menu.pf2 and the pixmaps
    // added above.
    theme.files.prepend({QStringLiteral("menu.pf2"), *pf2Bytes});
    theme.files.prepend({QStringLiteral("background.png"), *background});
    theme.files.prepend({QStringLiteral("theme.txt"), text.toUtf8()});
    return theme;
}

platform::Result<GrubThemeInput> grubThemeInputFromFolder(const QString& themeFolder, const QStringList& titles,
                                                          int selected)
{
    const CaseFolder folder(themeFolder);
    GrubThemeInput in;
    in.titles = titles;
    in.selected = selected;
    // Font and background are required and end the call with an error. The bar picture and
    // gfxboot.cfg are optional.
    if (platform::Result<void> loaded = in.font.loadFile(folder.file(QStringLiteral("16x16.fnt"))); !loaded)
        return platform::fail(tr("无法读取启动字体 %1：%2")
                                  .arg(platform::displayPath(folder.file(QStringLiteral("16x16.fnt"))), loaded.error()));
    const platform::Result<QImage> back = loadBootPicture(folder.file(QStringLiteral("back.jpg")));
    if (!back)
        return platform::fail(back.error());
    in.background = *back;
    const QString barPath = folder.file(QStringLiteral("bar.jpg"));
    if (QFileInfo(barPath).isFile()) {
        // A bar.jpg that cannot be decoded counts as none: in.bar stays null, and the theme is
        // made without a bar.
        if (const platform::Result<QImage> bar = loadBootPicture(barPath))
            in.bar = *bar;
    }
    const platform::Result<QByteArray> cfg = platform::readWholeFile(folder.file(QStringLiteral("gfxboot.cfg")), 1 << 20);
    // Without a readable gfxboot.cfg of at most 1 MiB, the empty text makes each key take its
    // default, such as the menu at 227, 132.
    in.design = readBootScreenDesign(cfg ? *cfg : QByteArray(), in.background.size(), in.bar.size());
    if (in.background.size() != in.design.screen) {
        // The boot screen draws the picture from its corner in the mode it
        // chose; what lies beyond stays black.
        QImage screen(in.design.screen, QImage::Format_RGB32);
        screen.fill(Qt::black);
        // Copies the part both pictures share. From a 1280x720 background the top left 800x600 is
        // kept; a 640x480 one leaves black at the right and below.
        for (int y = 0; y < std::min(screen.height(), in.background.height()); ++y)
            for (int x = 0; x < std::min(screen.width(), in.background.width()); ++x)
                screen.setPixel(x, y, in.background.pixel(x, y));
        in.background = screen;
    }
    return in;
}

platform::Result<void> writeGrubThemeFolder(const GrubTheme& theme, const QString& folder)
{
    // cleanPath takes off a trailing slash. Without that the suffixes would name entries inside
    // the folder instead of beside it.
    const QString target = QDir::cleanPath(folder);
    const QString fresh = target + QStringLiteral(".new");
    const QString old = target + QStringLiteral(".old");
    // An earlier write stopped between its two renames: the old folder comes back.
    if (!QFileInfo::exists(target) && QFileInfo(old).isDir())
        (void)platform::renameEntry(old, target);
    // Has to come after the recovery above, which may still need the old folder. A leftover that
    // cannot be removed ends the call before anything is written.
    for (const QString& leftover : {fresh, old})
        if (QFileInfo::exists(leftover))
            if (platform::Result<void> removed = platform::removeTree(leftover); !removed)
                return platform::fail(removed.error());
    if (!QDir().mkpath(fresh))
        return platform::fail(cannotCreateFolderText(fresh));
    // The files go into the new folder while the one in use stays untouched, so a failed write
    // costs no more than the new folder, which is removed again.
    for (const auto& [name, bytes] : theme.files) {
        const QString path = fresh + QLatin1Char('/') + name;
        if (platform::Result<void> written = platform::writeFileAtomic(path, bytes); !written) {
            (void)platform::removeTree(fresh);
            return unableToWrite(path, written.error());
        }
    }
    const bool hadOld = QFileInfo::exists(target);
    // The old folder is moved aside to free its name, then the new one takes it. If that second
    // rename fails, the old folder is moved back before the error is returned.
    if (hadOld) {
        if (platform::Result<void> moved = platform::renameEntry(target, old); !moved) {
            (void)platform::removeTree(fresh);
            return unableToWrite(target, moved.error());
        }
    }
    if (platform::Result<void> swapped = platform::renameEntry(fresh, target); !swapped) {
        if (hadOld)
            (void)platform::renameEntry(old, target);
        (void)platform::removeTree(fresh);
        return unableToWrite(target, swapped.error());
    }
    // The new theme is in place by now, so a failure to remove the old folder is not an error; the
    // next call clears it away as a leftover.
    if (hadOld)
        (void)platform::removeTree(old);
    return {};
}

qint64 grubThemeBytes(const GrubTheme& theme)
{
    // Counts the contents alone, not the names or what the file system adds.
    qint64 sum = 0;
    for (const auto& file : theme.files)
        sum += file.second.size();
    return sum;
}
