#pragma once
#include <QByteArrayView>
#include <QString>

namespace platform {

// True when the bytes are valid UTF-8 (an empty text is).
bool isValidUtf8(QByteArrayView bytes);

// True when the bytes are UTF-16 text: a UTF-16 byte-order mark, or (without
// one) a NUL byte in every other position as the ASCII characters of UTF-16
// text have. Such a file is neither UTF-8 nor GBK; the INI reader and writer
// refuse it rather than read it as GBK and write UTF-8 lines into it.
bool looksLikeUtf16(QByteArrayView bytes);

// GB18030 (the superset of GBK that Chinese Windows writes its text files in)
// to text and back: Qt's own codec on Linux, the system's code page 54936 on
// Windows (936, GBK, where the system lacks 54936). Bytes that are no GB18030 become U+FFFD; characters GB18030 has no
// bytes for (none: it covers all of Unicode) would be lost.
QString fromGb18030(QByteArrayView bytes);
QByteArray toGb18030(const QString& text);

// The text without the characters up to and including the space (blanks,
// tabs, line breaks, other control characters) at both ends.
QString trimControls(const QString& text);

// The blanks around a section name, key or value of an INI file (gfxboot.cfg,
// Config.ini, MYSET) and around the words of a boot menu line: the ASCII space
// and the tab, nothing else. This is what the Windows INI service and the boot
// loader strip, so it is what the kit's own files expect. Every reader and
// writer of these files uses this one rule: a name the writer cleans is then
// exactly the name the reader finds. Other spaces (the ideographic space
// U+3000, common at either end of Chinese text, the no-break space, form
// feeds) are part of the name or value.
inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The same rule on the bytes of a file; neither byte can be part of a
// multi-byte character in UTF-8 or GB18030.
inline bool isBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

// The text without blanks (isBlank) at both ends.
QString trimBlanks(const QString& text);

} // namespace platform
