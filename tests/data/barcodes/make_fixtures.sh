#!/bin/sh
# Regenerates the Code 39 symbol fixtures from GNU barcode (independent encoder).
# Needs: barcode (GNU barcode), gs (ghostscript), convert (ImageMagick), python3.
#   <text>_n<narrow>_r3.png   ghostscript rendering of GNU barcode's own EPS (wide = 3 narrow)
#   <text>_n<narrow>_w<wide>.png  bars drawn from the element widths in GNU barcode's EPS
#   rotated_*.png             a symbol turned 8 degrees counter-clockwise
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
HEIGHT=40

eps() { barcode -e 39 -c -n -b "$1" -E > "$tmp/sym.eps"; }

# Crops to the bars, keeps a white border and stores 8-bit gray PNG.
finish() { convert "$1" -trim +repage -bordercolor white -border 8 -depth 8 -type Grayscale "$2"; }

gs_render() {  # text narrow name
    eps "$1"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -dGraphicsAlphaBits=4 -r$((72 * $2)) -dEPSCrop \
       -o "$tmp/full.png" "$tmp/sym.eps"
    convert "$tmp/full.png" -gravity center -crop x$HEIGHT+0+0 +repage "$tmp/crop.png"
    finish "$tmp/crop.png" "$3"
}

width_render() {  # text narrow wide name
    eps "$1"
    python3 render_widths.py "$tmp/sym.eps" "$2" "$3" $HEIGHT "$tmp/bars.pgm"
    convert "$tmp/bars.pgm" -blur 0x0.7 "$tmp/soft.png"
    finish "$tmp/soft.png" "$4"
}

gs_render "CODE39" 2 code39_n2_r3.png
gs_render "AB12345" 2 ab12345_n2_r3.png
gs_render "X-1" 3 x-1_n3_r3.png
gs_render "7" 5 7_n5_r3.png
width_render "KENSA-7" 2 5 kensa-7_n2_w5.png
width_render "TEST" 3 6 test_n3_w6.png
width_render '$9' 4 10 dollar9_n4_w10.png
width_render "Z." 5 10 z._n5_w10.png
width_render "AB12" 2 5 "$tmp/ab12.png"
convert "$tmp/ab12.png" -background white -rotate -8 +repage -depth 8 -type Grayscale rotated_ab12_n2_w5.png
