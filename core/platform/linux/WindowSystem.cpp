#include "core/platform/WindowSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

const char* const kRemedyDisplay =
    "start it from a desktop session, or under a virtual display: xvfb-run kestovan-theme";

void say(const QString& text)
{
    const QString line = QStringLiteral("kestovan-theme: ") + text + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stderr);
}

// The value given to a Qt option such as "-platform" or "--display".
QByteArray optionValue(int argc, char** argv, const char* name)
{
    QByteArray value;
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray arg(argv[i]);
        if (arg.startsWith("--"))
            arg.remove(0, 1);
        if (arg == QByteArray("-") + name)
            value = argv[i + 1];
    }
    return value;
}

// The platform names QGuiApplication tries, in its order: "-platform", else
// QT_QPA_PLATFORM (a ";" list, each name with optional ":" arguments), else
// Wayland in a Wayland session and X11. Taking every name it may try keeps
// the check from refusing a start Qt would manage.
QStringList requestedPlatforms(int argc, char** argv)
{
    QByteArray requested = optionValue(argc, argv, "platform");
    if (requested.isEmpty())
        requested = qgetenv("QT_QPA_PLATFORM");
    QStringList names;
    if (requested.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
            names << QStringLiteral("wayland");
        names << QStringLiteral("xcb");
        return names;
    }
    for (const QByteArray& part : requested.split(';')) {
        const QByteArray name = part.split(':').first().trimmed();
        if (!name.isEmpty())
            names << QString::fromLocal8Bit(name);
    }
    return names;
}

// Whether the window system a platform talks to can be reached: X11 needs a
// display name, Wayland a compositor socket; the others (offscreen, vnc,
// eglfs, ...) need neither.
bool displayNamed(const QString& platform, int argc, char** argv)
{
    if (platform == QLatin1String("xcb"))
        return !qEnvironmentVariableIsEmpty("DISPLAY") || !optionValue(argc, argv, "display").isEmpty();
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return true;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
    }
    return true;
}

// The folders Qt looks in for platform plugins.
QStringList platformPluginFolders()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    QStringList roots{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    roots += qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    roots << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString& root : roots)
        if (!root.isEmpty())
            folders << root + QStringLiteral("/platforms");
    folders.removeDuplicates();
    return folders;
}

// The Debian package that ships a platform plugin.
QString packageOf(const QString& platform)
{
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("qt6-wayland");
    if (platform == QLatin1String("vnc"))
        return QStringLiteral("qt6-qpa-plugins");
    static const QStringList inGui{QStringLiteral("xcb"),   QStringLiteral("offscreen"),   QStringLiteral("minimal"),
                                   QStringLiteral("eglfs"), QStringLiteral("minimalegl"), QStringLiteral("linuxfb"),
                                   QStringLiteral("vkkhrdisplay")};
    return inGui.contains(platform) ? QStringLiteral("libqt6gui6") : QString();
}

struct PluginSearch {
    bool loaded = false;
    QString loadError; // found but not loadable
    QStringList available;
};

// Looks for the plugin by the keys in its metadata (read without loading it)
// and loads the one found, so that a missing library it needs shows here.
PluginSearch findPlatformPlugin(const QString& platform, const QStringList& folders)
{
    PluginSearch result;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
            QPluginLoader loader(dir.filePath(file));
            const QJsonArray keys =
                loader.metaData().value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            bool match = false;
            for (const auto& key : keys) {
                result.available << key.toString();
                match = match || key.toString().compare(platform, Qt::CaseInsensitive) == 0;
            }
            if (!match)
                continue;
            if (loader.load()) {
                result.loaded = true;
                return result;
            }
            result.loadError = loader.errorString();
        }
    }
    result.available.removeDuplicates();
    return result;
}

QString pluginProblem(const QString& platform, const PluginSearch& search, const QStringList& folders)
{
    const QString package = packageOf(platform);
    QString install;
    if (package.isEmpty())
        install = QStringLiteral("check QT_QPA_PLATFORM; the platforms installed are: %1")
                      .arg(search.available.isEmpty() ? QStringLiteral("none")
                                                      : search.available.join(QStringLiteral(", ")));
    else if (package == QLatin1String("libqt6gui6")) // linked by the program, so present but damaged
        install = QStringLiteral("reinstall the Debian package %1 (apt-get install --reinstall %1)").arg(package);
    else
        install = QStringLiteral("install the Debian package %1 (apt-get install %1)").arg(package);
    if (!search.loadError.isEmpty())
        return QStringLiteral("the Qt platform plugin \"%1\" cannot be loaded: %2 — %3")
            .arg(platform, search.loadError, install);
    QStringList looked;
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir())
            looked << folder;
    if (looked.isEmpty())
        looked << folders.value(0);
    return QStringLiteral("the Qt platform plugin \"%1\" is missing (looked in %2) — %3")
        .arg(platform, looked.join(QStringLiteral(", ")), install);
}

QtMessageHandler gQtHandler = nullptr;

// Qt's report of a platform that failed to start ends the process; the
// remedy follows it.
void addStartRemedy(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (gQtHandler)
        gQtHandler(type, context, message);
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        say(QStringLiteral("the window cannot be shown (DISPLAY=%1, WAYLAND_DISPLAY=%2, QT_QPA_PLATFORM=%3) — %4")
                .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                     qEnvironmentVariable("QT_QPA_PLATFORM"), QString::fromLatin1(kRemedyDisplay)));
    }
}

} // namespace

namespace platform {

bool checkWindowSystem(int argc, char** argv)
{
    gQtHandler = qInstallMessageHandler(addStartRemedy);

    const QStringList platforms = requestedPlatforms(argc, argv);
    const QStringList folders = platformPluginFolders();
    QString problem;
    for (const QString& platform : platforms) {
        if (!displayNamed(platform, argc, argv))
            continue;
        const PluginSearch search = findPlatformPlugin(platform, folders);
        if (search.loaded)
            return true;
        if (problem.isEmpty())
            problem = pluginProblem(platform, search, folders);
    }
    if (problem.isEmpty()) {
        say(QStringLiteral("no display found — ") + QString::fromLatin1(kRemedyDisplay));
        say(QStringLiteral("(DISPLAY=\"%1\", WAYLAND_DISPLAY=\"%2\"; platforms tried: %3)")
                .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                     platforms.join(QStringLiteral(", "))));
    } else {
        say(problem);
    }
    return false;
}

const char* headlessPlatform()
{
    return "offscreen";
}

} // namespace platform

namespace platform {

QStringList qtTranslationFolders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

// A terminal's program writes to the terminal it was started from as it is.
void attachParentConsole() {}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

} // namespace platform
