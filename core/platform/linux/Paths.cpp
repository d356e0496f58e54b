/*
 * Supplies the per-user data folder, the system font folder, temporary files and the editor's
 * settings store.
 */
#include "core/platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <unistd.h>

namespace platform {

QString userDataFolder()
{
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return withoutSlash(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return {};
    return withoutSlash(home) + QStringLiteral("/.local/share");
}

QString fontsFolder()
{
    return QStringLiteral("/usr/share/fonts");
}

QString makeUniqueTempFile(const QString& prefix, bool keep)
{
    const QString folder = tempFolder();
    // A slash in the prefix would move the file out of the temporary folder.
    if (folder.isEmpty() || prefix.contains(QLatin1Char('/')))
        return {};
    QByteArray tmpl = QFile::encodeName(folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // mkstemp creates the file and writes the chosen name into tmpl. Without keep the file is
    // removed again and only its name is returned.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return {};
    ::close(fd);
    if (!keep)
        ::unlink(tmpl.constData());
    return QFile::decodeName(tmpl);
}

std::unique_ptr<QSettings> openEditorSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestovan"),
                                       QStringLiteral("ThemeEditor"));
}

} // namespace platform
