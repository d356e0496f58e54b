/*
 * Moves raw bytes between tests and disk without line-end translation, and makes the UTF-8 text,
 * GB18030 bytes and fixture paths those tests use.
 */
#include "textfiles.h"

#include "core/platform/TextCodec.h"

#include <QFile>

#include <gtest/gtest.h>

void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(data), data.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray gbk(const QString& text)
{
    return platform::toGb18030(text);
}

QString fixture(const char* name)
{
    return QStringLiteral(KESTOVAN_FIXTURES_DIR "/theme/") + QString::fromLatin1(name);
}
