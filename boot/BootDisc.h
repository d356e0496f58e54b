#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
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
    QString uefiFirmware; // OVMF.fd, for booting in UEFI mode; empty when there is none
    // What is missing, each as "name (Debian package: pkg)".
    QStringList missing;
    bool ok() const { return missing.isEmpty(); }
    // QEMU, all a boot with a loader file of the kit needs.
    bool canBootLoader() const { return !qemu.isEmpty(); }
    QStringList missingForLoader() const;
    // QEMU and the UEFI firmware, all a UEFI boot of a disc needs.
    bool canBootUefi() const { return !qemu.isEmpty() && !uefiFirmware.isEmpty(); }
    QStringList missingForUefi() const;
};

// Looks QEMU up in the folder "qemu" beside this program (where the Windows
// package puts it), then beside it and on PATH; isolinux's boot files in the
// places Debian puts them (KESTOVAN_SYSLINUX_DIR and KESTOVAN_ISOLINUX_DIR,
// when set, first); the UEFI firmware OVMF.fd (KESTOVAN_OVMF when set, then
// the folder "qemu" beside this program, then where Debian's ovmf puts it).
// A missing firmware is not counted in missing: only a UEFI boot needs it.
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

// The UEFI half of a boot disc: the FAT image holding GRUB2 as
// EFI/BOOT/BOOTX64.EFI (the El Torito EFI entry), the GRUB2 menu it runs,
// and the GRUB2 theme folder. The loader finds the disc by the marker file.
struct UefiDiscParts {
    QString efiImage;      // efiboot.img; empty: the disc boots in BIOS mode only
    QByteArray grubConfig; // /boot/grub/grub.cfg
    QString themeDir;      // its files go to /boot/grub/themes/kestovan/; empty: none
};
// Where the UEFI parts lie on the disc.
inline constexpr char kGrubFolderOnDisc[] = "/boot/grub";
inline constexpr char kGrubMarkerOnDisc[] = "/boot/grub/kestovan.mark";
inline constexpr char kGrubThemeOnDisc[] = "/boot/grub/themes/kestovan";

// Writes a GRUB4DOS boot disc image: grldr as the no-emulation boot image,
// the menu bytes as /menu.lst and the theme archive at the path its gfxmenu
// line names. With uefi.efiImage given the disc boots in UEFI mode too: a
// second El Torito entry for the FAT image, with /boot/grub/grub.cfg, the
// marker file /boot/grub/kestovan.mark, the image as /boot/grub/efiboot.img
// and the theme folder's files. A failure when something cannot be read or
// written, or the menu names no archive.
platform::Result<void> makeGrub4dosDisc(const BootTools& tools, const QString& grldr, const QString& archivePath,
                                        const QByteArray& menu, const QString& isoPath,
                                        const UefiDiscParts& uefi = {});

// The GRUB4DOS grldr shipped with this program: beside it (the Windows
// package, the build folder), else in its data folder
// (../share/kestovan-theme, the Debian package). Empty when there is none.
QString bundledLoader();

// The GRUB2 UEFI loader's FAT image (efiboot.img) shipped with this program,
// looked for as grldr is. Empty when there is none.
QString bundledUefiImage();

// The kit's own boot loader for the boot preview of the kit in kitDir: the
// file setting names (the settings file's BootLoader=) when it is one, else
// grldr at the root of the file system that holds the kit folder (a mounted
// boot stick; the name matched without regard to letter case). Empty when
// there is neither: the preview then boots with isolinux.
QString findKitLoader(const QString& kitDir, const QString& setting);

// The background picture a GRUB2 theme folder's theme.txt names
// (desktop-image), read as GRUB draws it; a null image when it names none or
// the picture cannot be read.
QImage grubThemeBackground(const QString& themeDir);

// The place (left, top, width, height) of the first component of a kind
// ("boot_menu", "label", "progress_bar") in a GRUB2 theme folder's
// theme.txt; a null rectangle when there is none.
QRect grubThemeComponent(const QString& themeDir, const QString& kind);

// Whether the frame shows the GRUB2 theme's countdown: the theme's seconds
// label (seconds, from grubThemeComponent) drawn over the background. GRUB
// fills its countdown bar as the seconds pass, so the first such frame shows
// the seconds at their start and the bar not yet drawn.
bool showsGrubCountdown(const QImage& frame, const QImage& background, const QRect& seconds);

// Whether a screen shows the GRUB2 theme whose background is given: its top
// rows, where the theme draws nothing over the background, are the
// background's pixels. Tells GRUB's themed menu from the firmware's screens
// and from GRUB's text menu.
bool showsGrubTheme(const QImage& frame, const QImage& background, int rows = 40);

// The kit's GRUB2 menu for its UEFI boot: Custom/grub.cfg, else grub.cfg in
// the kit folder (names matched without regard to letter case). Empty when
// there is none.
QString findGrubConfig(const QString& kitDir);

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
