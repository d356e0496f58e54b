/*
 * Converts between GB18030 and QString through Qt's converters; where Qt offers no such converter,
 * decoding falls back to Latin-1 and encoding to UTF-8.
 */
#include "core/platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QString fromGb18030(QByteArrayView bytes)
{
    QStringDecoder dec("GB18030", QStringDecoder::Flag::Stateless);
    return dec.isValid() ? dec.decode(bytes) : QString::fromLatin1(bytes);
}

QByteArray toGb18030(const QString& text)
{
    QStringEncoder enc("GB18030", QStringEncoder::Flag::Stateless);
    return enc.isValid() ? QByteArray(enc.encode(text)) : text.toUtf8();
}

} // namespace platform
