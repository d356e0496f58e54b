/*
 * Checks, lists and unpacks cpio archives, and writes them in the old binary format. Reading goes
 * through walkArchive, which decodes a header, tests it and passes the member to an optional
 * visitor; inspectCpioArchive walks without one, while extractCpioArchive walks once to check and
 * again to write. Writing takes two calls: cpioBinEntriesFromFiles collects the entries from disk
 * and writeCpioBin turns them into bytes. checkExtractedTree uses no archive and examines a folder
 * on disk. Reading and checking accept plain files and folders without set-user or set-group bits
 * and stop at the first problem.
 */
#include "core/formats/CpioArchive.h"
#include "core/formats/MemberNames.h"
#include "core/platform/FileNames.h"
#include "core/platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cctype>
#include <algorithm>
#include <functional>

namespace {

// Modes are octal, with the kind of entry in the top bits: 0100644 & 0170000 is 0100000, a plain
// file.
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kTypeFile = 0100000;
constexpr quint32 kTypeDir = 0040000;
constexpr quint32 kSetIdBits = 06000;
// Names are read into memory in one piece, so a damaged length must not be able to ask for
// gigabytes.
constexpr qint64 kMaxNameSize = 4096;
constexpr int kMaxMembers = 100000;
const char kTrailer[] = "TRAILER!!!";
constexpr qint64 kChunk = 1 << 20;
constexpr qsizetype kBlock = 512;
// The binary header holds the size in two 16-bit words, which end at this value.
constexpr qint64 kMaxBinFileSize = 0xFFFFFFFFll;

// BinLe and BinBe are one format in two byte orders, and formatName gives both the same name. They
// stay apart here because decodeHeader has to know how to join the bytes.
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

// The fields of the header formats in one common form. Sizes are 64 bits wide, so adding a
// position, a name and a 4 GiB file cannot overflow. linkKey stays empty for bin and odc, which
// turns off the link handling in extractCpioArchive.
struct Header {
    quint32 mode = 0;
    qint64 nameSize = 0;
    qint64 fileSize = 0;
    int headerSize = 0;
    int align = 1; // header+name and data are padded to this
    quint32 nlink = 1;
    QByteArray linkKey; // device and inode as the header gives them (newc, crc)
    quint32 check = 0;  // crc: the sum of the data bytes
};

// Reads a fixed-width number field. The digits are tested one by one because toLongLong by itself
// would also accept a sign or blanks, which a sound header does not have there.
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

// The binary magic is octal 070707, or 0x71C7, so its bytes are C7 71 or 71 C7 depending on byte
// order. The text formats begin with the digit "0" and cannot be confused with either.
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

// The sizes follow from the fields: 13 words of 2 bytes are 26, and 6 characters of magic plus 13
// fields of 8 hexadecimal digits are 110.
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

// Expects h to hold at least headerSizeOf(f) bytes, which walkArchive makes sure of before the
// call; the binary branch indexes the bytes directly. Returns false when a number field of a text
// format is malformed.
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
        out->nlink = word(6);
        out->nameSize = word(10);
        // The high word comes first in both byte orders; words 1 and 2 mean 65536 + 2 = 65538
        // bytes.
        out->fileSize = (qint64(word(11)) << 16) | word(12);
        out->align = 2;
        return true;
    }
    // Here the fields are octal text and nothing is padded, so align is 1.
    if (f == Format::Odc) {
        qint64 mode = 0;
        if (!parseNumber(h.mid(18, 6), 8, &mode) || !parseNumber(h.mid(59, 6), 8, &out->nameSize)
            || !parseNumber(h.mid(65, 11), 8, &out->fileSize))
            return false;
        qint64 nlink = 0;
        if (!parseNumber(h.mid(36, 6), 8, &nlink))
            return false;
        out->mode = quint32(mode);
        out->nlink = quint32(nlink);
        out->align = 1;
        return true;
    }
    qint64 mode = 0;
    if (!parseNumber(h.mid(14, 8), 16, &mode) || !parseNumber(h.mid(54, 8), 16, &out->fileSize)
        || !parseNumber(h.mid(94, 8), 16, &out->nameSize))
        return false;
    qint64 nlink = 0;
    qint64 check = 0;
    if (!parseNumber(h.mid(38, 8), 16, &nlink) || !parseNumber(h.mid(102, 8), 16, &check))
        return false;
    out->mode = quint32(mode);
    out->nlink = quint32(nlink);
    out->check = quint32(check);
    // Both device numbers (16 digits) and then the inode (8 digits). The inode alone would not do,
    // because files on two devices may share one.
    out->linkKey = h.mid(62, 16) + h.mid(6, 8);
    out->align = 4;
    return true;
}

// Rounds up to a multiple of align: with 4, 117 becomes 120 and 120 stays; with 1, n comes back
// unchanged.
qint64 padTo(qint64 n, int align)
{
    return (n + align - 1) / align * align;
}

// Why a member name is refused, or empty when it is acceptable.
QString nameProblem(const QByteArray& raw)
{
    if (raw.isEmpty())
        return QCoreApplication::translate("CpioArchive", "名字为空");
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return QCoreApplication::translate("CpioArchive", "名字里有控制字符");
    }
    if (raw.startsWith('/'))
        return QCoreApplication::translate("CpioArchive", "是绝对路径");
    // Windows takes a backslash as a folder separator and "c:" as a drive:
    // either would lead the same name elsewhere there.
    if (raw.contains('\\') || raw.contains(':'))
        return QCoreApplication::translate("CpioArchive", "名字里有“\\”或“:”");
    // Whole parts are compared, so "a..b" passes this test while "a/../b" does not. Such a part
    // could lead out of the target folder.
    for (const QByteArray& part : raw.split('/')) {
        if (part == "..")
            return QCoreApplication::translate("CpioArchive", "名字里有“..”");
    }
    for (const QByteArray& part : raw.split('/')) {
        if (const QString problem = windowsNamePartProblem(QString::fromUtf8(part)); !problem.isEmpty())
            return problem;
    }
    return {};
}

// The member's path with "." and empty parts removed, letter case folded.
QString normalisedKey(const QByteArray& raw)
{
    // "./Boot//Grub" becomes "boot/grub", and "." becomes the empty key that stands for the target
    // folder. Folding the case makes "Readme" and "README" one key, because a file system that
    // ignores case would give both the same file.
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
    // A name refused for its control characters still ends up in a message, so these are replaced
    // to keep the message on one line.
    QString s = QString::fromUtf8(raw);
    for (QChar& c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

namespace {

// One member as the walk over an archive hands it on.
struct MemberView {
    QByteArray name;
    Header header;
    qint64 dataStart = 0;
    QString key; // normalisedKey of the name
};

using MemberVisitor = std::function<platform::Result<void>(QFile&, const MemberView&)>;

// Reads the archive member by member, checking every header, name and size,
// and hands each accepted member to visit (which may read its data from the
// file). Stops at the trailer.
platform::Result<CpioInspection> walkArchive(QFile& f, const MemberVisitor& visit)
{
    using platform::fail;
    CpioInspection r;
    const qint64 total = f.size();
    qint64 pos = 0;
    Format format = Format::None;
    // Keys of the members accepted so far, for finding duplicates.
    QSet<QString> seen;

    // count is the number of members accepted before this header, hence the "+ 1" in messages
    // about the current one.
    for (int count = 0;; ++count) {
        if (count > kMaxMembers)
            return fail(QCoreApplication::translate("CpioArchive", "成员太多"));
        if (!f.seek(pos))
            return fail(QCoreApplication::translate("CpioArchive", "已被截断"));
        // Peeking leaves the position alone, so that the read below still begins with the magic.
        const QByteArray magic = f.peek(6);
        if (magic.isEmpty())
            return fail(count == 0 ? QCoreApplication::translate("CpioArchive", "是空的") : QCoreApplication::translate("CpioArchive", "没有结尾标记（已被截断）"));
        const Format here = detect(magic);
        if (here == Format::None)
            return fail(count == 0 ? QCoreApplication::translate("CpioArchive", "不是 cpio 格式")
                                   : QCoreApplication::translate("CpioArchive", "在第 %1 个成员之后的头部已损坏").arg(count));
        // The first header decides the format, and the later ones must match it.
        if (format == Format::None)
            format = here;
        else if (here != format)
            return fail(QCoreApplication::translate("CpioArchive", "混用了不同的头部格式"));
        const int hsize = headerSizeOf(format);
        const QByteArray head = f.read(hsize);
        Header h;
        if (head.size() < hsize)
            return fail(QCoreApplication::translate("CpioArchive", "在第 %1 个成员的头部处被截断").arg(count + 1));
        if (!decodeHeader(format, head, &h))
            return fail(QCoreApplication::translate("CpioArchive", "第 %1 个成员的头部已损坏").arg(count + 1));
        // The length includes the closing NUL, so 1 is the smallest value and means an empty name,
        // which nameProblem refuses.
        if (h.nameSize < 1 || h.nameSize > kMaxNameSize)
            return fail(QCoreApplication::translate("CpioArchive", "第 %1 个成员的名字长度已损坏").arg(count + 1));
        const QByteArray nameField = f.read(h.nameSize);
        if (nameField.size() < h.nameSize)
            return fail(QCoreApplication::translate("CpioArchive", "在第 %1 个成员的名字处被截断").arg(count + 1));
        // The NUL must be the last byte and the only one. A NUL further in would let programs that
        // stop at it see a shorter name than the one checked here.
        if (nameField.back() != '\0' || nameField.left(h.nameSize - 1).contains('\0'))
            return fail(QCoreApplication::translate("CpioArchive", "第 %1 个成员的名字已损坏").arg(count + 1));
        const QByteArray name = nameField.left(h.nameSize - 1);
        // For newc, a member at 0 with a 7-byte name field has its data at 110 + 7 = 117, padded
        // to 120. With 5 bytes of data the next header is at 125, padded to 128.
        const qint64 dataStart = padTo(pos + hsize + h.nameSize, h.align);
        const qint64 next = padTo(dataStart + h.fileSize, h.align);

        // The trailer has to be recognised before the tests below, because a mode of 0 would fail
        // the type test. What follows it is not read.
        if (name == kTrailer) {
            if (dataStart > total)
                return fail(QCoreApplication::translate("CpioArchive", "在结尾标记处被截断"));
            break;
        }
        const QString problem = nameProblem(name);
        if (!problem.isEmpty())
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 %2").arg(shown(name), problem));
        // Links, devices and pipes stop here, so a visitor has just files and folders to deal
        // with.
        const quint32 type = h.mode & kTypeMask;
        if (type != kTypeFile && type != kTypeDir)
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 不是普通文件或文件夹").arg(shown(name)));
        if (h.mode & kSetIdBits)
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 带有 set-user 或 set-group 位").arg(shown(name)));
        if (type == kTypeDir && h.fileSize != 0)
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 是带有数据的文件夹").arg(shown(name)));
        // An empty key is the target folder itself, which a folder member such as "." may name but
        // a file cannot.
        const QString key = normalisedKey(name);
        if (key.isEmpty() && type != kTypeDir)
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 指向文件夹本身").arg(shown(name)));
        // pathParts would drop the ending and turn "a/" into the file "a".
        if (type == kTypeFile && (name.endsWith('/') || name.endsWith("/.")))
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 是文件，却用了文件夹的名字").arg(shown(name)));
        // As keys are compared, "a", "./a" and "A" count as the same member.
        if (seen.contains(key))
            return fail(QCoreApplication::translate("CpioArchive", "成员 %1 出现了两次").arg(shown(name)));
        seen.insert(key);
        // The data must lie wholly inside the file before it is summed or handed on; the padding
        // behind it is not required by this test.
        if (dataStart + h.fileSize > total)
            return fail(QCoreApplication::translate("CpioArchive", "在成员 %1 处被截断").arg(shown(name)));
        if (format == Format::Crc && type == kTypeFile) {
            // The crc format carries the sum of the data bytes; a member
            // whose data does not add up is damaged.
            if (!f.seek(dataStart))
                return fail(QCoreApplication::translate("CpioArchive", "在成员 %1 处被截断").arg(shown(name)));
            // The sum wraps at 32 bits, which is the width of the header's field of 8 hexadecimal
            // digits.
            quint32 sum = 0;
            for (qint64 left = h.fileSize; left > 0;) {
                const QByteArray chunk = f.read(std::min<qint64>(left, kChunk));
                if (chunk.isEmpty())
                    return fail(QCoreApplication::translate("CpioArchive", "在成员 %1 处被截断").arg(shown(name)));
                for (const char c : chunk)
                    sum += static_cast<unsigned char>(c);
                left -= chunk.size();
            }
            if (sum != h.check)
                return fail(QCoreApplication::translate("CpioArchive", "成员 %1 的校验和不符").arg(shown(name)));
        }
        // Without a visitor the walk does nothing but check and list.
        if (visit) {
            if (const platform::Result<void> done = visit(f, {name, h, dataStart, key}); !done)
                return fail(done.error());
        }
        // The list keeps the names as the archive spells them, with "./" and letter case; they are
        // not keys.
        r.members << QString::fromUtf8(name);
        pos = next;
    }
    r.format = formatName(format);
    return r;
}

// The parts of a member's name that make its path: "." and empty parts left
// out.
QStringList pathParts(const QByteArray& raw)
{
    // Splits as normalisedKey does but keeps the letter case, because these parts become the names
    // on disk.
    QStringList parts;
    for (const QByteArray& part : raw.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        parts << QString::fromUtf8(part);
    }
    return parts;
}

// Maps the nine permission bits and leaves out the others. Owner bits set both Qt's Owner and User
// flags, so 0644 gives read and write to those two and read to group and others.
QFileDevice::Permissions permissionsOf(quint32 mode)
{
    QFileDevice::Permissions p;
    const std::pair<quint32, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup},
        {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther},
        {0002, QFileDevice::WriteOther},
        {0001, QFileDevice::ExeOther},
    };
    for (const auto& [bit, perm] : bits)
        if (mode & bit)
            p |= perm;
    return p;
}

// Makes the folders of parts below root one by one; an entry in the way that
// is not a real folder (a file, a link) stops it.
platform::Result<QString> makeFolders(const QString& root, const QStringList& parts, const QByteArray& member)
{
    QString path = root;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        // The link test comes first because exists() follows links: a link to nothing would count
        // as absent. A file member "a" followed by "a/b" also ends here, since "a" is then no
        // folder.
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法解开：\"%2\" 挡在路上")
                                      .arg(shown(member), QDir(root).relativeFilePath(path)));
        // mkdir makes a single level, so no folder comes into being without passing the test
        // above.
        if (!info.exists() && !QDir().mkdir(path))
            return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法解开：无法创建文件夹 \"%2\"")
                                      .arg(shown(member), QDir(root).relativeFilePath(path)));
    }
    return path;
}

// Copies size bytes from the archive's current position, which the caller must have set to the
// data. When keep is given, it receives the whole content as well, so memory use then grows with
// the file.
platform::Result<void> writeNewFile(const QString& path, QFile& archive, qint64 size, const QByteArray& member,
                                    QByteArray* keep)
{
    QFile out(path);
    // NewOnly makes the open fail if the path exists, so a file that was there before is never
    // overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法写入：%2").arg(shown(member), out.errorString()));
    for (qint64 left = size; left > 0;) {
        const QByteArray chunk = archive.read(std::min<qint64>(left, kChunk));
        if (chunk.isEmpty())
            return platform::fail(QCoreApplication::translate("CpioArchive", "在成员 %1 处被截断").arg(shown(member)));
        if (out.write(chunk) != chunk.size())
            return platform::fail(
                QCoreApplication::translate("CpioArchive", "成员 %1 无法写入：%2").arg(shown(member), out.errorString()));
        if (keep)
            keep->append(chunk);
        left -= chunk.size();
    }
    // Buffered bytes may reach the disk only now. Without this call a full disk would show up when
    // out is closed, where nobody looks at the error.
    if (!out.flush())
        return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法写入：%2").arg(shown(member), out.errorString()));
    return {};
}

} // namespace

platform::Result<CpioInspection> inspectCpioArchive(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(QCoreApplication::translate("CpioArchive", "无法读取：%1").arg(f.errorString()));
    return walkArchive(f, {});
}

platform::Result<CpioInspection> extractCpioArchive(const QString& archive, const QString& folder,
                                                    const QStringList& reserved)
{
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly))
        return platform::fail(QCoreApplication::translate("CpioArchive", "无法读取：%1").arg(f.errorString()));
    // The whole archive is checked before anything is written.
    const platform::Result<CpioInspection> inspection = walkArchive(f, {});
    if (!inspection)
        return inspection;
    // Reserved names are compared with the first part of each member's key. With "work" reserved,
    // both "Work" and "./work/a" are refused, before the target folder is created.
    QSet<QString> taken;
    for (const QString& name : reserved)
        taken.insert(name.toCaseFolded());
    for (const QString& member : inspection->members) {
        const QString top = normalisedKey(member.toUtf8()).section(QLatin1Char('/'), 0, 0);
        if (taken.contains(top))
            return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 会占用解开时本程序自己的文件 \"%2\"")
                                      .arg(shown(member.toUtf8()), top));
    }
    // A clean path has no trailing slash, so parts can be joined to it with "/".
    const QString root = QDir::cleanPath(folder);
    if (!QDir().mkpath(root))
        return platform::fail(QCoreApplication::translate("CpioArchive", "无法解开：无法创建文件夹 %1").arg(platform::displayPath(root)));

    // Folder modes wait until the files are written, because a folder without write permission
    // would refuse its own members.
    QList<std::pair<QString, quint32>> folders;
    // newc and crc: links of one file that came without their data, by the
    // device and inode their headers give.
    QHash<QByteArray, QStringList> waitingLinks;
    const platform::Result<CpioInspection> done = walkArchive(f, [&](QFile& file, const MemberView& m) -> platform::Result<void> {
        const QStringList parts = pathParts(m.name);
        if ((m.header.mode & kTypeMask) == kTypeDir) {
            // The member "." means the target folder, which exists by now; its mode is not
            // applied.
            if (parts.isEmpty())
                return {};
            const platform::Result<QString> made = makeFolders(root, parts, m.name);
            if (!made)
                return platform::fail(made.error());
            folders.append({*made, m.header.mode});
            return {};
        }
        // parts has at least one element here, since walkArchive refuses a file whose key is
        // empty; parts.back() depends on that.
        const platform::Result<QString> parent = makeFolders(root, parts.mid(0, parts.size() - 1), m.name);
        if (!parent)
            return platform::fail(parent.error());
        const QString path = *parent + QLatin1Char('/') + parts.back();
        if (!file.seek(m.dataStart))
            return platform::fail(QCoreApplication::translate("CpioArchive", "在成员 %1 处被截断").arg(shown(m.name)));
        // Content is kept in memory just for files that may have to supply other names of the same
        // file.
        const bool linked = m.header.nlink > 1 && !m.header.linkKey.isEmpty();
        QByteArray data;
        if (platform::Result<void> written = writeNewFile(path, file, m.header.fileSize, m.name, linked ? &data : nullptr);
            !written)
            return written;
        // The owner can read and write whatever the archive says, so 0444 becomes 0644. Files
        // waiting for their data are opened for writing again below and need this.
        const QFileDevice::Permissions perms =
            permissionsOf(m.header.mode) | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser;
        QFile::setPermissions(path, perms);
        if (linked) {
            // Of several linked names, the last may be the one that carries the data. With sizes
            // 0, 0 and 5, two empty files are written and wait, and the third fills both. They end
            // up as separate copies, not as links on disk.
            if (m.header.fileSize == 0) {
                waitingLinks[m.header.linkKey].append(path);
            } else {
                // take also removes the list, so these files are filled once.
                for (const QString& other : waitingLinks.take(m.header.linkKey)) {
                    QFile out(other);
                    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size()
                        || !out.flush())
                        return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法写入：%2")
                                                  .arg(shown(QDir(root).relativeFilePath(other).toUtf8()),
                                                       out.errorString()));
                }
            }
        }
        return {};
    });
    if (!done)
        return done;
    // The owner keeps full access here too: a mode of 0555 becomes 0755. This way a parent handled
    // early in the list still lets its subfolders be reached.
    for (const auto& [path, mode] : folders)
        QFile::setPermissions(path, permissionsOf(mode) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                                        | QFileDevice::ExeUser);
    return done;
}

// Writes little-endian 16-bit words, the variant that detect calls BinLe. Entries go out in the
// order given, and their sizes must fit the header's fields.
QByteArray writeCpioBin(const QList<CpioBinEntry>& entries)
{
    QByteArray out;
    // Only the low 16 bits are written, which is why word(mtime) after word(mtime >> 16) gives the
    // lower half.
    auto word = [&out](quint32 v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    // Writes a whole member, header, name and data, and not the header alone.
    auto header = [&](const CpioBinEntry& e) {
        const quint32 nameSize = quint32(e.name.size() + 1);
        const quint32 fileSize = quint32(e.data.size());
        const quint32 mtime = quint32(e.mtime);
        word(070707);
        word(0); // device: none, so the same files give the same archive anywhere
        word(e.ino);
        word(e.mode);
        word(e.uid);
        word(e.gid);
        word(e.nlink);
        word(0); // rdev
        word(mtime >> 16);
        word(mtime);
        word(nameSize);
        word(fileSize >> 16);
        word(fileSize);
        out.append(e.name);
        out.append('\0');
        // The parity of the whole output can be used because each member ends on an even size. The
        // name "ab" takes 26 + 3 = 29 bytes and gets one more.
        if (out.size() & 1)
            out.append('\0');
        out.append(e.data);
        if (out.size() & 1)
            out.append('\0');
    };
    for (const CpioBinEntry& e : entries)
        header(e);
    CpioBinEntry trailer;
    trailer.name = kTrailer;
    header(trailer);
    // Rounds up to full blocks of 512: 600 bytes become 1024, and an output of exactly 512 gets
    // nothing added.
    const qsizetype blocks = (out.size() + kBlock - 1) / kBlock;
    out.append(QByteArray(blocks * kBlock - out.size(), '\0'));
    return out;
}

// Takes the names as listed and does not descend into folders, so the content of a folder gets in
// only if it is listed as well. A name that is missing, unreadable or of another kind fails the
// whole call.
platform::Result<QList<CpioBinEntry>> cpioBinEntriesFromFiles(const QString& folder, const QStringList& names)
{
    QList<CpioBinEntry> entries;
    // Files with more than one link: their identity and the number they were
    // given.
    QHash<QByteArray, quint32> linked;
    // Inode numbers are counted from 0 in list order and not taken from the disk, so they depend
    // on the list and its links alone.
    quint32 nextInode = 0;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray raw = name.toUtf8();
        const platform::EntryStatus st = platform::entryStatus(path);
        if (st.kind == platform::EntryKind::Missing)
            return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 不存在").arg(shown(raw)));
        const bool isDir = st.kind == platform::EntryKind::Folder;
        if (!isDir && st.kind != platform::EntryKind::File)
            return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 不是普通文件或文件夹").arg(shown(raw)));
        CpioBinEntry e;
        e.name = raw;
        // A file with permissions 0644 gets the mode 0100644, and a folder with 0755 gets 0040755.
        e.mode = (isDir ? kTypeDir : kTypeFile) | (st.permissions & 07777);
        const QFileInfo info(path);
        // Systems without owners give -2: the archive then says root.
        e.uid = info.ownerId() == uint(-2) ? 0 : info.ownerId();
        e.gid = info.groupId() == uint(-2) ? 0 : info.groupId();
        e.mtime = info.lastModified().toSecsSinceEpoch();
        e.nlink = quint32(st.links);
        e.ino = nextInode;
        bool numbered = false;
        // Folders are left out because their link count is commonly above one without a second
        // name existing.
        if (e.nlink > 1 && !isDir && !st.identity.isEmpty()) {
            // Another name of a file already listed takes that file's number and uses up none: if
            // "a" and "c" are links, a, b and c get 0, 1 and 0, and the next file gets 2.
            if (const auto it = linked.constFind(st.identity); it != linked.cend()) {
                e.ino = it.value();
                numbered = true;
            } else {
                linked.insert(st.identity, e.ino);
            }
        }
        if (!numbered)
            ++nextInode;
        if (!isDir) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法读取：%2").arg(shown(raw), f.errorString()));
            // Tested before reading, so that a file the header cannot describe is not loaded
            // first.
            if (f.size() > kMaxBinFileSize)
                return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 超过了旧二进制格式的 4 GiB 上限")
                                          .arg(shown(raw)));
            e.data = f.readAll();
            // readAll has no failure value of its own; a read that broke off is noticed through
            // the file's error.
            if (f.error() != QFileDevice::NoError)
                return platform::fail(QCoreApplication::translate("CpioArchive", "成员 %1 无法读取：%2").arg(shown(raw), f.errorString()));
        }
        entries.append(std::move(e));
    }
    return entries;
}

namespace {

// checkExtractedTree below root, entry by entry (links not followed); rel is
// the folder's path relative to the checked folder ("" at its top).
platform::Result<void> checkFolderEntries(const QString& root, const QString& rel)
{
    const QString folder = rel.isEmpty() ? root : root + QLatin1Char('/') + rel;
    const QDir dir(folder);
    // entryList gives an empty list for a folder it cannot read, which would then pass as an empty
    // folder.
    if (!dir.isReadable())
        return platform::fail(QCoreApplication::translate("CpioArchive", "无法读取 %1").arg(platform::displayPath(folder)));
    // Hidden and System bring in dot files, broken links, pipes and devices, which would otherwise
    // escape the check. Leaving out "." and ".." keeps the recursion from going round in circles.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        const QString name = rel.isEmpty() ? e : rel + QLatin1Char('/') + e;
        const platform::EntryStatus st = platform::entryStatus(root + QLatin1Char('/') + name);
        // The entry was listed a moment ago, so it may have vanished since; it is reported and not
        // skipped.
        if (st.kind == platform::EntryKind::Missing)
            return platform::fail(QCoreApplication::translate("CpioArchive", "无法检查 \"%1\"").arg(name));
        if (st.kind != platform::EntryKind::File && st.kind != platform::EntryKind::Folder)
            return platform::fail(QCoreApplication::translate("CpioArchive", "\"%1\" 不是普通文件或文件夹").arg(name));
        if (st.permissions & 06000)
            return platform::fail(QCoreApplication::translate("CpioArchive", "\"%1\" 带有 set-user 或 set-group 位").arg(name));
        // Only real folders are entered, because links were refused above. The first problem found
        // further down ends the whole check.
        if (st.kind == platform::EntryKind::Folder) {
            if (platform::Result<void> checked = checkFolderEntries(root, name); !checked)
                return checked;
        }
    }
    return {};
}

} // namespace

platform::Result<void> checkExtractedTree(const QString& folder)
{
    if (platform::entryKind(folder) != platform::EntryKind::Folder)
        return platform::fail(QCoreApplication::translate("CpioArchive", "%1 不是文件夹").arg(platform::displayPath(folder)));
    // An empty rel marks the top, so messages about entries give paths relative to the checked
    // folder.
    return checkFolderEntries(platform::withoutSlash(folder), QString());
}
