#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

// The editor's own settings file (platform::openEditorSettings): on Linux
// $XDG_CONFIG_HOME/Kestovan/ThemeEditor.conf, on Windows
// %APPDATA%\Kestovan\ThemeEditor.ini.

// Password of the add-on catalogue archive (default A9F3E6C0B5E1).
QString resArchivePassword();

// The language of the program's texts: key Language, such as "en"; empty (the
// default) keeps the Chinese texts the program is written in.
QString language();

// The kit's boot loader file (GRUB4DOS grldr) the boot preview boots with:
// key BootLoader, a path; empty (the default) when not set.
QString bootLoader();

// Typeface aliases: a face name as the kit's files spell it (such as 黑体)
// mapped to installed family names to try in order. Defaults are built in; the
// settings file's [FontAliases] group adds to and overrides them.
QMap<QString, QStringList> fontAliases();

} // namespace platform
