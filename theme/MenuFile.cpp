/*
 * Reads the default entry, timeout and titles of a boot menu file into ThemeSettings, and writes a
 * new default and timeout back. Bytes that are valid UTF-8 are handled as text, others as GB18030.
 * Reading goes through MenuTextForm in both cases; writing does so only for UTF-8 and otherwise
 * edits the raw bytes. A missing or unreadable file leaves the settings untouched when reading,
 * but makes writing throw.
 */
#include "theme/MenuFile.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "theme/Regex.h"
#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Shared by the text and byte expressions, so both branches of UpdateMenuFile look for the same
// keyword.
const QString& defaultPattern()
{
    static const QString p = QStringLiteral("(?i)default (\\d+)");
    return p;
}

const QString& timeoutPattern()
{
    static const QString p = QStringLiteral("(?i)timeout (\\d+)");
    return p;
}

const Regex& defaultRe()
{
    static const Regex re(defaultPattern());
    return re;
}

const Regex& timeoutRe()
{
    static const Regex re(timeoutPattern());
    return re;
}

const Regex& titleRe()
{
    static const Regex re(QStringLiteral("(?i)title (.*)"));
    return re;
}

const Regex& defaultBytesRe()
{
    static const Regex re(defaultPattern(), Regex::Mode::Bytes);
    return re;
}

const Regex& timeoutBytesRe()
{
    static const Regex re(timeoutPattern(), Regex::Mode::Bytes);
    return re;
}

// Start offsets of the GB18030 characters of bytes: a keyword match must start
// on one, or its first letter would be the second byte of a character. A
// UTF-8 byte-order mark at the start is no character of the text (the text
// form skips it), so the walk starts behind it.
QList<bool> gb18030Starts(const QByteArray& bytes)
{
    // One slot more than there are bytes, so the end offset is a valid index too, even for empty
    // input.
    QList<bool> starts(bytes.size() + 1, false);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    if (bytes.startsWith(kBom)) {
        starts[0] = true;
        // Without this skip, EF BB would pass as one character and BF would pair with the next
        // byte, hiding the "d" of a "default" that follows the mark.
        i = kBom.size();
    }
    while (i < n) {
        starts[i] = true;
        const unsigned char c = p[i];
        qsizetype len = 1;
        // Second bytes can be ASCII letters: in B5 64 the 64 is "d", but the pair is one
        // character, so offset 1 is no start. Bytes that form no valid pair or group of four count
        // as one, so the walk goes on.
        if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
            const unsigned char c2 = p[i + 1];
            if (c2 >= 0x30 && c2 <= 0x39) {
                if (i + 3 < n && p[i + 2] >= 0x81 && p[i + 2] <= 0xFE && p[i + 3] >= 0x30 && p[i + 3] <= 0x39)
                    len = 4;
            } else if ((c2 >= 0x40 && c2 <= 0x7E) || (c2 >= 0x80 && c2 <= 0xFE)) {
                len = 2;
            }
        }
        i += len;
    }
    starts[n] = true;
    return starts;
}

// Turns a failed read into an AppError, so UpdateMenuFile stops before it writes anything.
QByteArray readMenuBytes(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!platform::readWholeFile(path, &bytes, 64ll * 1024 * 1024, &error))
        throw AppError(error);
    return bytes;
}

} // namespace

QString MenuTextForm(const QByteArray& bytes)
{
    QByteArrayView body(bytes);
    if (body.startsWith(kBom))
        body = body.sliced(kBom.size());
    QString text;
    if (platform::IsValidUtf8(body)) {
        text = QString::fromUtf8(body);
    } else {
        QStringDecoder dec("GB18030", QStringDecoder::Flag::Stateless);
        // Latin-1 stands in when Qt offers no GB18030 codec; ASCII keywords and digits still read
        // correctly.
        text = dec.isValid() ? dec.decode(body) : QString::fromLatin1(body);
    }
    // Split at CR LF, lone CR and lone LF; join with CR LF.
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // Takes CR LF as one break; otherwise its LF would add a second.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return platform::TrimControls(out);
}

void ReadMenuValues(ThemeSettings& s, const QString& gfbaPath)
{
    const QString path = platform::resolveCi(gfbaPath);
    if (!QFileInfo(path).isFile())
        return;
    QByteArray bytes;
    QString error;
    if (!platform::readWholeFile(path, &bytes, 64ll * 1024 * 1024, &error)) {
        qCDebug(lcTrace) << "ReadMenuValues:" << error;
        return;
    }
    const QString t = MenuTextForm(bytes);

    RegexMatch m;
    // The match is the keyword with its number, so "Default 2" leaves "2" once the keyword is
    // removed.
    if (defaultRe().match(t, 0, &m))
        s.DefaultEntry = t.mid(m.start, m.length()).remove(QStringLiteral("default "), Qt::CaseInsensitive);
    if (timeoutRe().match(t, 0, &m))
        s.Timeout = t.mid(m.start, m.length()).remove(QStringLiteral("timeout "), Qt::CaseInsensitive);

    const QList<RegexMatch> titles = titleRe().matchAll(t);
    // Without a title line, the count and titles already in s stay.
    if (!titles.isEmpty()) {
        s.MenuTitleCount = double(titles.size());
        s.MenuTitles.clear();
        for (const RegexMatch& tm : titles) {
            s.MenuTitles += t.mid(tm.start, tm.length()).remove(QStringLiteral("title "), Qt::CaseInsensitive);
            s.MenuTitles += QStringLiteral("\r\n\r\n");
        }
    }
}

void UpdateMenuFile(const QString& menuPath, int entryNumber, const QString& timeoutText)
{
    const QString path = platform::resolveCi(menuPath);
    if (!QFileInfo(path).isFile())
        throw AppError(QCoreApplication::translate("Errors", "无法打开菜单文件 %1：文件不存在。").arg(menuPath));
    const QByteArray bytes = readMenuBytes(path);
    // Menu entries count from 0 in the file and from 1 in entryNumber: 3 is written as "2".
    // Widening first keeps the subtraction from overflowing.
    const QString entry = QString::number(qint64(entryNumber) - 1);

    QByteArray out;
    // Only the UTF-8 check uses body; the byte branch works on all of bytes, so match offsets and
    // the starts table agree.
    const QByteArrayView body = bytes.startsWith(kBom) ? QByteArrayView(bytes).sliced(kBom.size()) : QByteArrayView(bytes);
    if (platform::IsValidUtf8(body)) {
        // This branch writes the text form back, so the file loses its byte-order mark and gets CR
        // LF line ends.
        QString t = MenuTextForm(bytes);
        t = defaultRe().replaceAll(t, QStringLiteral("default ") + entry);
        t = timeoutRe().replaceAll(t, QStringLiteral("timeout ") + timeoutText);
        out = t.toUtf8();
    } else {
        // Not UTF-8 (GBK is common in Chinese kits): edit the bytes. The
        // keyword lines are ASCII; every other byte stays as it was.
        QStringEncoder enc("GB18030", QStringEncoder::Flag::Stateless);
        const QByteArray timeoutBytes = enc.isValid() ? enc.encode(timeoutText) : timeoutText.toLatin1();
        const QList<bool> starts = gb18030Starts(bytes);
        out = defaultBytesRe().replaceAllBytes(bytes, QByteArrayLiteral("default ") + entry.toLatin1(), nullptr,
                                               [&starts](qsizetype b, qsizetype) { return starts[b]; });
        // The first replacement can shift later bytes, as when "default 10" becomes "default 2",
        // so the offsets must be worked out again for the new bytes.
        const QList<bool> starts2 = gb18030Starts(out);
        out = timeoutBytesRe().replaceAllBytes(out, QByteArrayLiteral("timeout ") + timeoutBytes, nullptr,
                                               [&starts2](qsizetype b, qsizetype) { return starts2[b]; });
    }
    QString error;
    if (!platform::writeFileAtomic(path, out, &error))
        ThrowUnableToWrite(menuPath, error);
}
