#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Boot disc images that start a theme archive with its menu: the kit's own
// loader (GRUB4DOS, grldr as a no-emulation El Torito image, the menu file
// as /menu.lst and the archive where its gfxmenu line points), and as a
// second host isolinux with gfxboot.c32 reading the archive, one menu entry
// per title of the menu file. Used by the boot check, the boot preview and
// the boot benchmark.
namespace boot {

// The outside programs and boot files a boot needs.
struct BootTools {
    QString qemu;        // qemu-system-x86_64
    QString isolinuxBin; // isolinux.bin
    QString modulesDir;  // the folder of ldlinux.c32, libcom32.c32, libutil.c32, gfxboot.c32
    // What is missing, each as "name (Debian package: pkg)".
    QStringList missing;
    bool ok() const { return missing.isEmpty(); }
    // QEMU, all a boot with a loader file of the kit needs.
    bool canBootLoader() const { return !qemu.isEmpty(); }
    QStringList missingForLoader() const;
};

// Looks QEMU up in the folder "qemu" beside this program (where the Windows
// package puts it), then beside it and on PATH; isolinux's boot files in the
// places Debian puts them (KESTOVAN_SYSLINUX_DIR and KESTOVAN_ISOLINUX_DIR,
// when set, first).
BootTools findBootTools();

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
platform::Result<BootMenu> readBootMenu(const QString& menuPath);

// The isolinux.cfg that shows the menu through the archive "msg": one LABEL
// per title with the title as its MENU LABEL; choosing an entry reads this
// configuration again, so the boot screen comes back.
QByteArray isolinuxConfig(const BootMenu& menu);

// Writes the boot disc image isoPath from the theme archive and the menu:
// isolinux.bin as the no-emulation boot image with its boot information
// table, the modules, isolinux.cfg and the archive as "msg" in /isolinux. A
// failure when something is missing or cannot be read or written.
platform::Result<void> makeBootDisc(const BootTools& tools, const QString& archivePath, const BootMenu& menu,
                                    const QString& isoPath);

// The GRUB4DOS loader file (grldr) for the boot check and the tools: the
// environment variable KESTOVAN_GRLDR when set, else fallback (the build
// passes the one it knows). A failure naming both places when neither is a
// file.
platform::Result<QString> findGrldr(const QString& fallback);

// The theme archive's path on the boot disc, as the menu's first gfxmenu
// line of the global part names it: a device such as "(cd)" or "(hd0,0)" in
// front is dropped, the path starts with "/". A failure when the menu has no
// such line or its path cannot lie on a disc (a ".." part, no name).
platform::Result<QString> gfxmenuPath(const QByteArray& menu);

// The menu with every timeout line of its global part left out (with its
// line break), every other byte as it is: GRUB4DOS then shows the boot
// screen without a countdown, so the screen stands still. A timeout of 0
// would skip the boot screen altogether.
QByteArray menuWithoutCountdown(const QByteArray& menu);

// Writes a GRUB4DOS boot disc image: grldr as the no-emulation boot image,
// the menu bytes as /menu.lst and the theme archive at the path its gfxmenu
// line names. A failure when something cannot be read or written, or the
// menu names no archive.
platform::Result<void> makeGrub4dosDisc(const BootTools& tools, const QString& grldr, const QString& archivePath,
                                        const QByteArray& menu, const QString& isoPath);

// The GRUB4DOS grldr shipped with this program: beside it (the Windows
// package, the build folder), else in its data folder
// (../share/kestovan-theme, the Debian package). Empty when there is none.
QString bundledLoader();

// The kit's own boot loader for the boot preview of the kit in kitDir: the
// file setting names (the settings file's BootLoader=) when it is one, else
// grldr at the root of the file system that holds the kit folder (a mounted
// boot stick; the name matched without regard to letter case). Empty when
// there is neither: the preview then boots with isolinux.
QString findKitLoader(const QString& kitDir, const QString& setting);

// The files of a saved theme.
struct SavedTheme {
    QString archivePath;
    QString menuPath;
};

// The kit's last saved theme: Custom/MESSAGE (else msg.ok, else MSG) and
// Custom/MENU.LST (else MENU.LST), names matched without regard to letter
// case. A failure naming what is missing.
platform::Result<SavedTheme> findSavedTheme(const QString& kitDir);

} // namespace boot
