#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace samplekit {

// One add-on item of the sample catalogue.
struct KitItem {
    QString name;    // section name in Config.ini and key in MYSET
    QString picture; // path of its picture inside the archive
    bool show;
    bool selected;   // factory selection ("sel")
    QString images;  // value of "img"
    int hue;         // colour of its picture
};

QList<KitItem> kitItems();

// The menu title the editor shows by default; painted into the theme's back.jpg.
QString defaultTitle();

// The GRUB4DOS menu (MENU.LST and gfba): six Chinese titles, timeout 5,
// default 0. UTF-8 without byte-order mark, CR LF line ends.
QByteArray menuText();

// gfxboot.cfg with its [Config] section laid out for an 800 x 600 screen.
QByteArray gfxbootConfig();

// Config.ini of Res.7z: [Config] show=1 and one section per item.
QByteArray catalogueIni(const QList<KitItem>& items);

// MYSET: [Kestovan] with one key per item, "1" or "0" (the factory selection).
QByteArray mySet(const QList<KitItem>& items);

} // namespace samplekit
