#include "tools/samplekit/KitTools.h"

#include "core/platform/Fonts.h"
#include "core/platform/Process.h"
#include "core/platform/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace samplekit {

QString findProgram(const QString& name)
{
    return platform::findProgram(name);
}

platform::Result<QByteArray> runProgram(const QString& program, const QStringList& args, const QString& workDir,
                                        const QByteArray& stdinData, const QString& stdoutFile)
{
    const QString name = QFileInfo(program).fileName();
    platform::ProgramRun run;
    run.program = program;
    run.args = args;
    run.workFolder = workDir;
    run.stdinData = stdinData;
    run.stdoutFile = stdoutFile;
    // Generous: building a large bitmap font on a busy machine takes a while.
    run.timeoutMs = 10 * 60 * 1000;
    run.maxOutput = 64 << 20;
    const platform::Result<platform::ProgramOutcome> r = platform::runProgram(run);
    if (!r)
        return platform::fail(r.error());
    if (r->timedOut)
        return platform::fail(QStringLiteral("%1 did not finish").arg(name));
    if (r->exitCode != 0) {
        QString detail = QString::fromLocal8Bit(r->err).trimmed();
        if (detail.isEmpty())
            detail = QString::fromLocal8Bit(r->out).trimmed();
        QString error = QStringLiteral("%1 failed with exit code %2").arg(name).arg(r->exitCode);
        if (!detail.isEmpty())
            error += QStringLiteral(": ") + detail;
        return platform::fail(error);
    }
    return r->out;
}

namespace {

// The installed font files that hold a face of one family, one whose name
// says regular first (a family in several files, one per weight).
QStringList filesOfFamily(const QString& family)
{
    QStringList files;
    for (const platform::FontFileInfo& info : platform::installedFontFiles()) {
        const QStringList names = info.faceNames.split(QLatin1Char('&'));
        if (!names.contains(family, Qt::CaseInsensitive))
            continue;
        if (info.fileName.contains(QLatin1String("regular"), Qt::CaseInsensitive))
            files.prepend(info.path);
        else
            files.append(info.path);
    }
    return files;
}

} // namespace

platform::Result<FoundFontFile> findHeiFontFile()
{
    const QStringList families = platform::fontAliases().value(QStringLiteral("黑体"));
    for (const QString& family : families) {
        for (const QString& path : filesOfFamily(family)) {
            const QFileInfo info(path);
            if (!info.isFile())
                continue;
            return FoundFontFile{info.absolutePath(), info.fileName(), faceIndexOf(path, family)};
        }
    }
    return platform::fail(
        QStringLiteral("no installed CJK Hei font was found (tried %1; Debian package: fonts-wqy-zenhei)")
            .arg(families.join(QStringLiteral(", "))));
}

} // namespace samplekit
