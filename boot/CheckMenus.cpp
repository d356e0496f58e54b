#include "boot/CheckMenus.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace boot {

QByteArray menuInGbk(const QByteArray& utf8)
{
    QStringEncoder gbk("GB18030");
    return gbk.encode(QString::fromUtf8(utf8));
}

QByteArray menuFromGbk(const QByteArray& gbk)
{
    QStringDecoder decoder("GB18030");
    return QString(decoder.decode(gbk)).toUtf8();
}

QByteArray menuWithTitles(const QByteArray& menu, const QList<QByteArray>& titles)
{
    QList<QByteArray> lines = menu.split('\n');
    qsizetype next = 0;
    for (QByteArray& line : lines) {
        if (line.startsWith("title ") && next < titles.size())
            line = "title " + titles[next++] + (line.endsWith('\r') ? "\r" : "");
    }
    return lines.join('\n');
}

QByteArray menuOfLength(int count, int defaultEntry)
{
    QByteArray m = "timeout 5\r\ndefault " + QByteArray::number(defaultEntry) + "\r\ngfxmenu /boot/kestovan/message\r\n";
    for (int i = 1; i <= count; ++i)
        m += QStringLiteral("\r\ntitle 【%1】运行 工具 %2\r\nreboot\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(i).toUtf8();
    return m;
}

QList<CheckMenu> checkMenus()
{
    return {
        {"SampleKit", {}},
        {"GbkMenu", menuInGbk},
        {"DefaultEntry3", [](const QByteArray& m) { return QByteArray(m).replace("default 0", "default 3"); }},
        // A default the menu does not have: GRUB4DOS selects the first entry.
        {"DefaultBeyondTheMenu", [](const QByteArray& m) { return QByteArray(m).replace("default 0", "default 40"); }},
        // The screen shows a window of the entries, with marks above and below.
        {"ThirtyTitles", [](const QByteArray&) { return menuOfLength(30, 19); }},
        {"TitleWiderThanTheScreen",
         [](const QByteArray& m) {
             // The first entry, selected: its band is cut at the screen's edge too.
             return menuWithTitles(m, {"【01】运行 硬盘分区与数据恢复工具、内存检测、系统备份还原、密码清除、"
                                       "引导修复、坏道检测与屏蔽工具集合（全功能版）"});
         }},
        // An emoji, a letter of Old Cyrillic and a rare hanzi (U+4DAE).
        {"TitleWithCharactersTheFontLacks",
         [](const QByteArray& m) { return menuWithTitles(m, {"【01】运行 Kestovan 😀 Win10PE ꙮ 精简版 䶮"}); }},
    };
}

} // namespace boot
