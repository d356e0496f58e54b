#include "core/platform/FontList.h"
#include "core/platform/Fonts.h"

#include "core/platform/AtomicFile.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The name-table string as text; empty for encodings read nowhere else.
QString decodeName(const FT_SfntName& n)
{
    const QByteArray bytes(reinterpret_cast<const char*>(n.string), qsizetype(n.string_len));
    auto utf16be = [&bytes] {
        QString text;
        text.reserve(bytes.size() / 2);
        // Two bytes make one UTF-16 unit, high byte first: 0x5B 0x8B becomes U+5B8B. Surrogate
        // pairs pass through as two units, and an odd last byte is dropped because i + 1 must
        // still lie inside the array.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text.append(QChar(char16_t((quint8(bytes[i]) << 8) | quint8(bytes[i + 1]))));
        return text;
    };
    switch (n.platform_id) {
    case TT_PLATFORM_APPLE_UNICODE:
        return utf16be();
    case TT_PLATFORM_MICROSOFT:
        switch (n.encoding_id) {
        case TT_MS_ID_SYMBOL_CS:
        case TT_MS_ID_UNICODE_CS:
        case TT_MS_ID_UCS_4:
            return utf16be();
        default:
            return {};
        }
    case TT_PLATFORM_MACINTOSH:
        // Mac Roman: its ASCII half is all a family name uses in practice.
        if (n.encoding_id == TT_MAC_ID_ROMAN) {
            // Mac Roman and Latin-1 agree only below 0x80, so one higher byte rejects the whole
            // name instead of yielding wrong letters.
            for (const char c : bytes) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    return {};
            }
            return QString::fromLatin1(bytes);
        }
        return {};
    default:
        return {};
    }
}

bool isEnglish(const FT_SfntName& n)
{
    // Language numbers have a meaning only within their platform, so both are compared together.
    return (n.platform_id == TT_PLATFORM_MICROSOFT && n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES)
        || (n.platform_id == TT_PLATFORM_MACINTOSH && n.language_id == TT_MAC_LANGID_ENGLISH);
}

int rank(const FT_UShort value, std::initializer_list<FT_UShort> order)
{
    // The result is the position in order, smaller being preferred; a value that is not listed
    // gets the list's length and sorts last.
    int i = 0;
    for (const FT_UShort o : order) {
        if (o == value)
            return i;
        ++i;
    }
    return i;
}

void appendFaceFamilies(FT_Face face, QStringList* names)
{
    struct Entry {
        int nameRank;
        int platformRank;
        bool english;
        FT_UInt index;
        QString text;
    };
    std::vector<Entry> entries;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n{};
        if (FT_Get_Sfnt_Name(face, i, &n) != 0)
            continue;
        if (n.name_id != TT_NAME_ID_WWS_FAMILY && n.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY
            && n.name_id != TT_NAME_ID_FONT_FAMILY)
            continue;
        QString text = decodeName(n).trimmed();
        if (text.isEmpty())
            continue;
        entries.push_back({rank(n.name_id, {TT_NAME_ID_WWS_FAMILY, TT_NAME_ID_TYPOGRAPHIC_FAMILY,
                                            TT_NAME_ID_FONT_FAMILY}),
                           rank(n.platform_id, {TT_PLATFORM_MICROSOFT, TT_PLATFORM_APPLE_UNICODE,
                                                TT_PLATFORM_MACINTOSH, TT_PLATFORM_ISO}),
                           isEnglish(n), i, std::move(text)});
    }
    // English names come first whatever their kind: an English TT_NAME_ID_FONT_FAMILY (rank 2)
    // precedes a non-English TT_NAME_ID_WWS_FAMILY (rank 0). Being stable, the sort keeps full
    // ties in name-table order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.english != b.english)
            return a.english;
        if (a.nameRank != b.nameRank)
            return a.nameRank < b.nameRank;
        return a.platformRank < b.platformRank;
    });
    for (const Entry& e : entries) {
        // names already holds the families of earlier faces, so those sharing a family add it
        // once.
        if (!names->contains(e.text))
            names->append(e.text);
    }
    // A font without a name table (a bitmap or Type 1 font) has its family
    // name in the face record.
    if (entries.empty() && face->family_name) {
        const QString family = QString::fromUtf8(face->family_name);
        if (!family.isEmpty() && !names->contains(family))
            names->append(family);
    }
}

// FreeType reads the font through the file opened here (by its UTF-16 name
// on Windows), in the pieces it asks for: a font file is never passed on by
// an 8-bit name, and a large one is not read whole.
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    auto* file = static_cast<QFile*>(stream->descriptor.pointer);
    if (!file->seek(qint64(offset)))
        return count == 0 ? 1 : 0; // a seek (count 0) reports failure with a non-zero result
    if (count == 0)
        return 0;
    // The return type is unsigned, so a read error (-1) has to become 0 bytes.
    const qint64 n = file->read(reinterpret_cast<char*>(buffer), qint64(count));
    return n < 0 ? 0 : static_cast<unsigned long>(n);
}

// Does nothing because the QFile belongs to NameTableFamilies and must stay open: the same stream
// serves the next face after one is done.
void closeStream(FT_Stream) {}

} // namespace

QStringList nameTableFamilies(const QString& file)
{
    FT_Library lib = nullptr;
    if (file.isEmpty() || FT_Init_FreeType(&lib) != 0)
        return {};
    QStringList names;
    QFile font;
    if (!openRegularFile(&font, file) || font.size() <= 0) {
        FT_Done_FreeType(lib);
        return {};
    }
    FT_StreamRec stream{};
    stream.size = static_cast<unsigned long>(font.size());
    stream.descriptor.pointer = &font;
    stream.read = readStream;
    stream.close = closeStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        if (FT_Open_Face(lib, &args, i, &face) != 0)
            break;
        faces = face->num_faces;
        appendFaceFamilies(face, &names);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return names;
}

QString nameTableFaceNames(const QString& file)
{
    return nameTableFamilies(file).join(QLatin1Char('&'));
}

} // namespace platform
