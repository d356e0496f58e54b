#pragma once
#include <QString>

// Numbers as the theme's text files hold them (gfxboot.cfg, INI values).

// Shortest decimal form with at most 15 significant digits and a dot
// (227, 226.56, 0.333333333333333; very large or small values as 1E20).
QString formatNumber(double value);

// Reads a number written with a dot, or with the locale's decimal separator
// (files written elsewhere). False for an empty text, a text that is no
// number, or infinity and NaN.
bool parseNumber(const QString& text, double* value);
