#include "core/platform/Translations.h"

#include "core/platform/Log.h"
#include "core/platform/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace platform {

QString InstallTranslations()
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString language = platform::language().toLower();
    if (language.isEmpty() || language.startsWith(QLatin1String("zh")))
        return {};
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
    if (!QCoreApplication::installTranslator(translator.get()))
        return {};
    installed = std::move(translator);
    return language;
}

} // namespace platform
