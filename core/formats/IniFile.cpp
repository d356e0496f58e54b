#include "core/formats/IniFile.h"
#include "core/platform/Paths.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Blanks around names and values: space and tab only (platform::isBlank).
bool isBlank(char c)
{
    return platform::isBlankByte(c);
}

// Length of the GB18030 character starting at p (1, 2 or 4 bytes). Bytes that
// form no valid character count as one each.
qsizetype gb18030CharLength(const unsigned char* p, qsizetype left)
{
    const unsigned char c = p[0];
    if (c < 0x81 || c == 0xFF || left < 2)
        return 1;
    const unsigned char c2 = p[1];
    if (c2 >= 0x30 && c2 <= 0x39) {
        if (left >= 4 && p[2] >= 0x81 && p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39)
            return 4;
        return 1;
    }
    if ((c2 >= 0x40 && c2 <= 0x7E) || (c2 >= 0x80 && c2 <= 0xFE))
        return 2;
    return 1;
}

QString stripQuotes(const QString& v)
{
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == u'"' || q == u'\'') && v.back() == q)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

QString cleanValue(const QString& value)
{
    QString v = value;
    for (QChar& c : v) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    qsizetype i = 0;
    while (i < v.size() && platform::isBlank(v[i].unicode()))
        ++i;
    return v.mid(i);
}

// Section and key names written into a new line: line breaks become spaces
// and outer blanks go, by the same rule the reader trims names with, so a name
// taken from outside stays on its one line and the name written is the name
// read back.
QString cleanName(const QString& name)
{
    QString n = name;
    for (QChar& c : n) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return platform::trimBlanks(n);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile() = default;

IniFile IniFile::fromBytes(const QByteArray& bytes)
{
    IniFile ini;
    ini.setBytes(bytes);
    return ini;
}

platform::Result<void> IniFile::load(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        setBytes(QByteArray());
        return {};
    }
    const platform::Result<QByteArray> data = platform::readWholeFile(path, 64ll * 1024 * 1024);
    if (!data) {
        setBytes(QByteArray());
        return platform::fail(data.error());
    }
    if (platform::looksLikeUtf16(*data)) {
        setBytes(QByteArray());
        return platform::fail(utf16RefusalText(path));
    }
    setBytes(*data);
    return {};
}

QString IniFile::utf16RefusalText(const QString& path)
{
    return QCoreApplication::translate("IniFile", "文件 %1 是 UTF-16 编码的文本，本程序只能读写 UTF-8 或 GBK "
                                                  "编码的设置文件，没有改动它。请用文本编辑器把它另存为 UTF-8 "
                                                  "编码后重试。")
        .arg(platform::displayPath(path));
}

bool IniFile::firstSectionHeader(qsizetype* open, qsizetype* close, QString* name) const
{
    if (m_sectionLines.isEmpty())
        return false;
    const int first = m_sectionLines.front();
    const Line& l = m_lines[first];
    *open = l.nameOpen;
    *close = l.nameClose;
    *name = l.name;
    return true;
}

platform::Result<void> IniFile::save(const QString& path) const
{
    return platform::writeFileAtomic(path, m_bytes);
}

void IniFile::setBytes(const QByteArray& bytes)
{
    m_bytes = bytes;
    const bool bom = bytes.startsWith(kBom);
    const qsizetype from = bom ? kBom.size() : 0;
    if (platform::isValidUtf8(QByteArrayView(bytes.constData() + from, bytes.size() - from)))
        m_encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
    else
        m_encoding = Encoding::Gb18030;
    parse();
}

QString IniFile::decode(qsizetype from, qsizetype to) const
{
    const QByteArrayView view(m_bytes.constData() + from, to - from);
    if (m_encoding == Encoding::Gb18030)
        return platform::fromGb18030(view);
    return QString::fromUtf8(view);
}

QByteArray IniFile::encode(const QString& text) const
{
    if (m_encoding == Encoding::Gb18030)
        return platform::toGb18030(text);
    return text.toUtf8();
}

void IniFile::parse()
{
    m_lines.clear();
    m_sectionLines.clear();
    const char* d = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    // A UTF-8 byte-order mark is never part of the first line, whatever the
    // rest of the file is.
    qsizetype pos = m_bytes.startsWith(kBom) ? kBom.size() : 0;
    const bool gb = m_encoding == Encoding::Gb18030;
    int section = -1;
    while (pos < size) {
        Line line;
        line.start = pos;
        const qsizetype lf = m_bytes.indexOf('\n', pos);
        qsizetype rawEnd = lf < 0 ? size : lf;
        line.hasLineEnd = lf >= 0;
        line.end = lf < 0 ? size : lf + 1;
        // A CR before the LF, or ending the file, ends the line.
        if (rawEnd > pos && d[rawEnd - 1] == '\r')
            --rawEnd;
        qsizetype s = pos;
        while (s < rawEnd && isBlank(d[s]))
            ++s;
        qsizetype e = rawEnd;
        while (e > s && isBlank(d[e - 1]))
            --e;
        line.contentEnd = e;
        if (s < e && d[s] == '[') {
            // The name ends at the last "]" of the line that is a character
            // of its own (in GB18030 the byte can also end a two-byte one).
            qsizetype close = -1;
            qsizetype p = s + 1;
            while (p < e) {
                if (d[p] == ']')
                    close = p;
                p += gb ? gb18030CharLength(reinterpret_cast<const unsigned char*>(d + p), e - p) : 1;
            }
            if (close > s) {
                qsizetype ns = s + 1;
                qsizetype ne = close;
                while (ns < ne && isBlank(d[ns]))
                    ++ns;
                while (ne > ns && isBlank(d[ne - 1]))
                    --ne;
                line.kind = Line::Section;
                line.name = decode(ns, ne);
                line.nameOpen = s;
                line.nameClose = close;
                section = int(m_sectionLines.size());
                m_sectionLines.append(int(m_lines.size()));
            }
        } else if (s < e && d[s] != ';') {
            // "=" cannot be a byte of a multi-byte character in either encoding.
            const qsizetype eq = m_bytes.indexOf('=', s);
            if (eq >= 0 && eq < e) {
                qsizetype ne = eq;
                while (ne > s && isBlank(d[ne - 1]))
                    --ne;
                qsizetype vs = eq + 1;
                while (vs < e && isBlank(d[vs]))
                    ++vs;
                if (ne > s) {
                    line.kind = Line::Key;
                    line.name = decode(s, ne);
                    line.valueStart = vs;
                    line.valueEnd = e;
                }
            }
        }
        line.section = section;
        m_lines.append(line);
        pos = line.end;
    }
}

int IniFile::findSection(const QString& section) const
{
    // Looked up as the reader trims names; a name with a line break inside
    // (a lone CR in the file) is found as it stands, and a name given with a
    // line break also as the writer wrote it (the break as a space).
    const QString exact = platform::trimBlanks(section);
    const QString written = cleanName(section);
    for (const QString& name : {exact, written}) {
        for (int i = 0; i < m_sectionLines.size(); ++i) {
            if (sameName(m_lines[m_sectionLines[i]].name, name))
                return i;
        }
        if (written == exact)
            break;
    }
    return -1;
}

int IniFile::findKey(int sectionIndex, const QString& key) const
{
    if (sectionIndex < 0)
        return -1;
    const QString exact = platform::trimBlanks(key);
    const QString written = cleanName(key);
    for (const QString& name : {exact, written}) {
        for (int i = m_sectionLines[sectionIndex] + 1; i < m_lines.size(); ++i) {
            const Line& l = m_lines[i];
            if (l.section != sectionIndex)
                break;
            if (l.kind == Line::Key && sameName(l.name, name))
                return i;
        }
        if (written == exact)
            break;
    }
    return -1;
}

QByteArray IniFile::endOfLastLine(const QByteArray& eol) const
{
    // A last line that ends with a CR already has the first half of CR LF:
    // the LF completes it, so the value before it stays as it read.
    return m_bytes.endsWith('\r') ? QByteArrayLiteral("\n") : eol;
}

QByteArray IniFile::lineEnd() const
{
    const qsizetype lf = m_bytes.indexOf('\n');
    if (lf < 0)
        return QByteArrayLiteral("\r\n");
    if (lf > 0 && m_bytes.at(lf - 1) == '\r')
        return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

QString IniFile::read(const QString& section, const QString& key, const QString& def) const
{
    const int k = findKey(findSection(section), key);
    if (k < 0)
        return def;
    const Line& l = m_lines[k];
    QString v = stripQuotes(decode(l.valueStart, l.valueEnd));
    if (v.size() > MaxValueLength) {
        qsizetype n = MaxValueLength;
        if (v.at(n - 1).isHighSurrogate())
            --n;
        v.truncate(n);
    }
    return v;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(findSection(section), key) >= 0;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

void IniFile::write(const QString& section, const QString& key, const QString& value)
{
    const QByteArray v = encode(cleanValue(value));
    const int sec = findSection(section);
    if (sec >= 0) {
        const int k = findKey(sec, key);
        if (k >= 0) {
            const Line& l = m_lines[k];
            if (m_bytes.mid(l.valueStart, l.valueEnd - l.valueStart) == v)
                return;
            m_bytes.replace(l.valueStart, l.valueEnd - l.valueStart, v);
        } else {
            // After the last key line of the section, or right after its header.
            int after = m_sectionLines[sec];
            for (int i = after + 1; i < m_lines.size() && m_lines[i].section == sec; ++i) {
                if (m_lines[i].kind == Line::Key)
                    after = i;
            }
            const Line& l = m_lines[after];
            const QByteArray eol = lineEnd();
            QByteArray ins;
            if (!l.hasLineEnd)
                ins += endOfLastLine(eol);
            ins += encode(cleanName(key)) + '=' + v + eol;
            m_bytes.insert(l.end, ins);
        }
    } else {
        const QByteArray eol = lineEnd();
        const qsizetype bodyStart = m_bytes.startsWith(kBom) ? kBom.size() : 0;
        if (m_bytes.size() > bodyStart && !m_bytes.endsWith('\n'))
            m_bytes += endOfLastLine(eol);
        m_bytes += '[' + encode(cleanName(section)) + ']' + eol;
        m_bytes += encode(cleanName(key)) + '=' + v + eol;
    }
    parse();
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (int idx : m_sectionLines) {
        const QString& name = m_lines[idx].name;
        bool seen = false;
        for (const QString& s : out) {
            if (sameName(s, name)) {
                seen = true;
                break;
            }
        }
        if (!seen)
            out.append(name);
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const int sec = findSection(section);
    if (sec < 0)
        return out;
    for (int i = m_sectionLines[sec] + 1; i < m_lines.size() && m_lines[i].section == sec; ++i) {
        const Line& l = m_lines[i];
        if (l.kind != Line::Key)
            continue;
        bool seen = false;
        for (const QString& s : out) {
            if (sameName(s, l.name)) {
                seen = true;
                break;
            }
        }
        if (!seen)
            out.append(l.name);
    }
    return out;
}
