#include "boot/IsoImage.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace boot {

namespace {

constexpr int kSector = 2048;
constexpr int kMaxName = 150; // bytes of a Rock Ridge name, so a record stays within 255 bytes

void put16le(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put16be(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xFF);
}
void put32le(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void put32be(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
}
// The "both byte orders" fields: little-endian, then big-endian.
void put16both(QByteArray& b, qsizetype at, quint16 v)
{
    put16le(b, at, v);
    put16be(b, at + 2, v);
}
void put32both(QByteArray& b, qsizetype at, quint32 v)
{
    put32le(b, at, v);
    put32be(b, at + 4, v);
}
void putText(QByteArray& b, qsizetype at, const QByteArray& text, int width, char fill = ' ')
{
    for (int i = 0; i < width; ++i)
        b[at + i] = i < text.size() ? text[i] : fill;
}

// Rounds up to whole sectors: 2048 bytes take 1, 2049 take 2 and an empty file takes none.
quint32 sectorsFor(qint64 bytes)
{
    return quint32((bytes + kSector - 1) / kSector);
}

struct Node {
    QString name;       // its own name (Rock Ridge)
    QByteArray isoName; // ISO 9660 identifier, ";1" after a file's
    bool folder = false;
    // An index into the node list, as the children are. The root is 0 and its own parent, which
    // its ".." record relies on.
    int parent = 0;
    QList<int> children;
    QByteArray data;
    quint32 lba = 0;
    quint32 size = 0;   // bytes: a file's length, a folder's whole sectors
    int number = 0;     // a folder's place in the path table, from 1
};

// Upper-case d-characters (A-Z, 0-9, _) of a name, at most width of them.
QByteArray dChars(const QString& name, int width)
{
    QByteArray out;
    for (const QChar c : name) {
        if (out.size() == width)
            break;
        const char16_t u = c.toUpper().unicode();
        out += ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) ? char(u) : '_';
    }
    return out.isEmpty() ? QByteArray("_") : out;
}

// An 8.3 identifier (a folder: 8 characters) not yet used in the folder.
QByteArray isoNameFor(const QString& name, bool folder, QSet<QByteArray>* used)
{
    QString base = name;
    QString ext;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the first character of a file name starts an extension: "menu.lst" gives
    // MENU.LST;1, "grldr" gives GRLDR.;1, ".cfg" gives _CFG.;1, and a folder "a.b" gives A_B.
    if (!folder && dot > 0) {
        base = name.left(dot);
        ext = name.mid(dot + 1);
    }
    const QByteArray b = dChars(base, 8);
    const QByteArray e = ext.isEmpty() ? QByteArray() : dChars(ext, 3);
    auto identifier = [&](const QByteArray& stem) {
        return folder ? stem : stem + '.' + e + ";1";
    };
    QByteArray id = identifier(b);
    // A clash replaces the stem's tail with a number: after BOOT_IMA.BIN;1 the next name cut to
    // the same stem becomes BOOT_IM1.BIN;1, and a tenth retry gives BOOT_I10.BIN;1. The number
    // never pushes the stem past 8 characters.
    for (int n = 1; used->contains(id); ++n) {
        const QByteArray digits = QByteArray::number(n);
        id = identifier(b.left(8 - digits.size()) + digits);
    }
    used->insert(id);
    return id;
}

// SUSP entries.
QByteArray susp(const char* signature, const QByteArray& body)
{
    QByteArray e;
    e += signature[0];
    e += signature[1];
    // The length byte counts these four header bytes too, so a body may hold at most 251.
    e += char(4 + body.size());
    e += char(1);
    return e + body;
}

QByteArray posixEntry(bool folder)
{
    QByteArray body(32, '\0');
    put32both(body, 0, folder ? 040555 : 0100444); // mode
    put32both(body, 8, folder ? 2 : 1);            // links
    return susp("PX", body);                       // user and group 0
}

QByteArray nameEntry(const QByteArray& utf8)
{
    // The zero flag byte says that the name ends in this entry. No name is continued in a second
    // one, so it has to fit whole.
    return susp("NM", QByteArray(1, '\0') + utf8);
}

const QByteArray kRripId = "RRIP_1991A";
const QByteArray kRripText = "THE ROCK RIDGE INTERCHANGE PROTOCOL PROVIDES SUPPORT FOR POSIX FILE SYSTEM SEMANTICS";
// Free text: where a reader may learn more of the extension.
const QByteArray kRripSource = "SEE PUBLISHER IDENTIFIER IN PRIMARY VOLUME DESCRIPTOR FOR CONTACT INFORMATION.";

QByteArray extensionsEntry()
{
    // The entry comes to 180 bytes: 4 of header, 4 for the three lengths and the version, then
    // texts of 10, 84 and 78. It has to stay within its one-byte length and the one sector
    // reserved for it.
    QByteArray body;
    body += char(kRripId.size());
    body += char(kRripText.size());
    body += char(kRripSource.size());
    body += char(1);
    return susp("ER", body + kRripId + kRripText + kRripSource);
}

// The root's "." record carries the SUSP indicator and, in a continuation
// area of its own sector, the Rock Ridge extension reference.
QByteArray rootSystemUse(quint32 continuationLba)
{
    QByteArray ce(24, '\0');
    put32both(ce, 0, continuationLba);
    put32both(ce, 8, 0);
    put32both(ce, 16, quint32(extensionsEntry().size()));
    // SP has to come first in this record. Its body is given a length of 3 because the zero byte
    // would end a plain C string.
    return susp("SP", QByteArray("\xBE\xEF\x00", 3)) + susp("CE", ce) + posixEntry(true);
}

QByteArray recordDate(const QDateTime& t)
{
    const QDateTime u = t.toUTC();
    QByteArray d(7, '\0');
    // Years count from 1900 in one byte, so 2024 is stored as 124 and anything after 2155 as 255.
    d[0] = char(std::clamp(u.date().year() - 1900, 0, 255));
    d[1] = char(u.date().month());
    d[2] = char(u.date().day());
    d[3] = char(u.time().hour());
    d[4] = char(u.time().minute());
    d[5] = char(u.time().second());
    return d; // offset from GMT 0
}

QByteArray volumeDate(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "00" + QByteArray(1, '\0');
}

QByteArray directoryRecord(const QByteArray& id, quint32 lba, quint32 size, bool folder, const QByteArray& systemUse,
                           const QByteArray& date)
{
    // 33 fixed bytes precede the identifier. The system use part has to start at an even offset
    // and the record has to have an even length, hence the two paddings.
    qsizetype length = 33 + id.size();
    if (length % 2)
        ++length;
    const qsizetype suAt = length;
    length += systemUse.size();
    if (length % 2)
        ++length;
    QByteArray r(length, '\0');
    // One byte holds the length. In the longest child record, 33 + 14 bytes of identifier are
    // padded to 48; 36 of PX and 155 of NM for a 150-byte name make 239, padded to 240.
    r[0] = char(length);
    put32both(r, 2, lba);
    put32both(r, 10, size);
    r.replace(18, 7, date);
    r[25] = char(folder ? 2 : 0);
    put16both(r, 28, 1);
    r[32] = char(id.size());
    r.replace(33, id.size(), id);
    r.replace(suAt, systemUse.size(), systemUse);
    return r;
}

QString tooLong(const QString& name)
{
    return QCoreApplication::translate("IsoImage", "启动光盘映像中的名称太长：%1").arg(name);
}

} // namespace

platform::Result<QByteArray> buildIsoImage(const QList<IsoFile>& files, const IsoBoot& boot, const QDateTime& made)
{
    // The tree: folders made as the paths name them.
    QList<Node> nodes(1);
    nodes[0].folder = true;
    int bootNode = -1;
    for (const IsoFile& f : files) {
        const QStringList parts = f.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return platform::fail(QCoreApplication::translate("IsoImage", "启动光盘映像中的文件没有名称"));
        int at = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            if (parts[i].toUtf8().size() > kMaxName)
                return platform::fail(tooLong(parts[i]));
            int found = -1;
            for (const int c : std::as_const(nodes[at].children)) {
                if (nodes[c].name == parts[i])
                    found = c;
            }
            if (found >= 0 && (last || !nodes[found].folder))
                return platform::fail(
                    QCoreApplication::translate("IsoImage", "启动光盘映像中的路径重复：%1").arg(f.path));
            if (found < 0) {
                Node n;
                n.name = parts[i];
                n.folder = !last;
                n.parent = at;
                if (last)
                    n.data = f.data;
                found = int(nodes.size());
                nodes.append(n);
                nodes[at].children.append(found);
            }
            at = found;
        }
        if (QStringList(parts).join(QLatin1Char('/'))
            == boot.path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')))
            bootNode = at;
    }
    if (bootNode < 0)
        return platform::fail(
            QCoreApplication::translate("IsoImage", "启动光盘映像中没有引导文件 %1").arg(boot.path));

    // ISO 9660 names, and every folder's entries in their order.
    for (Node& n : nodes) {
        if (!n.folder)
            continue;
        QSet<QByteArray> used;
        for (const int c : std::as_const(n.children))
            nodes[c].isoName = isoNameFor(nodes[c].name, nodes[c].folder, &used);
        std::sort(n.children.begin(), n.children.end(),
                  [&](int a, int b) { return nodes[a].isoName < nodes[b].isoName; });
    }
    // Folders in path table order: by depth, then by parent's number, then by
    // name (a breadth-first walk of sorted entries gives that order).
    QList<int> folders{0};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        nodes[folders[i]].number = int(i + 1);
        for (const int c : std::as_const(nodes[folders[i]].children)) {
            if (nodes[c].folder)
                folders.append(c);
        }
    }

    const QByteArray date = recordDate(made);
    // A folder's records, laid into sectors: a record never crosses one.
    auto folderRecords = [&](int folder, quint32 continuationLba) {
        const Node& n = nodes[folder];
        QList<QByteArray> records;
        records << directoryRecord(QByteArray(1, '\0'), n.lba, n.size, true,
                                   folder == 0 ? rootSystemUse(continuationLba) : posixEntry(true), date);
        const Node& up = nodes[n.parent];
        records << directoryRecord(QByteArray(1, '\1'), up.lba, up.size, true, posixEntry(true), date);
        for (const int c : n.children) {
            const Node& child = nodes[c];
            records << directoryRecord(child.isoName, child.lba, child.size, child.folder,
                                       posixEntry(child.folder) + nameEntry(child.name.toUtf8()), date);
        }
        QByteArray out;
        for (const QByteArray& r : std::as_const(records)) {
            const qsizetype room = kSector - out.size() % kSector;
            if (r.size() > room)
                out += QByteArray(room, '\0');
            out += r;
        }
        out += QByteArray((kSector - out.size() % kSector) % kSector, '\0');
        return out;
    };

    // Sizes of the path tables and folders do not depend on where things lie.
    auto pathTable = [&](bool bigEndian) {
        QByteArray t;
        for (const int f : std::as_const(folders)) {
            const Node& n = nodes[f];
            const QByteArray id = f == 0 ? QByteArray(1, '\0') : n.isoName;
            QByteArray e(8 + id.size() + (id.size() % 2), '\0');
            e[0] = char(id.size());
            if (bigEndian) {
                put32be(e, 2, n.lba);
                put16be(e, 6, quint16(nodes[n.parent].number));
            } else {
                put32le(e, 2, n.lba);
                put16le(e, 6, quint16(nodes[n.parent].number));
            }
            e.replace(8, id.size(), id);
            t += e;
        }
        return t;
    };
    for (const int f : std::as_const(folders))
        nodes[f].size = quint32(folderRecords(f, 0).size());
    const quint32 pathTableSize = quint32(pathTable(false).size());

    // Where everything lies: 16 empty sectors, the volume descriptors (the
    // primary one, the boot record, the end), the boot catalogue, both path
    // tables, the Rock Ridge continuation area, the folders, the files.
    quint32 next = 16;
    const quint32 primaryLba = next++;
    const quint32 bootRecordLba = next++;
    ++next; // the end of the descriptors
    const quint32 catalogLba = next++;
    const quint32 lTableLba = next;
    next += sectorsFor(pathTableSize);
    const quint32 mTableLba = next;
    next += sectorsFor(pathTableSize);
    const quint32 continuationLba = next++;
    for (const int f : std::as_const(folders)) {
        nodes[f].lba = next;
        next += nodes[f].size / kSector;
    }
    for (Node& n : nodes) {
        if (n.folder)
            continue;
        n.size = quint32(n.data.size());
        n.lba = next;
        next += sectorsFor(n.size);
    }
    const quint32 total = next;

    QByteArray image(qsizetype(total) * kSector, '\0');
    auto sector = [](quint32 lba) { return qsizetype(lba) * kSector; };

    // The boot image's information table, over its own bytes.
    Node& bootFile = nodes[bootNode];
    if (boot.infoTable) {
        if (bootFile.data.size() < 64)
            return platform::fail(
                QCoreApplication::translate("IsoImage", "引导文件太短，放不下引导信息表：%1").arg(boot.path));
        quint32 sum = 0;
        for (qsizetype i = 64; i < bootFile.data.size(); i += 4) {
            quint32 word = 0;
            for (int k = 0; k < 4 && i + k < bootFile.data.size(); ++k)
                word |= quint32(quint8(bootFile.data[i + k])) << (8 * k);
            sum += word;
        }
        put32le(bootFile.data, 8, primaryLba);
        put32le(bootFile.data, 12, bootFile.lba);
        put32le(bootFile.data, 16, quint32(bootFile.data.size()));
        put32le(bootFile.data, 20, sum);
        QByteArray reserved(40, '\0');
        bootFile.data.replace(24, 40, reserved);
    }

    // Primary volume descriptor.
    {
        const qsizetype p = sector(primaryLba);
        image[p] = 1;
        image.replace(p + 1, 5, "CD001");
        image[p + 6] = 1;
        putText(image, p + 8, QByteArray(), 32);
        putText(image, p + 40, "KESTOVAN_BOOT", 32);
        put32both(image, p + 80, total);
        put16both(image, p + 120, 1);
        put16both(image, p + 124, 1);
        put16both(image, p + 128, kSector);
        put32both(image, p + 132, pathTableSize);
        put32le(image, p + 140, lTableLba);
        put32be(image, p + 148, mTableLba);
        const QByteArray root = directoryRecord(QByteArray(1, '\0'), nodes[0].lba, nodes[0].size, true, {}, date);
        image.replace(p + 156, 34, root.left(34));
        for (const int at : {190, 318, 446})
            putText(image, p + at, QByteArray(), 128);
        putText(image, p + 574, "KESTOVAN", 128);
        for (const int at : {702, 739, 776})
            putText(image, p + at, QByteArray(), 37);
        const QByteArray when = volumeDate(made);
        image.replace(p + 813, 17, when);
        image.replace(p + 830, 17, when);
        image.replace(p + 847, 17, QByteArray(16, '0') + QByteArray(1, '\0'));
        image.replace(p + 864, 17, QByteArray(16, '0') + QByteArray(1, '\0'));
        image[p + 881] = 1;
    }
    // El Torito boot record.
    {
        const qsizetype p = sector(bootRecordLba);
        image[p] = 0;
        image.replace(p + 1, 5, "CD001");
        image[p + 6] = 1;
        // The boot system identifier: the firmware matches these exact 23
        // ASCII bytes before it reads the boot catalogue, so they cannot
        // change; they are given by their codes here.
        putText(image, p + 7, QByteArray::fromHex("454C20544F5249544F2053504543494649434154494F4E"), 32, '\0');
        put32le(image, p + 71, catalogLba);
    }
    // End of the descriptors.
    {
        const qsizetype p = sector(bootRecordLba + 1);
        image[p] = char(255);
        image.replace(p + 1, 5, "CD001");
        image[p + 6] = 1;
    }
    // Boot catalogue: the validation entry, then the one default entry.
    {
        const qsizetype p = sector(catalogLba);
        QByteArray validation(32, '\0');
        validation[0] = 1;          // header
        validation[1] = 0;          // x86
        validation[30] = char(0x55);
        validation[31] = char(0xAA);
        quint16 sum = 0;
        for (int i = 0; i < 32; i += 2)
            sum = quint16(sum + (quint8(validation[i]) | (quint8(validation[i + 1]) << 8)));
        put16le(validation, 28, quint16(0x10000 - sum));
        image.replace(p, 32, validation);
        QByteArray entry(32, '\0');
        entry[0] = char(0x88);      // bootable
        entry[1] = 0;               // no emulation
        put16le(entry, 2, 0);       // the usual load segment (07C0)
        put16le(entry, 6, boot.loadSectors);
        put32le(entry, 8, bootFile.lba);
        image.replace(p + 32, 32, entry);
    }
    // Path tables.
    {
        const QByteArray l = pathTable(false);
        const QByteArray m = pathTable(true);
        image.replace(sector(lTableLba), l.size(), l);
        image.replace(sector(mTableLba), m.size(), m);
    }
    // Rock Ridge continuation area.
    {
        const QByteArray er = extensionsEntry();
        image.replace(sector(continuationLba), er.size(), er);
    }
    // Folders and files.
    for (const int f : std::as_const(folders)) {
        const QByteArray records = folderRecords(f, continuationLba);
        image.replace(sector(nodes[f].lba), records.size(), records);
    }
    for (const Node& n : std::as_const(nodes)) {
        if (!n.folder)
            image.replace(sector(n.lba), n.data.size(), n.data);
    }
    return image;
}

} // namespace boot
