#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// ISO 9660 images with an El Torito boot entry, made in memory: the boot
// discs of the boot preview and the boot check. Every file and folder has
// a Rock Ridge name (its own name, letter case and all, as boot loaders and
// systems show it) beside a short upper-case ISO 9660 name.
namespace boot {

struct IsoFile {
    QString path;    // on the disc, folders separated by "/" ("/boot/kestovan/message")
    QByteArray data;
};

// The El Torito boot entry: a no-emulation image, loaded by the firmware.
struct IsoBoot {
    QString path;              // one of the image's files
    quint16 loadSectors = 4;   // 512-byte sectors the firmware loads
    // A boot information table written into the image's bytes 8 to 23
    // (the primary volume descriptor's sector, the image's own sector, its
    // length and a checksum of its bytes from 64 on): loaders that read the
    // rest of themselves from the disc (isolinux) need it.
    bool infoTable = false;
};

// The whole image. A failure when two files share a path, a path names a
// file and a folder at once, a name is too long, or the boot file is not
// one of the files.
platform::Result<QByteArray> buildIsoImage(const QList<IsoFile>& files, const IsoBoot& boot,
                                           const QDateTime& made = QDateTime::currentDateTimeUtc());

} // namespace boot
