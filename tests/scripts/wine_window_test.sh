#!/usr/bin/env bash
# The editor's window under Wine on Xvfb, on Qt's windows platform, driven
# with real mouse events (xdotool), in a prefix set up as a Chinese Windows
# (wine-run.sh --prepare: code page 936, the account 张三):
#   wine_window_test.sh prepare KIT_MAKER.exe OUT   a fresh prefix, fonts, the kits and the picture below
#   wine_window_test.sh start   EDITOR.exe OUT      started as the Start menu starts it (no options) on the kit in
#                                                   the account's data folder C:\users\张三\AppData\Roaming\Kestovan:
#                                                   the 946x640 window with the kit's picture and Chinese text
#   wine_window_test.sh kit     EDITOR.exe OUT      the same with --kit on a kit in a folder named in Chinese with spaces
#   wine_window_test.sh longkit EDITOR.exe OUT      the same with --kit on a kit whose folder's path passes 260 characters
#   wine_window_test.sh title   EDITOR.exe OUT      a double click in the preview paints the title there
#   wine_window_test.sh menu    EDITOR.exe OUT      a right click in the preview moves the menu there
#   wine_window_test.sh bar     EDITOR.exe OUT      the timeout bar dragged with the left button moves up
#   wine_window_test.sh background EDITOR.exe OUT   a picture with a Chinese name, chosen through the file dialog, becomes the preview
#   wine_window_test.sh font    EDITOR.exe OUT      a face installed from a font file with a Chinese name, picked in the
#                                                   font dialog (titled in Chinese: Qt's translation), paints the title
#   wine_window_test.sh save    EDITOR.exe OUT      the save runs to its closing question and writes the kit's copies
#   wine_window_test.sh restore EDITOR.exe OUT      after a title move, restore brings the factory preview back
#   wine_window_test.sh move    EDITOR.exe OUT      the window's own caption drags the window
#   wine_window_test.sh preview EDITOR.exe OUT      F5 opens the boot preview wholly on the screen (the editor
#                                                   dragged low on it first)
#   wine_window_test.sh logoff  EDITOR.exe OUT      a log-off while a save runs is refused; the save finishes, the
#                                                   window stays, the files are whole
#   wine_window_test.sh logoff-forced EDITOR.exe OUT  a log-off forced while a save runs waits for the save; the editor
#                                                   then ends itself with code 0 and the files are whole
#   wine_window_test.sh logoff-wineboot EDITOR.exe OUT  Wine's own end of the session (wineboot --end-session) while
#                                                   a save runs is refused; the save finishes, the files are whole
# The environment is wine-run.sh's (KESTOVAN_WINE64, KESTOVAN_WINESERVER,
# KESTOVAN_WINEPREFIX, KESTOVAN_WINE_DLL_DIRS, the locale and USER). Every
# Wine run has a time limit and is ended by its process group; the prefix's
# wineserver is ended at the end of each check.
set -euo pipefail
mode=$1; exe=$2; out=$3
here=$(cd "$(dirname "$0")" && pwd)
run="$here/wine-run.sh"
export WINEPREFIX="$KESTOVAN_WINEPREFIX" WINEDEBUG=-all
rm -rf "$out"; mkdir -p "$out"

# The kits and files of the checks, as the editor is given them.
cn_kit='C:\我的 启动盘\工具包 一'
long_kit='C:\长路径 测试'
for n in 1 2 3 4 5 6 7 8; do
  long_kit+="\\第${n}层 文件夹的名字很长很长 让工具包的完整路径超过二百六十个字符"
done
picture='C:\图片 素材\条纹 背景.jpg'
font_file='衬线 字体.ttf'
# Where a C: path lies in the prefix's folder.
unix_path() { local p=${1#C:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }

if [ "$mode" = prepare ]; then
  bash "$run" --prepare
  # cmd writes in the console's code page: GBK.
  appdata=$(bash "$run" 60 cmd /c 'echo %APPDATA%' | iconv -f GB18030 -t UTF-8 | tr -d '\r')
  case "$appdata" in *'\users\'"$USER"'\'*) ;; *) echo "the data folder $appdata is not in the account $USER" >&2; exit 1 ;; esac
  [ "${#long_kit}" -gt 260 ] || { echo "the long kit path has only ${#long_kit} characters" >&2; exit 1; }
  # The kit maker makes the sample kit in the account's data folder, where
  # the editor started without options looks for it.
  bash "$run" 120 "$exe" "$appdata\\Kestovan" >"$out/kit.log" 2>&1 || { cat "$out/kit.log" >&2; exit 1; }
  data=$(unix_path "$appdata\\Kestovan")
  [ -f "$data/MENU.LST" ] || { echo "the kit maker made no kit in $appdata\\Kestovan" >&2; cat "$out/kit.log" >&2; exit 1; }
  # The same kit in a folder named in Chinese with spaces, and in one whose
  # path passes 260 characters.
  for kit in "$cn_kit" "$long_kit"; do
    target=$(unix_path "$kit")
    mkdir -p "$target"
    cp -a "$data/." "$target/"
  done
  # The picture the background check chooses: 800x600 (so no size question),
  # stripes of colours the kit's picture does not have.
  target=$(unix_path "$picture")
  mkdir -p "$(dirname "$target")"
  convert -size 800x200 xc:'#d02020' xc:'#20d020' xc:'#2020d0' -append -quality 95 "$target"
  # The face the font check picks, installed from a file named in Chinese.
  cp /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$WINEPREFIX/drive_c/windows/Fonts/$font_file"
  bash "$run" --stop
  exit 0
fi

args=()
case "$mode" in
  kit) args=(--kit "$cn_kit") ;;
  longkit) args=(--kit "$long_kit") ;;
esac

cat >"$out/inner.sh" <<'INNER'
set -euo pipefail
mode=$1; exe=$2; out=$3; run=$4
shift 4
unset WAYLAND_DISPLAY
export WINEQT_QPA_PLATFORM=windows
# A wineserver of the prefix left from an earlier run is waited out first.
timeout -k 5 30 "$KESTOVAN_WINESERVER" -w 2>/dev/null || true
setsid bash "$run" 120 "$exe" "$@" >"$out/app.log" 2>&1 &
pid=$!
# The prefix's wineserver is ended and waited for, so the next check does
# not find it still shutting down.
trap 'kill -- -"$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; timeout -k 5 30 "$KESTOVAN_WINESERVER" -k 2>/dev/null || true; timeout -k 5 30 "$KESTOVAN_WINESERVER" -w 2>/dev/null || true' EXIT

# The editor's 946x640 window (Wine makes the X windows; their owner is not
# the pid started here).
# xwininfo's line for it ends with its place on the screen: +X+Y.
line=""
for _ in $(seq 1 600); do
  line=$(xwininfo -root -tree 2>/dev/null | grep ' 946x640+' | head -1) && break
  sleep 0.1
done
if [ -z "$line" ]; then
  # What shows instead (a refusal's message box): its shot and the names of
  # the windows.
  import -window root "$out/failed.png" || true
  echo "no 946x640 window appeared; windows shown:" >&2
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $(xdotool getwindowname "$w" 2>/dev/null)" >&2
  done
  cat "$out/app.log" >&2
  exit 1
fi
read -r X Y <<<"$(echo "$line" | grep -oE '\+[0-9]+\+[0-9]+ *$' | tr '+' ' ')"
echo "$X $Y" >"$out/origin"
xdotool mousemove 0 0
sleep 2
import -window root "$out/before.png"
# Waits (at most 30 s) for a shown window whose name matches $1.
await() {
  for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window named $1 appeared" >&2
  return 1
}
click_at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.3; xdotool click 1; }
# Enters text into the focused box through the clipboard, as a person pastes
# a path. xdotool types a character outside the keyboard's map by remapping a
# spare key for it; a busy program that reads the map late gets the next
# character or none, so a Chinese path typed key by key can lose one. xclip
# serves the text until it is ended by its process id.
paste_text() {
  printf '%s' "$1" >"$out/clipboard.txt"
  xclip -quiet -selection clipboard -in "$out/clipboard.txt" >/dev/null 2>&1 &
  local clip=$!
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool key --clearmodifiers ctrl+v
  sleep 0.5
  kill "$clip" 2>/dev/null || true
  wait "$clip" 2>/dev/null || true
}
case "$mode" in
  title)
    xdotool mousemove $((X + 406)) $((Y + 334)); sleep 0.3
    xdotool click --repeat 2 --delay 80 1 ;;
  menu)
    xdotool mousemove $((X + 200)) $((Y + 420)); sleep 0.3
    xdotool click 3 ;;
  bar)
    # The sample kit's bar lies across the preview at client y 478.
    xdotool mousemove $((X + 400)) $((Y + 478)); sleep 0.3
    xdotool mousedown 1; sleep 0.2
    for step in 1 2 3 4 5 6 7 8 9 10; do
      xdotool mousemove $((X + 400)) $((Y + 478 - step * 20)); sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1 ;;
  background)
    # 选择图片 in 背景设置, then the path typed into the file dialog.
    click_at 876 73
    await '打开图片文件'
    sleep 1
    import -window root "$out/dialog.png"
    paste_text "$PICTURE"
    sleep 0.3
    xdotool key Return ;;
  font)
    # 标题字体 in 字体设置: the font dialog, titled in Chinese by Qt's
    # translation, the face typed into its family box (which selects it
    # only when the list holds it), then the colour dialog as it comes.
    click_at 876 191
    await '选择字体'
    sleep 1
    import -window root "$out/dialog.png"
    xdotool type --delay 40 'DejaVu Serif'
    sleep 0.5
    import -window root "$out/dialog-typed.png"
    xdotool key Return
    await '选择颜色'
    sleep 0.5
    xdotool key Return ;;
  save)
    touch "$out/before-save"
    click_at 876 491
    # First the notice that the save takes a while (OK), then, once the
    # save is done, the closing question; both are titled 信息提示.
    await '信息提示'
    sleep 0.5
    import -window root "$out/notice.png"
    xdotool key Return
    for _ in $(seq 1 100); do
      xdotool search --onlyvisible --name '信息提示' >/dev/null 2>&1 || break
      sleep 0.1
    done
    await '信息提示'
    sleep 1 ;;
  restore)
    xdotool mousemove $((X + 406)) $((Y + 334)); sleep 0.3
    xdotool click --repeat 2 --delay 80 1
    sleep 2
    xdotool mousemove 0 0; sleep 0.5
    import -window root "$out/moved.png"
    click_at 876 456 ;;
  logoff|logoff-forced|logoff-wineboot)
    # MENU.LST is held open by another program, so the save waits at its
    # first step (it asks again for three seconds, writing nothing): the
    # log-off surely comes while the save runs. kestovan-end-session asks
    # the window as the system does, and ends the session when the window
    # agrees (or regardless, when forced).
    kitwin='C:\users\'"$USER"'\AppData\Roaming\Kestovan'
    mkfifo "$out/hold.in"
    bash "$run" 60 "$KESTOVAN_HOLD_FILE_EXE" "$kitwin\\MENU.LST" <"$out/hold.in" >"$out/hold.log" 2>&1 &
    exec 7>"$out/hold.in"
    for _ in $(seq 1 300); do grep -q HELD "$out/hold.log" && break; sleep 0.1; done
    grep -q HELD "$out/hold.log" || { echo "MENU.LST could not be held" >&2; cat "$out/hold.log" >&2; exit 1; }
    force=()
    [ "$mode" = logoff-forced ] && force=(--force)
    if [ "$mode" != logoff-wineboot ]; then
      mkfifo "$out/end-session.in"
      # (Without the holder's pipe: the file is let go when that closes.)
      bash "$run" 60 "$KESTOVAN_END_SESSION_EXE" '自定义背景图片' "${force[@]}" <"$out/end-session.in" \
        >"$out/end-session.log" 2>&1 7>&- &
      ender=$!
      exec 8>"$out/end-session.in"
      for _ in $(seq 1 300); do grep -q READY "$out/end-session.log" && break; sleep 0.1; done
    fi
    touch "$out/before-save"
    click_at 876 491
    await '信息提示'
    sleep 0.5
    xdotool key Return
    # The notice gone, the save has begun (and waits for MENU.LST): the
    # log-off comes now.
    for _ in $(seq 1 100); do
      xdotool search --onlyvisible --name '信息提示' >/dev/null 2>&1 || break
      sleep 0.1
    done
    sleep 0.5
    if [ "$mode" = logoff-wineboot ]; then
      # wineboot asks every window, ends the session when all agree (and
      # then ends their processes), and answers 1 when one refuses.
      status=0
      WINEDEBUG=-all timeout -k 5 60 "$KESTOVAN_WINE64" wineboot --end-session 7>&- || status=$?
      echo "wineboot --end-session: $status" >"$out/end-session.log"
      exec 7>&-
    else
      echo >&8
      for _ in $(seq 1 300); do grep -q QUERY "$out/end-session.log" && break; sleep 0.1; done
      # Asked: the file is free again and the save goes on.
      exec 7>&-
      exec 8>&-
      wait "$ender" || true
    fi
    # Then the save's closing question, or the end of the program.
    for _ in $(seq 1 300); do
      xdotool search --onlyvisible --name '信息提示' >/dev/null 2>&1 && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    sleep 1
    if kill -0 "$pid" 2>/dev/null; then
      echo running >"$out/app-state"
    else
      status=0
      wait "$pid" || status=$?
      echo "ended $status" >"$out/app-state"
    fi ;;
  move)
    # The caption band right of the mouse read-out: pressed there, the
    # window follows the pointer.
    xdotool mousemove $((X + 600)) $((Y + 15)); sleep 0.3
    xdotool mousedown 1; sleep 0.3
    for step in 1 2 3 4 5 6 7 8; do
      xdotool mousemove $((X + 600 + step * 15)) $((Y + 15 + step * 10)); sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1
    line=$(xwininfo -root -tree 2>/dev/null | grep ' 946x640+' | head -1)
    echo "$line" | grep -oE '\+[0-9]+\+[0-9]+ *$' | tr '+' ' ' >"$out/moved-origin" ;;
  preview)
    # The editor dragged by its caption to the screen's lower part (as far
    # as the pointer goes), then F5: the preview (taller than the space
    # below the editor's centre) must still lie wholly on the screen.
    xdotool mousemove $((X + 600)) $((Y + 15)); sleep 0.3
    xdotool mousedown 1; sleep 0.3
    for step in 1 2 3 4 5 6 7 8 9 10; do
      xdotool mousemove $((X + 600)) $((Y + 15 + step * 40)); sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1
    line=$(xwininfo -root -tree 2>/dev/null | grep ' 946x640+' | head -1)
    read -r X Y <<<"$(echo "$line" | grep -oE '\+[0-9]+\+[0-9]+ *$' | tr '+' ' ')"
    echo "$X $Y" >"$out/editor-origin"
    xdotool mousemove $((X + 900)) $((Y + 630)); sleep 0.3
    xdotool key F5
    await '启动画面预览'
    sleep 2
    wid=$(xdotool search --onlyvisible --name '启动画面预览' | head -1)
    # The X window Wine makes holds the whole frame (caption and borders).
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}' >"$out/preview-frame"
    xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}' >"$out/screen-size" ;;
esac
sleep 2
xdotool mousemove 0 0
sleep 0.5
import -window root "$out/after.png"
# The windows on the screen then (a refusal shows a message box over the
# editor's window).
for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
  xdotool getwindowname "$w" 2>/dev/null || true
done >"$out/windows.txt"
INNER
PICTURE="$picture" timeout -k 10 200 xvfb-run -a -s '-screen 0 1280x800x24' \
  bash "$out/inner.sh" "$mode" "$exe" "$out" "$run" "${args[@]}"

read -r x y <"$out/origin"
convert "$out/before.png" -crop "946x640+$x+$y" +repage "$out/window-before.png"
convert "$out/after.png" -crop "946x640+$x+$y" +repage "$out/window.png"
# The share of pixels (per mille) of a region of the window that differ
# between two shots (by default the first and the last).
changed() {
  convert "${2:-$out/window-before.png}" "${3:-$out/window.png}" -crop "$1" +repage -compose difference -composite \
    -threshold 10% -format '%[fx:int(mean*1000)]' info:
}
colours() { convert "$out/window.png" -crop "$1" +repage -colors 64 -unique-colors -format '%w' info:; }
fail=0
case "$mode" in
  start|kit|longkit)
    # The preview shows the kit's background picture, not a flat colour.
    c=$(colours 800x600+6+34)
    [ "$c" -gt 8 ] || { echo "the preview looks empty ($c colours)"; fail=1; }
    # The caption in the title band is Chinese (双击定位标题...): drawn with a
    # Chinese face its characters differ from each other; drawn without one
    # every character is the same empty box. The band's light pixels are cut
    # into characters at blank columns, and the wide ones (over 8 pixels,
    # the Chinese ones) must come in several different shapes.
    shapes=$(convert "$out/window.png" -crop 300x16+14+11 +repage -colorspace gray -threshold 60% \
      -compress none pbm:- | python3 -c '
import sys
t = sys.stdin.read().split()
w, h = int(t[1]), int(t[2])
px = [int(v) for v in t[3:]]          # 1 = black: the light text is 0
ink = [[px[y * w + x] == 0 for y in range(h)] for x in range(w)]
glyphs, cur = [], []
for col in ink + [[False] * h]:
    if any(col):
        cur.append(tuple(col))
    elif cur:
        glyphs.append(tuple(cur)); cur = []
print(len({g for g in glyphs if len(g) > 8}))')
    [ "$shapes" -ge 5 ] || { echo "the Chinese caption is not drawn with a Chinese face ($shapes different characters)"; fail=1; }
    ;;
  title)
    d=$(changed 300x80+256+294)
    [ "$d" -gt 20 ] || { echo "no title painted around the double click ($d per mille changed)"; fail=1; }
    ;;
  menu)
    d=$(changed 400x120+200+420)
    [ "$d" -gt 20 ] || { echo "the menu did not move to the right click ($d per mille changed)"; fail=1; }
    ;;
  bar)
    # Gone from its old place, drawn 200 pixels higher.
    old=$(changed 300x8+250+474)
    new=$(changed 300x8+250+274)
    [ "$old" -gt 200 ] && [ "$new" -gt 200 ] || { echo "the bar did not follow the drag (old place $old, new place $new per mille changed)"; fail=1; }
    ;;
  background)
    # The preview holds the three stripes now.
    for row in "100 d02020" "300 20d020" "500 2020d0"; do
      read -r yy want <<<"$row"
      got=$(convert "$out/window.png" -crop "40x10+600+$((34 + yy))" +repage -scale 1x1! -format '%[hex:p{0,0}]' info:)
      python3 - "$got" "$want" <<'PY' || { echo "the chosen picture is not in the preview (row $yy: $got, wanted $want)"; fail=1; }
import sys
g, w = sys.argv[1][:6], sys.argv[2]
sys.exit(0 if all(abs(int(g[i:i+2], 16) - int(w[i:i+2], 16)) < 40 for i in (0, 2, 4)) else 1)
PY
    done
    ;;
  font)
    # The title (Kestovan…, at 202,42 of the preview) drawn with another face.
    d=$(changed 400x50+200+66)
    [ "$d" -gt 20 ] || { echo "the title was not painted with the chosen face ($d per mille changed)"; fail=1; }
    ;;
  save)
    kit=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name Kestovan | head -1)
    # The kit's copies of the theme and the menu are written again.
    for f in custom/message custom/menu.lst; do
      newer=$(find "$kit" -maxdepth 2 -ipath "*/$f" -newer "$out/before-save" | wc -l)
      [ "$newer" -eq 1 ] || { echo "the save did not write $f in $kit"; fail=1; }
    done
    ;;
  restore)
    convert "$out/moved.png" -crop "946x640+$x+$y" +repage "$out/window-moved.png"
    moved=$(changed 800x600+6+34 "$out/window-before.png" "$out/window-moved.png")
    back=$(changed 800x600+6+34)
    [ "$moved" -gt 5 ] && [ "$back" -le 1 ] || { echo "restore did not bring the first preview back (title move changed $moved, after restore $back per mille)"; fail=1; }
    ;;
  preview)
    read -r px py pw ph <"$out/preview-frame"
    read -r sw sh <"$out/screen-size"
    read -r ex ey <"$out/editor-origin"
    echo "editor at $ex,$ey; preview frame at $px,$py, ${pw}x$ph; screen ${sw}x$sh"
    [ "$px" -ge 0 ] && [ "$py" -ge 0 ] && [ $((px + pw)) -le "$sw" ] && [ $((py + ph)) -le "$sh" ] \
      || { echo "the boot preview does not lie wholly on the screen"; fail=1; }
    ;;
  logoff|logoff-forced|logoff-wineboot)
    kit=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name Kestovan | head -1)
    sed 's/^/  the end of the session: /' "$out/end-session.log"
    echo "  the editor: $(cat "$out/app-state")"
    if [ "$mode" = logoff-wineboot ]; then
      grep -q ': 1$' "$out/end-session.log" || { echo "the log-off during the save was not refused"; fail=1; }
    else
      grep -q '^QUERY 0' "$out/end-session.log" || { echo "the log-off during the save was not refused"; fail=1; }
    fi
    if [ "$mode" != logoff-forced ]; then
      grep -q '^running' "$out/app-state" || { echo "the editor ended during the save"; fail=1; }
      grep -qx '信息提示' "$out/windows.txt" || { echo "the save did not reach its closing question"; fail=1; }
    else
      grep -q '^GONE' "$out/end-session.log" || { echo "the editor did not end by itself before the session ended"; fail=1; }
      grep -q '^ended 0' "$out/app-state" || { echo "the editor did not end with code 0"; fail=1; }
    fi
    # The save finished: the kit's copies are new and whole (the archive
    # lists, the copy is the archive).
    for f in custom/message custom/menu.lst; do
      newer=$(find "$kit" -maxdepth 2 -ipath "*/$f" -newer "$out/before-save" | wc -l)
      [ "$newer" -eq 1 ] || { echo "the save did not write $f in $kit"; fail=1; }
    done
    archive=$(find "$kit" -maxdepth 1 -iname msg.ok | head -1)
    message=$(find "$kit" -maxdepth 2 -ipath '*/custom/message' | head -1)
    if [ -n "$archive" ] && [ -n "$message" ]; then
      cmp -s "$archive" "$message" || { echo "Custom/MESSAGE is not the saved archive"; fail=1; }
      cpio -it --quiet <"$archive" >/dev/null 2>&1 || { echo "the saved archive does not list"; fail=1; }
    else
      echo "no saved archive in $kit"; fail=1
    fi
    ;;
  move)
    read -r nx ny <"$out/moved-origin"
    [ $((nx - x)) -ge 110 ] && [ $((nx - x)) -le 130 ] && [ $((ny - y)) -ge 70 ] && [ $((ny - y)) -le 90 ] \
      || { echo "the window did not follow the caption drag (from $x,$y to $nx,$ny)"; fail=1; }
    ;;
esac
if [ $fail -ne 0 ]; then
  echo "windows shown at the end (the screen: $out/after.png):"
  sed 's/^/  /' "$out/windows.txt"
  exit 1
fi
echo "1 passed, 0 failed"
