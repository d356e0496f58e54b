/*
 * Works out how long a packed theme archive will be, words the messages about that length, and
 * checks whether a JPEG keeps to what the boot loader can draw. A list of names and sizes is the
 * shared currency: plannedThemeMembers builds it from the disk, and the size, room and refusal
 * functions take such a list without touching a file. The JPEG check walks the marker segments of
 * bytes already in memory and decodes no picture. No state is kept between calls, so sizes are as
 * fresh as the list passed in.
 */
#include "core/session/BootLimits.h"

#include "core/platform/AtomicFile.h"
#include "core/session/CaseFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

qint64 even(qint64 n)
{
    // Adds one to an odd length only: 9 becomes 10, 10 stays 10.
    return n + (n & 1);
}

QString bytes(qint64 n)
{
    // Digits grouped by thousands with commas: 1,048,576.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

quint16 be16(const QByteArray& b, qsizetype at)
{
    // The quint8 casts keep bytes from 0x80 up from turning negative before the shift. The caller
    // makes sure that at + 1 lies inside b.
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

} // namespace

qint64 cpioBinArchiveSize(const QList<PackedMember>& members)
{
    qint64 total = 0;
    for (const PackedMember& m : members)
        total += 26 + even(m.name.toUtf8().size() + 1) + even(m.size);
    // sizeof counts the closing NUL, so the trailer's name takes 11 bytes, padded to 12, and the
    // whole trailer 38. An empty list therefore still gives one block of 512 bytes.
    total += 26 + even(qint64(sizeof "TRAILER!!!"));
    return (total + 511) / 512 * 512;
}

qint64 memberRoom(QList<PackedMember> members, qsizetype index)
{
    // The list is a copy, so the caller's sizes stay as they were. The index must be a valid one.
    members[index].size = 0;
    // The archive is padded to 512-byte blocks and the limit is a whole
    // number of blocks: what counts is the unpadded length, with the
    // member's data padded to an even length.
    qint64 raw = 0;
    for (const PackedMember& m : members)
        raw += 26 + even(m.name.toUtf8().size() + 1) + even(m.size);
    raw += 26 + even(qint64(sizeof "TRAILER!!!"));
    // With back.jpg as the only member, raw is 26 + 10 + 0 for it and 38 for the trailer, 74 in
    // all, which leaves 1,048,502 bytes.
    const qint64 room = kBootArchiveMaxBytes - raw;
    return room & ~qint64(1);
}

platform::Result<QList<PackedMember>> plannedThemeMembers(const QString& modifyDir, const QString& font,
                                                          const QString& background)
{
    const CaseFolder theme(modifyDir);
    const platform::Result<QByteArray> listBytes =
        platform::readWholeFile(theme.file(QStringLiteral("list.txt")), 1 << 20);
    if (!listBytes)
        return platform::fail(listBytes.error());
    QList<PackedMember> members;
    for (QByteArray line : listBytes->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A newline at the end of the list makes split return an empty last piece, which is no
        // member.
        if (line.isEmpty())
            continue;
        const QString name = QString::fromUtf8(line);
        QString path = theme.file(name);
        if (!font.isEmpty() && name.compare(QLatin1String("16x16.fnt"), Qt::CaseInsensitive) == 0)
            path = font;
        else if (!background.isEmpty() && name.compare(QLatin1String("back.jpg"), Qt::CaseInsensitive) == 0
                 && QFileInfo(background).isFile())
            path = background;
        // QFileInfo gives size 0 for a file that does not exist, so such a name stays in the list
        // and still costs its header and name.
        members.append({name, QFileInfo(path).size()});
    }
    return members;
}

ArchiveBudget describeArchiveBudget(qint64 expectedBytes, bool optimisePictures, qsizetype unreachable)
{
    ArchiveBudget b;
    const bool over = expectedBytes > kBootArchiveMaxBytes;
    // Rounded up, so that an archive one byte over the limit reads 1025/1024 and not 1024/1024.
    const qint64 kib = (expectedBytes + 1023) / 1024;
    // First line the size, second what the save will do about it and the
    // titles' reach.
    b.text = QCoreApplication::translate("SavePipeline", "≈%1/1024 KiB").arg(kib) + QLatin1Char('\n');
    b.tip = QCoreApplication::translate("SavePipeline", "主题包预计 %1 字节，启动程序最多读入 %2 字节（1 MiB）。")
                .arg(bytes(expectedBytes), bytes(kBootArchiveMaxBytes));
    if (over && optimisePictures) {
        b.text += QCoreApplication::translate("SavePipeline", "将压缩，");
        b.tip += QCoreApplication::translate("SavePipeline",
                                             "勾选了“图片优化”，保存时会降低 back.jpg 的 JPEG 质量，让主题包放得下。");
    } else if (over) {
        b.text += QCoreApplication::translate("SavePipeline", "超出，");
        b.tip += QCoreApplication::translate("SavePipeline",
                                             "保存会被拒绝；勾选“图片优化”可以让保存降低 back.jpg 的 JPEG 质量。");
    }
    if (unreachable == 0) {
        b.text += QCoreApplication::translate("SavePipeline", "标题完整");
        b.tip += QCoreApplication::translate("SavePipeline", "菜单标题里的每个字符都在启动字体的可读范围内。");
    } else {
        b.text += QCoreApplication::translate("SavePipeline", "%1 字不可达").arg(unreachable);
        b.tip += QCoreApplication::translate("SavePipeline",
                                             "菜单标题里有 %1 个字符排在启动字体 512 KiB 的可读范围之外，启动画面上不会显示。")
                     .arg(unreachable);
    }
    // An oversized archive does not warn while picture optimisation is on, but unreachable title
    // characters warn in either case.
    b.warn = (over && !optimisePictures) || unreachable > 0;
    return b;
}

QString archiveTooLargeText(qint64 archiveSize, QList<PackedMember> members)
{
    std::sort(members.begin(), members.end(),
              [](const PackedMember& a, const PackedMember& b) { return a.size > b.size; });
    QStringList largest;
    for (qsizetype i = 0; i < members.size() && i < 3; ++i)
        largest << QStringLiteral("    %1：%2 字节").arg(members.at(i).name, bytes(members.at(i).size));
    // One arg call with all three texts fills the places in a single pass, so a "%1" inside a
    // member's name is not taken for a place.
    return QCoreApplication::translate(
               "SavePipeline",
               "新的主题文件包有 %1 字节，超过了启动程序能读入的 %2 字节（1 MiB），启动时会被截断。"
               "保存没有完成，上次保存的结果保持不变。\r\n\r\n最大的文件：\r\n%3\r\n\r\n"
               "选用较小的菜单字号可以让字体文件 16x16.fnt 变小；"
               "换一张画面更简单（细节、杂点更少）的背景图片可以让 back.jpg 变小。")
        .arg(bytes(archiveSize), bytes(kBootArchiveMaxBytes), largest.join(QStringLiteral("\r\n")));
}

platform::Result<void> jpegFitsBootLoader(const QByteArray& b)
{
    auto broken = [](const char* text) -> platform::Result<void> {
        return platform::fail(QCoreApplication::translate("SavePipeline", text));
    };
    if (b.size() < 4 || quint8(b[0]) != 0xFF || quint8(b[1]) != 0xD8)
        return broken("不是 JPEG 文件");
    bool frame = false;
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b[at]) != 0xFF)
            return broken("JPEG 文件已损坏");
        const int marker = quint8(b[at + 1]);
        // Any number of 0xFF bytes may stand before a marker code; moving on by one makes the next
        // 0xFF the possible marker start.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone: no length follows, so reading one would take the next
        // marker's bytes for it.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        const qsizetype length = be16(b, at + 2);
        // The length counts its own two bytes but not the marker's. Once this passes, the whole
        // segment lies inside b, and the checks below need only compare length with the bytes they
        // read.
        if (length < 2 || at + 2 + length > b.size())
            return broken("JPEG 文件已损坏");
        const qsizetype seg = at + 4; // first byte after the length
        // C4, C8 and CC fall in the range of the frame headers but are not frame headers
        // themselves.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
                return broken("是渐进式 JPEG");
            if (marker != 0xC0)
                return broken("不是基线 JPEG");
            // Two length bytes and six of frame data: enough to read up to the component count at
            // seg + 5.
            if (length < 8)
                return broken("JPEG 文件已损坏");
            if (quint8(b[seg]) != 8)
                return broken("每个颜色分量不是 8 位");
            const int components = quint8(b[seg + 5]);
            if (components != 3)
                return broken(components == 1 ? "是灰度图片" : "颜色分量不是 3 个");
            if (length < 8 + 3 * 3)
                return broken("JPEG 文件已损坏");
            // Component records of three bytes start at seg + 6, with the sampling factors in the
            // second byte: horizontal in the high half, vertical in the low. 0x22 against 0x11
            // twice is colour at half the width and half the height.
            const int y = quint8(b[seg + 7]);
            const int cb = quint8(b[seg + 10]);
            const int cr = quint8(b[seg + 13]);
            if (y != 0x22 || cb != 0x11 || cr != 0x11)
                return broken("色度采样不是 4:2:0");
            frame = true;
        } else if (marker == 0xDD) {
            // An interval of 0 means that no restart markers are used, so such a segment is
            // accepted.
            if (length >= 4 && be16(b, seg) != 0)
                return broken("带有重新同步标记（restart marker）");
        } else if (marker == 0xDA) {
            if (!frame)
                return broken("JPEG 文件已损坏");
            // Later DRI segments may still follow between scans; a baseline
            // picture has one scan, so the check ends here.
            return {};
        }
        at += 2 + length;
    }
    // Reached when the data ends, or an end marker comes, before any scan has started.
    return broken("JPEG 文件已损坏");
}

qsizetype titleCharactersAmong(const QString& titles, const QList<char32_t>& characters)
{
    // Sets on both sides count a repeated character once: titles "aab" against a and c give 1.
    // Going through UCS-4 makes a surrogate pair one character.
    const QSet<char32_t> among(characters.cbegin(), characters.cend());
    QSet<char32_t> counted;
    for (const char32_t c : titles.toUcs4())
        if (among.contains(c))
            counted.insert(c);
    return counted.size();
}
