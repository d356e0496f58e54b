#pragma once
#include <QString>

// The theme values of one run: menu position and font, colours, watermark
// position, timeout bar, boot screen size, preview origin, menu-file values
// and title values. Positions of the menu and the timeout bar are kept in
// preview coordinates (window client pixels); the conversions to and from
// theme pixels happen when gfxboot.cfg is read and written.
struct ThemeSettings {
    double MenuX = 0;
    double MenuY = 0;
    double MenuFontSize = 0;
    double MenuFontSizeAtLoad = 0;
    QString MenuFont;
    QString MenuFontAtLoad;
    QString MenuTextColor;   // "0x" + BBGGRR
    bool MenuFontBold = false;
    QString FontColor;       // as stored
    double WaterX = 0;
    double WaterY = 0;
    double TimeoutBarX = 0;
    double TimeoutBarY = 0;
    double TimeoutBarWidth = 0;
    double TimeoutBarHeight = 0;
    double CustomWidth = 0;
    double CustomHeight = 0;
    double PreviewOriginX = 0;
    double PreviewOriginY = 0;
    double MenuTitleCount = 0;
    QString MenuTitles;      // each title followed by "\r\n\r\n"
    QString DefaultEntry;    // 0-based, decimal text; empty when the menu gives none
    QString Timeout;         // seconds, decimal text; empty when the menu gives none
    QString DefaultEntryOther; // the argument of a default line that is no number ("saved"), kept as it is
    QString TimeoutOther;      // the same for the timeout line ("-1")
    int TitleX = 0;
    int TitleY = 0;
    int TitleFontSize = 0;
    int TitleStyle = 0;      // bold 8, italic 4, underline 2, strike-out 1
    QString TitleFont;
    QString TitleColor;      // "0x" + BBGGRR
};

// Where the preview picture's top-left corner sits in the window's client
// area (img_Diy): a point on the picture maps to that pixel of the boot screen.
inline constexpr double kPreviewOriginX = 6.0;
inline constexpr double kPreviewOriginY = 34.0;

// The record as the window has it just before gfxboot.cfg is read: the boot
// screen size (the working background's) and the preview origin.
inline ThemeSettings SettingsForScreen(double width, double height)
{
    ThemeSettings s;
    s.CustomWidth = width;
    s.CustomHeight = height;
    s.PreviewOriginX = kPreviewOriginX;
    s.PreviewOriginY = kPreviewOriginY;
    return s;
}
