#include "core/formats/CpioArchive.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cctype>
#include <filesystem>

namespace {

constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kTypeFile = 0100000;
constexpr quint32 kTypeDir = 0040000;
constexpr quint32 kSetIdBits = 06000;
constexpr qint64 kMaxNameSize = 4096;
constexpr int kMaxMembers = 100000;
const char kTrailer[] = "TRAILER!!!";

enum class Format { None, BinLe, BinBe, Odc, Newc, Crc };

QString formatName(Format f)
{
    switch (f) {
    case Format::BinLe:
    case Format::BinBe:
        return QStringLiteral("bin");
    case Format::Odc:
        return QStringLiteral("odc");
    case Format::Newc:
        return QStringLiteral("newc");
    case Format::Crc:
        return QStringLiteral("crc");
    case Format::None:
        break;
    }
    return {};
}

struct Header {
    quint32 mode = 0;
    qint64 nameSize = 0;
    qint64 fileSize = 0;
    int headerSize = 0;
    int align = 1; // header+name and data are padded to this
};

bool parseNumber(const QByteArray& text, int base, qint64* out)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool digit = base == 8 ? (c >= '0' && c <= '7') : std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (!digit)
            return false;
    }
    bool ok = false;
    *out = text.toLongLong(&ok, base);
    return ok && *out >= 0;
}

Format detect(const QByteArray& head)
{
    if (head.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(head[0]);
        const auto b1 = static_cast<unsigned char>(head[1]);
        if (b0 == 0xC7 && b1 == 0x71)
            return Format::BinLe;
        if (b0 == 0x71 && b1 == 0xC7)
            return Format::BinBe;
    }
    if (head.startsWith("070707"))
        return Format::Odc;
    if (head.startsWith("070701"))
        return Format::Newc;
    if (head.startsWith("070702"))
        return Format::Crc;
    return Format::None;
}

int headerSizeOf(Format f)
{
    switch (f) {
    case Format::BinLe:
    case Format::BinBe:
        return 26;
    case Format::Odc:
        return 76;
    case Format::Newc:
    case Format::Crc:
        return 110;
    case Format::None:
        break;
    }
    return 0;
}

bool decodeHeader(Format f, const QByteArray& h, Header* out)
{
    out->headerSize = headerSizeOf(f);
    if (f == Format::BinLe || f == Format::BinBe) {
        auto word = [&](int i) -> quint32 {
            const auto a = static_cast<unsigned char>(h[2 * i]);
            const auto b = static_cast<unsigned char>(h[2 * i + 1]);
            return f == Format::BinLe ? quint32(a | (b << 8)) : quint32((a << 8) | b);
        };
        out->mode = word(3);
        out->nameSize = word(10);
        out->fileSize = (qint64(word(11)) << 16) | word(12);
        out->align = 2;
        return true;
    }
    if (f == Format::Odc) {
        qint64 mode = 0;
        if (!parseNumber(h.mid(18, 6), 8, &mode) || !parseNumber(h.mid(59, 6), 8, &out->nameSize)
            || !parseNumber(h.mid(65, 11), 8, &out->fileSize))
            return false;
        out->mode = quint32(mode);
        out->align = 1;
        return true;
    }
    qint64 mode = 0;
    if (!parseNumber(h.mid(14, 8), 16, &mode) || !parseNumber(h.mid(54, 8), 16, &out->fileSize)
        || !parseNumber(h.mid(94, 8), 16, &out->nameSize))
        return false;
    out->mode = quint32(mode);
    out->align = 4;
    return true;
}

qint64 padTo(qint64 n, int align)
{
    return (n + align - 1) / align * align;
}

// Why a member name is refused, or empty when it is acceptable.
QString nameProblem(const QByteArray& raw)
{
    if (raw.isEmpty())
        return QStringLiteral("has an empty name");
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return QStringLiteral("has a control character in its name");
    }
    if (raw.startsWith('/'))
        return QStringLiteral("has an absolute name");
    for (const QByteArray& part : raw.split('/')) {
        if (part == "..")
            return QStringLiteral("has a \"..\" part in its name");
    }
    return {};
}

// The member's path with "." and empty parts removed, letter case folded.
QString normalisedKey(const QByteArray& raw)
{
    QStringList parts;
    for (const QByteArray& part : raw.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        parts << QString::fromUtf8(part);
    }
    return parts.join(QLatin1Char('/')).toCaseFolded();
}

QString shown(const QByteArray& raw)
{
    QString s = QString::fromUtf8(raw);
    for (QChar& c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

platform::Result<CpioInspection> InspectCpioArchive(const QString& path)
{
    using platform::fail;
    CpioInspection r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read: %1").arg(f.errorString()));
    const qint64 total = f.size();
    qint64 pos = 0;
    Format format = Format::None;
    QSet<QString> seen;

    for (int count = 0;; ++count) {
        if (count > kMaxMembers)
            return fail(QStringLiteral("has too many members"));
        if (!f.seek(pos))
            return fail(QStringLiteral("is truncated"));
        const QByteArray magic = f.peek(6);
        if (magic.isEmpty())
            return fail(count == 0 ? QStringLiteral("is empty") : QStringLiteral("has no trailer (truncated)"));
        const Format here = detect(magic);
        if (here == Format::None)
            return fail(count == 0 ? QStringLiteral("is not a cpio archive")
                                   : QStringLiteral("has a damaged header after member %1").arg(count));
        if (format == Format::None)
            format = here;
        else if (here != format)
            return fail(QStringLiteral("mixes header formats"));
        const int hsize = headerSizeOf(format);
        const QByteArray head = f.read(hsize);
        Header h;
        if (head.size() < hsize)
            return fail(QStringLiteral("is truncated in the header of member %1").arg(count + 1));
        if (!decodeHeader(format, head, &h))
            return fail(QStringLiteral("has a damaged header at member %1").arg(count + 1));
        if (h.nameSize < 1 || h.nameSize > kMaxNameSize)
            return fail(QStringLiteral("has a damaged name length at member %1").arg(count + 1));
        const QByteArray nameField = f.read(h.nameSize);
        if (nameField.size() < h.nameSize)
            return fail(QStringLiteral("is truncated in the name of member %1").arg(count + 1));
        if (nameField.back() != '\0' || nameField.left(h.nameSize - 1).contains('\0'))
            return fail(QStringLiteral("has a damaged name at member %1").arg(count + 1));
        const QByteArray name = nameField.left(h.nameSize - 1);
        const qint64 dataStart = padTo(pos + hsize + h.nameSize, h.align);
        const qint64 next = padTo(dataStart + h.fileSize, h.align);

        if (name == kTrailer) {
            if (dataStart > total)
                return fail(QStringLiteral("is truncated at its trailer"));
            break;
        }
        const QString problem = nameProblem(name);
        if (!problem.isEmpty())
            return fail(QStringLiteral("member %1 %2").arg(shown(name), problem));
        const quint32 type = h.mode & kTypeMask;
        if (type != kTypeFile && type != kTypeDir)
            return fail(QStringLiteral("member %1 is not a plain file or folder").arg(shown(name)));
        if (h.mode & kSetIdBits)
            return fail(QStringLiteral("member %1 has the set-user or set-group bit").arg(shown(name)));
        if (type == kTypeDir && h.fileSize != 0)
            return fail(QStringLiteral("member %1 is a folder with data").arg(shown(name)));
        const QString key = normalisedKey(name);
        if (key.isEmpty() && type != kTypeDir)
            return fail(QStringLiteral("member %1 names the folder itself").arg(shown(name)));
        if (seen.contains(key))
            return fail(QStringLiteral("member %1 appears twice").arg(shown(name)));
        seen.insert(key);
        if (dataStart + h.fileSize > total)
            return fail(QStringLiteral("is truncated in member %1").arg(shown(name)));
        r.members << QString::fromUtf8(name);
        pos = next;
    }
    r.format = formatName(format);
    return r;
}

platform::Result<void> CheckExtractedTree(const QString& folder)
{
    namespace fs = std::filesystem;
    const auto setError = [](const QString& text) { return platform::fail(text); };
    const fs::path root(QFile::encodeName(folder).toStdString());
    std::error_code ec;
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (ec || !fs::is_directory(rootStatus))
        return setError(QStringLiteral("%1 is not a folder").arg(folder));

    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec)
        return setError(QStringLiteral("%1 cannot be read").arg(folder));
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return setError(QStringLiteral("%1 cannot be read").arg(folder));
        const fs::path p = it->path();
        const QString rel = QDir(folder).relativeFilePath(QFile::decodeName(QByteArray::fromStdString(p.string())));
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec)
            return setError(QStringLiteral("\"%1\" cannot be examined").arg(rel));
        if (!fs::is_regular_file(st) && !fs::is_directory(st))
            return setError(QStringLiteral("\"%1\" is not a plain file or folder").arg(rel));
        const fs::perms bits = st.permissions();
        if ((bits & (fs::perms::set_uid | fs::perms::set_gid)) != fs::perms::none)
            return setError(QStringLiteral("\"%1\" has the set-user or set-group bit").arg(rel));
    }
    return {};
}
