/*
 * Checks UTF-8 by decoding the bytes and discarding the text, and trims strings by moving two
 * indexes inwards.
 */
#include "platform/TextCodec.h"

#include <QStringDecoder>

namespace platform {

bool IsValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    Q_UNUSED(s);
    return !dec.hasError();
}

QString TrimControls(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

} // namespace platform
