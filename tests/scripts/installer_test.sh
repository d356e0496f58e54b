#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own set up as a
# Chinese Windows (code page 936, the account named in USER: see
# wine-run.sh):
#   installer_test.sh SETUP.exe OUT
# installs silently (/S), checks the installed files, the Start-menu entry
# and the uninstall entry, makes a sample kit with the installed kit maker
# in the user's data folder (%APPDATA%\Kestovan), starts the installed
# editor on it under Xvfb (Qt's windows platform) and waits for its 946x640
# window, then uninstalls silently and checks that only the data folder is
# left. The installed programs find their DLLs beside them: no WINEPATH.
# Needs KESTOVAN_WINE64, KESTOVAN_WINESERVER, KESTOVAN_WINE_DLL_DIRS and the
# locale and USER of tests/wine.cmake. Every Wine run has a time
# limit; the prefix's wineserver is ended at the end.
set -euo pipefail
setup=$1; out=$2
rm -rf "$out"; mkdir -p "$out"
export WINEPREFIX="$out/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
wine=$KESTOVAN_WINE64
trap 'timeout -k 5 30 "$KESTOVAN_WINESERVER" -k 2>/dev/null || true' EXIT
w() { local limit=$1; shift; timeout -k 10 "$limit" "$wine" "$@"; }

t0=$(date +%s)
w 240 wineboot -i >/dev/null 2>&1
# A Chinese Windows, with the user's CJK faces (see wine-run.sh).
KESTOVAN_WINEPREFIX="$WINEPREFIX" bash "$(dirname "$0")/wine-run.sh" --check-windows
KESTOVAN_WINEPREFIX="$WINEPREFIX" bash "$(dirname "$0")/wine-run.sh" --fonts

w 300 "$setup" /S
# The installer may hand over to a child; wait for every process of the prefix.
timeout -k 5 120 "$KESTOVAN_WINESERVER" -w
t_install=$(date +%s)

dir="$WINEPREFIX/drive_c/Program Files/Kestovan Theme Editor"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestovan 启动主题编辑器.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KestovanTheme'
fail=0
for f in kestovan-theme.exe kestovan-sample-kit.exe 7zz.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
         translations/qtbase_zh_CN.qm; do
  [ -f "$dir/$f" ] || { echo "not installed: $f"; fail=1; }
done
[ -f "$link" ] || { echo "no Start-menu entry: $link"; fail=1; }
w 60 reg query "$key" >"$out/reg-installed.txt" 2>&1 || { echo "no uninstall entry $key"; fail=1; }
[ $fail -eq 0 ] || exit 1

# A sample kit made by the installed kit maker in the user's data folder.
# cmd writes in the console's code page: GBK.
appdata=$(w 60 cmd /c 'echo %APPDATA%' | iconv -f GB18030 -t UTF-8 | tr -d '\r')
case "$appdata" in *'\users\'"$USER"'\'*) ;; *) echo "the data folder $appdata is not in the account $USER"; exit 1 ;; esac
w 120 "C:\\Program Files\\Kestovan Theme Editor\\kestovan-sample-kit.exe" "$appdata\\Kestovan" >"$out/kit.log" 2>&1
data=$(w 60 winepath -u "$appdata\\Kestovan" | tr -d '\r')
[ -f "$data/MENU.LST" ] || { echo "the installed kit maker made no kit in $data"; cat "$out/kit.log"; exit 1; }

# The installed editor on that kit, started as the Start-menu entry starts
# it (no options): its window. The prefix's processes so
# far ran without a display; a new wineserver starts with the editor.
timeout -k 5 60 "$KESTOVAN_WINESERVER" -k || true
cat >"$out/inner.sh" <<'INNER'
set -euo pipefail
out=$1
export WINEQT_QPA_PLATFORM=windows
setsid timeout -k 10 120 "$KESTOVAN_WINE64" "C:\\Program Files\\Kestovan Theme Editor\\kestovan-theme.exe" >"$out/app.log" 2>&1 &
pid=$!
trap 'kill -- -"$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
# The editor's 946x640 window, shown under its caption 自定义背景图片. (A
# refusal to open the kit makes the window too, but shows only its message
# box.)
for _ in $(seq 1 600); do
  if xwininfo -root -tree 2>/dev/null | grep -q ' 946x640+'; then
    sleep 2
    import -window root "$out/screen.png"
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      xdotool getwindowname "$w" 2>/dev/null || true
    done >"$out/windows.txt"
    grep -qx '自定义背景图片' "$out/windows.txt" && exit 0
    echo "the installed editor's window is not shown; windows shown (the screen: $out/screen.png):" >&2
    sed 's/^/  /' "$out/windows.txt" >&2
    exit 1
  fi
  sleep 0.1
done
echo "the installed editor showed no 946x640 window" >&2
cat "$out/app.log" >&2
exit 1
INNER
timeout -k 10 200 xvfb-run -a -s '-screen 0 1280x800x24' bash "$out/inner.sh" "$out"
timeout -k 5 60 "$KESTOVAN_WINESERVER" -k || true
t_run=$(date +%s)

w 120 "C:\\Program Files\\Kestovan Theme Editor\\uninstall.exe" /S
# The uninstaller copies itself to the temporary folder and runs from there.
timeout -k 5 120 "$KESTOVAN_WINESERVER" -w
t_uninstall=$(date +%s)
[ ! -e "$dir" ] || { echo "left behind after uninstalling:"; find "$dir"; fail=1; }
[ ! -e "$link" ] || { echo "the Start-menu entry is left behind"; fail=1; }
if w 60 reg query "$key" >/dev/null 2>&1; then echo "the uninstall entry is left behind"; fail=1; fi
[ -f "$data/MENU.LST" ] || { echo "the uninstaller removed the user's data folder"; fail=1; }
[ $fail -eq 0 ] || exit 1
echo "install $((t_install - t0)) s (with the new prefix), kit and window $((t_run - t_install)) s, uninstall $((t_uninstall - t_run)) s"
echo "1 passed, 0 failed"
