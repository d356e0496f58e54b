/*
 * Produces the sample kit's text files as UTF-8 bytes with CR LF line ends. Each one is put
 * together as a list of lines and passes through one helper that joins and encodes it. The
 * catalogue and the selection file are both generated from the item list the caller hands in, so
 * passing the same list to both keeps their names and selections in step.
 */
#include "tools/samplekit/KitTexts.h"

#include <QStringList>

namespace samplekit {

namespace {

// The join puts breaks only between lines, so one more is added to end the last. An empty string
// in the list becomes a blank line: "a", "" gives "a", CR LF, CR LF.
QByteArray crlf(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace

// Whether an item is shown and whether it is selected are independent: the fourth is hidden yet
// selected. Pictures are paths relative to the catalogue folder and must stay under pics/, the
// folder that is created and packed for them.
QList<KitItem> kitItems()
{
    return {
        {QStringLiteral("浏览器主页"), QStringLiteral("pics/item1.png"), true, true,
         QStringLiteral("home.ico,home_big.ico"), 205},
        {QStringLiteral("桌面快捷图标"), QStringLiteral("pics/item2.png"), true, true, QString(), 140},
        {QStringLiteral("装机必备软件"), QStringLiteral("pics/item3.png"), true, false, QStringLiteral("soft.ico"), 30},
        {QStringLiteral("开机加速优化"), QStringLiteral("pics/item4.png"), false, true, QString(), 275},
    };
}

QString defaultTitle()
{
    return QStringLiteral("Kestovan超级U盘装机工具");
}

// Title lines must begin with "title " exactly: the boot font's builder finds them by that prefix
// and adds the text after it to the characters of the font. In GRUB4DOS a mapping takes effect
// only after "map --hook", so the hook follows the map lines and comes before the chainloader.
// "default 0" counts from zero and picks the first title.
QByteArray menuText()
{
    return crlf({
        QStringLiteral("color white/cyan black/light-gray"),
        QStringLiteral("timeout 5"),
        QStringLiteral("default 0"),
        QStringLiteral("gfxmenu /boot/kestovan/message"),
        QString(),
        QStringLiteral("title 【01】运行 Kestovan Win10PE 精简版（新机型）"),
        QStringLiteral("find --set-root /boot/kestovan/w10pe.iso"),
        QStringLiteral("map /boot/kestovan/w10pe.iso (0xff)"),
        QStringLiteral("map --hook"),
        QStringLiteral("chainloader (0xff)"),
        QString(),
        QStringLiteral("title 【02】运行 Kestovan Win2003PE 增强版（旧机型）"),
        QStringLiteral("find --set-root /boot/kestovan/w03pe.iso"),
        QStringLiteral("map /boot/kestovan/w03pe.iso (0xff)"),
        QStringLiteral("map --hook"),
        QStringLiteral("chainloader (0xff)"),
        QString(),
        QStringLiteral("title 【03】运行 硬盘分区与数据恢复工具"),
        QStringLiteral("find --set-root /boot/kestovan/disktool.img"),
        QStringLiteral("map --mem /boot/kestovan/disktool.img (fd0)"),
        QStringLiteral("map --hook"),
        QStringLiteral("chainloader (fd0)+1"),
        QStringLiteral("rootnoverify (fd0)"),
        QString(),
        QStringLiteral("title 【04】运行 内存检测工具"),
        QStringLiteral("find --set-root /boot/kestovan/memtest.bin"),
        QStringLiteral("kernel /boot/kestovan/memtest.bin"),
        QString(),
        QStringLiteral("title 【05】从本地硬盘启动系统"),
        QStringLiteral("map (hd1) (hd0)"),
        QStringLiteral("map (hd0) (hd1)"),
        QStringLiteral("map --hook"),
        QStringLiteral("rootnoverify (hd0)"),
        QStringLiteral("chainloader (hd0)+1"),
        QString(),
        QStringLiteral("title 【06】重新启动计算机"),
        QStringLiteral("reboot"),
    });
}

// The digits' x follows from the bar: 243 + 300 wide + 15 gap = 558. Moving or widening the bar
// means changing timeout_digit_x as well. The custom size matches the 800 x 600 background.
QByteArray gfxbootConfig()
{
    // The timeout bar's design place in the editor is client (244, 491),
    // that is theme (243, 440); its digits stand 15 pixels right of it.
    return crlf({
        QStringLiteral("[Config]"),
        QStringLiteral("menu_start_x=227"),
        QStringLiteral("menu_start_y=132"),
        QStringLiteral("menu_text_normal=0xFFFFFF"),
        QStringLiteral("menu_font=黑体"),
        QStringLiteral("Font_Color=0xFFFFFF"),
        QStringLiteral("font_size=12"),
        QStringLiteral("Water_x=640"),
        QStringLiteral("Water_y=560"),
        QStringLiteral("timeout_bar_x=243"),
        QStringLiteral("timeout_bar_Y=440"),
        QStringLiteral("timeout_bar_width=300"),
        QStringLiteral("timeout_bar_height=10"),
        QStringLiteral("custom_width=800"),
        QStringLiteral("custom_height=600"),
        QStringLiteral("timeout_digit_x=558"),
        QStringLiteral("timeout_digit_y=440"),
    });
}

// Names become section headings as they stand, without escaping, so they must not hold a line
// break or a closing bracket. An empty list still gives the [Config] section.
QByteArray catalogueIni(const QList<KitItem>& items)
{
    QStringList lines{QStringLiteral("[Config]"), QStringLiteral("show=1")};
    for (const KitItem& item : items) {
        // The + binds tighter than <<, so each << adds one whole line. The fourth kit item yields
        // a blank line, its heading, its png line, then "show=0", "sel=1" and "img=" with nothing
        // after it.
        lines << QString() << QLatin1Char('[') + item.name + QLatin1Char(']')
              << QStringLiteral("png=") + item.picture
              << QStringLiteral("show=") + (item.show ? QLatin1Char('1') : QLatin1Char('0'))
              << QStringLiteral("sel=") + (item.selected ? QLatin1Char('1') : QLatin1Char('0'))
              << QStringLiteral("img=") + item.images;
    }
    return crlf(lines);
}

// Hidden items get a key too, since only the selection is looked at: the fourth kit item is
// written with 1, the third with 0. A name must not contain "=", which separates key from value.
QByteArray mySet(const QList<KitItem>& items)
{
    QStringList lines{QStringLiteral("[Kestovan]")};
    for (const KitItem& item : items)
        lines << item.name + QLatin1Char('=') + (item.selected ? QLatin1Char('1') : QLatin1Char('0'));
    return crlf(lines);
}

} // namespace samplekit
