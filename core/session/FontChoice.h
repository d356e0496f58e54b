#pragma once
#include <QColor>
#include <QString>

// A font as a font dialog offers and returns it: typeface, size in points,
// colour and styles. The session gives and takes the title and menu fonts in
// this form, and the dialog seam answers in it.
struct FontChoice {
    QString family;
    double pointSize = 0;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};
