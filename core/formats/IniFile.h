#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A private-profile INI file held as its bytes.
//
// Reading: a line "[name]" starts a section; a line "key=value" is a key of
// the section above it; lines starting with ";" are comments; other lines are
// ignored. Sections and keys match without regard to letter case, and the
// first section and the first key of a name win. Names and values are trimmed
// of blanks, which are the space and the tab only (platform::isBlank: what
// the Windows INI service trims; an ideographic space U+3000 belongs to the
// name), and one pair of matching quotes around a value (" or ') is removed;
// text is read up to 2047 characters. A missing section or key gives the
// default.
//
// Writing: an existing key's value is replaced in place; a missing key is
// added after the last key line of its section (right after the header when
// the section has no keys); a missing section is added at the end of the
// file. Every other byte of the file stays as it was. New lines use the
// file's own line end (CR LF for a file that has none yet). A written value
// loses its leading blanks, and line breaks in it (and in section and key
// names) become spaces, so nothing written can add lines of its own.
//
// Encoding: a file that is valid UTF-8 is UTF-8 (a byte-order mark is kept);
// any other file is GB18030 (the usual encoding of Chinese kits) and is
// written back in that encoding. A new file is UTF-8 without byte-order mark.
class IniFile final {
public:
    enum class Encoding { Utf8, Utf8Bom, Gb18030 };

    // Maximum length of a text value read, in characters.
    static constexpr int MaxValueLength = 2047;

    IniFile();

    // Loads the file (a path the caller has resolved, see CaseFolder). A missing
    // file gives an empty INI and success; a file that exists but cannot be
    // read, or is UTF-16 text (platform::looksLikeUtf16), gives an empty INI
    // and a failure with the reason.
    platform::Result<void> load(const QString& path);
    static IniFile fromBytes(const QByteArray& bytes);

    QString read(const QString& section, const QString& key, const QString& def) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    void write(const QString& section, const QString& key, const QString& value);

    // Section names in file order (the first spelling of each name).
    QStringList sections() const;

    // The first section header line of the file: the byte offsets of its "["
    // and of the "]" that ends the name, and the name. False when the file
    // has no section header.
    bool firstSectionHeader(qsizetype* open, qsizetype* close, QString* name) const;
    // Key names of a section in file order.
    QStringList keys(const QString& section) const;

    // The message that refuses a UTF-16 file at path.
    static QString utf16RefusalText(const QString& path);

    QByteArray bytes() const { return m_bytes; }
    Encoding encoding() const { return m_encoding; }

    // Replaces the file at path atomically with bytes(). On failure the
    // result holds the reason.
    platform::Result<void> save(const QString& path) const;

private:
    struct Line {
        qsizetype start = 0;      // first byte of the line
        qsizetype contentEnd = 0; // end of the text, before trailing blanks
        qsizetype end = 0;        // after the line end
        bool hasLineEnd = false;
        enum Kind { Other, Section, Key } kind = Other;
        QString name;             // section or key name, trimmed
        qsizetype nameOpen = 0;   // section lines: the "[" and the "]" closing the name
        qsizetype nameClose = 0;
        qsizetype valueStart = 0; // key lines: first byte of the value
        qsizetype valueEnd = 0;   // key lines: end of the value
        int section = -1;         // index into m_sectionLines, -1 before the first
    };

    void setBytes(const QByteArray& bytes);
    void parse();
    QString decode(qsizetype from, qsizetype to) const;
    QByteArray encode(const QString& text) const;
    int findSection(const QString& section) const;
    int findKey(int sectionIndex, const QString& key) const;
    QByteArray lineEnd() const;
    QByteArray endOfLastLine(const QByteArray& eol) const;

    QByteArray m_bytes;
    Encoding m_encoding = Encoding::Utf8;
    QList<Line> m_lines;
    QList<int> m_sectionLines; // line index of each section header, file order
};
