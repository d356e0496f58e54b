#!/usr/bin/env bash
# Runs one cross-built Windows program under wine64 for the Windows tests.
#   wine-run.sh SECONDS PROGRAM.exe [ARGS...]   run with a time limit
#   wine-run.sh --prepare                       make the Wine prefix: a Chinese Windows
#   wine-run.sh --fonts                         the CJK face and the Chinese face names in it
#   wine-run.sh --stop                          end the prefix's wineserver
#   wine-run.sh --check-windows                 the prefix's code page and account (done by --prepare)
# The environment names wine64 (KESTOVAN_WINE64), wineserver
# (KESTOVAN_WINESERVER), the prefix (KESTOVAN_WINEPREFIX) and the folders of
# the DLLs the programs load (KESTOVAN_WINE_DLL_DIRS, separated by ':').
# The prefix is a Chinese Windows as its users have it: Wine takes its
# language and ANSI code page from the locale (zh_CN: code page 936) and
# names the account, and so the profile folder C:\users\<name> with AppData
# and Temp in it, after the Unix user name in USER and LOGNAME. Both come
# from the caller's environment (tests/wine.cmake: zh_CN.UTF-8 and 张三);
# --prepare checks that the new prefix has them.
# Wine passes no variable starting with QT_ on: WINEQT_QPA_PLATFORM arrives
# as QT_QPA_PLATFORM. A Qt fatal error opens a message box that waits for a
# click, so every run has a time limit: timeout ends the program by its
# process id, and the prefix's wineserver is ended with it.
set -euo pipefail

export WINEPREFIX="$KESTOVAN_WINEPREFIX"
export WINEDEBUG=-all
# No Mono or Gecko installer questions in a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

winepath=""
IFS=: read -r -a dirs <<< "$KESTOVAN_WINE_DLL_DIRS"
for d in "${dirs[@]}"; do
  winepath+="Z:${d//\//\\};"
done
export WINEPATH="$winepath"
export WINEQT_QPA_PLATFORM="${WINEQT_QPA_PLATFORM:-offscreen}"

case "${1:-}" in
  --prepare)
    # A fresh prefix each run of the suite, so no state of an earlier run
    # (settings, fonts, temporary files) is seen.
    "$KESTOVAN_WINESERVER" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    timeout -k 10 240 "$KESTOVAN_WINE64" wineboot -i >/dev/null 2>&1
    bash "$0" --check-windows
    exec bash "$0" --fonts
    ;;
  --check-windows)
    # The ANSI code page of the locale and the account's profile folder.
    want_acp=""
    case "${LC_ALL:-${LANG:-}}" in zh_CN*) want_acp=936 ;; esac
    acp=$(timeout -k 10 60 "$KESTOVAN_WINE64" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP \
      | tr -d '\r' | awk '$1 == "ACP" { print $3 }')
    if [ -n "$want_acp" ] && [ "$acp" != "$want_acp" ]; then
      echo "wine-run.sh: the prefix's ANSI code page is '$acp', not $want_acp (is the locale ${LC_ALL:-$LANG} installed? Debian: locales-all)" >&2
      exit 1
    fi
    # cmd writes in the console's code page (GBK on a Chinese Windows).
    profile=$(timeout -k 10 60 "$KESTOVAN_WINE64" cmd /c 'echo %USERPROFILE%' | iconv -f GB18030 -t UTF-8 | tr -d '\r')
    want_profile='C:\users\'"${USER:-}"
    if [ "$profile" != "$want_profile" ]; then
      echo "wine-run.sh: the profile folder is '$profile', not $want_profile" >&2
      exit 1
    fi
    echo "Wine prefix: code page $acp, profile $profile"
    exit 0
    ;;
  --fonts)
    # The CJK Hei face the sample kit and the font tests need, installed the
    # way a user installs a font: a file in the Windows fonts folder.
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for f in /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
      [ -f "$f" ] && cp "$f" "$fonts/"
    done
    # Every Windows has Tahoma and MS Sans Serif, the faces its dialog font
    # "MS Shell Dlg" stands for; Wine's own copies stand in for them. Without
    # them Qt's font dialog finds that name with no face behind it and
    # crashes on opening.
    for f in tahoma.ttf tahomabd.ttf ms_sans_serif.ttf; do
      cp /usr/share/wine/fonts/$f "$fonts/"
    done
    # A Chinese Windows has 黑体, 宋体, 微软雅黑 and 楷体 installed; this
    # prefix stands them in with that face through Wine's own font
    # replacements (a setting of Wine, not of the program).
    reg="$WINEPREFIX/font-replacements.reg"
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for name in 黑体 SimHei 宋体 SimSun 新宋体 NSimSun 微软雅黑 "Microsoft YaHei" 楷体 KaiTi; do
        printf '"%s"="WenQuanYi Zen Hei"\r\n' "$name"
      done
    } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
    timeout -k 10 60 "$KESTOVAN_WINE64" regedit /S 'Z:'"${reg//\//\\}" >/dev/null 2>&1
    exit 0
    ;;
  --stop)
    timeout -k 5 30 "$KESTOVAN_WINESERVER" -k || true
    timeout -k 5 30 "$KESTOVAN_WINESERVER" -w || true
    exit 0
    ;;
esac

limit="$1"
shift
status=0
timeout -k 10 "$limit" "$KESTOVAN_WINE64" "$@" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "wine-run.sh: $1 did not end within $limit s and was ended" >&2
fi
exit "$status"
