/*
 * Builds cpio and 7-Zip archives and handles the plain files around them. buildCpio hands the
 * members and then the trailer to appendMember, which adds them to one byte array whose length
 * also decides the padding. makeCpioWithTool and makeSevenZip run a program in workDir and turn a
 * bad outcome into an error text; where cpio is not found, the former falls back on buildCpio. No
 * state is kept between calls.
 */
#include "archives.h"

#include "core/platform/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// One fixed time for all members, so equal input gives equal bytes. The binary formats store it as
// the words 0x6553 and 0xF100.
constexpr quint32 kMtime = 1700000000u;

// Alignment counts from the start of the archive, not of the member. This works because each
// aligned format also pads the end of a member, so the next one starts aligned.
void pad(QByteArray& out, int align)
{
    while (out.size() % align != 0)
        out.append('\0');
}

void putWord(QByteArray& out, quint32 v, bool big)
{
    const char lo = char(v & 0xFF);
    const char hi = char((v >> 8) & 0xFF);
    if (big) {
        out.append(hi);
        out.append(lo);
    } else {
        out.append(lo);
        out.append(hi);
    }
}

// Zero-filled text: 2 in width 6 gives "000002". A longer number is cut to its first width digits,
// so values must fit; six digits reach 262143.
QByteArray octal(quint64 v, int width)
{
    return QByteArray::number(v, 8).rightJustified(width, '0', true);
}

QByteArray hex8(quint32 v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(8, '0', true);
}

void appendMember(QByteArray& out, const CpioMember& m, quint32 ino, CpioFormat format)
{
    const quint32 nameSize = quint32(m.name.size() + 1);
    const quint32 fileSize = quint32(m.data.size());
    // The file type sits in the top bits of the mode. Folders get 2 links; everything else, the
    // trailer with mode 0 included, gets 1.
    const quint32 nlink = (m.mode & 0170000) == 0040000 ? 2 : 1;
    switch (format) {
    case CpioFormat::BinLittle:
    case CpioFormat::BinBig: {
        const bool big = format == CpioFormat::BinBig;
        putWord(out, 070707, big);
        putWord(out, 0, big);          // dev
        putWord(out, ino, big);        // ino
        putWord(out, m.mode, big);     // mode
        putWord(out, 0, big);          // uid
        putWord(out, 0, big);          // gid
        putWord(out, nlink, big);      // nlink
        putWord(out, 0, big);          // rdev
        // A 32-bit value goes out as two words, the high one first in both byte orders; big only
        // swaps the bytes inside each word.
        putWord(out, kMtime >> 16, big);
        putWord(out, kMtime & 0xFFFF, big);
        putWord(out, nameSize, big);
        putWord(out, fileSize >> 16, big);
        putWord(out, fileSize & 0xFFFF, big);
        out.append(m.name);
        out.append('\0');
        pad(out, 2);
        out.append(m.data);
        pad(out, 2);
        break;
    }
    case CpioFormat::Odc:
        out.append("070707");
        out.append(octal(0, 6));       // dev
        out.append(octal(ino, 6));
        out.append(octal(m.mode, 6));
        out.append(octal(0, 6));       // uid
        out.append(octal(0, 6));       // gid
        out.append(octal(nlink, 6));
        out.append(octal(0, 6));       // rdev
        out.append(octal(kMtime, 11));
        out.append(octal(nameSize, 6));
        out.append(octal(fileSize, 11));
        out.append(m.name);
        out.append('\0');
        out.append(m.data);
        break;
    case CpioFormat::Newc:
    case CpioFormat::Crc: {
        quint32 check = 0;
        if (format == CpioFormat::Crc) {
            // The check is a plain sum of the data bytes modulo 2^32. The cast keeps bytes from
            // 0x80 up positive where char is signed. "AB" gives 65 + 66 = 131, stored as 00000083.
            for (char c : m.data)
                check += static_cast<unsigned char>(c);
        }
        out.append(format == CpioFormat::Crc ? "070702" : "070701");
        // The order is the format. Thirteen fields of eight digits after the six-character magic
        // make a header of 110 bytes.
        for (quint32 v : {ino, m.mode, 0u, 0u, nlink, kMtime, fileSize, 0u, 0u, 0u, 0u, nameSize, check})
            out.append(hex8(v));
        out.append(m.name);
        out.append('\0');
        // Header and name are padded together: with the name "a" and its NUL they end at 112 and
        // need nothing, with "ab" at 113 and get three zeros.
        pad(out, 4);
        out.append(m.data);
        pad(out, 4);
        break;
    }
    }
}

} // namespace

bool writeTestFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray readTestFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Folders give no entry, so an empty one leaves no trace. A file that cannot be read appears with
// empty bytes.
QMap<QString, QByteArray> folderFiles(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path), readTestFile(path));
    }
    return out;
}

bool truncateTestFile(const QString& path, qint64 size)
{
    QFile f(path);
    return f.resize(size);
}

platform::Result<void> makeCpioWithTool(const QString& workDir, const QStringList& names, const QString& archivePath,
                                        const QString& format)
{
    if (platform::findProgram(QStringLiteral("cpio")).isEmpty()) {
        // No cpio here (Windows): the same members in the same header format,
        // made by buildCpio from the files as cpio would read them.
        const QMap<QString, CpioFormat> formats{{QStringLiteral("bin"), CpioFormat::BinLittle},
                                                {QStringLiteral("odc"), CpioFormat::Odc},
                                                {QStringLiteral("newc"), CpioFormat::Newc},
                                                {QStringLiteral("crc"), CpioFormat::Crc}};
        // Checked first because value() on an unknown key would give the enum's zero value,
        // BinLittle, and quietly make the wrong archive.
        if (!formats.contains(format))
            return platform::fail(QStringLiteral("no cpio for the format %1").arg(format));
        QList<CpioMember> members;
        for (const QString& name : names) {
            const QFileInfo info(QDir(workDir).filePath(name));
            CpioMember m;
            m.name = name.toUtf8();
            // Links are tested before folders because isDir follows a link: a link to a folder
            // would otherwise be stored as a folder.
            if (info.isSymbolicLink()) {
                m.mode = 0120777;
                m.data = QFile::encodeName(info.symLinkTarget());
            } else if (info.isDir()) {
                m.mode = 040755;
            } else {
                m.data = readTestFile(info.filePath());
                // A missing path and an empty file both read as no bytes; isFile tells them apart.
                if (!info.isFile())
                    return platform::fail(QStringLiteral("cpio: %1: cannot read").arg(name));
            }
            members.append(m);
        }
        return writeTestFile(archivePath, buildCpio(members, formats.value(format)))
                   ? platform::Result<void>()
                   : platform::fail(QStringLiteral("cannot write %1").arg(archivePath));
    }
    platform::ProgramRun run;
    run.program = QStringLiteral("cpio");
    run.args = {QStringLiteral("-o"), QStringLiteral("-H"), format};
    run.workFolder = workDir;
    // The newline ends a name here, so a name that contains one would reach cpio as two.
    run.stdinData = (names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    run.stdoutFile = archivePath;
    run.timeoutMs = 120000;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    if (!r)
        return platform::fail(r.error());
    if (!r->succeeded())
        return platform::fail(r->timedOut ? QStringLiteral("cpio did not finish") : QString::fromLocal8Bit(r->err));
    return {};
}

QByteArray buildCpio(const QList<CpioMember>& members, CpioFormat format, bool withTrailer)
{
    QByteArray out;
    // Members are numbered 1, 2, 3 and so on; the trailer takes 0.
    quint32 ino = 1;
    for (const CpioMember& m : members)
        appendMember(out, m, ino++, format);
    if (withTrailer)
        appendMember(out, CpioMember{"TRAILER!!!", 0, {}}, 0, format);
    return out;
}

platform::Result<void> makeSevenZip(const QString& workDir, const QStringList& names, const QString& archivePath,
                                    const QString& password, bool encryptHeaders, const QStringList& extraSwitches)
{
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y")};
    if (!password.isEmpty()) {
        // "-p" without a value makes 7zz ask; the answer comes on stdin.
        args << QStringLiteral("-p");
        args << (encryptHeaders ? QStringLiteral("-mhe=on") : QStringLiteral("-mhe=off"));
    }
    // After "--" nothing is read as a switch, so a name starting with "-" stays a name.
    args << extraSwitches << QStringLiteral("--") << archivePath << names;
    // 7zz would add to an existing archive; the caller asks for a new one.
    QFile::remove(archivePath);
    // The program runs without a controlling terminal, so 7zz reads the
    // password from stdin.
    platform::ProgramRun run;
    run.program = QStringLiteral("7zz");
    run.args = args;
    run.workFolder = workDir;
    if (!password.isEmpty())
        run.stdinData = password.toUtf8() + '\n';
    run.timeoutMs = 120000;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    if (!r)
        return platform::fail(r.error());
    if (!r->succeeded())
        return platform::fail(r->timedOut ? QStringLiteral("7zz did not finish") : QString::fromUtf8(r->out + r->err));
    return {};
}
