#include "core/formats/GrubMenu.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/platform/TextCodec.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

struct Word {
    QByteArray value;        // as GRUB2 reads it: quotes and escapes removed
    qsizetype rawStart = 0;  // the bytes it was read from
    qsizetype rawEnd = 0;
};

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool plainNumber(const QByteArray& v, qint64* number)
{
    if (v.isEmpty() || v.size() > 10)
        return false;
    qint64 n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n > std::numeric_limits<qint32>::max())
        return false;
    *number = n;
    return true;
}

// 1-based number of the line holding the byte at offset.
int lineNumberAt(const QByteArray& bytes, qsizetype offset)
{
    return int(std::count(bytes.constBegin(), bytes.constBegin() + std::min(offset, bytes.size()), '\n')) + 1;
}

// The line holding offset, without its line break.
QByteArrayView lineAt(const QByteArray& bytes, qsizetype offset)
{
    qsizetype s = offset;
    while (s > 0 && bytes[s - 1] != '\n')
        --s;
    qsizetype e = offset;
    while (e < bytes.size() && bytes[e] != '\n')
        ++e;
    if (e > s && bytes[e - 1] == '\r')
        --e;
    return QByteArrayView(bytes.constData() + s, e - s);
}

class Scanner {
public:
    Scanner(const QByteArray& bytes, GrubMenuScan& scan)
        : m_bytes(bytes)
        , m_scan(scan)
    {
    }

    void run();

private:
    void endWord(qsizetype at);
    void endStatement();
    void fail(const QString& problem)
    {
        if (m_scan.readable) {
            m_scan.readable = false;
            m_scan.problem = problem;
        }
    }
    QString decode(const QByteArray& b) const
    {
        return m_scan.utf8 ? QString::fromUtf8(b) : platform::fromGb18030(b);
    }

    const QByteArray& m_bytes;
    GrubMenuScan& m_scan;
    QList<Word> m_words;
    Word m_word;
    bool m_inWord = false;
    QList<qsizetype> m_openBraces; // where each open block's "{" is
    int m_control = 0;             // if/for/while/until nesting at the top level
    qsizetype m_controlStart = 0;  // where the outermost of them starts
    qsizetype m_topStart = 0;      // where the current top-level statement starts
    // Where the current line starts as GRUB2 reads it: behind the last line
    // break that is neither quoted nor continued by a backslash; and that
    // start for the current top-level statement. Lines put before a
    // statement go there, never into a line a backslash continues.
    qsizetype m_lineStart = 0;
    qsizetype m_topLineStart = 0;
};

void Scanner::endWord(qsizetype at)
{
    if (!m_inWord)
        return;
    m_word.rawEnd = at;
    m_words.append(m_word);
    m_word = Word();
    m_inWord = false;
}

void Scanner::endStatement()
{
    QList<Word> words;
    words.swap(m_words);
    if (words.isEmpty() || !m_openBraces.isEmpty())
        return;
    qsizetype i = 0;
    while (i < words.size()
           && (words[i].value == "then" || words[i].value == "else" || words[i].value == "do"))
        ++i;
    if (i == words.size())
        return;
    const QByteArray& command = words[i].value;
    if (m_control == 0) {
        m_topStart = words[i].rawStart;
        m_topLineStart = m_lineStart;
    }

    QByteArray joined;
    for (qsizetype k = i; k < words.size(); ++k) {
        if (k > i)
            joined += ' ';
        joined += words[k].value;
    }
    m_scan.statements.append(joined);

    if (command == "menuentry" || command == "submenu") {
        if (m_scan.firstEntryLine < 0)
            m_scan.firstEntryLine = m_topLineStart;
        for (qsizetype k = i + 1; k < words.size(); ++k) {
            const QByteArray& w = words[k].value;
            if (w.startsWith("--")) {
                // An option; these take their value as the next word.
                if (!w.contains('=') && (w == "--class" || w == "--users" || w == "--hotkey" || w == "--id"))
                    ++k;
                continue;
            }
            m_scan.titles.append(decode(w));
            break;
        }
    } else if (m_control == 0 && command == "set" && i + 1 < words.size()) {
        const Word& w = words[i + 1];
        qsizetype n = w.rawStart;
        while (n < w.rawEnd && isNameByte(m_bytes[n]))
            ++n;
        if (n > w.rawStart && n < w.rawEnd && m_bytes[n] == '=') {
            const QByteArray name = m_bytes.mid(w.rawStart, n - w.rawStart);
            GrubSetting* setting = nullptr;
            if (name == "default")
                setting = &m_scan.defaultEntry;
            else if (name == "timeout")
                setting = &m_scan.timeout;
            else if (name == "timeout_style")
                setting = &m_scan.timeoutStyle;
            else if (name == "gfxmode")
                setting = &m_scan.gfxmode;
            else if (name == "theme")
                setting = &m_scan.theme;
            if (setting) {
                GrubSetting s;
                s.present = true;
                s.value = w.value.mid(name.size() + 1);
                s.valueStart = n + 1;
                s.valueEnd = w.rawEnd;
                s.numeric = plainNumber(s.value, &s.number);
                *setting = s;
            }
        }
    }

    if (command == "if" || command == "for" || command == "while" || command == "until") {
        if (m_control++ == 0)
            m_controlStart = words[i].rawStart;
    }
    else if ((command == "fi" || command == "done") && m_control > 0)
        --m_control;
}

void Scanner::run()
{
    const QByteArray& b = m_bytes;
    const qsizetype size = b.size();
    enum class Quote { None, Single, Double };
    Quote quote = Quote::None;
    qsizetype quoteStart = 0;
    auto startWord = [&](qsizetype at) {
        if (!m_inWord) {
            m_inWord = true;
            m_word.rawStart = at;
        }
    };
    // The length of a line break at p: 1 for LF, 2 for CR LF, 0 for none.
    auto breakAt = [&](qsizetype p) -> qsizetype {
        if (p < size && b[p] == '\n')
            return 1;
        if (p + 1 < size && b[p] == '\r' && b[p + 1] == '\n')
            return 2;
        return 0;
    };

    qsizetype pos = m_scan.bodyStart;
    m_lineStart = pos;
    while (pos < size) {
        const char c = b[pos];
        if (c == '\0') {
            fail(QCoreApplication::translate("GrubMenu", "第 %1 行含有 NUL 字节（二进制数据），这不是文本菜单。")
                     .arg(lineNumberAt(b, pos)));
            return;
        }
        if (quote == Quote::Single) {
            if (c == '\'')
                quote = Quote::None;
            else
                m_word.value += c;
            ++pos;
            continue;
        }
        if (quote == Quote::Double) {
            if (c == '"') {
                quote = Quote::None;
                ++pos;
            } else if (c == '\\' && pos + 1 < size) {
                if (const qsizetype br = breakAt(pos + 1)) {
                    pos += 1 + br;
                } else if (b[pos + 1] == '$' || b[pos + 1] == '"' || b[pos + 1] == '\\') {
                    m_word.value += b[pos + 1];
                    pos += 2;
                } else {
                    m_word.value += c;
                    ++pos;
                }
            } else {
                m_word.value += c;
                ++pos;
            }
            continue;
        }
        switch (c) {
        case '\\':
            if (const qsizetype br = breakAt(pos + 1)) {
                pos += 1 + br; // the two lines are one
            } else if (pos + 1 == size) {
                // GRUB2 ends every line it reads with a line break, so a
                // backslash that is the file's last byte continues the line
                // into the end of the file: it is no character of the word.
                // Read so, the line means the same after a save has ended it
                // with a line break to append lines behind it.
                endWord(pos);
                ++pos;
            } else {
                startWord(pos);
                if (pos + 1 < size && b[pos + 1] != '\0') {
                    m_word.value += b[pos + 1];
                    pos += 2;
                } else {
                    m_word.value += c;
                    ++pos;
                }
            }
            break;
        case '\'':
        case '"':
            startWord(pos);
            quote = c == '\'' ? Quote::Single : Quote::Double;
            quoteStart = pos;
            ++pos;
            break;
        case '$':
            startWord(pos);
            m_word.value += c;
            ++pos;
            if (pos < size && b[pos] == '{') {
                // ${name}: the braces belong to the word, they open no block.
                while (pos < size && b[pos] != '}' && b[pos] != '\n' && b[pos] != '\0')
                    m_word.value += b[pos++];
                if (pos < size && b[pos] == '}')
                    m_word.value += b[pos++];
            }
            break;
        case '#':
            if (m_inWord) {
                m_word.value += c;
                ++pos;
            } else {
                while (pos < size && b[pos] != '\n' && b[pos] != '\0')
                    ++pos;
            }
            break;
        case ' ':
        case '\t':
        case '\r':
        case '|':
        case '&':
        case '<':
        case '>':
            endWord(pos);
            ++pos;
            break;
        case '\n':
        case ';':
            endWord(pos);
            endStatement();
            ++pos;
            if (c == '\n')
                m_lineStart = pos;
            break;
        case '{':
            endWord(pos);
            endStatement();
            m_openBraces.append(pos);
            ++pos;
            break;
        case '}':
            endWord(pos);
            endStatement();
            if (m_openBraces.isEmpty()) {
                fail(QCoreApplication::translate("GrubMenu", "第 %1 行的“}”前面没有与它成对的“{”。").arg(lineNumberAt(b, pos)));
                return;
            }
            m_openBraces.removeLast();
            ++pos;
            break;
        default:
            startWord(pos);
            m_word.value += c;
            ++pos;
            break;
        }
    }
    if (quote != Quote::None) {
        fail(QCoreApplication::translate("GrubMenu", "第 %1 行开始的引号到文件末尾也没有结束。").arg(lineNumberAt(b, quoteStart)));
        return;
    }
    endWord(size);
    endStatement();
    if (m_openBraces.isEmpty() && m_control > 0)
        fail(QCoreApplication::translate("GrubMenu", "第 %1 行开始的 if/for/while 到文件末尾也没有对应的 fi 或 done。")
                 .arg(lineNumberAt(b, m_controlStart)));
    if (!m_openBraces.isEmpty())
        fail(QCoreApplication::translate("GrubMenu", "第 %1 行的“{”到文件末尾也没有与它成对的“}”。")
                 .arg(lineNumberAt(b, m_openBraces.constLast())));
}

} // namespace

GrubMenuScan scanGrubMenu(const QByteArray& bytes)
{
    GrubMenuScan scan;
    scan.byteOrderMark = bytes.startsWith(kBom);
    scan.bodyStart = scan.byteOrderMark ? kBom.size() : 0;
    scan.utf8 = platform::isValidUtf8(QByteArrayView(bytes).sliced(scan.bodyStart));
    if (const qsizetype lf = bytes.indexOf('\n'); lf >= 0)
        scan.lineBreak = (lf > 0 && bytes[lf - 1] == '\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    Scanner(bytes, scan).run();
    return scan;
}

QList<QByteArray> grubThemeLines(QSize gfxmode)
{
    return {
        QByteArrayLiteral("insmod all_video"),
        QByteArrayLiteral("insmod gfxterm"),
        QByteArrayLiteral("insmod png"),
        QByteArrayLiteral("loadfont ${prefix}/themes/kestovan/menu.pf2"),
        QByteArrayLiteral("set gfxmode=") + QByteArray::number(gfxmode.width()) + 'x'
            + QByteArray::number(gfxmode.height()),
        QByteArrayLiteral("terminal_output gfxterm"),
        QByteArrayLiteral("set theme=${prefix}/themes/kestovan/theme.txt"),
    };
}

GrubMenuEdit editGrubMenu(const QByteArray& bytes, std::optional<qint64> defaultEntry,
                          std::optional<qint64> timeout, QSize gfxmode)
{
    GrubMenuEdit edit;
    edit.bytes = bytes;
    const GrubMenuScan scan = scanGrubMenu(bytes);
    if (!scan.readable) {
        edit.refused = true;
        edit.notes << QCoreApplication::translate("GrubMenu", "GRUB2 菜单 grub.cfg 没有修改，原样保留：%1"
                                                              "GRUB2 读这样的文件会出错，请先把它改正。")
                          .arg(scan.problem);
        return edit;
    }
    if (!scan.utf8)
        edit.notes << QCoreApplication::translate("GrubMenu", "GRUB2 菜单 grub.cfg 不是 UTF-8 编码（可能是 GBK）："
                                                              "GRUB2 按 UTF-8 读菜单标题，UEFI 启动时这些标题会显示成乱码。"
                                                              "文件已按原有字节修改，没有丢失任何内容；请把它另存为 UTF-8。");
    if (scan.byteOrderMark)
        edit.notes << QCoreApplication::translate("GrubMenu", "GRUB2 菜单 grub.cfg 以 UTF-8 字节序标记（BOM）开头，"
                                                              "GRUB2 会把它当成第一行命令的一部分；标记已原样保留，建议去掉。");

    struct Edit {
        qsizetype pos;
        qsizetype length;
        QByteArray text;
        bool added; // whole lines added
    };
    QList<Edit> edits;
    QList<QByteArray> added;
    auto leftAlone = [&](const char* name, const GrubSetting& s) {
        edit.notes << QCoreApplication::translate("GrubMenu", "GRUB2 菜单 grub.cfg 的“set %1=%2”不是数字，保持原样。")
                          .arg(QString::fromLatin1(name),
                               scan.utf8 ? QString::fromUtf8(s.value) : platform::fromGb18030(s.value));
    };
    auto setNumber = [&](const char* name, const GrubSetting& s, std::optional<qint64> value) {
        if (!value)
            return;
        const QByteArray number = QByteArray::number(*value);
        if (!s.present) {
            added << QByteArray("set ") + name + '=' + number;
            return;
        }
        if (!s.numeric) {
            leftAlone(name, s);
            return;
        }
        if (s.number == *value)
            return;
        qsizetype from = s.valueStart;
        qsizetype to = s.valueEnd;
        const char first = bytes[from];
        if (to - from >= 2 && (first == '"' || first == '\'') && bytes[to - 1] == first) {
            ++from; // the quotes stay
            --to;
        }
        edits.append({from, to - from, number, false});
    };
    setNumber("timeout", scan.timeout, timeout);
    setNumber("default", scan.defaultEntry, defaultEntry);

    for (const QByteArray& line : grubThemeLines(gfxmode)) {
        const GrubSetting* s = line.startsWith("set gfxmode=") ? &scan.gfxmode
                               : line.startsWith("set theme=") ? &scan.theme
                                                                : nullptr;
        const QByteArray wanted = line.mid(line.indexOf('=') + 1);
        if (s && s->present) {
            if (s->value != wanted)
                edits.append({s->valueStart, s->valueEnd - s->valueStart, wanted, false});
            continue;
        }
        if (!scan.statements.contains(line))
            added << line;
    }

    const QByteArray lineBreak = scan.lineBreak.isEmpty() ? QByteArrayLiteral("\n") : scan.lineBreak;
    if (!added.isEmpty()) {
        QByteArray text;
        for (const QByteArray& line : std::as_const(added))
            text += line + lineBreak;
        qsizetype at = scan.firstEntryLine;
        if (at < 0) {
            at = bytes.size();
            // Behind a last line without a break, or one that a backslash
            // continues: a break of its own first, so the lines stand alone.
            if (at > scan.bodyStart && bytes[at - 1] != '\n')
                text.prepend(lineBreak);
            // A backslash before a lone CR at the end: the LF added behind
            // the CR makes a CR LF that the backslash continues.
            if (bytes.endsWith('\\') || bytes.endsWith("\\\n") || bytes.endsWith("\\\r\n") || bytes.endsWith("\\\r"))
                text.prepend(lineBreak);
        }
        edits.append({std::max(at, scan.bodyStart), 0, text, true});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.pos < b.pos; });

    QByteArray out;
    out.reserve(bytes.size() + 512);
    QList<std::pair<qsizetype, const Edit*>> placed; // each edit's offset in the new bytes
    qsizetype pos = 0;
    for (const Edit& e : std::as_const(edits)) {
        out.append(bytes.constData() + pos, e.pos - pos);
        placed.append({out.size(), &e});
        out.append(e.text);
        pos = e.pos + e.length;
    }
    out.append(bytes.constData() + pos, bytes.size() - pos);
    edit.bytes = out;

    const auto decode = [&](QByteArrayView v) {
        return scan.utf8 ? QString::fromUtf8(v) : platform::fromGb18030(v);
    };
    for (const auto& [at, e] : std::as_const(placed)) {
        if (e->added) {
            qsizetype p = at;
            if (e->text.startsWith(lineBreak))
                p += lineBreak.size(); // behind the break given to a last line without one
            int line = lineNumberAt(out, p);
            for (const QByteArray& l : std::as_const(added))
                edit.changes.append({line++, QString(), decode(l)});
        } else {
            const int line = lineNumberAt(out, at);
            if (!edit.changes.isEmpty() && edit.changes.constLast().line == line)
                edit.changes.last().after = decode(lineAt(out, at));
            else
                edit.changes.append({line, decode(lineAt(bytes, e->pos)), decode(lineAt(out, at))});
        }
    }
    std::sort(edit.changes.begin(), edit.changes.end(),
              [](const GrubLineChange& a, const GrubLineChange& b) { return a.line < b.line; });

    const GrubMenuScan after = scanGrubMenu(out);
    if (after.timeout.numeric && after.timeout.number == 0)
        edit.warnings << QCoreApplication::translate("GrubMenu", "GRUB2 菜单 grub.cfg 的超时为 0（set timeout=0）："
                                                                 "UEFI 开机时不显示菜单，直接启动默认项。");
    if (after.timeoutStyle.present && (after.timeoutStyle.value == "hidden" || after.timeoutStyle.value == "countdown"))
        edit.warnings << QCoreApplication::translate("GrubMenu", "GRUB2 菜单 grub.cfg 设了 timeout_style=%1："
                                                                 "UEFI 开机时隐藏菜单和启动画面，等待结束后直接启动默认项。")
                             .arg(QString::fromLatin1(after.timeoutStyle.value));
    return edit;
}

platform::Result<QByteArray> readGrubMenuBytes(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isFile() && fi.size() > kMaxGrubMenuBytes)
        return platform::fail(QCoreApplication::translate("GrubMenu", "GRUB2 菜单文件 %1 太大（%2 字节，最多 %3 字节），无法读取。")
                                  .arg(platform::displayPath(path))
                                  .arg(fi.size())
                                  .arg(kMaxGrubMenuBytes));
    platform::Result<QByteArray> bytes = platform::readWholeFile(path, kMaxGrubMenuBytes, true);
    if (!bytes)
        return platform::fail(QCoreApplication::translate("GrubMenu", "无法读取 GRUB2 菜单文件 %1。").arg(platform::displayPath(path))
                              + QStringLiteral("\n\n") + bytes.error());
    return bytes;
}
