/*
 * Wraps PCRE2 for searching and literal replacement on QStrings and raw bytes. The constructor
 * compiles the pattern and prepares the limits; if either step fails, m_code stays null and every
 * search reports no match. All searches end in rawMatch, which works in byte offsets. The QString
 * methods convert the subject to UTF-8, search that, and map the results back to UTF-16 indices
 * with a Utf8Cursor, while the byte methods hand the offsets on unchanged. The repeated searches
 * use nextStart to get past an empty match.
 */
#include "theme/Regex.h"

#include "platform/Log.h"

// Must come before pcre2.h: it makes the unsuffixed pcre2_ names below stand for the 8-bit
// library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Generous for the short keyword patterns of the kit files, small enough that
// a pathological pattern or subject ends quickly.
constexpr uint32_t kMatchLimit = 10'000'000;
// Bounds how deeply backtracking may nest, whereas the match limit bounds the total work.
constexpr uint32_t kDepthLimit = 100'000;
// PCRE2 takes this limit in KiB, so 64 * 1024 is 64 MiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

// Regex.h keeps the handles as void* and so needs no pcre2.h; this cast and the next one restore
// the types.
pcre2_code* code(void* p)
{
    return static_cast<pcre2_code*>(p);
}

pcre2_match_context* matchContext(void* p)
{
    return static_cast<pcre2_match_context*>(p);
}

// Serves both positive compile errors and negative match errors. PCRE2 returns a negative length
// for a code it does not know, and the number itself is then shown.
QString pcreErrorText(int err)
{
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(err, buf, sizeof buf);
    if (n < 0)
        return QStringLiteral("regular expression error %1").arg(err);
    return QString::fromUtf8(reinterpret_cast<const char*>(buf), n);
}

// Length in bytes of the UTF-8 sequence that starts with lead byte c, and the
// number of UTF-16 units it becomes.
void utf8Step(unsigned char c, int* bytes, int* units)
{
    // A stray continuation byte or an invalid lead byte falls to the last branch and counts as one
    // byte, so a walk always advances. Four-byte sequences give two units because UTF-16 stores
    // them as a surrogate pair.
    if (c < 0x80) {
        *bytes = 1;
        *units = 1;
    } else if ((c & 0xE0) == 0xC0) {
        *bytes = 2;
        *units = 1;
    } else if ((c & 0xF0) == 0xE0) {
        *bytes = 3;
        *units = 1;
    } else if ((c & 0xF8) == 0xF0) {
        *bytes = 4;
        *units = 2;
    } else {
        *bytes = 1;
        *units = 1;
    }
}

// Maps byte offsets of a UTF-8 text (made by QString::toUtf8) to UTF-16
// indices of the QString, walking forward from a cursor.
class Utf8Cursor {
public:
    Utf8Cursor(const char* data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }
    qsizetype toUtf16(qsizetype byteOffset)
    {
        // The walk only goes forward, so an earlier offset restarts from the beginning. Ascending
        // requests are therefore cheap and descending ones cost a new pass.
        if (byteOffset < m_byte) {
            m_byte = 0;
            m_unit = 0;
        }
        while (m_byte < byteOffset && m_byte < m_size) {
            int b = 1;
            int u = 1;
            utf8Step(static_cast<unsigned char>(m_data[m_byte]), &b, &u);
            m_byte += b;
            m_unit += u;
        }
        return m_unit;
    }
    // An offset inside a surrogate pair ends up behind the character: for a four-byte character
    // followed by "a", unit offset 1 gives byte 4, with the cursor then at unit 2.
    qsizetype toUtf8(qsizetype unitOffset)
    {
        if (unitOffset < m_unit) {
            m_byte = 0;
            m_unit = 0;
        }
        while (m_unit < unitOffset && m_byte < m_size) {
            int b = 1;
            int u = 1;
            utf8Step(static_cast<unsigned char>(m_data[m_byte]), &b, &u);
            m_byte += b;
            m_unit += u;
        }
        return m_byte;
    }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_byte = 0;
    qsizetype m_unit = 0;
};

// cursor is moved to the match start; successive matches of one subject
// therefore cost one pass over it in all.
RegexMatch toUtf16Match(const RegexMatch& raw, Utf8Cursor& cursor)
{
    RegexMatch m;
    m.start = cursor.toUtf16(raw.start);
    // The groups and the end are mapped with copies of this position, because groups can lie in
    // any order and a lookbehind may capture text before the match start. The caller's cursor thus
    // stays at the match start, ready for the next match.
    const Utf8Cursor start = cursor;
    for (qsizetype i = 0; i < raw.groupStart.size(); ++i) {
        if (raw.groupStart[i] < 0) {
            m.groupStart.append(-1);
            m.groupEnd.append(-1);
            continue;
        }
        Utf8Cursor c = start;
        m.groupStart.append(c.toUtf16(raw.groupStart[i]));
        m.groupEnd.append(c.toUtf16(raw.groupEnd[i]));
    }
    Utf8Cursor c = start;
    m.end = c.toUtf16(raw.end);
    return m;
}

} // namespace

Regex::Regex(const QString& pattern, Mode mode)
    : m_pattern(pattern)
    , m_mode(mode)
{
    const QByteArray pat = pattern.toUtf8();
    pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
    if (!cctx) {
        m_error = QStringLiteral("out of memory");
        return;
    }
    // Text mode: any line break convention. Byte mode: CR, LF and CR LF only,
    // because bytes such as 0x85 are parts of characters in other encodings.
    pcre2_set_newline(cctx, mode == Mode::Text ? PCRE2_NEWLINE_ANY : PCRE2_NEWLINE_ANYCRLF);
    // Without PCRE2_UTF, as in byte mode, each byte is one character to the pattern.
    uint32_t options = 0;
    if (mode == Mode::Text)
        options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    int err = 0;
    PCRE2_SIZE errOffset = 0;
    pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pat.constData()), PCRE2_SIZE(pat.size()),
                                  options, &err, &errOffset, cctx);
    pcre2_compile_context_free(cctx);
    if (!c) {
        // PCRE2 counts the offset in code units, here bytes of the UTF-8 pattern, so after
        // non-ASCII characters it is larger than the QString index.
        m_error = QStringLiteral("%1 at offset %2 of the pattern").arg(pcreErrorText(err)).arg(qulonglong(errOffset));
        qCDebug(lcTrace) << "Regex: pattern" << pattern << "does not compile:" << m_error;
        return;
    }
    pcre2_match_context* mctx = pcre2_match_context_create(nullptr);
    if (!mctx) {
        // The code is released here so that m_code and m_matchContext are either both set or both
        // null.
        pcre2_code_free(c);
        m_error = QStringLiteral("out of memory");
        return;
    }
    pcre2_set_match_limit(mctx, kMatchLimit);
    pcre2_set_depth_limit(mctx, kDepthLimit);
    pcre2_set_heap_limit(mctx, kHeapLimitKiB);
    m_code = c;
    m_matchContext = mctx;
}

Regex::~Regex()
{
    if (m_matchContext)
        pcre2_match_context_free(matchContext(m_matchContext));
    if (m_code)
        pcre2_code_free(code(m_code));
}

Regex::Regex(Regex&& other) noexcept
    : m_pattern(std::move(other.m_pattern))
    , m_mode(other.m_mode)
    , m_error(std::move(other.m_error))
    , m_code(other.m_code)
    , m_matchContext(other.m_matchContext)
{
    // The handles have one owner; without clearing them, both destructors would free the same
    // memory.
    other.m_code = nullptr;
    other.m_matchContext = nullptr;
}

Regex& Regex::operator=(Regex&& other) noexcept
{
    // Self-assignment would otherwise free the handles and then keep using them.
    if (this != &other) {
        if (m_matchContext)
            pcre2_match_context_free(matchContext(m_matchContext));
        if (m_code)
            pcre2_code_free(code(m_code));
        m_pattern = std::move(other.m_pattern);
        m_mode = other.m_mode;
        m_error = std::move(other.m_error);
        m_code = other.m_code;
        m_matchContext = other.m_matchContext;
        other.m_code = nullptr;
        other.m_matchContext = nullptr;
    }
    return *this;
}

// Writes *m only on success. A hit limit returns false just like a plain miss and differs only in
// the trace line.
bool Regex::rawMatch(const char* data, qsizetype size, qsizetype offset, RegexMatch* m) const
{
    // An offset equal to size is allowed, since an empty match can sit at the very end.
    if (!m_code || offset < 0 || offset > size)
        return false;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code(m_code), nullptr);
    if (!md)
        return false;
    const int rc = pcre2_match(code(m_code), reinterpret_cast<PCRE2_SPTR>(data), PCRE2_SIZE(size),
                               PCRE2_SIZE(offset), 0, md, matchContext(m_matchContext));
    if (rc < 0) {
        if (rc != PCRE2_ERROR_NOMATCH)
            qCDebug(lcTrace) << "Regex: matching" << m_pattern << "failed:" << pcreErrorText(rc);
        pcre2_match_data_free(md);
        return false;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    const uint32_t pairs = pcre2_get_ovector_count(md);
    RegexMatch r;
    r.start = qsizetype(ov[0]);
    r.end = qsizetype(ov[1]);
    if (r.end < r.start) // only possible with \K in a lookahead; treat as empty
        r.end = r.start;
    // A positive rc is the highest group that took part plus one. For "(a)|(b)" on "a" there are 3
    // pairs but rc is 2, so group 2 gets -1 and both lists still have an entry for every group.
    for (uint32_t i = 0; i < pairs; ++i) {
        if (ov[2 * i] == PCRE2_UNSET || i >= uint32_t(rc)) {
            r.groupStart.append(-1);
            r.groupEnd.append(-1);
        } else {
            r.groupStart.append(qsizetype(ov[2 * i]));
            r.groupEnd.append(qsizetype(qMax(ov[2 * i], ov[2 * i + 1])));
        }
    }
    pcre2_match_data_free(md);
    *m = r;
    return true;
}

qsizetype Regex::nextStart(const char* data, qsizetype size, qsizetype pos) const
{
    // Returning size + 1 fails the callers' "offset <= size" test and so ends their loops after an
    // empty match at the end.
    if (pos >= size)
        return size + 1;
    // A CR LF pair is one line break: never start between its two bytes.
    if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n')
        return pos + 2;
    // Steps over the whole UTF-8 sequence, so that the next search does not start inside a
    // character.
    if (m_mode == Mode::Text) {
        int b = 1;
        int u = 1;
        utf8Step(static_cast<unsigned char>(data[pos]), &b, &u);
        return qMin(size, pos + b);
    }
    return pos + 1;
}

bool Regex::match(const QString& subject, qsizetype offset, RegexMatch* m) const
{
    if (!m_code || offset < 0 || offset > subject.size())
        return false;
    const QByteArray utf8 = subject.toUtf8();
    Utf8Cursor cur(utf8.constData(), utf8.size());
    RegexMatch raw;
    // toUtf8 has already moved the cursor to the search offset, so mapping the match continues
    // from there instead of from the start of the text.
    if (!rawMatch(utf8.constData(), utf8.size(), cur.toUtf8(offset), &raw))
        return false;
    *m = toUtf16Match(raw, cur);
    return true;
}

QList<RegexMatch> Regex::matchAll(const QString& subject) const
{
    QList<RegexMatch> out;
    if (!m_code)
        return out;
    const QByteArray utf8 = subject.toUtf8();
    Utf8Cursor cur(utf8.constData(), utf8.size());
    qsizetype offset = 0;
    RegexMatch raw;
    while (offset <= utf8.size() && rawMatch(utf8.constData(), utf8.size(), offset, &raw)) {
        out.append(toUtf16Match(raw, cur));
        // Continuing at raw.end after an empty match would find the same one forever. For "a*" on
        // "baaac" the matches are [0,0), [1,4), [4,4) and [5,5); then nextStart gives 6 and the
        // loop ends.
        offset = raw.end > raw.start ? raw.end : nextStart(utf8.constData(), utf8.size(), raw.start);
    }
    return out;
}

QString Regex::replaceAll(const QString& subject, const QString& replacement, int* count) const
{
    // The offsets are UTF-16 units and index the subject directly. Replacing "\d" by "x" in "a1b2"
    // uses [1,2) and [3,4): "ax", then "bx", then an empty rest.
    const QList<RegexMatch> matches = matchAll(subject);
    if (count)
        *count = int(matches.size());
    if (matches.isEmpty())
        return subject;
    QString out;
    out.reserve(subject.size() + matches.size() * replacement.size());
    qsizetype pos = 0;
    for (const RegexMatch& m : matches) {
        out += QStringView(subject).mid(pos, m.start - pos);
        out += replacement;
        pos = m.end;
    }
    out += QStringView(subject).mid(pos);
    return out;
}

bool Regex::matchBytes(const QByteArray& subject, qsizetype offset, RegexMatch* m, const Accept& accept) const
{
    RegexMatch raw;
    while (offset <= subject.size() && rawMatch(subject.constData(), subject.size(), offset, &raw)) {
        if (!accept || accept(raw.start, raw.end)) {
            *m = raw;
            return true;
        }
        // Moves on from the start and not the end, because an acceptable match may overlap the
        // refused one: with "aa" on "aaa", refusing [0,2) still finds [1,3).
        offset = raw.start + 1;
    }
    return false;
}

QList<RegexMatch> Regex::matchAllBytes(const QByteArray& subject, const Accept& accept) const
{
    QList<RegexMatch> out;
    qsizetype offset = 0;
    RegexMatch raw;
    while (matchBytes(subject, offset, &raw, accept)) {
        out.append(raw);
        // Only accepted matches arrive here, so the next search starts behind the match and the
        // results do not overlap.
        offset = raw.end > raw.start ? raw.end : nextStart(subject.constData(), subject.size(), raw.start);
    }
    return out;
}

QByteArray Regex::replaceAllBytes(const QByteArray& subject, const QByteArray& replacement, int* count,
                                  const Accept& accept) const
{
    const QList<RegexMatch> matches = matchAllBytes(subject, accept);
    // Counts accepted matches only, and is set to 0 when the subject is returned unchanged.
    if (count)
        *count = int(matches.size());
    if (matches.isEmpty())
        return subject;
    QByteArray out;
    out.reserve(subject.size() + matches.size() * replacement.size());
    qsizetype pos = 0;
    for (const RegexMatch& m : matches) {
        out.append(subject.constData() + pos, m.start - pos);
        out.append(replacement);
        pos = m.end;
    }
    // Copies the bytes behind the last match; like the gaps between matches they are taken over
    // without any decoding.
    out.append(subject.constData() + pos, subject.size() - pos);
    return out;
}
