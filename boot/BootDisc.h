#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A boot disc image that starts a theme archive the way the kit's boot loader
// does: isolinux with gfxboot.c32 reading the archive, one menu entry per
// title of the menu file. Used by the boot check, the boot preview and the
// boot benchmark.
namespace boot {

// The outside programs and boot files a boot needs.
struct BootTools {
    QString qemu;        // qemu-system-x86_64
    QString xorriso;
    QString isolinuxBin; // isolinux.bin
    QString modulesDir;  // the folder of ldlinux.c32, libcom32.c32, libutil.c32, gfxboot.c32
    // What is missing, each as "name (Debian package: pkg)".
    QStringList missing;
    bool ok() const { return missing.isEmpty(); }
};

// Looks the programs up on PATH and the boot files in the places Debian puts
// them (KESTOVAN_SYSLINUX_DIR and KESTOVAN_ISOLINUX_DIR, when set, first).
BootTools FindBootTools();

// The menu the boot screen shows: the titles in order, the default entry and
// the countdown.
struct BootMenu {
    QStringList titles;
    int defaultEntry = 0;   // 0-based
    int timeoutSeconds = 0; // 0: no countdown, the timeout bar stays whole
};

// The titles, default entry and timeout of a menu file (MENU.LST) as the boot
// loader reads them. A failure when the file cannot be read or holds no
// title.
platform::Result<BootMenu> ReadBootMenu(const QString& menuPath);

// The isolinux.cfg that shows the menu through the archive "msg": one LABEL
// per title with the title as its MENU LABEL; choosing an entry reads this
// configuration again, so the boot screen comes back.
QByteArray IsolinuxConfig(const BootMenu& menu);

// Writes the boot disc image isoPath (through a staging folder beside it)
// from the theme archive and the menu. A failure (xorriso's own text
// included) when something is missing or fails.
platform::Result<void> MakeBootDisc(const BootTools& tools, const QString& archivePath, const BootMenu& menu,
                                    const QString& isoPath);

// The files of a saved theme.
struct SavedTheme {
    QString archivePath;
    QString menuPath;
};

// The kit's last saved theme: Custom/MESSAGE (else msg.ok, else MSG) and
// Custom/MENU.LST (else MENU.LST), names matched without regard to letter
// case. A failure naming what is missing.
platform::Result<SavedTheme> FindSavedTheme(const QString& kitDir);

} // namespace boot
