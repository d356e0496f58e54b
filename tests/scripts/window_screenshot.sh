#!/usr/bin/env bash
# Starts the editor on a sample kit under Xvfb and checks from a screenshot
# that the window draws at 946x640 with its chrome, preview and captions.
# Arguments: the editor, the sample-kit tool, a folder for the results.
set -euo pipefail
app=$1; kit=$2; out=$3
rm -rf "$out"; mkdir -p "$out"
# The program must draw a real X window here, whatever the test run asked for.
unset QT_QPA_PLATFORM
export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" TMPDIR="$out/tmp"
mkdir -p "$TMPDIR"
"$kit" "$XDG_DATA_HOME/Kestovan" >/dev/null

cat > "$out/inner.sh" <<'INNER'
set -euo pipefail
out=$1; app=$2
"$app" > "$out/app.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '946x640'; then break; fi
  sleep 0.1
done
sleep 1
xwininfo -root -tree > "$out/tree.txt"
import -window root "$out/screen.png"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
xvfb-run -a -s '-screen 0 1280x800x24' bash "$out/inner.sh" "$out" "$app"

grep -q '946x640' "$out/tree.txt" || { echo "no 946x640 window"; cat "$out/tree.txt"; exit 1; }
geo=$(grep '946x640' "$out/tree.txt" | head -1 | grep -o '946x640[+-][0-9]*[+-][0-9]*')
x=$(echo "$geo" | sed -E 's/946x640\+([0-9]+)\+([0-9]+)/\1/')
y=$(echo "$geo" | sed -E 's/946x640\+([0-9]+)\+([0-9]+)/\2/')
convert "$out/screen.png" -crop "946x640+$x+$y" +repage "$out/window.png"

pixel() { convert "$out/window.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
dark() { IFS=, read -r r g b <<<"$(pixel "$1" "$2")"; [ $((r + g + b)) -lt 400 ]; }
light() { IFS=, read -r r g b <<<"$(pixel "$1" "$2")"; [ $((r + g + b)) -gt 600 ]; }
fail=0
dark 600 4 || { echo "title band is not dark at (600,4): $(pixel 600 4)"; fail=1; }
light 870 430 || { echo "side panel is not light at (870,430): $(pixel 870 430)"; fail=1; }
# The preview shows the kit's background: not a flat colour.
colours=$(convert "$out/window.png" -crop 800x600+6+34 +repage -colors 64 -unique-colors -format '%w' info:)
[ "$colours" -gt 8 ] || { echo "the preview looks empty ($colours colours)"; fail=1; }
# The white caption text in the title band: some light pixels there.
light_caption=$(convert "$out/window.png" -crop 280x16+14+11 +repage -threshold 80% -format '%[fx:int(mean*1000)]' info:)
[ "$light_caption" -gt 5 ] || { echo "no caption text drawn in the title band"; fail=1; }
if [ $fail -ne 0 ]; then exit 1; fi
echo "1 passed, 0 failed"
