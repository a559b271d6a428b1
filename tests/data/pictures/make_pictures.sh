#!/bin/sh
# Rebuilds the picture fixtures of the bitmap tests with ImageMagick 6.
# pattern: 5 x 3 pixels, pixel k = y * 5 + x has red (10k + 5), green (255 - 17k), blue (37k) mod 256.
# checker: 5 x 3 pixels, white where x + y is even, black elsewhere.
set -e
cd "$(dirname "$0")"
python3 - <<'PY'
w, h = 5, 3
pattern = bytes(v % 256 for k in range(w * h) for v in (10 * k + 5, 255 - 17 * k, 37 * k))
open('pattern.ppm', 'wb').write(b'P6\n5 3\n255\n' + pattern)
checker = bytes(255 if (x + y) % 2 == 0 else 0 for y in range(h) for x in range(w) for _ in range(3))
open('checker.ppm', 'wb').write(b'P6\n5 3\n255\n' + checker)
PY
convert pattern.ppm -type TrueColor BMP3:rgb24.bmp
convert pattern.ppm -type Palette BMP3:pal4.bmp
convert pattern.ppm -type Palette -compress RLE BMP3:pal8rle.bmp
convert pattern.ppm -alpha set -channel A -evaluate set 50% +channel BMP:rgba32.bmp
convert pattern.ppm pattern.png
convert checker.ppm -type Bilevel BMP3:pal1.bmp
rm pattern.ppm checker.ppm
