#!/bin/sh
# Makes the constant UEFI boot loader both packages ship, from Debian 12's
# grub-efi-amd64-bin (with grub-common, dosfstools and mtools):
#   BOOTX64.EFI  GRUB2 x86_64-efi, made by grub-mkimage with the configuration
#                below built in: it finds the boot disc (or stick) by the
#                marker file /boot/grub/kestovan.mark and runs
#                /boot/grub/grub.cfg from it, so one loader serves every save.
#   efiboot.img  a FAT12 image holding it as EFI/BOOT/BOOTX64.EFI, the image
#                of a boot disc's El Torito EFI entry.
# Rebuilding gives the same bytes: every time stamp is fixed and the FAT
# volume has a fixed serial number.
# usage: packaging/grub2/build-loader.sh [OUTDIR]   (default: this folder)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=${1:-$HERE}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
MODULES_DIR=${GRUB_MODULES_DIR:-/usr/lib/grub/x86_64-efi}

# What a themed menu needs (disc and stick file systems, the configuration
# and search commands, the graphical menu with PNG and JPEG pictures and PF2
# fonts, the firmware's video), then what a kit's UEFI menu entries commonly
# use: chain loading another EFI program, Linux kernels, ISO files through
# loopback, NTFS and exFAT sticks, regular expressions and probing in the
# menu's scripts, and the usual menu commands.
MODULES="
  part_gpt part_msdos fat iso9660 udf ntfs exfat ext2
  normal configfile search search_fs_file search_fs_uuid search_label
  echo test true sleep ls cat help reboot halt minicmd loadenv keystatus
  all_video efi_gop efi_uga video_bochs video_cirrus
  font gfxterm gfxterm_background gfxmenu png jpeg tga
  chain linux loopback regexp probe gzio xzio lzopio lsefi efifwsetup
"
for m in $MODULES; do
  if [ ! -f "$MODULES_DIR/$m.mod" ]; then
    echo "build-loader.sh: GRUB module $m is not in $MODULES_DIR (Debian package grub-efi-amd64-bin)" >&2
    exit 1
  fi
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/early.cfg" <<'CFG'
search --no-floppy --file --set=root /boot/grub/kestovan.mark
set prefix=($root)/boot/grub
configfile ($root)/boot/grub/grub.cfg
CFG

# shellcheck disable=SC2086
grub-mkimage -d "$MODULES_DIR" -O x86_64-efi -o "$WORK/BOOTX64.EFI" -p /boot/grub -c "$WORK/early.cfg" $MODULES

# 768 KB (1,536 sectors) while the loader fits, more when it grows.
KB=768
NEED=$(( $(stat -c %s "$WORK/BOOTX64.EFI") / 1024 + 64 ))
[ "$NEED" -gt "$KB" ] && KB=$NEED
# Fixed time stamps (2024-01-01 00:00 UTC) and serial number, and mkfs.fat's
# constants for everything else it would take from the clock or at random.
export TZ=UTC
mkdir -p "$WORK/tree/EFI/BOOT"
cp "$WORK/BOOTX64.EFI" "$WORK/tree/EFI/BOOT/BOOTX64.EFI"
touch -d @1704067200 "$WORK/tree/EFI/BOOT/BOOTX64.EFI" "$WORK/tree/EFI/BOOT" "$WORK/tree/EFI"
mkfs.fat --invariant -C -n KESTOVANEFI -i 4b564546 "$WORK/efiboot.img" "$KB" >/dev/null
MTOOLS_SKIP_CHECK=1 mcopy -s -m -i "$WORK/efiboot.img" "$WORK/tree/EFI" ::/

cp "$WORK/BOOTX64.EFI" "$WORK/efiboot.img" "$OUT/"
ls -l "$OUT/BOOTX64.EFI" "$OUT/efiboot.img"
sha256sum "$OUT/BOOTX64.EFI" "$OUT/efiboot.img"
