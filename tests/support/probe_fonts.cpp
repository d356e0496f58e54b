/*
 * Makes a probe font by overwriting the family name inside a copy of the installed font's bytes.
 * The new name has the same length, so no table moves and the offsets in the table directory stay
 * right. Errors come back as text in the result, and the output file is opened only once the name
 * has been replaced.
 */
#include "probe_fonts.h"

#include <QFile>
#include <QtEndian>

namespace {

const char kSourceFamily[] = "DejaVu Sans Mono";

QByteArray utf16Be(const QString& s)
{
    QByteArray out;
    for (const QChar c : s) {
        // High byte first: "K" (U+004B) becomes 00 4B.
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// Replaces every occurrence of from by to (same length) inside [begin, end).
int replaceInside(QByteArray& data, qsizetype begin, qsizetype end, const QByteArray& from, const QByteArray& to)
{
    int count = 0;
    // A match that starts inside the range but runs past its end stops the loop, so bytes of the
    // following table are not touched.
    for (qsizetype at = data.indexOf(from, begin); at >= 0 && at + from.size() <= end; at = data.indexOf(from, at + 1)) {
        data.replace(at, to.size(), to);
        ++count;
    }
    return count;
}

} // namespace

QString probeSourceFamily()
{
    return QString::fromLatin1(kSourceFamily);
}

platform::Result<void> writeProbeFont(const QString& path, const QString& family)
{
    using platform::fail;
    // Equal character counts give equal byte counts in both encodings: two bytes each in UTF-16,
    // one each in Latin-1.
    if (family.size() != probeSourceFamily().size())
        return fail(QStringLiteral("the probe family must have %1 characters").arg(probeSourceFamily().size()));
    const QString source = probeFontSource();
    if (source.isEmpty())
        return fail(QStringLiteral("the font %1 is not installed (Debian package fonts-dejavu-core)")
                        .arg(QString::fromLatin1(kSourceFamily)));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    QByteArray data = in.readAll();

    // The table directory: the "name" table holds the family names, once as
    // UTF-16 big-endian (Windows records) and possibly once as Latin-1 (Mac).
    if (data.size() < 12)
        return fail(QStringLiteral("the source font is too short"));
    // The number of tables is at byte 4 of the 12-byte header. Records of 16 bytes follow, so
    // record 1 covers bytes 28 to 43 and is read only if the file has at least 44 bytes.
    const int tables = qFromBigEndian<quint16>(data.constData() + 4);
    qsizetype begin = -1, end = -1;
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= data.size(); ++i) {
        const char* rec = data.constData() + 12 + 16 * i;
        if (QByteArray(rec, 4) == "name") {
            // In a record the table's offset from the start of the file is at byte 8 and its
            // length at byte 12.
            begin = qFromBigEndian<quint32>(rec + 8);
            end = begin + qFromBigEndian<quint32>(rec + 12);
        }
    }
    // begin is still -1 when no record was tagged "name".
    if (begin < 0 || end > data.size())
        return fail(QStringLiteral("the source font has no name table"));
    const QString from = probeSourceFamily();
    // Longer names that contain the family name are changed too, since the search looks for the
    // text anywhere in the table.
    int replaced = replaceInside(data, begin, end, utf16Be(from), utf16Be(family));
    replaced += replaceInside(data, begin, end, from.toLatin1(), family.toLatin1());
    if (replaced == 0)
        return fail(QStringLiteral("the source font's name table does not hold its family name"));

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size())
        return fail(out.errorString());
    return {};
}
