// The member-header check run before cpio may extract a theme archive. An
// accepted archive has only safe member names, and the installed cpio lists
// exactly the members the check saw (or refuses the archive): what cpio
// extracts is what was checked.
#include "FuzzSupport.h"

#include "core/formats/CpioArchive.h"
#include "core/platform/Process.h"

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeScratch(QStringLiteral("MSG"), fuzz::bytesOf(data, size));
    const platform::Result<CpioInspection> inspected = InspectCpioArchive(path);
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

    platform::ProgramRun run;
    run.program = QStringLiteral("cpio");
    run.args = {QStringLiteral("-t"), QStringLiteral("-H"), r.format};
    run.workFolder = fuzz::scratch();
    run.stdinFile = path;
    run.timeoutMs = 20000;
    const platform::Result<platform::ProgramOutcome> listed = platform::RunProgram(run);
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
