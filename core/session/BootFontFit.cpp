#include "core/session/BootFontFit.h"

#include "core/formats/BootFont.h"

#include <algorithm>

namespace {

constexpr qint64 kHeaderBytes = 11;
constexpr qint64 kEntryBytes = 5;

bool contains(const QList<char32_t>& sorted, char32_t c)
{
    return std::binary_search(sorted.cbegin(), sorted.cend(), c);
}

// Whether the last glyph of the kept set starts within reach: the glyphs lie
// in code order, so the last one starts farthest in.
bool reachable(qint64 keptCount, qint64 dataBeforeLast)
{
    return kHeaderBytes + kEntryBytes * keptCount + dataBeforeLast < kBootFontReach;
}

} // namespace

QList<char32_t> bootScreenCharacters(const QString& titles)
{
    QList<char32_t> out;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        out.append(c);
    for (const char32_t c : titles.toUcs4())
        if (c >= 0x20)
            out.append(c);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

BootFontFit fitBootFont(const QList<RenderedBootGlyph>& glyphs, const QList<char32_t>& neededList)
{
    QList<char32_t> needed = neededList;
    std::sort(needed.begin(), needed.end());

    // Whether keeping the needed glyphs and every other glyph below the code
    // `cut` (an index into glyphs) leaves the last kept glyph within reach.
    const auto fits = [&](qsizetype cut) {
        qint64 count = 0;
        qint64 data = 0;
        qint64 lastSize = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (i >= cut && !contains(needed, glyphs[i].code))
                continue;
            ++count;
            data += glyphs[i].data.size();
            lastSize = glyphs[i].data.size();
        }
        return reachable(count, data - lastSize);
    };

    // The more optional glyphs kept, the later every glyph starts: the
    // largest cut that still fits is found by bisection.
    qsizetype lo = 0;                // fits (or nothing optional kept at all)
    qsizetype hi = glyphs.size();    // candidate
    if (fits(hi)) {
        lo = hi;
    } else {
        while (hi - lo > 1) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (fits(mid))
                lo = mid;
            else
                hi = mid;
        }
    }

    BootFontFit fit;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const char32_t c = glyphs[i].code;
        if (i < lo || contains(needed, c))
            fit.keep.append(c);
        else
            fit.leftOut.append(c);
    }
    // With nothing optional left, needed glyphs may still lie beyond reach:
    // those are given up too (they could never be drawn), from the top.
    while (!fit.keep.isEmpty() && glyphOffsets(glyphs, fit.keep).constLast() >= kBootFontReach) {
        const char32_t last = fit.keep.takeLast();
        fit.unreachableNeeded.prepend(last);
    }
    return fit;
}

QList<qint64> glyphOffsets(const QList<RenderedBootGlyph>& glyphs, const QList<char32_t>& keep)
{
    QList<qint64> offsets;
    qint64 at = kHeaderBytes + kEntryBytes * keep.size();
    for (const RenderedBootGlyph& g : glyphs) {
        if (!contains(keep, g.code))
            continue;
        offsets.append(at);
        at += g.data.size();
    }
    return offsets;
}
