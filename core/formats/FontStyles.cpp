#include "core/formats/FontStyles.h"

int styleToNumber(const FontStyleSet& styles)
{
    int n = 0;
    if (styles.bold)
        n += 8;
    if (styles.italic)
        n += 4;
    if (styles.underline)
        n += 2;
    if (styles.strikeOut)
        n += 1;
    return n;
}

FontStyleSet styleFromNumber(int number)
{
    FontStyleSet s;
    if (number > 15)
        return s;
    if (number >= 8) {
        s.bold = true;
        number -= 8;
    }
    if (number >= 4) {
        s.italic = true;
        number -= 4;
    }
    if (number >= 2) {
        s.underline = true;
        number -= 2;
    }
    if (number >= 1)
        s.strikeOut = true;
    return s;
}
