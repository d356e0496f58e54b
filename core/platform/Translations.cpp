#include "core/platform/Translations.h"

#include "core/platform/Log.h"
#include "core/platform/Settings.h"
#include "core/platform/WindowSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace platform {

namespace {

// Qt's own texts (its font, colour and file dialogs, the standard buttons)
// in the program's language: qtbase_<language>.qm from the folders Qt's
// translations are installed in. "zh_CN" while the program speaks Chinese;
// none for English, Qt's own language.
std::unique_ptr<QTranslator> loadQtTranslation(const QString& language)
{
    if (language.startsWith(QLatin1String("en")))
        return {};
    const QString file = QStringLiteral("qtbase_%1.qm").arg(language);
    const QStringList folders = qtTranslationFolders();
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (QFile::exists(QDir(folder).filePath(file)) && translator->load(QDir(folder).filePath(file)))
            return translator;
    }
    qCWarning(lcTrace, "Qt's translation %s is in none of %s; Qt's dialogs stay English", qUtf8Printable(file),
              qUtf8Printable(folders.join(QStringLiteral(", "))));
    return {};
}

// The program's own translation for a language other than Chinese.
std::unique_ptr<QTranslator> loadProgramTranslation(const QString& language)
{
    auto translator = std::make_unique<QTranslator>();
    // "en_US" or "en-GB" fall back to "en".
    QString file = QStringLiteral(":/i18n/kestovan_%1.qm").arg(language);
    const QString base = language.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0);
    if (!QFile::exists(file))
        file = QStringLiteral(":/i18n/kestovan_%1.qm").arg(base);
    if (!QFile::exists(file) || !translator->load(file)) {
        qCWarning(lcTrace, "no translation for Language=%s; the Chinese texts stay", qUtf8Printable(language));
        return {};
    }
    return translator;
}

} // namespace

QString installTranslations()
{
    static std::unique_ptr<QTranslator> installed;
    static std::unique_ptr<QTranslator> installedQt;
    for (std::unique_ptr<QTranslator>* held : {&installed, &installedQt}) {
        if (*held) {
            QCoreApplication::removeTranslator(held->get());
            held->reset();
        }
    }
    const QString language = platform::language().toLower();
    std::unique_ptr<QTranslator> translator;
    if (!language.isEmpty() && !language.startsWith(QLatin1String("zh")))
        translator = loadProgramTranslation(language);
    // Qt speaks the language the program's texts are shown in.
    const QString shown =
        translator ? language.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0) : QStringLiteral("zh_CN");
    std::unique_ptr<QTranslator> qtTranslator = loadQtTranslation(shown);
    if (qtTranslator && QCoreApplication::installTranslator(qtTranslator.get()))
        installedQt = std::move(qtTranslator);
    if (!translator || !QCoreApplication::installTranslator(translator.get()))
        return {};
    installed = std::move(translator);
    return language;
}

} // namespace platform
