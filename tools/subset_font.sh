#!/usr/bin/env bash
# Writes content/fonts/DejaVuSans.ttf: Debian's DejaVu Sans cut down to the code points the
# game's text renderer rasterises (src/app/desktop/font.cpp: Latin-1 and its few extra marks),
# without hinting, which a signed-distance atlas never reads. The whole font is 740 KB and
# would be most of the browser's download. After changing the code points there, change them
# here too and run: tools/subset_font.sh [content/fonts]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps font
out=${1:-content/fonts}
readonly CODEPOINTS="U+0020-007E,U+00A0-00FF,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2022,\
U+2026,U+20AC,U+2122,U+2190-2193,U+2605,U+2713,U+2715,U+FFFD"
# The kerning stays in both tables (the renderer reads pairs through either), and the box of the
# missing glyph stays drawn.
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --unicodes="$CODEPOINTS" \
  --no-hinting --legacy-kern --notdef-outline --layout-features=kern \
  --drop-tables+=MATH,GSUB,FFTM --output-file="$out/DejaVuSans.ttf"
echo "wrote $out/DejaVuSans.ttf ($(stat -c %s "$out/DejaVuSans.ttf") bytes)"
