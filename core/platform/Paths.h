#pragma once
#include <QString>

#include <memory>

class QSettings;

namespace platform {

// The user's roaming data folder: on Linux $XDG_DATA_HOME, else
// $HOME/.local/share; on Windows the roaming application-data folder
// (%APPDATA%). No trailing separator; empty when it cannot be found.
QString userDataFolder();

// The folder for temporary files (honours TMPDIR on Linux; the system's
// temporary folder on Windows). No trailing separator.
QString tempFolder();

// The system fonts folder (/usr/share/fonts; the Windows fonts folder). No
// trailing separator.
QString fontsFolder();

// A unique new file in the temporary folder whose name starts with prefix,
// made by the system (mkstemp; GetTempFileName). The file is created to
// reserve the name and deleted again when keep is false. Empty when no name
// could be made.
QString makeUniqueTempFile(const QString& prefix, bool keep);

// The editor's own settings file: on Linux
// $XDG_CONFIG_HOME/Kestovan/ThemeEditor.conf (else ~/.config/...); on Windows
// an INI file in the roaming folder, %APPDATA%\Kestovan\ThemeEditor.ini.
std::unique_ptr<QSettings> openEditorSettings();

// A path as the system writes it, for messages to the user: backslashes on
// Windows (C:\Users\...), unchanged on Linux. Code keeps "/" inside.
QString displayPath(const QString& path);

// Appends "/" when the path does not end with one.
QString withSlash(const QString& path);

// Removes one trailing "/" (but keeps a bare "/").
QString withoutSlash(const QString& path);

} // namespace platform
