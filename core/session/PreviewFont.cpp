/*
 * Keeps finished boot fonts in a folder under names hashed from the build's inputs, so an existing
 * file answers a request at once. A request with no finished file is started on a worker thread,
 * or waits in a single slot while another build runs. When a build ends, onFinished starts the
 * waiting request and reports the ended one only if it is still the newest. The worker gets copies
 * of the folder and the request, so the builder's members stay with the thread that owns it.
 */
#include "core/session/PreviewFont.h"
#include "core/platform/Paths.h"

#include "core/platform/AtomicFile.h"
#include "core/session/Workspace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

QString previewFontName(const FoundFontFile& font, double size, bool bold, const QString& titles)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    // "fit": the characters are fitted to the boot loader's reach.
    h.addData(QStringLiteral("fit\n%1/%2\n%3\n%4\n%5\n")
                  .arg(font.folder, font.fileName, fontToolSize(size))
                  .arg(bold ? 1 : 0)
                  .arg(font.faceIndex)
                  .toUtf8());
    // The titles go in last, so line breaks inside them cannot be mistaken for the end of another
    // field.
    h.addData(titles.toUtf8());
    return QString::fromLatin1(h.result().toHex()) + QStringLiteral(".fnt");
}

QString findPreviewFont(const QString& folder, const FoundFontFile& font, const PreviewFontRequest& request)
{
    if (folder.isEmpty() || font.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + previewFontName(font, request.size, request.bold, request.titles);
    return QFileInfo(path).isFile() ? path : QString();
}

QString findPreviewFont(const QString& folder, const PreviewFontRequest& request)
{
    if (request.face.isEmpty())
        return {};
    return findPreviewFont(folder, findFontFile(request.face), request);
}

platform::Result<QString> buildPreviewFont(const QString& folder, const PreviewFontRequest& request)
{
    const FoundFontFile font = findFontFile(request.face);
    if (font.isEmpty())
        return platform::fail(QCoreApplication::translate("PreviewFont", "已安装的字体中没有 %1").arg(request.face));
    const QString name = previewFontName(font, request.size, request.bold, request.titles);
    const QString target = folder + QLatin1Char('/') + name;
    // A file under the final name has already passed checkBootFont, so it is returned without
    // another build.
    if (QFileInfo(target).isFile())
        return target;
    const platform::Result<BuiltBootFont> built = buildMenuBootFont(font, request.size, request.bold, request.titles);
    if (!built)
        return platform::fail(built.error());
    // Written beside under a name of this build only, checked, then renamed:
    // a font under the final name is always whole.
    const QString work = target + QStringLiteral(".work");
    if (!QDir().mkpath(folder))
        return platform::fail(QCoreApplication::translate("PreviewFont", "无法创建文件夹 %1").arg(platform::displayPath(folder)));
    if (const platform::Result<void> written = platform::writeFileAtomic(work, built->bytes, false); !written)
        return platform::fail(written.error());
    // The characters given up for reach, when any, beside the font (the
    // save names them).
    if (!built->leftOut.isEmpty()) {
        // One hexadecimal code per line: U+4E00 is written as "4e00". The list is stored before
        // the font is renamed, so a font under its final name already has its list beside it.
        QByteArray left;
        for (const char32_t c : built->leftOut)
            left += QByteArray::number(uint(c), 16) + '\n';
        if (const platform::Result<void> written =
                platform::writeFileAtomic(target + QStringLiteral(".left"), left, false);
            !written)
            return platform::fail(written.error());
    }
    platform::Result<QString> result = target;
    if (const platform::Result<void> checked = checkBootFont(work); !checked)
        result = platform::fail(checked.error());
    else if (!QFile::rename(work, target))
        result = platform::fail(QCoreApplication::translate("PreviewFont", "无法把字体移到 %1").arg(platform::displayPath(target)));
    // After a successful rename this finds nothing; after a failed check or rename it clears the
    // working file.
    QFile::remove(work);
    return result;
}

QList<char32_t> previewFontLeftOut(const QString& fontPath)
{
    QList<char32_t> out;
    const platform::Result<QByteArray> bytes = platform::readWholeFile(fontPath + QStringLiteral(".left"), 1 << 20);
    if (!bytes)
        return out;
    // The piece after the last line break is empty, does not parse as a number and is skipped.
    for (const QByteArray& line : bytes->split('\n')) {
        bool ok = false;
        const uint c = line.trimmed().toUInt(&ok, 16);
        if (ok)
            out.append(char32_t(c));
    }
    return out;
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
    // Recorded even when the font is found below: an older build still running then no longer
    // equals the newest request and ends without a signal.
    m_newest = r;
    const QString built = findPreviewFont(m_folder, r);
    if (!built.isEmpty()) {
        m_hasPending = false;
        return built;
    }
    if (m_watcher.isRunning()) {
        // Example: A runs, B waits and A is asked for again. B is dropped, and A is reported when
        // it ends.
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
    // Cleared before waiting, so the onFinished call that follows the build finds no request to
    // start.
    m_hasPending = false;
    m_watcher.waitForFinished();
}

void PreviewFontBuilder::start(const PreviewFontRequest& r)
{
    m_running = r;
    QDir().mkpath(m_folder);
    const QString folder = m_folder;
    m_watcher.setFuture(QtConcurrent::run([folder, r] {
        const platform::Result<QString> built = buildPreviewFont(folder, r);
        return built ? qMakePair(*built, QString()) : qMakePair(QString(), built.error());
    }));
}

void PreviewFontBuilder::onFinished()
{
    const QPair<QString, QString> result = m_watcher.result();
    // Compared before start, which overwrites m_running with the waiting request.
    const bool newest = m_running == m_newest;
    if (m_hasPending) {
        m_hasPending = false;
        start(m_pending);
    }
    if (newest)
        emit finished(result.first, result.second);
}
