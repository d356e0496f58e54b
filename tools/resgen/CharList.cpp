#include "tools/resgen/CharList.h"

#include <QStringList>

#include <cerrno>
#include <iconv.h>

namespace resgen {

namespace {

// Level-1 hanzi occupy rows 16 to 55 of the GB 2312 code table; row 55 ends
// at cell 89. In EUC-CN a character is (0xA0 + row, 0xA0 + cell).
constexpr int kFirstRow = 16;
constexpr int kLastRow = 55;
constexpr int kCellsPerRow = 94;
constexpr int kCellsInLastRow = 89;
constexpr int kPerLine = 40;

const char kPunctuation[] = "。，、；：？！〔〕〈〉《》「」『』．〖〗【】（）［］｛｝～‖｜∶‘’“”＂＇｀〃";

// Decodes one EUC-CN byte pair; returns 0 when the converter rejects it.
char32_t decodeEucCn(iconv_t cd, unsigned char lead, unsigned char trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return 0;
    const size_t n = sizeof out - outLeft;
    if (n != 4)
        return 0;
    // UTF-32LE
    return static_cast<char32_t>(static_cast<unsigned char>(out[0]))
         | static_cast<char32_t>(static_cast<unsigned char>(out[1])) << 8
         | static_cast<char32_t>(static_cast<unsigned char>(out[2])) << 16
         | static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
}

} // namespace

platform::Result<QByteArray> buildCharacterList()
{
    iconv_t cd = iconv_open("UTF-32LE", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return platform::fail(QStringLiteral("the C library cannot convert from GB2312 (iconv_open failed)"));

    QList<char32_t> hanzi;
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        const int cells = row == kLastRow ? kCellsInLastRow : kCellsPerRow;
        for (int cell = 1; cell <= cells; ++cell) {
            const char32_t c = decodeEucCn(cd, static_cast<unsigned char>(0xA0 + row),
                                           static_cast<unsigned char>(0xA0 + cell));
            if (c == 0) {
                iconv_close(cd);
                return platform::fail(QStringLiteral("GB2312 row %1 cell %2 does not decode").arg(row).arg(cell));
            }
            hanzi.append(c);
        }
    }
    iconv_close(cd);

    // The kit's list departs from the code table in three places; the boot
    // font must carry exactly the kit's set, so the departures are kept.
    QList<char32_t> kit;
    kit.reserve(hanzi.size());
    for (char32_t c : hanzi) {
        if (c == U'\u6070')
            continue;
        if (c == U'\u7877')
            c = U'\u78B1';
        else if (c == U'\u5088')
            c = U'\u50F3';
        kit.append(c);
    }

    QStringList lines;
    for (qsizetype i = 0; i < kit.size(); i += kPerLine) {
        const qsizetype n = qMin<qsizetype>(kPerLine, kit.size() - i);
        lines.append(QString::fromUcs4(kit.constData() + i, n));
    }
    lines.append(QString::fromUtf8(kPunctuation));

    QByteArray bytes("\xEF\xBB\xBF");
    bytes += lines.join(QStringLiteral("\r\n")).toUtf8();
    return bytes;
}

} // namespace resgen
