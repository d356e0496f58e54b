/*
 * Reads the editor's settings on demand: each call opens them anew and keeps nothing between
 * calls. A missing key gives a built-in default or an empty text, so callers need no separate test
 * for its presence.
 */
#include "core/platform/Settings.h"

#include "core/platform/Paths.h"

#include <QSettings>

namespace platform {


// The default applies only when the key is absent; a key present with no text gives an empty
// password. Blanks at the ends are kept, unlike in the other texts read here.
QString resArchivePassword()
{
    const std::unique_ptr<QSettings> settings = openEditorSettings();
    QSettings& s = *settings;
    return s.value(QStringLiteral("ResArchivePassword"), QStringLiteral("A9F3E6C0B5E1")).toString();
}

QString language()
{
    const std::unique_ptr<QSettings> settings = openEditorSettings();
    QSettings& s = *settings;
    return s.value(QStringLiteral("Language")).toString().trimmed();
}

QString bootLoader()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestovan"), QStringLiteral("ThemeEditor"));
    return s.value(QStringLiteral("BootLoader")).toString().trimmed();
}

// Starts from the built-in map and lays the user's entries over it. The Chinese and English names
// of a face are separate keys sharing one list.
QMap<QString, QStringList> fontAliases()
{
    const QStringList hei{QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Source Han Sans SC"), QStringLiteral("Droid Sans Fallback")};
    const QStringList song{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                           QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList kai{QStringLiteral("AR PL UKai CN"), QStringLiteral("WenQuanYi Zen Hei")};
    QMap<QString, QStringList> map{
        {QStringLiteral("黑体"), hei},
        {QStringLiteral("SimHei"), hei},
        {QStringLiteral("微软雅黑"), hei},
        {QStringLiteral("Microsoft YaHei"), hei},
        {QStringLiteral("宋体"), song},
        {QStringLiteral("SimSun"), song},
        {QStringLiteral("新宋体"), song},
        {QStringLiteral("楷体"), kai},
        {QStringLiteral("KaiTi"), kai},
        {QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
    };
    const std::unique_ptr<QSettings> settings = openEditorSettings();
    QSettings& s = *settings;
    s.beginGroup(QStringLiteral("FontAliases"));
    // insert replaces the whole list of a key: an entry for SimHei drops its built-in aliases but
    // leaves those of 黑体 alone. A single name becomes a list of one.
    for (const QString& key : s.childKeys())
        map.insert(key, s.value(key).toStringList());
    s.endGroup();
    return map;
}

} // namespace platform
