#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One capture: start and end offsets, or -1 when the group did not take part.
// For text subjects the offsets count UTF-16 units of the QString; for byte
// subjects they count bytes.
struct RegexMatch {
    qsizetype start = -1;
    qsizetype end = -1;
    QList<qsizetype> groupStart; // index 0 is the whole match
    QList<qsizetype> groupEnd;

    bool isValid() const { return start >= 0; }
    qsizetype length() const { return end - start; }
};

// A compiled Perl-compatible pattern (PCRE2, 8-bit code units), compiled once
// and matched many times. Any line-break convention counts as a line break,
// so "." never matches CR or LF. Inline options such as "(?i)" and "(?s)" work.
//
// Text mode (the default) is UTF mode: subjects are QStrings, and invalid
// sequences in byte subjects simply never match. Byte mode matches raw bytes
// (for files in other encodings whose interesting parts are ASCII).
//
// Matching runs with match, depth and heap limits. A pattern that does not
// compile, or a match that hits a limit, gives "no match" and a trace line:
// nothing here throws or crashes on a hostile subject.
class Regex final {
public:
    enum class Mode { Text, Bytes };

    explicit Regex(const QString& pattern, Mode mode = Mode::Text);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    Regex(Regex&& other) noexcept;
    Regex& operator=(Regex&& other) noexcept;

    bool isValid() const { return m_code != nullptr; }
    QString errorString() const { return m_error; }
    QString pattern() const { return m_pattern; }

    // First match at or after offset. False when there is none.
    bool match(const QString& subject, qsizetype offset, RegexMatch* m) const;
    // All matches from left to right; each search starts behind the previous
    // match (an empty match advances by one character).
    QList<RegexMatch> matchAll(const QString& subject) const;
    // Every match replaced by the replacement text, taken literally.
    QString replaceAll(const QString& subject, const QString& replacement, int* count = nullptr) const;

    // The same on raw bytes. accept, when given, can refuse a match found at
    // [start, end); the search then goes on one byte after its start.
    using Accept = std::function<bool(qsizetype start, qsizetype end)>;
    bool matchBytes(const QByteArray& subject, qsizetype offset, RegexMatch* m,
                    const Accept& accept = {}) const;
    QList<RegexMatch> matchAllBytes(const QByteArray& subject, const Accept& accept = {}) const;
    QByteArray replaceAllBytes(const QByteArray& subject, const QByteArray& replacement,
                               int* count = nullptr, const Accept& accept = {}) const;

private:
    // Runs one search on UTF-8 or raw bytes; offsets in bytes.
    bool rawMatch(const char* data, qsizetype size, qsizetype offset, RegexMatch* m) const;
    qsizetype nextStart(const char* data, qsizetype size, qsizetype pos) const;

    QString m_pattern;
    Mode m_mode = Mode::Text;
    QString m_error;
    void* m_code = nullptr;         // pcre2_code_8*
    void* m_matchContext = nullptr; // pcre2_match_context_8*
};
