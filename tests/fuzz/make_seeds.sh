#!/usr/bin/env bash
# Remakes the seed corpora under tests/fuzz/corpus/<target>/ from the test
# fixtures and small generated files (pictures by ImageMagick, archives by
# cpio, a boot font by gfxboot-font). The seeds are committed; run this only
# to change them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/../fixtures/theme"
out="$here/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

find "$out" -mindepth 1 -not -name .gitattributes -delete 2>/dev/null || true
for t in ini theme_config menu_file catalogue cpio picture_files jpeg png bmp boot_font; do
  mkdir -p "$out/$t"
done

crlf() { printf '%s\r\n' "$@"; }

# ---- INI, gfxboot.cfg, catalogue ----
cp "$fixtures/gfxboot.cfg" "$out/theme_config/fixture.cfg"
cp "$fixtures/gfxboot_gbk.cfg" "$out/theme_config/fixture_gbk.cfg"
printf 'menu_start_x=100\nmenu_font=Sans\n' >"$out/theme_config/no_section.cfg"
crlf '[Boot]' 'menu_start_x=1.5' '[CONFIG]' 'menu_text_normal=0x00FF00' 'font_size=13.5' >"$out/theme_config/other_sections.cfg"
crlf '[Config] [x]' 'menu_text_normal=red' 'menu_font="Noto Sans"' 'timeout_bar_x=1e3' >"$out/theme_config/odd_values.cfg"
printf '\xef\xbb\xbf[Config]\r\nmenu_start_x=227\r\nmenu_start_y=132\r\n' >"$out/theme_config/bom.cfg"

cp "$out/theme_config/"* "$out/ini/"
crlf '[Config]' 'show=1' '' '[Item1]' 'png=pics/a.png' 'show=1' 'sel=0' 'img=a.png, b.png,,c' \
     '' '[Item2]' 'png=pics/b.png' 'show=0x0' 'sel=yes' >"$out/catalogue/config.ini"
crlf '[Config]' 'show=0' '[NoPicture]' 'show=1' '[item1]' 'png=x.png' '[ITEM1]' 'png=y.png' >"$out/catalogue/duplicates.ini"
crlf '[Kestovan]' 'Item1=1' 'Item2=0' >"$out/catalogue/myset.ini"
printf '; only a comment\n[a]\nk = "quoted value"\nk2=\x27single\x27\n  spaced key  =  v  \n[b]\r\nx=1\r\n' >"$out/ini/quotes.ini"
printf '[\xcb\xce]\r\n\xcb\xce=\xcc\xe5\r\n[c]]\r\nkey=0x7FFFFFFF\r\nneg=-12\r\n' >"$out/ini/gbk.ini"
cp "$out/catalogue/"* "$out/ini/"
# Keys made only of an ideographic space (U+3000), in GB18030 and in UTF-8:
# reader and writer must trim names by one rule.
printf '\x5b\x5d\x0a\xa1\xa1\x3d' >"$out/ini/ideographic_key_gb18030.ini"
printf '[s]\n\xe3\x80\x80=1\n' >"$out/ini/ideographic_key_utf8.ini"
# A last line ending with a lone CR, then a key added after it.
printf '[\x0b\xe3\x30\x08\n[NoP[Config]\r\nshow=i0\r' >"$out/ini/cr_at_end.ini"
# Starts with the UTF-16 big-endian byte-order mark: refused by the writer.
printf '\xfe\xff\xff\xff[' >"$out/ini/utf16_bom_be.ini"
# A UTF-16 layout file, which is refused and left alone.
printf '\xff\xfe[\0C\0o\0n\0f\0i\0g\0]\0\r\0\n\0m\0=\0001\0\r\0\n\0' >"$out/theme_config/utf16.cfg"

# ---- menu files ----
cp "$fixtures/gfba" "$out/menu_file/gfba"
cp "$fixtures/menu_gbk.lst" "$out/menu_file/menu_gbk.lst"
printf 'timeout 30\rdefault 2\rtitle a\rtitle \rsavedefault 4\r' >"$out/menu_file/cr_only.lst"
printf '\n\n  # default 4\ndefault 1\nTIMEOUT 07\nsubtitle title x title y\ndefault -1\n\n' >"$out/menu_file/tricky.lst"

# ---- cpio ----
mkdir -p "$work/theme/sub"
printf '[Config]\r\nmenu_start_x=227\r\n' >"$work/theme/gfxboot.cfg"
printf 'back' >"$work/theme/back.jpg"
printf 'f' >"$work/theme/sub/16x16.fnt"
for fmt in bin odc newc crc; do
  (cd "$work/theme" && printf 'gfxboot.cfg\nback.jpg\nsub\nsub/16x16.fnt\n' | cpio -o --quiet -H "$fmt" >"$out/cpio/theme_$fmt.cpio")
done
# A file listed before its folder.
(cd "$work/theme" && printf 'back.jpg\nsub/16x16.fnt\nsub\n' | cpio -o --quiet -H bin >"$out/cpio/file_before_folder.cpio")

# ---- pictures ----
im() { convert -size 16x8 gradient:red-blue "$@"; }
im -strip -quality 75 "$out/jpeg/baseline.jpg"
im -strip -interlace Plane "$out/jpeg/progressive.jpg"
im -strip -colorspace Gray "$out/jpeg/grey.jpg"
im -strip -colorspace CMYK "$out/jpeg/cmyk.jpg"
im -strip -sampling-factor 1x1 -define jpeg:restart-interval=1 "$out/jpeg/restart_444.jpg"
im -density 72 -units PixelsPerInch "$out/jpeg/density.jpg"
im -strip "PNG24:$out/png/rgb.png"
im -strip -colors 4 "PNG8:$out/png/palette.png"
im -strip -colorspace Gray "$out/png/grey.png"
im -strip -depth 16 "PNG48:$out/png/rgb16.png"
im -strip -interlace PNG "PNG24:$out/png/interlaced.png"
convert -size 16x8 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel -strip "PNG32:$out/png/alpha.png"
convert -size 16x8 gradient:white-black -alpha set -channel A -evaluate set 50% +channel -colorspace Gray -strip "$out/png/grey_alpha.png"
convert -size 16x8 xc:white -fill black -draw 'point 1,1' -transparent white -strip "PNG8:$out/png/trns.png"
im "BMP3:$out/bmp/rgb24.bmp"
im -type Palette -colors 16 "BMP3:$out/bmp/palette.bmp"
im -monochrome "BMP3:$out/bmp/mono.bmp"
im -type Palette -colors 16 -compress RLE "BMP3:$out/bmp/rle8.bmp"
im -define bmp:subtype=RGB565 "BMP:$out/bmp/rgb565.bmp"
convert -size 16x8 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel "BMP:$out/bmp/argb_v5.bmp"
im "BMP2:$out/bmp/os2.bmp"
# A top-down copy of the 24-bit one: height negated, rows reversed.
python3 - "$out/bmp/rgb24.bmp" "$out/bmp/top_down.bmp" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
off = struct.unpack_from('<I', d, 10)[0]
w, h = struct.unpack_from('<ii', d, 18)
row = ((w * 24 + 31) // 32) * 4
rows = [d[off + i * row: off + (i + 1) * row] for i in range(h)]
struct.pack_into('<i', d, 22, -h)
d[off:off + row * h] = b''.join(reversed(rows))
open(sys.argv[2], 'wb').write(d)
PY
# Phone photos: an EXIF orientation in a JPEG's APP1 segment and a PNG's eXIf
# chunk, and EXIF whose directory loops back on itself or is cut short.
python3 - "$out/jpeg/baseline.jpg" "$out/png/rgb.png" "$out" <<'PY'
import struct, sys, zlib
jpeg = open(sys.argv[1], 'rb').read()
png = open(sys.argv[2], 'rb').read()
out = sys.argv[3]
def tiff(orientation, order='<', next_ifd=0):
    head = (b'II' if order == '<' else b'MM') + struct.pack(order + 'HI', 42, 8)
    return head + struct.pack(order + 'HHHIHHI', 1, 0x0112, 3, 1, orientation, 0, next_ifd)
def with_jpeg(t):
    body = b'Exif\0\0' + t
    return jpeg[:2] + b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body + jpeg[2:]
def with_png(t):
    chunk = struct.pack('>I', len(t)) + b'eXIf' + t + struct.pack('>I', zlib.crc32(b'eXIf' + t))
    return png[:33] + chunk + png[33:]
files = {
    'jpeg/exif_orientation6.jpg': with_jpeg(tiff(6)),
    'jpeg/exif_orientation5_mm.jpg': with_jpeg(tiff(5, '>')),
    'jpeg/exif_loop.jpg': with_jpeg(tiff(8, '<', 8)),
    'jpeg/exif_cut.jpg': with_jpeg(tiff(6)[:17]),
    'png/exif_orientation8.png': with_png(tiff(8)),
    'png/exif_loop_mm.png': with_png(tiff(3, '>', 8)),
}
for name, data in files.items():
    open(out + '/' + name, 'wb').write(data)
PY
for t in jpeg png bmp; do cp "$out/$t/"* "$out/picture_files/"; done
printf 'GIF89a' >"$out/picture_files/gif_header"

# ---- boot font ----
font="$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)"
if [ -n "$font" ] && [ -f "$font" ]; then
  (cd "$work" && gfxboot-font -l 12 -a 0x20-0x7e,0xa0-0xff -p "$(dirname "$font")" \
     -f "$(basename "$font"):prop=2:space_width=4:size=10" font.fnt >/dev/null)
  cp "$work/font.fnt" "$out/boot_font/font.fnt"
  head -c 8 "$work/font.fnt" >"$out/boot_font/header_only.fnt"
fi
printf 'not a font' >"$out/boot_font/text.fnt"

du -sh "$out"
