#pragma once
#include <QCoreApplication>
#include <QString>

namespace platform {

// The program is written with its Chinese texts; every text goes through
// Qt's translation (tr, QCoreApplication::translate). A translation is used
// only when the settings file asks for it (Language=en): then the compiled
// translation ":/i18n/kestovan_<language>.qm" is installed on the
// application. Without the key, or for a language without a translation, the
// Chinese texts stay. Qt's own texts (its dialogs and standard buttons)
// follow: Qt's Chinese translation (qtbase_zh_CN.qm from Qt's translations
// folder, see qtTranslationFolders) while the program speaks Chinese, none
// with Language=en. Callable again (tests switch languages); needs the
// application object. Returns the language installed, empty for Chinese.
QString installTranslations();

} // namespace platform
