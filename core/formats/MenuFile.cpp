#include "core/formats/MenuFile.h"
#include "core/platform/Paths.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Errors.h"
#include "core/platform/TextCodec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#include <limits>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Both lengths take part in the comparison, so this matches whole words: "titles" is not "title",
// and the empty word of a blank line matches no command.
bool wordIs(const char* p, qsizetype n, const char* word)
{
    return qstrnicmp(p, n, word, qsizetype(qstrlen(word))) == 0;
}

// The commands the scan reacts to. Other covers the rest, including comment lines and blank lines.
enum class Command { Other, Default, Timeout, Title, IfTitle, Password, Gfxmenu };

Command commandOf(const char* p, qsizetype n)
{
    if (wordIs(p, n, "password"))
        return Command::Password;
    if (wordIs(p, n, "gfxmenu"))
        return Command::Gfxmenu;
    if (wordIs(p, n, "default"))
        return Command::Default;
    if (wordIs(p, n, "timeout"))
        return Command::Timeout;
    if (wordIs(p, n, "title"))
        return Command::Title;
    if (wordIs(p, n, "iftitle"))
        return Command::IfTitle;
    return Command::Other;
}

// The number at the start of an argument: digits followed by a blank or the
// argument's end, at most what a qint32 holds.
bool leadingNumber(const char* p, qsizetype n, qsizetype* digits, qint64* value)
{
    qsizetype i = 0;
    qint64 v = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
        v = v * 10 + (p[i] - '0');
        if (v > std::numeric_limits<qint32>::max())
            return false;
        ++i;
    }
    if (i == 0 || (i < n && !platform::isBlankByte(p[i])))
        return false;
    *digits = i;
    *value = v;
    return true;
}

} // namespace

MenuScan scanMenu(const QByteArray& bytes)
{
    MenuScan scan;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    scan.bodyStart = bytes.startsWith(kBom) ? kBom.size() : 0;
    // As the boot screen program reads a menu: its titles are UTF-8 when
    // every one of them is, else the file is GBK (read as GB18030) and so is
    // every title, also one whose bytes happen to be valid UTF-8. A value is
    // UTF-8 when its bytes are.
    auto decode = [&](const char* p, qsizetype n, bool utf8) {
        if (utf8)
            return QString::fromUtf8(p, n);
        return platform::fromGb18030(QByteArrayView(p, n));
    };
    auto isUtf8 = [](const char* p, qsizetype n) { return platform::isValidUtf8(QByteArrayView(p, n)); };
    QList<QByteArrayView> titles;

    bool global = true;
    qsizetype pos = scan.bodyStart;
    while (pos < size) {
        // The line [pos, end) and its break [end, next).
        qsizetype end = pos;
        while (end < size && !isBreak(data[end]))
            ++end;
        qsizetype next = end;
        if (next < size) {
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
            if (scan.lineBreak.isEmpty())
                scan.lineBreak = bytes.mid(end, next - end);
        }

        qsizetype w = pos;
        while (w < end && platform::isBlankByte(data[w]))
            ++w;
        qsizetype wEnd = w;
        while (wEnd < end && !platform::isBlankByte(data[wEnd]) && data[wEnd] != '=')
            ++wEnd;
        const Command cmd = commandOf(data + w, wEnd - w);
        if (cmd == Command::Title || cmd == Command::IfTitle) {
            global = false;
            if (cmd == Command::Title && wEnd < end && platform::isBlankByte(data[wEnd])) {
                qsizetype t = wEnd;
                while (t < end && platform::isBlankByte(data[t]))
                    ++t;
                titles.append(QByteArrayView(data + t, end - t));
            }
        } else if (global && cmd == Command::Password) {
            scan.globalPassword = true;
        } else if (global && cmd == Command::Gfxmenu) {
            scan.globalGfxmenu = true;
        } else if (global && (cmd == Command::Default || cmd == Command::Timeout)) {
            qsizetype a = wEnd;
            while (a < end && (platform::isBlankByte(data[a]) || data[a] == '='))
                ++a;
            MenuValueLine line;
            line.present = true;
            line.argument = decode(data + a, end - a, isUtf8(data + a, end - a));
            line.lineEnd = next;
            qsizetype digits = 0;
            if (leadingNumber(data + a, end - a, &digits, &line.number)) {
                line.numeric = true;
                line.digitsStart = a;
                line.digitsEnd = a + digits;
            }
            (cmd == Command::Default ? scan.defaultEntry : scan.timeout) = line;
        }
        pos = next;
    }
    const bool utf8 = std::all_of(titles.cbegin(), titles.cend(),
                                  [](QByteArrayView t) { return platform::isValidUtf8(t); });
    scan.titles.reserve(titles.size());
    for (const QByteArrayView t : titles)
        scan.titles.append(decode(t.data(), t.size(), utf8));
    return scan;
}

QList<BootScreenSkip> bootScreenSkips(const QByteArray& menuBytes)
{
    const MenuScan scan = scanMenu(menuBytes);
    QList<BootScreenSkip> skips;
    if (scan.timeout.numeric && scan.timeout.number == 0)
        skips.append(BootScreenSkip::TimeoutZero);
    if (scan.globalPassword)
        skips.append(BootScreenSkip::Password);
    if (!scan.globalGfxmenu)
        skips.append(BootScreenSkip::NoGfxmenu);
    return skips;
}

platform::Result<QByteArray> readMenuFileBytes(const QString& path)
{
    const QString& file = path;
    const QFileInfo fi(file);
    if (fi.isFile() && fi.size() > kMaxMenuFileBytes)
        return platform::fail(QCoreApplication::translate("MenuFile", "菜单文件 %1 太大（%2 字节，最多 %3 字节），无法读取。")
                                  .arg(platform::displayPath(file))
                                  .arg(fi.size())
                                  .arg(kMaxMenuFileBytes));
    platform::Result<QByteArray> bytes = platform::readWholeFile(file, kMaxMenuFileBytes, true);
    if (!bytes)
        return platform::fail(QCoreApplication::translate("MenuFile", "无法读取菜单文件 %1。").arg(platform::displayPath(file))
                              + QStringLiteral("\n\n") + bytes.error());
    return bytes;
}

platform::Result<void> readMenuValues(ThemeSettings& s, const QString& gfbaPath, const QString& menuPath)
{
    QStringList problems;

    const QString& gfba = gfbaPath;
    if (QFileInfo::exists(gfba)) {
        if (const platform::Result<QByteArray> bytes = readMenuFileBytes(gfba); !bytes) {
            problems.append(bytes.error());
        } else {
            const MenuScan scan = scanMenu(*bytes);
            if (!scan.titles.isEmpty()) {
                s.menuTitleCount = double(scan.titles.size());
                QString titles;
                qsizetype total = 0;
                for (const QString& t : scan.titles)
                    total += t.size() + 4;
                titles.reserve(total);
                for (const QString& t : scan.titles) {
                    titles += t;
                    titles += QStringLiteral("\r\n\r\n");
                }
                s.menuTitles = titles;
            }
        }
    }

    s.defaultEntry.clear();
    s.timeout.clear();
    s.defaultEntryOther.clear();
    s.timeoutOther.clear();
    const QString& menu = menuPath;
    if (QFileInfo::exists(menu)) {
        if (const platform::Result<QByteArray> bytes = readMenuFileBytes(menu); !bytes) {
            problems.append(bytes.error());
        } else {
            const MenuScan scan = scanMenu(*bytes);
            // A line without any argument is left alone like "default saved";
            // a blank stands for its empty argument, so the mark is never empty.
            auto take = [](const MenuValueLine& line, QString* value, QString* other) {
                if (line.numeric)
                    *value = QString::number(line.number);
                else if (line.present)
                    *other = line.argument.isEmpty() ? QStringLiteral(" ") : line.argument;
            };
            take(scan.defaultEntry, &s.defaultEntry, &s.defaultEntryOther);
            take(scan.timeout, &s.timeout, &s.timeoutOther);
        }
    }
    if (!problems.isEmpty())
        return platform::fail(problems.join(QStringLiteral("\n\n")));
    return {};
}

QString menuLabelText(const QString& menuTitles)
{
    // Every entry ends with "\r\n\r\n".
    const QString entryEnd = QStringLiteral("\r\n\r\n");
    qsizetype cut = menuTitles.size();
    qsizetype at = 0;
    for (int n = 0; n < kMenuLabelMaxTitles; ++n) {
        at = menuTitles.indexOf(entryEnd, at);
        if (at < 0)
            break;
        at += entryEnd.size();
        if (n + 1 == kMenuLabelMaxTitles)
            cut = at;
    }
    QString text = menuTitles.left(cut);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QStringList menuTitleList(const QString& menuTitles)
{
    QStringList titles = menuTitles.split(QStringLiteral("\r\n\r\n"));
    if (!titles.isEmpty() && titles.last().isEmpty())
        titles.removeLast();
    if (titles.size() > kMenuLabelMaxTitles)
        titles.resize(kMenuLabelMaxTitles);
    return titles;
}

QString defaultEntryShown(const ThemeSettings& s)
{
    bool ok = false;
    const qint64 v = s.defaultEntry.toLongLong(&ok);
    return ok ? QString::number(v + 1) : QString();
}

namespace {

// The number a guard or the save reads from an edit: trimmed whole number.
bool editNumber(const QString& text, qint64* v)
{
    bool ok = false;
    *v = text.trimmed().toLongLong(&ok);
    // The qint32 range leaves room for the callers to subtract 1 in a qint64 without overflow.
    return ok && *v >= std::numeric_limits<qint32>::min() && *v <= std::numeric_limits<qint32>::max();
}

} // namespace

QString guardDefaultEntryText(const QString& text, const ThemeSettings& s)
{
    qint64 v = 0;
    if (!editNumber(text, &v) || v == -1)
        return defaultEntryShown(s);
    const QString shown = defaultEntryShown(s);
    const bool loaded = !shown.isEmpty() && v == shown.toLongLong();
    const qint64 count = qint64(s.menuTitleCount);
    if (count >= 1 && v > s.menuTitleCount && !loaded)
        return QString::number(count);
    return text;
}

QString guardTimeoutText(const QString& text, const ThemeSettings& s)
{
    qint64 v = 0;
    if (!editNumber(text, &v) || v == -1)
        return s.timeout;
    const bool loaded = !s.timeout.isEmpty() && v == s.timeout.toLongLong();
    if (v > 30 && !loaded)
        return QStringLiteral("30");
    return text;
}

platform::Result<MenuChange> menuChangeFromEdits(const QString& entryText, const QString& timeoutText,
                                                 const ThemeSettings& loaded)
{
    MenuChange change;
    // An empty text gives no number; text that is no whole number fails.
    auto read = [](const QString& text, const QString& what) -> platform::Result<std::optional<qint64>> {
        if (text.trimmed().isEmpty())
            return std::optional<qint64>();
        qint64 v = 0;
        if (!editNumber(text, &v))
            return platform::fail(QCoreApplication::translate("MenuFile", "“%1”里的“%2”不是整数。").arg(what, text));
        return std::optional<qint64>(v);
    };
    const platform::Result<std::optional<qint64>> entry =
        read(entryText, QCoreApplication::translate("MenuFile", "默认启动"));
    if (!entry)
        return platform::fail(entry.error());
    const platform::Result<std::optional<qint64>> timeout =
        read(timeoutText, QCoreApplication::translate("MenuFile", "等待时间"));
    if (!timeout)
        return platform::fail(timeout.error());

    if (*entry && loaded.defaultEntryOther.isEmpty()) {
        const qint64 v = std::max<qint64>(0, **entry - 1);
        bool ok = false;
        const qint64 before = loaded.defaultEntry.toLongLong(&ok);
        if (!ok || before != v)
            change.defaultEntry = v;
    }
    if (*timeout && **timeout >= 0 && loaded.timeoutOther.isEmpty()) {
        bool ok = false;
        const qint64 before = loaded.timeout.toLongLong(&ok);
        if (!ok || before != **timeout)
            change.timeout = **timeout;
    }
    return change;
}

QByteArray applyMenuChange(const QByteArray& bytes, const MenuChange& change)
{
    const MenuScan scan = scanMenu(bytes);
    struct Edit {
        qsizetype pos;
        qsizetype length;
        QByteArray text;
    };
    QList<Edit> edits;
    const QByteArray lineBreak = scan.lineBreak.isEmpty() ? QByteArrayLiteral("\r\n") : scan.lineBreak;

    // A line added behind another line; that line may be the last one,
    // without a line break of its own.
    auto behind = [&](const MenuValueLine& other, const QByteArray& line) {
        const qsizetype at = other.lineEnd;
        const bool broken = at > 0 && isBreak(bytes[at - 1]);
        return Edit{at, 0, broken ? line + lineBreak : lineBreak + line};
    };
    auto plan = [&](const std::optional<qint64>& value, const MenuValueLine& line, const MenuValueLine& other,
                    const char* keyword) -> std::optional<Edit> {
        if (!value)
            return std::nullopt;
        const QByteArray number = QByteArray::number(*value);
        if (line.numeric) {
            if (line.number == *value)
                return std::nullopt;
            return Edit{line.digitsStart, line.digitsEnd - line.digitsStart, number};
        }
        if (line.present)
            return std::nullopt; // "default saved" and the like stay as they are
        const QByteArray text = QByteArray(keyword) + ' ' + number;
        if (other.present)
            return behind(other, text);
        return Edit{scan.bodyStart, 0, text + lineBreak};
    };

    // With neither line present both go to the start: the timeout first.
    const std::optional<Edit> timeoutEdit = plan(change.timeout, scan.timeout, scan.defaultEntry, "timeout");
    const std::optional<Edit> defaultEdit = plan(change.defaultEntry, scan.defaultEntry, scan.timeout, "default");
    if (timeoutEdit)
        edits.append(*timeoutEdit);
    if (defaultEdit)
        edits.append(*defaultEdit);
    if (edits.isEmpty())
        return bytes;
    if (edits.size() == 2 && edits[1].pos < edits[0].pos)
        std::swap(edits[0], edits[1]);

    QByteArray out;
    out.reserve(bytes.size() + 64);
    qsizetype pos = 0;
    for (const Edit& e : edits) {
        out.append(bytes.constData() + pos, e.pos - pos);
        out.append(e.text);
        pos = e.pos + e.length;
    }
    out.append(bytes.constData() + pos, bytes.size() - pos);
    return out;
}

platform::Result<void> updateMenuFile(const QString& menuPath, const MenuChange& change)
{
    const QString& path = menuPath;
    if (!QFileInfo(path).isFile())
        return platform::fail(QCoreApplication::translate("MenuFile", "找不到菜单文件 %1。").arg(platform::displayPath(menuPath)));
    const platform::Result<QByteArray> bytes = readMenuFileBytes(path);
    if (!bytes)
        return platform::fail(bytes.error());
    const QByteArray out = applyMenuChange(*bytes, change);
    if (out == *bytes)
        return {};
    if (const platform::Result<void> written = platform::writeFileAtomic(path, out); !written)
        return unableToWrite(menuPath, written.error());
    return {};
}
