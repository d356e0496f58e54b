/*
 * Judges whether bytes are UTF-8 or UTF-16 and trims the ends of strings. No function keeps state
 * between calls. Both trims move two indexes inward until they meet, so text made only of trimmed
 * characters comes back empty.
 */
#include "core/platform/TextCodec.h"

#include <QStringDecoder>

namespace platform {

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    Q_UNUSED(s);
    return !dec.hasError();
}

bool looksLikeUtf16(QByteArrayView bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = quint8(bytes[0]);
        const auto b1 = quint8(bytes[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
            return true;
    }
    // The first 512 bytes: ASCII text in UTF-16 has a NUL in every odd
    // (little-endian) or every even (big-endian) position and none in the
    // other ones.
    const qsizetype n = qMin<qsizetype>(bytes.size(), 512) & ~qsizetype(1);
    if (n < 4)
        return false;
    qsizetype nulEven = 0;
    qsizetype nulOdd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        nulEven += bytes[i] == '\0';
        nulOdd += bytes[i + 1] == '\0';
    }
    const qsizetype pairs = n / 2;
    // "Hi" in little-endian is 48 00 69 00: 2 pairs, nulOdd 2, nulEven 0, so 8 >= 6 and 0 < 2
    // hold. All-NUL data fails, since both counts are high.
    return (nulOdd * 4 >= pairs * 3 && nulEven * 8 < pairs) || (nulEven * 4 >= pairs * 3 && nulOdd * 8 < pairs);
}

QString trimControls(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

QString trimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b].unicode()))
        ++b;
    while (e > b && isBlank(text[e - 1].unicode()))
        --e;
    return text.mid(b, e - b);
}

} // namespace platform
