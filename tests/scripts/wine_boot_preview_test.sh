#!/usr/bin/env bash
# The boot preview (F5) in the installed editor under Wine, with the QEMU the
# installer brings along:
#   wine_boot_preview_test.sh SETUP.exe OUT [KIT]
# makes the prefix with wine-run.sh --prepare (so it is the prefix the other
# Windows checks run in), installs silently, makes a sample kit in a folder
# with a Chinese name with the installed kit maker, starts the installed
# editor on it under Xvfb, shoots its preview, presses F5 and waits for the
# boot screen in the preview window. Then:
#   - the boot screen against the editor's preview: at most 0.5% of the
#     pixels off by more than 8 in a colour channel (the boot menu's own
#     highlight of the default entry is drawn by both; the countdown has just
#     begun to shorten the bar);
#   - Down moves the selection on the boot screen, Return boots the entry
#     (the boot screen goes): the keys reach the virtual machine;
#   - the time from F5 to the first frame of the boot screen and to the
#     screen shown as the editor previews it.
# Needs KESTOVAN_WINE64, KESTOVAN_WINESERVER, KESTOVAN_WINEPREFIX (and what
# wine-run.sh --prepare needs). Every Wine run has a time limit and is ended
# by its process group; the prefix's wineserver is ended at the end.
set -euo pipefail
setup=$1; out=$2
# The kit's folder as Windows names it; a Chinese name unless given.
kit=${3:-'C:\启动工具包\我的主题'}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"; mkdir -p "$out"
bash "$here/wine-run.sh" --prepare
export WINEPREFIX="$KESTOVAN_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The installed programs find their DLLs beside them.
unset WINEPATH
trap 'timeout -k 5 30 "$KESTOVAN_WINESERVER" -k 2>/dev/null || true' EXIT
w() { local limit=$1; shift; timeout -k 10 "$limit" "$KESTOVAN_WINE64" "$@"; }

w 300 "$setup" /S
timeout -k 5 120 "$KESTOVAN_WINESERVER" -w
prog='C:\Program Files\Kestovan Theme Editor'
for f in qemu/qemu-system-x86_64.exe qemu/share/bios-256k.bin qemu/licenses grldr grub4dos/COPYING; do
  [ -e "$WINEPREFIX/drive_c/Program Files/Kestovan Theme Editor/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done

# The kit (in a folder with a Chinese name unless told otherwise).
w 120 "$prog\\kestovan-sample-kit.exe" "$kit" >"$out/kit.log" 2>&1
unixkit=$(w 60 winepath -u "$kit" | tr -d '\r')
[ -f "$unixkit/MENU.LST" ] || { echo "no kit made in $kit" >&2; cat "$out/kit.log" >&2; exit 1; }
timeout -k 5 60 "$KESTOVAN_WINESERVER" -k || true

cat >"$out/inner.sh" <<'INNER'
set -euo pipefail
out=$1; prog=$2; kit=$3
unset WAYLAND_DISPLAY
export WINEQT_QPA_PLATFORM=windows
now() { date +%s.%N; }
setsid timeout -k 10 240 "$KESTOVAN_WINE64" "$prog\\kestovan-theme.exe" --kit "$kit" >"$out/app.log" 2>&1 &
pid=$!
trap 'kill -- -"$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
line=""
for _ in $(seq 1 600); do
  line=$(xwininfo -root -tree 2>/dev/null | grep ' 946x640+' | head -1) && break
  sleep 0.1
done
[ -n "$line" ] || { echo "no 946x640 window appeared" >&2; cat "$out/app.log" >&2; exit 1; }
read -r X Y <<<"$(echo "$line" | grep -oE '\+[0-9]+\+[0-9]+ *$' | tr '+' ' ')"
# The pointer rests on the window (keys go to it), away from the preview.
xdotool mousemove $((X + 900)) $((Y + 630))
sleep 3
# The editor's preview: 800x600 at (6,34) of its window.
import -window root -crop 800x600+$((X + 6))+$((Y + 34)) +repage "$out/editor-preview.png"

t_f5=$(now)
xdotool key F5
wid=""
for _ in $(seq 1 300); do
  wid=$(xdotool search --onlyvisible --name '启动画面预览' 2>/dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no preview window appeared" >&2; cat "$out/app.log" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
PX=$X; PY=$Y
xdotool mousemove $((PX + 400)) $((PY + 300))
shot() { import -window root -crop 800x600+$PX+$PY +repage "$1"; }
# Drawn: most of the frame differs from black (the background picture is up).
drawn() { [ "$(convert "$1" -threshold 3% -format '%[fx:mean]' info:)" \> 0.5 ]; }
shot "$out/starting.png"
# Shown: the frame is the editor's preview but for a few pixels (at most
# 0.5% off by more than about 8; the exact count is made below). The
# countdown runs meanwhile and only starts to shorten the bar.
t_first=""; t_shown=""
for i in $(seq 1 600); do
  shot "$out/poll.png"
  if [ -z "$t_first" ] && drawn "$out/poll.png"; then t_first=$(now); cp "$out/poll.png" "$out/first.png"; fi
  if [ -n "$t_first" ]; then
    ae=$(compare -metric AE -fuzz 3.2% "$out/poll.png" "$out/editor-preview.png" null: 2>&1 || true)
    if [ "${ae%%.*}" -le 2400 ] 2>/dev/null; then t_shown=$(now); break; fi
  fi
  sleep 0.1
done
[ -n "$t_first" ] || { echo "the boot screen never came" >&2; cat "$out/app.log" >&2; exit 1; }
[ -n "$t_shown" ] || { echo "the boot screen never matched the editor's preview" >&2; exit 1; }
cp "$out/poll.png" "$out/boot-screen.png"
# The keys reach the machine: Down moves the highlight (and stops the
# countdown), Return boots the entry and the boot screen goes.
xdotool key Down; sleep 2; shot "$out/after-down.png"
xdotool key Return; sleep 4; shot "$out/after-return.png"
# Closing the preview ends its QEMU (this prefix's: other Wine runs may have
# their own), and the editor runs on.
qemus() {
  for q in $(pgrep -f 'qemu-system-x86_64\.exe' || true); do
    tr '\0' '\n' <"/proc/$q/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$q"
  done
  return 0
}
[ -n "$(qemus)" ] || { echo "no QEMU ran for the preview" >&2; exit 1; }
xdotool key alt+F4
for _ in $(seq 1 200); do
  [ -z "$(qemus)" ] && break
  sleep 0.1
done
[ -z "$(qemus)" ] || { echo "QEMU still runs after the preview closed" >&2; exit 1; }
kill -0 "$pid" || { echo "the editor ended with the preview" >&2; exit 1; }
echo "F5 to the first frame of the boot screen: $(echo "$t_first - $t_f5" | bc) s" >"$out/times.txt"
echo "F5 to the boot screen shown as the editor previews it: $(echo "$t_shown - $t_f5" | bc) s" >>"$out/times.txt"
INNER
timeout -k 10 300 xvfb-run -a -s '-screen 0 1920x1200x24' bash "$out/inner.sh" "$out" "$prog" "$kit"
timeout -k 5 60 "$KESTOVAN_WINESERVER" -k || true

# The comparisons, pixel by pixel (channels 0-255).
python3 - "$out" <<'PY'
import subprocess, sys
out = sys.argv[1]
def rgb(name):
    return subprocess.run(["convert", f"{out}/{name}", "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
def off(a, b, limit=8):
    n = 0
    for i in range(0, len(a), 3):
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > limit:
            n += 1
    return n
boot, preview = rgb("boot-screen.png"), rgb("editor-preview.png")
assert len(boot) == len(preview) == 800 * 600 * 3, "a shot is not 800x600"
down, ret = rgb("after-down.png"), rgb("after-return.png")
total = len(boot) // 3
n = off(boot, preview)
moved = off(boot, down, 0)
booted = off(down, ret, 0)
lines = [f"boot screen against the editor's preview: {n} of {total} pixels off by >8 ({100.0 * n / total:.3f}%)",
         f"Down changed {moved} pixels; Return changed {booted} pixels"]
open(f"{out}/figures.txt", "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
ok = n <= total * 0.005 and moved > 0 and booted > 0
sys.exit(0 if ok else 1)
PY
cat "$out/times.txt"
