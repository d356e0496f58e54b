#pragma once
#include "core/formats/BootFont.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The UEFI boot menu's theme (GRUB2's gfxmenu) made from the same design as
// the boot screen: theme.txt, background.png, menu.pf2 and the pixmaps of
// the selection band and the countdown bar, placed so that GRUB puts every
// pixel where the boot screen program (boot/theme.bc) does.
//
// How GRUB draws what the boot screen draws:
//   - each entry's text is centred in its row: the base line lies at the
//     row's top + (item_height - (ascent + descent)) / 2 + ascent, and the
//     rows start below the band's north slice; the list's top is moved so
//     that the base line is the boot screen's (the cell's top + height -
//     baseline of the boot font);
//   - the selection band is a box of slices: its left slice is the text's
//     7-pixel inset, and the slices are cut from one picture of the band as
//     the boot screen shades it (black over the background, 160 of 256 of
//     it left), at the selected entry's width, so they are never scaled;
//   - the countdown bar is a progress bar of at least 200 x 28 whose
//     transparent outer slices leave the inner part at the bar's place and
//     size, filled with bar.jpg stretched as the boot screen stretches it;
//   - the seconds are a label whose base line is the boot screen's.

// The values of gfxboot.cfg as the boot screen program reads them (whole
// numbers, the fraction cut off; colours as 0xRRGGBB), with the screen size
// of the background (1024x768, else 800x600) and the bar.jpg size.
struct BootScreenDesign {
    QSize screen{800, 600};
    QPoint menu{227, 132};
    QRgb menuColor = 0xFFFFFF;
    QRgb digitColor = 0xFFFFFF;
    QPoint digits;
    QRect bar; // bootScreenBar: empty when the screen shows none
};

BootScreenDesign readBootScreenDesign(const QByteArray& gfxbootCfg, QSize background, QSize barPicture);

struct GrubThemeInput {
    BootScreenDesign design;
    QImage background; // as the boot screen shows it, titled (loadBootPicture)
    QImage bar;        // bar.jpg as the boot loader decodes it; null: none
    BootFont font;
    QStringList titles;
    int selected = 0;  // the default entry (first when out of the menu)
};

// Where things land, for the callers and the tests.
struct GrubThemeLayout {
    int itemHeight = 0;   // the row pitch
    QRect list;           // the boot_menu component
    int northSlice = 0;   // rows of the band above the first entry's row
    int southSlice = 0;   // rows of the band below a row
    QRect band;           // the selected entry's band on the screen (first frame)
    int shownEntries = 0; // rows GRUB shows: as many as the boot screen
    QRect barWidget;      // the progress_bar component
    QRect bar;            // the bar inside it
    QRect label;          // the seconds' label
};

struct GrubTheme {
    QList<QPair<QString, QByteArray>> files; // name in the folder, content
    GrubThemeLayout layout;
    QString fontName;
    QList<char32_t> characters; // those menu.pf2 holds
};

// The folder's files. Fails when the boot font is missing or a file cannot
// be encoded.
platform::Result<GrubTheme> makeGrubTheme(const GrubThemeInput& input);

// The input from a theme folder as the save leaves it (gfxboot.cfg,
// back.jpg, bar.jpg, 16x16.fnt, each found without regard to letter case)
// and the menu's titles and default entry.
platform::Result<GrubThemeInput> grubThemeInputFromFolder(const QString& themeFolder, const QStringList& titles,
                                                          int selected);

// Writes the files into a fresh folder beside folder and swaps it in: folder
// is either the old one or the new one whole, never a mix. A leftover of an
// interrupted write is removed first.
platform::Result<void> writeGrubThemeFolder(const GrubTheme& theme, const QString& folder);

// The sum of the sizes of the files.
qint64 grubThemeBytes(const GrubTheme& theme);
