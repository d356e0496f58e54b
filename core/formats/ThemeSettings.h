#pragma once
#include <QString>

// The theme values of one run: menu position and font, colours, watermark
// position, timeout bar, boot screen size, preview origin, menu-file values
// and title values. Positions of the menu and the timeout bar are kept in
// preview coordinates (window client pixels); the conversions to and from
// theme pixels happen when gfxboot.cfg is read and written.
struct ThemeSettings {
    double menuX = 0;
    double menuY = 0;
    double menuFontSize = 0;
    double menuFontSizeAtLoad = 0;
    QString menuFont;
    QString menuFontAtLoad;
    QString menuTextColor;   // "0x" + BBGGRR
    bool menuFontBold = false;
    QString fontColor;       // as stored
    double waterX = 0;
    double waterY = 0;
    double timeoutBarX = 0;
    double timeoutBarY = 0;
    double timeoutBarWidth = 0;
    double timeoutBarHeight = 0;
    double customWidth = 0;
    double customHeight = 0;
    double previewOriginX = 0;
    double previewOriginY = 0;
    double menuTitleCount = 0;
    QString menuTitles;      // each title followed by "\r\n\r\n"
    QString defaultEntry;    // 0-based, decimal text; empty when the menu gives none
    QString timeout;         // seconds, decimal text; empty when the menu gives none
    QString defaultEntryOther; // the argument of a default line that is no number ("saved"), kept as it is
    QString timeoutOther;      // the same for the timeout line ("-1")
    int titleX = 0;
    int titleY = 0;
    int titleFontSize = 0;
    int titleStyle = 0;      // bold 8, italic 4, underline 2, strike-out 1
    QString titleFont;
    QString titleColor;      // "0x" + BBGGRR
};

// Where the preview picture's top-left corner sits in the window's client
// area (img_Diy): a point on the picture maps to that pixel of the boot screen.
inline constexpr double kPreviewOriginX = 6.0;
inline constexpr double kPreviewOriginY = 34.0;

// The record as the window has it just before gfxboot.cfg is read: the boot
// screen size (the working background's) and the preview origin.
inline ThemeSettings settingsForScreen(double width, double height)
{
    ThemeSettings s;
    s.customWidth = width;
    s.customHeight = height;
    s.previewOriginX = kPreviewOriginX;
    s.previewOriginY = kPreviewOriginY;
    return s;
}
