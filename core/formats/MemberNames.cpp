#include "core/formats/MemberNames.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The part before its first dot, without the blanks Windows drops there: the
// name Windows compares with its device names.
QString deviceStem(const QString& part)
{
    QString stem = part.left(part.indexOf(QLatin1Char('.')));
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return stem.toUpper();
}

bool isDeviceName(const QString& stem)
{
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem))
        return true;
    if (stem.size() != 4 || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    // COM0-COM9, LPT0-LPT9 and the superscript digits 1, 2 and 3.
    const QChar n = stem.at(3);
    return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
}

} // namespace

QString windowsNamePartProblem(const QString& part)
{
    if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
        return {};
    if (isDeviceName(deviceStem(part)))
        return QCoreApplication::translate("MemberNames", "名字里有 Windows 保留的设备名“%1”").arg(part);
    if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
        return QCoreApplication::translate("MemberNames", "名字里有以点或空格结尾的“%1”（Windows 会去掉结尾的点和空格）")
            .arg(part);
    return {};
}
