#include "core/session/PreviewFont.h"

#include "core/platform/Process.h"
#include "core/session/Workspace.h"
#include "core/platform/uCommonFunction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr quint32 kFontToolTimeoutMs = 5 * 60 * 1000;

} // namespace

QString PreviewFontName(const FoundFontFile& font, double size, bool bold, const QString& titles)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QStringLiteral("%1/%2\n%3\n%4\n").arg(font.folder, font.fileName, FontToolSize(size)).arg(bold ? 1 : 0).toUtf8());
    h.addData(titles.toUtf8());
    return QString::fromLatin1(h.result().toHex()) + QStringLiteral(".fnt");
}

QString FindPreviewFont(const QString& folder, const FoundFontFile& font, const PreviewFontRequest& request)
{
    if (folder.isEmpty() || font.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + PreviewFontName(font, request.size, request.bold, request.titles);
    return QFileInfo(path).isFile() ? path : QString();
}

QString FindPreviewFont(const QString& folder, const PreviewFontRequest& request)
{
    if (request.face.isEmpty())
        return {};
    return FindPreviewFont(folder, FindFontFile(request.face), request);
}

platform::Result<QString> BuildPreviewFont(const QString& folder, const PreviewFontRequest& request)
{
    const FoundFontFile font = FindFontFile(request.face);
    if (font.isEmpty())
        return platform::fail(QStringLiteral("no installed font carries the face %1").arg(request.face));
    const QString name = PreviewFontName(font, request.size, request.bold, request.titles);
    const QString target = folder + QLatin1Char('/') + name;
    if (QFileInfo(target).isFile())
        return target;
    const QString program = platform::FindProgram(QStringLiteral("gfxboot-font"));
    if (program.isEmpty())
        return platform::fail(QStringLiteral("gfxboot-font is not installed"));
    // The tool reads the character list and the titles from its working
    // folder, one folder per font so builds never share files.
    const QString work = folder + QLatin1Char('/') + name + QStringLiteral(".work");
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        return platform::fail(QStringLiteral("cannot make the folder %1").arg(work));
    if (const platform::Result<void> chs = ExtractResourceToFile(QStringLiteral("chs"), work + QStringLiteral("/chs.txt"));
        !chs) {
        QDir(work).removeRecursively();
        return platform::fail(chs.error());
    }
    // A scratch file of this build only: written plainly, no flush to disk.
    QFile titles(work + QStringLiteral("/titles.txt"));
    if (!titles.open(QIODevice::WriteOnly) || titles.write(request.titles.toUtf8() + '\n') < 0 || !titles.flush()) {
        const QString why = QStringLiteral("cannot write %1: %2").arg(titles.fileName(), titles.errorString());
        titles.close();
        QDir(work).removeRecursively();
        return platform::fail(why);
    }
    titles.close();
    const QString output = QStringLiteral("16x16.fnt");
    platform::ProgramRun run =
        FontToolRun(program, font, request.size, request.bold, output, QStringLiteral("titles.txt"));
    run.workFolder = work;
    run.timeoutMs = kFontToolTimeoutMs;
    run.maxOutput = 64 * 1024;
    const platform::Result<platform::ProgramOutcome> out = platform::RunProgram(run);
    platform::Result<QString> result = target;
    if (!out) {
        result = platform::fail(out.error());
    } else if (!out->succeeded()) {
        result = platform::fail(
            QStringLiteral("gfxboot-font failed (exit %1): %2").arg(out->exitCode).arg(QString::fromUtf8(out->err)));
    } else if (const platform::Result<void> checked = CheckBootFont(work + QLatin1Char('/') + output); !checked) {
        result = platform::fail(checked.error());
    } else if (!QFile::rename(work + QLatin1Char('/') + output, target)) {
        result = platform::fail(QStringLiteral("cannot move the font to %1").arg(target));
    }
    QDir(work).removeRecursively();
    return result;
}

PreviewFontBuilder::PreviewFontBuilder(QObject* parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<QPair<QString, QString>>::finished, this, &PreviewFontBuilder::onFinished);
}

PreviewFontBuilder::~PreviewFontBuilder()
{
    waitForIdle();
}

QString PreviewFontBuilder::request(const PreviewFontRequest& r)
{
    if (r.face.isEmpty() || m_folder.isEmpty())
        return {};
    m_newest = r;
    const QString built = FindPreviewFont(m_folder, r);
    if (!built.isEmpty()) {
        m_hasPending = false;
        return built;
    }
    if (m_watcher.isRunning()) {
        if (!(m_running == r)) {
            m_pending = r; // replaces (cancels) any earlier waiting request
            m_hasPending = true;
        } else {
            m_hasPending = false;
        }
        return {};
    }
    start(r);
    return {};
}

bool PreviewFontBuilder::busy() const
{
    return m_watcher.isRunning() || m_hasPending;
}

void PreviewFontBuilder::waitForIdle()
{
    m_hasPending = false;
    m_watcher.waitForFinished();
}

void PreviewFontBuilder::start(const PreviewFontRequest& r)
{
    m_running = r;
    QDir().mkpath(m_folder);
    const QString folder = m_folder;
    m_watcher.setFuture(QtConcurrent::run([folder, r] {
        const platform::Result<QString> built = BuildPreviewFont(folder, r);
        return built ? qMakePair(*built, QString()) : qMakePair(QString(), built.error());
    }));
}

void PreviewFontBuilder::onFinished()
{
    const QPair<QString, QString> result = m_watcher.result();
    const bool newest = m_running == m_newest;
    if (m_hasPending) {
        m_hasPending = false;
        start(m_pending);
    }
    if (newest)
        emit finished(result.first, result.second);
}
