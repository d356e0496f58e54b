// The theme archive check and the in-process extraction. An accepted archive
// has only safe member names, the installed cpio lists exactly the members
// the check saw (or refuses the archive), the extraction writes nothing but
// plain files and folders inside its folder, and what it extracted packs
// again into an archive of the same members.
#include "FuzzSupport.h"

#include "core/formats/CpioArchive.h"
#include "core/platform/Process.h"

#include <QFile>

#include <QDir>
#include <QDirIterator>
#include <QSet>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeScratch(QStringLiteral("MSG"), fuzz::bytesOf(data, size));
    const platform::Result<CpioInspection> inspected = inspectCpioArchive(path);
    if (!inspected) {
        fuzz::check(!inspected.error().isEmpty(), "a refused archive says why");
        return 0;
    }
    const CpioInspection& r = *inspected;
    static const QStringList formats{QStringLiteral("bin"), QStringLiteral("odc"), QStringLiteral("newc"),
                                     QStringLiteral("crc")};
    fuzz::check(formats.contains(r.format), "the format is one cpio knows", r.format);
    QSet<QString> seen;
    for (const QString& m : r.members) {
        fuzz::check(!m.isEmpty() && !m.startsWith(QLatin1Char('/')), "member names are relative", m);
        fuzz::check(!m.split(QLatin1Char('/')).contains(QStringLiteral("..")), "no member climbs out", m);
        for (QChar ch : m)
            fuzz::check(ch.unicode() >= 0x20 && ch.unicode() != 0x7F, "no control characters in names", m);
    }

    // Extracted beside a file that must stay as it is.
    const QString out = fuzz::scratch() + QStringLiteral("/out");
    QDir(out).removeRecursively();
    const QString keep = fuzz::writeScratch(QStringLiteral("keep"), "keep");
    const platform::Result<CpioInspection> extracted = extractCpioArchive(path, out, {QStringLiteral("MSG")});
    fuzz::check(extracted || !extracted.error().isEmpty(), "a failed extraction says why");
    if (extracted) {
        fuzz::check(extracted->members == r.members, "the extraction sees the checked members");
        fuzz::check(bool(checkExtractedTree(out)), "only plain files and folders are extracted");
        QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            fuzz::check(QDir::cleanPath(entry).startsWith(out + QLatin1Char('/')), "entries lie inside", entry);
        }
        // Packed again, the members read back the same (the folder itself,
        // named ".", and repeated folders of a path fold away).
        QStringList files;
        for (const QString& m : r.members)
            if (!QDir::cleanPath(m).isEmpty() && QDir::cleanPath(m) != QLatin1String("."))
                files << m;
        const platform::Result<QList<CpioBinEntry>> entries = cpioBinEntriesFromFiles(out, files);
        fuzz::check(bool(entries), "what was extracted can be packed", entries ? QString() : entries.error());
        const QString again = fuzz::writeScratch(QStringLiteral("again"), writeCpioBin(*entries));
        const platform::Result<CpioInspection> reread = inspectCpioArchive(again);
        fuzz::check(reread && reread->format == QLatin1String("bin") && reread->members == files,
                    "the packed archive holds the same members");
    }
    fuzz::check(fuzz::bytesOf(reinterpret_cast<const uint8_t*>("keep"), 4) == [&] {
        QFile f(keep);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }(), "files beside the folder stay as they were");

    platform::ProgramRun run;
    run.program = QStringLiteral("cpio");
    run.args = {QStringLiteral("-t"), QStringLiteral("-H"), r.format};
    run.workFolder = fuzz::scratch();
    run.stdinFile = path;
    run.timeoutMs = 20000;
    const platform::Result<platform::ProgramOutcome> listed = platform::runProgram(run);
    if (!listed || listed->timedOut)
        fuzz::fail("cpio could not list the archive");
    if (listed->exitCode != 0)
        return 0; // cpio refuses it too; nothing is extracted
    QStringList names = QString::fromUtf8(listed->out).split(QLatin1Char('\n'));
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    fuzz::check(names == r.members, "cpio lists exactly the checked members",
                r.members.join(QLatin1Char('|')) + QStringLiteral(" / cpio: ") + names.join(QLatin1Char('|')));
    return 0;
}
