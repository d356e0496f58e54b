// The menu files: the text form, the three keyword patterns, ReadMenuValues
// and UpdateMenuFile. A menu file with text is never emptied, the rewritten
// keyword lines read back as written, and a second update changes nothing.
#include "FuzzSupport.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "theme/MenuFile.h"
#include "theme/Regex.h"

#include <QStringDecoder>

namespace {

const QString kPatterns[] = {QStringLiteral("(?i)default (\\d+)"), QStringLiteral("(?i)timeout (\\d+)"),
                             QStringLiteral("(?i)title (.*)")};

QByteArray fileBytes(const QString& path)
{
    QByteArray b;
    platform::readWholeFile(path, &b);
    return b;
}

void checkTextForm(const QString& t)
{
    if (t.isEmpty())
        return;
    fuzz::check(t.front().unicode() > 0x20 && t.back().unicode() > 0x20, "the text form is trimmed");
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r')
            fuzz::check(i + 1 < t.size() && t[i + 1] == u'\n', "every CR is followed by LF");
        if (t[i] == u'\n')
            fuzz::check(i > 0 && t[i - 1] == u'\r', "every LF follows a CR");
    }
}

void update(const QString& path)
{
    try {
        UpdateMenuFile(path, 2, QStringLiteral("9"));
    } catch (const AppError& e) {
        fuzz::fail("updating a readable menu file threw", e.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = MenuTextForm(bytes);
    checkTextForm(text);

    // The patterns on the text and, as the byte editing uses them, on the bytes.
    QList<RegexMatch> found[3];
    for (int i = 0; i < 3; ++i) {
        const Regex text_re(kPatterns[i]);
        const Regex bytes_re(kPatterns[i], Regex::Mode::Bytes);
        found[i] = text_re.matchAll(text);
        for (const RegexMatch& m : found[i])
            fuzz::check(m.start >= 0 && m.end <= text.size() && m.start <= m.end, "matches lie inside the text");
        for (const RegexMatch& m : bytes_re.matchAllBytes(bytes))
            fuzz::check(m.start >= 0 && m.end <= bytes.size() && m.start <= m.end, "matches lie inside the bytes");
        int count = 0;
        text_re.replaceAll(text, QStringLiteral("x"), &count);
        fuzz::check(count == found[i].size(), "replaceAll replaces every match");
    }

    const QString path = fuzz::writeScratch(QStringLiteral("MENU.LST"), bytes);
    ThemeSettings s;
    ReadMenuValues(s, path);
    fuzz::check(int(s.MenuTitleCount) == found[2].size(), "every title line counts");

    update(path);
    const QByteArray once = fileBytes(path);
    if (!text.isEmpty())
        fuzz::check(!once.isEmpty(), "a menu file with text is never emptied");
    ThemeSettings after;
    ReadMenuValues(after, path);
    if (!found[0].isEmpty())
        fuzz::check(after.DefaultEntry == QStringLiteral("1"), "the default line reads back", after.DefaultEntry);
    if (!found[1].isEmpty())
        fuzz::check(after.Timeout == QStringLiteral("9"), "the timeout line reads back", after.Timeout);
    fuzz::check(after.MenuTitleCount == s.MenuTitleCount, "the titles stay");

    // A text that begins with U+FEFF once its blanks are trimmed (also after
    // a byte-order mark: "EF BB BF EF BB BF ...") is written as bytes that
    // read back as a byte-order mark, so each update drops one leading
    // U+FEFF; nothing else may change on a second update.
    if (once.startsWith("\xEF\xBB\xBF"))
        return 0;
    update(path);
    fuzz::check(fileBytes(path) == once, "a second update changes nothing");
    return 0;
}
