#pragma once
#include "core/platform/Result.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

// A colour as the theme values hold it: one integer in blue-green-red order
// (0x00BBGGRR, the lowest byte red), written in memory as "0x" + BBGGRR and in
// gfxboot.cfg as "0x" + RRGGBB. Bits above the lowest 24 are kept as read.
class BgrColor {
public:
    constexpr BgrColor() = default;
    constexpr explicit BgrColor(quint32 value)
        : m_value(value)
    {
    }
    static constexpr BgrColor fromRgb(int red, int green, int blue)
    {
        return BgrColor(quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16));
    }

    // A colour string of the theme values: "0x" (any letter case, the first
    // one) followed by hexadecimal digits, or a decimal number; an empty text
    // is black. Nothing when the text is no number.
    static std::optional<BgrColor> fromHexString(const QString& text);

    // Hexadecimal digits with or without "0x" (every "0x" is read as the hex
    // mark), as in gfxboot.cfg. Nothing when the text is no hexadecimal number.
    static std::optional<BgrColor> fromHexDigits(const QString& text);

    constexpr quint32 value() const { return m_value; }
    constexpr int red() const { return int(m_value & 0xFF); }
    constexpr int green() const { return int((m_value >> 8) & 0xFF); }
    constexpr int blue() const { return int((m_value >> 16) & 0xFF); }

    static BgrColor fromQColor(const QColor& c) { return fromRgb(c.red(), c.green(), c.blue()); }
    QColor toQColor() const { return QColor(red(), green(), blue()); }

    // 0xAARRGGBB, fully opaque.
    constexpr quint32 opaqueArgb() const
    {
        return 0xFF000000u | (quint32(red()) << 16) | (quint32(green()) << 8) | quint32(blue());
    }

    // "0x" + six upper-case hexadecimal digits BBGGRR.
    QString toHexString() const;

    // Six upper-case hexadecimal digits with the first and third bytes
    // exchanged (BBGGRR <-> RRGGBB); a byte above the six digits is dropped.
    QString swappedHexDigits() const;

    friend constexpr bool operator==(BgrColor, BgrColor) = default;

private:
    quint32 m_value = 0;
};

// The colour of a colour string for the window (BgrColor::fromHexString);
// a text that is no number fails with the invalid-number text.
platform::Result<QColor> qColorFromHexString(const QString& text);
