#!/usr/bin/env bash
# Builds the Debian package the way the README does, with scripts/package,
# in a build folder of its own under the results folder (or takes the one
# named by $KESTOVAN_DEB), checks its name, its dependencies against what the
# program really loads and runs, and its files; unpacks it with `dpkg -x` into
# a fresh folder, starts the installed program the way its menu entry does on
# a sample kit under Xvfb and checks the 946x640 window; makes a kit with the
# installed sample-kit maker and starts the installed editor on it with --kit
# as the README shows; checks --help, --version and a wrong --kit; checks the console
# messages for a start without a display or without the platform plugin; and
# checks `cmake --install` under an arbitrary prefix.
# Arguments: the editor, the sample-kit tool, a folder for the results.
set -euo pipefail
# A step that fails says which one, so a failure is never silent.
trap 'echo "package_install: line $LINENO failed: $BASH_COMMAND" >&2' ERR
app=$1; kit=$2; out=$3
build=$(cd "$(dirname "$app")" && pwd)
rm -rf "$out"; mkdir -p "$out"
ulimit -c 0 # Qt aborts on a display that cannot be opened: no core files
export LC_ALL=C.UTF-8

fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The Debian package that owns a file; /bin and /lib are the same folders as
# /usr/bin and /usr/lib, and dpkg knows each file under one of the two names.
owner() {
  local p=$1 real alt
  real=$(readlink -f "$p")
  for alt in "$p" "$real" "/usr$p" "/usr$real" "${p#/usr}" "${real#/usr}"; do
    if pkg=$(dpkg-query -S "$alt" 2>/dev/null | sed -n 1p); then
      echo "${pkg%%:*}"
      return 0
    fi
  done
  return 1
}

# --- The package -------------------------------------------------------------
# scripts/package builds only what a fresh clone builds: a package that
# needs a file of the test build (a target the script does not build) fails
# here as it fails for a user.
if [ -n "${KESTOVAN_DEB:-}" ]; then
  deb=$KESTOVAN_DEB
else
  source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  tree="$out/package"
  KESTOVAN_PACKAGE_TREE="$tree" KESTOVAN_PACKAGE_OUT="$out/deb" KESTOVAN_PACKAGE_WINDOWS=0 \
    "$source_dir/scripts/package" > "$out/package.log" 2>&1 \
    || { echo "scripts/package failed:"; tail -40 "$out/package.log"; exit 1; }
  deb=$(ls "$out"/deb/*.deb)
  # The libraries are those of the program that was packed, and the
  # install below installs that build.
  app="$tree/kestovan-theme"
  build="$tree"
fi
[ "$(echo "$deb" | wc -l)" -eq 1 ] && [ -f "$deb" ] || { echo "expected one .deb, got: $deb"; exit 1; }

version=$(dpkg-deb --field "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kestovan-theme_${version}_${arch}.deb" ] \
  || bad "package file name $(basename "$deb") is not kestovan-theme_${version}_${arch}.deb"
[ "$(dpkg-deb --field "$deb" Package)" = kestovan-theme ] || bad "package name is not kestovan-theme"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || bad "architecture is not $arch"

# Depends, without versions and alternatives' extra choices, one a line.
depends=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed -E 's/\(.*\)//; s/\|.*//; s/ //g' | grep -v '^$' | sort -u)
echo "$depends" > "$out/depends.txt"
has_dep() { grep -qx "$1" <<<"$depends"; }

# Every library the program loads comes from a package it depends on. The
# linker cache is read once into a variable: piping it into a reader that
# stops at the first match would kill ldconfig with SIGPIPE once its listing
# outgrows the pipe's buffer, and pipefail would count that as a failure.
# With gcc-multilib the cache also lists the x32 and i386 libraries of the
# same name (often first): only a library of the program's own ELF class and
# machine is the one it loads.
ldconfig=$(command -v ldconfig || echo /sbin/ldconfig)
ldcache=$("$ldconfig" -p)
elf_kind() { readelf -h "$1" 2>/dev/null | awk -F: '/^ *(Class|Machine):/ { gsub(/^ +| +$/, "", $2); printf "%s;", $2 }'; }
app_kind=$(elf_kind "$app")
[ -n "$app_kind" ] || { echo "readelf cannot read $app"; exit 1; }
needed_pkgs=()
for lib in $(readelf -d "$app" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  path=
  for candidate in $(awk -v l="$lib" '$1 == l { print $NF }' <<<"$ldcache"); do
    if [ "$(elf_kind "$candidate")" = "$app_kind" ]; then path=$candidate; break; fi
  done
  [ -n "$path" ] || { bad "library $lib ($app_kind) not found by ldconfig"; continue; }
  pkg=$(owner "$path") || { bad "no package owns $path"; continue; }
  needed_pkgs+=("$pkg")
  has_dep "$pkg" || bad "Depends lacks $pkg (for $lib)"
done
for pkg in libqt6widgets6 libqt6gui6 libqt6core6; do
  has_dep "$pkg" || bad "Depends lacks $pkg"
done
# The X11 platform plugin that shows the window, and the programs it runs.
xcb=$(dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null | sed -n 1p | cut -d: -f1) \
  || bad "no package holds the X11 platform plugin"
[ -z "${xcb:-}" ] || has_dep "$xcb" || bad "Depends lacks $xcb (the X11 platform plugin)"
program_pkgs=()
for prog in 7zz qemu-system-x86_64; do
  path=$(command -v "$prog") || { bad "$prog is not installed here"; continue; }
  pkg=$(owner "$path") || { bad "no package owns $path"; continue; }
  program_pkgs+=("$pkg")
  has_dep "$pkg" || bad "Depends lacks $pkg (for $prog)"
done
# The file it reads: Qt's Chinese translation (its dialogs and buttons).
data_pkgs=()
translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null || echo /usr/share/qt6/translations)
for file in "$translations/qtbase_zh_CN.qm"; do
  [ -f "$file" ] || { bad "$file is not installed here"; continue; }
  pkg=$(owner "$file") || { bad "no package owns $file"; continue; }
  data_pkgs+=("$pkg")
  has_dep "$pkg" || bad "Depends lacks $pkg (for $file)"
done
# And nothing else: each dependency is one of those.
while read -r dep; do
  printf '%s\n' "${needed_pkgs[@]}" "${program_pkgs[@]}" "${data_pkgs[@]}" "${xcb:-}" | grep -qx "$dep" \
    || bad "Depends names $dep, which the program neither loads, reads nor runs"
done <<<"$depends"
dpkg-deb --field "$deb" Recommends | grep -qw fonts-wqy-zenhei || bad "Recommends lacks fonts-wqy-zenhei"
# The boot preview's disc is made in-process: no disc-writing program.
dpkg-deb --field "$deb" Depends Recommends | grep -qw xorriso && bad "the package still asks for xorriso"

# --- Its files ---------------------------------------------------------------
root="$out/root"
mkdir "$root"
dpkg -x "$deb" "$root"
(cd "$root" && find . -type f | sort) > "$out/files.txt"
bin="$root/usr/bin/kestovan-theme"
[ -x "$bin" ] || bad "usr/bin/kestovan-theme is missing or not executable"
# GRUB4DOS's grldr for the boot preview, with its licence.
cmp -s "$root/usr/share/kestovan-theme/grldr" "$(dirname "$0")/../../packaging/grub4dos/grldr" \
  || bad "usr/share/kestovan-theme/grldr is missing or not the shipped one"
[ -f "$root/usr/share/doc/kestovan-theme/grub4dos/COPYING" ] || bad "GRUB4DOS's licence is missing"

check_desktop_tree() { # $1: a root; $2: what it is
  local base=$1 what=$2
  local desktop="$base/share/applications/kestovan-theme.desktop"
  if [ ! -f "$desktop" ]; then
    bad "$what: share/applications/kestovan-theme.desktop is missing"
  else
    [ "$(head -1 "$desktop")" = "[Desktop Entry]" ] || bad "$what: desktop file does not start with [Desktop Entry]"
    local key
    for key in 'Type=Application' 'Exec=kestovan-theme' 'Icon=kestovan-theme' 'Categories=Utility;System;' \
               'Terminal=false' 'StartupWMClass=kestovan-theme'; do
      grep -qx "$key" "$desktop" || bad "$what: desktop file lacks the line $key"
    done
    for key in 'Name' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]'; do
      grep -qE "^$key=.+" "$desktop" || bad "$what: desktop file has no $key"
    done
    # The Chinese texts are Chinese (CJK characters), the others are not.
    grep -E '^(Name|Comment)\[zh_CN\]=' "$desktop" | grep -qvP '[\x{4e00}-\x{9fff}]' \
      && bad "$what: a zh_CN text has no Chinese characters"
    grep -E '^(Name|Comment)=' "$desktop" | grep -qP '[\x{4e00}-\x{9fff}]' \
      && bad "$what: an untranslated text is not English"
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$desktop" > "$out/desktop-validate.log" 2>&1 \
        || bad "$what: desktop-file-validate complains: $(cat "$out/desktop-validate.log")"
    fi
  fi
  local size icon dims
  for size in 16 32 48 64 128 256; do
    icon="$base/share/icons/hicolor/${size}x${size}/apps/kestovan-theme.png"
    if [ ! -f "$icon" ]; then
      bad "$what: icon ${size}x${size} is missing"
      continue
    fi
    # PNG signature, then the IHDR width and height (big-endian).
    [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || bad "$what: icon $size is not a PNG"
    dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$dims" = "${size}x${size}" ] || bad "$what: icon ${size}x${size} is $dims"
  done
  local man="$base/share/man/man1/kestovan-theme.1.gz"
  if [ ! -f "$man" ]; then
    bad "$what: share/man/man1/kestovan-theme.1.gz is missing"
  else
    gzip -t "$man" || bad "$what: manual page is not gzip"
    zcat "$man" | grep -q '^\.TH KESTOVAN-THEME 1' || bad "$what: manual page has no .TH line"
    zcat "$man" | grep -q '^\.SH FILES' || bad "$what: manual page has no FILES section"
    if command -v man >/dev/null; then
      MANWIDTH=80 man -l "$man" 2>"$out/man.err" > "$out/man.txt"
      grep -q 'XDG_DATA_HOME' "$out/man.txt" || bad "$what: manual page does not render"
      grep -q -- '--kit' "$out/man.txt" || bad "$what: manual page does not describe --kit"
    fi
  fi
  [ -x "$base/bin/kestovan-sample-kit" ] || bad "$what: bin/kestovan-sample-kit is missing or not executable"
  man="$base/share/man/man1/kestovan-sample-kit.1.gz"
  if [ ! -f "$man" ]; then
    bad "$what: share/man/man1/kestovan-sample-kit.1.gz is missing"
  else
    zcat "$man" | grep -q '^\.TH KESTOVAN-SAMPLE-KIT 1' || bad "$what: the sample-kit manual page has no .TH line"
    if command -v man >/dev/null; then
      MANWIDTH=80 man -l "$man" 2>>"$out/man.err" | grep -q 'kestovan-theme --kit ~/kit' \
        || bad "$what: the sample-kit manual page does not render or lacks the example"
    fi
  fi
}
check_desktop_tree "$root/usr" "package"
# Only the files named here (the boot preview's GRUB4DOS loader among them);
# nothing of the build or the tests.
unexpected=$(grep -vE '^\./usr/(bin/kestovan-theme|bin/kestovan-sample-kit|share/applications/kestovan-theme\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/kestovan-theme\.png|share/man/man1/kestovan-(theme|sample-kit)\.1\.gz|share/kestovan-theme/grldr|share/doc/kestovan-theme/.*)$' "$out/files.txt" || true)
[ -z "$unexpected" ] || bad "unexpected files in the package: $unexpected"

# --- The installed programs: a sample kit, then the editor on it ---------------
export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" TMPDIR="$out/tmp" XDG_RUNTIME_DIR="$out/runtime"
mkdir -p "$TMPDIR" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
sample="$root/usr/bin/kestovan-sample-kit"
"$sample" "$XDG_DATA_HOME/Kestovan" > "$out/kit.log" 2>&1 || { echo "the installed sample-kit maker failed:"; cat "$out/kit.log"; exit 1; }
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/kestovan-theme.desktop" | head -1)

# Starts a command under Xvfb and records the 946x640 window it shows into
# the folder given first: tree.txt, wmclass.txt, exe.txt, app.log.
cat > "$out/inner.sh" <<'INNER'
set -uo pipefail
res=$1; shift
mkdir -p "$res"
"$@" > "$res/app.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
  if xwininfo -root -tree 2>/dev/null | grep -q '946x640'; then break; fi
  sleep 0.1
done
# The window is mapped while its first show still unpacks the theme: a file
# named by WAIT_FOR is waited for before the program is ended.
if [ -n "${WAIT_FOR:-}" ]; then
  for _ in $(seq 1 100); do [ -e "$WAIT_FOR" ] && break; sleep 0.1; done
fi
xwininfo -root -tree > "$res/tree.txt" 2>&1
id=$(grep '946x640' "$res/tree.txt" | head -1 | awk '{ print $1 }')
[ -z "$id" ] || xprop -id "$id" WM_CLASS > "$res/wmclass.txt" 2>&1
readlink "/proc/$pid/exe" > "$res/exe.txt" 2>&1
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER
# The package's own folders first, the way an installed program is found.
under_xvfb() { # $1: results folder; the rest: the command
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY PATH="$root/usr/bin:$PATH" \
    xvfb-run -a -s '-screen 0 1280x800x24' bash "$out/inner.sh" "$@"
}
check_window() { # $1: results folder; $2: how it was started
  local res=$1 how=$2
  grep -q '946x640' "$res/tree.txt" || { bad "$how: the installed program showed no 946x640 window"; cat "$res/app.log"; }
  [ "$(cat "$res/exe.txt")" = "$(readlink -f "$bin")" ] || bad "$how: the program started was $(cat "$res/exe.txt"), not the unpacked one"
  grep -q '"kestovan-theme"' "$res/wmclass.txt" 2>/dev/null || bad "$how: the window's class does not match StartupWMClass: $(cat "$res/wmclass.txt" 2>/dev/null)"
}

# The menu entry: the data folder.
WAIT_FOR="$XDG_DATA_HOME/Kestovan/Modify/back.jpg" under_xvfb "$out/menu" $exec_line
check_window "$out/menu" "menu entry"
[ -f "$XDG_DATA_HOME/Kestovan/Modify/back.jpg" ] || bad "menu entry: the editor made no working copy in the data folder"

# The README's two lines, with a home folder of their own and no kit in the
# data folder: the kit folder holds everything the editor keeps.
home="$out/home"; mkdir -p "$home"
export XDG_DATA_HOME="$out/data-empty"
HOME="$home" PATH="$root/usr/bin:$PATH" bash -c 'kestovan-sample-kit ~/kit' > "$out/kit-home.log" 2>&1 \
  || { bad "kestovan-sample-kit ~/kit failed: $(cat "$out/kit-home.log")"; }
HOME="$home" WAIT_FOR="$home/kit/Modify/back.jpg" under_xvfb "$out/kit" bash -c 'exec kestovan-theme --kit ~/kit'
check_window "$out/kit" "kestovan-theme --kit ~/kit"
[ -f "$home/kit/Modify/back.jpg" ] && [ -f "$home/kit/Default/back.jpg" ] \
  || bad "--kit: the editor made no working copies in the kit folder"
[ ! -e "$XDG_DATA_HOME/Kestovan" ] || bad "--kit: the editor wrote into the data folder"

# --- The command line, without a display ---------------------------------------
cli() { # $1: name; the rest: arguments; prints the exit code
  local name=$1; shift
  local rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 timeout 60 "$bin" "$@" > "$out/$name.out" 2> "$out/$name.err" || rc=$?
  echo "$rc"
}
rc=$(cli help --help)
[ "$rc" = 0 ] && grep -q -- '--kit' "$out/help.out" || bad "--help: exit code $rc, output: $(cat "$out/help.out" "$out/help.err")"
rc=$(cli version --version)
[ "$rc" = 0 ] && grep -qx "kestovan-theme $version" "$out/version.out" || bad "--version: exit code $rc, output: $(cat "$out/version.out")"
rc=$(cli nokit --kit "$out/no-such-kit")
[ "$rc" = 2 ] && grep -qF "$out/no-such-kit" "$out/nokit.err" || bad "--kit with a missing folder: exit code $rc, message: $(cat "$out/nokit.err")"
rc=$(cli filekit -k "$out/files.txt")
[ "$rc" = 2 ] && grep -qF "$out/files.txt" "$out/filekit.err" || bad "--kit with a file: exit code $rc, message: $(cat "$out/filekit.err")"

# --- Start failures name the remedy -------------------------------------------
run_start() { # $1: name; the rest: environment settings; prints the exit code
  local name=$1; shift
  local rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM_PLUGIN_PATH \
    XDG_RUNTIME_DIR="$out/runtime" "$@" timeout 60 "$bin" > "$out/$name.out" 2> "$out/$name.err" || rc=$?
  echo "$rc"
}
rc=$(run_start nodisplay)
[ "$rc" = 1 ] || bad "without a display the exit code is $rc, not 1"
grep -qF 'kestovan-theme: no display found — start it from a desktop session, or under a virtual display: xvfb-run kestovan-theme' "$out/nodisplay.err" \
  || bad "without a display the message is: $(cat "$out/nodisplay.err")"

rc=$(run_start noplatform QT_QPA_PLATFORM=kestovan-none)
[ "$rc" = 1 ] || bad "with an unknown platform the exit code is $rc, not 1"
grep -q 'Qt platform plugin "kestovan-none" is missing' "$out/noplatform.err" && grep -q 'installed are: .*xcb' "$out/noplatform.err" \
  || bad "with an unknown platform the message is: $(cat "$out/noplatform.err")"

# A Wayland session on a machine without the Wayland plugin names its package.
if ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  rc=$(run_start nowayland QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-kestovan)
  [ "$rc" = 1 ] || bad "without the Wayland plugin the exit code is $rc, not 1"
  grep -q 'Qt platform plugin "wayland" is missing.*install the Debian package qt6-wayland' "$out/nowayland.err" \
    || bad "without the Wayland plugin the message is: $(cat "$out/nowayland.err")"
fi

# A display that is named but not there: Qt's own report, then the remedy.
n=700
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
rc=$(run_start deaddisplay DISPLAY=":$n")
[ "$rc" != 0 ] || bad "with a display that is not there the exit code is 0"
grep -qF "kestovan-theme: the window cannot be shown (DISPLAY=:$n" "$out/deaddisplay.err" && grep -qF 'xvfb-run kestovan-theme' "$out/deaddisplay.err" \
  || bad "with a display that is not there the message is: $(cat "$out/deaddisplay.err")"

# --- cmake --install under any prefix -----------------------------------------
cmake --install "$build" --prefix "$out/prefix" > "$out/install.log" 2>&1 || { bad "cmake --install failed"; cat "$out/install.log"; }
[ -x "$out/prefix/bin/kestovan-theme" ] || bad "cmake --install put no bin/kestovan-theme under the prefix"
check_desktop_tree "$out/prefix" "cmake --install"

if [ $fail -ne 0 ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
