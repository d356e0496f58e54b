#include "tools/samplekit/KitTools.h"

#include "core/platform/Process.h"
#include "core/platform/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

namespace samplekit {

QString findProgram(const QString& name)
{
    return platform::FindProgram(name);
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
    const platform::Result<platform::ProgramOutcome> r = platform::RunProgram(run);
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

// Font files fontconfig knows for one family, regular style preferred.
QStringList filesOfFamily(const QString& family)
{
    QStringList files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_STYLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            const QString path = QString::fromUtf8(reinterpret_cast<const char*>(file));
            FcChar8* style = nullptr;
            const bool regular = FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch && style
                && QString::fromUtf8(reinterpret_cast<const char*>(style)).compare(QLatin1String("Regular"),
                                                                                  Qt::CaseInsensitive)
                       == 0;
            if (!files.contains(path)) {
                if (regular)
                    files.prepend(path);
                else
                    files.append(path);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

} // namespace

platform::Result<FoundFontFile> findHeiFontFile()
{
    if (!FcInit())
        return platform::fail(QStringLiteral("fontconfig could not be initialised"));
    const QStringList families = platform::fontAliases().value(QStringLiteral("黑体"));
    for (const QString& family : families) {
        for (const QString& path : filesOfFamily(family)) {
            const QFileInfo info(path);
            if (!info.isFile())
                continue;
            return FoundFontFile{info.absolutePath(), info.fileName(), FaceIndexOf(path, family)};
        }
    }
    return platform::fail(
        QStringLiteral("no installed CJK Hei font was found (tried %1; Debian package: fonts-wqy-zenhei)")
            .arg(families.join(QStringLiteral(", "))));
}

} // namespace samplekit
