/*
 * Converts doubles to and from the text of theme files, without letting the user's locale change
 * what is written. The reader tries the dot form first and turns to the locale's separator only
 * when that fails.
 */
#include "core/formats/Numbers.h"

#include <QLocale>

#include <cmath>

QString formatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero also compares equal to 0, so it is written without a sign.
    if (value == 0)
        return QStringLiteral("0");
    // QString::number does not depend on the locale: always a dot.
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e < 0)
        return s;
    // Exponent as "E20" or "E-5": no plus sign, no leading zeros.
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    bool negative = false;
    if (exponent.startsWith(u'+')) {
        exponent.remove(0, 1);
    } else if (exponent.startsWith(u'-')) {
        negative = true;
        exponent.remove(0, 1);
    }
    // Stops at one digit so the exponent never becomes empty; 1e-05 comes out as 1E-5.
    while (exponent.size() > 1 && exponent.front() == u'0')
        exponent.remove(0, 1);
    return mantissa + QStringLiteral("E") + (negative ? QStringLiteral("-") : QString()) + exponent;
}

bool parseNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = t.toDouble(&ok); // C form: a dot, no group separators
    if (!ok) {
        const QString sep = QLocale().decimalPoint();
        // A text that already holds a dot is not converted: 1.234,5 stays a failure.
        if (sep != QLatin1String(".") && !t.contains(u'.') && t.contains(sep)) {
            QString dotted = t;
            dotted.replace(sep, QLatin1String("."));
            v = dotted.toDouble(&ok);
        }
    }
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}
