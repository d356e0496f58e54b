/*
 * Converts theme colour texts to BGR integers and back, both readers rewriting "0x" to "$" before
 * the shared integer parser sees the text.
 */
#include "core/formats/BgrColor.h"

#include "core/platform/Errors.h"
#include "core/formats/IniValue.h"

namespace {

QString sixDigits(quint32 v)
{
    // Six is a minimum width: 0xFF is padded to 0000FF, while a value above 0xFFFFFF keeps its
    // seventh and eighth digits.
    return QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<BgrColor> parsed(const QString& text)
{
    qint32 v = 0;
    if (!parseIniInteger(text, &v))
        return std::nullopt;
    // A negative number keeps its bit pattern: -1 becomes 0xFFFFFFFF.
    return BgrColor(quint32(v));
}

} // namespace

std::optional<BgrColor> BgrColor::fromHexString(const QString& text)
{
    QString t = text;
    if (t.trimmed().isEmpty())
        return BgrColor();
    const qsizetype at = t.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        t.replace(at, 2, QStringLiteral("$"));
    return parsed(t);
}

std::optional<BgrColor> BgrColor::fromHexDigits(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("0x"), QLatin1String("$"), Qt::CaseInsensitive);
    if (!t.startsWith(u'$'))
        t.prepend(u'$');
    return parsed(t);
}

QString BgrColor::toHexString() const
{
    return QStringLiteral("0x") + sixDigits(m_value);
}

QString BgrColor::swappedHexDigits() const
{
    // 0x123456 gives 563412; the masks keep the result within six digits.
    return sixDigits((m_value & 0xFF00u) | ((m_value & 0xFFu) << 16) | ((m_value >> 16) & 0xFFu));
}

platform::Result<QColor> qColorFromHexString(const QString& text)
{
    const std::optional<BgrColor> c = BgrColor::fromHexString(text);
    if (!c)
        return platform::fail(notAnIntegerText(text));
    return c->toQColor();
}
