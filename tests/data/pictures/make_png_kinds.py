#!/usr/bin/env python3
"""Makes PNG files of every colour type and bit depth for the picture reader tests: a 48 x 32
cut of scikit-image's public-domain cat photograph (Debian's python3-skimage) in each kind, and
ramps that hold every 16-bit value once (a reader's reduction to 8 bits shows in them).

Plain Python (no imaging library); the photograph is read by ../batch/make_batch.py.

    python3 tests/data/pictures/make_png_kinds.py [SKIMAGE_DATA_DIR]

png-<kind>.png: the cut as
  rgb8, rgb16, rgba8, rgba16        colour type 2 and 6; 16-bit samples get a low byte of their
                                    own, alpha runs across the picture from 0 to full
  gray1, gray2, gray4, gray8, gray16, graya8, graya16
  palette1, palette2, palette4, palette8   palettes of 2, 4, 16 and 216 colours
  palette8-trns, rgb8-trns, gray8-trns   with a tRNS chunk
  qt-undefined/rgb16-trns           16-bit RGB with a tRNS chunk, apart: Qt's PNG decoder gives
                                    it pixels that are not in the file (memory it never wrote),
                                    and the bitmap tests read every file here with Qt's reader
  rgb8-interlaced, gray16-interlaced, palette4-interlaced   Adam7
  rgb8-gamma                        with gAMA and cHRM chunks
ramp-gray16.png, ramp-rgb16.png, ramp-rgba16.png: 256 x 256, sample k of every channel takes
each value 0..65535 once.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "batch"))
import make_batch  # noqa: E402

SKIMAGE = sys.argv[1] if len(sys.argv) > 1 else make_batch.SKIMAGE
CUT, SIZE = (180, 60), (48, 32)
QT_UNDEFINED = "qt-undefined"

COLOUR_TYPES = {"gray": 0, "rgb": 2, "palette": 3, "graya": 4, "rgba": 6}
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def packed_row(samples, depth):
    """One row of samples (each 0..2**depth - 1) as PNG stores them."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, per_byte = bytearray(), 8 // depth
    for i in range(0, len(samples), per_byte):
        byte = 0
        for j, s in enumerate(samples[i : i + per_byte]):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def sub_filtered(row, step):
    return bytes([1]) + bytes((row[i] - (row[i - step] if i >= step else 0)) & 0xFF for i in range(len(row)))


def image_data(width, height, channels, depth, pixels, interlaced):
    """`pixels[y][x]` is a tuple of `channels` samples; every row Sub-filtered."""
    step = max(1, channels * depth // 8)
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            samples = [s for x in range(x0, width, dx) for s in pixels[y][x]]
            if samples:
                raw += sub_filtered(packed_row(samples, depth), step)
    return zlib.compress(bytes(raw), 9)


def write(name, width, height, kind, depth, pixels, interlaced=False, extra=()):
    colour = COLOUR_TYPES[kind]
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    chunks = [chunk(b"IHDR", header)] + [chunk(k, b) for k, b in extra]
    chunks.append(chunk(b"IDAT", image_data(width, height, CHANNELS[colour], depth, pixels, interlaced)))
    os.makedirs(os.path.dirname(os.path.join(HERE, name)), exist_ok=True)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + b"".join(chunks) + chunk(b"IEND", b""))
    print(name)


def cut():
    photo = make_batch.Photo(os.path.join(SKIMAGE, "chelsea.png"))
    (cx, cy), (w, h) = CUT, SIZE
    return [[tuple(photo.rows[cy + y][(cx + x) * 3 + c] for c in range(3)) for x in range(w)] for y in range(h)]


def wide(v, x, y, c):
    """An 8-bit sample widened to 16 bits with a low byte of its own."""
    return v << 8 | (x * 37 + y * 11 + c * 71) & 0xFF


def photo_kinds(rgb):
    w, h = SIZE
    gray = [[((r * 299 + g * 587 + b * 114) // 1000,) for r, g, b in row] for row in rgb]
    alpha = [[255 * x // (w - 1) for x in range(w)] for _ in range(h)]
    rgb16 = [[tuple(wide(v, x, y, c) for c, v in enumerate(p)) for x, p in enumerate(row)] for y, row in enumerate(rgb)]
    gray16 = [[(wide(p[0], x, y, 0),) for x, p in enumerate(row)] for y, row in enumerate(gray)]
    write("png-rgb8.png", w, h, "rgb", 8, rgb)
    write("png-rgb16.png", w, h, "rgb", 16, rgb16)
    write("png-rgba8.png", w, h, "rgba", 8, [[p + (alpha[y][x],) for x, p in enumerate(row)] for y, row in enumerate(rgb)])
    write("png-rgba16.png", w, h, "rgba", 16,
          [[p + (alpha[y][x] * 257,) for x, p in enumerate(row)] for y, row in enumerate(rgb16)])
    for depth in (1, 2, 4):
        write(f"png-gray{depth}.png", w, h, "gray", depth, [[(p[0] >> (8 - depth),) for p in row] for row in gray])
    write("png-gray8.png", w, h, "gray", 8, gray)
    write("png-gray16.png", w, h, "gray", 16, gray16)
    write("png-graya8.png", w, h, "graya", 8, [[p + (alpha[y][x],) for x, p in enumerate(row)] for y, row in enumerate(gray)])
    write("png-graya16.png", w, h, "graya", 16,
          [[p + (alpha[y][x] * 257,) for x, p in enumerate(row)] for y, row in enumerate(gray16)])
    palette_kinds(rgb, gray)
    write("png-rgb8-trns.png", w, h, "rgb", 8, rgb, extra=[(b"tRNS", struct.pack(">HHH", *rgb[0][0]))])
    write("png-gray8-trns.png", w, h, "gray", 8, gray, extra=[(b"tRNS", struct.pack(">H", gray[0][0][0]))])
    write(os.path.join(QT_UNDEFINED, "png-rgb16-trns.png"), w, h, "rgb", 16, rgb16,
          extra=[(b"tRNS", struct.pack(">HHH", *rgb16[0][0]))])
    write("png-rgb8-interlaced.png", w, h, "rgb", 8, rgb, interlaced=True)
    write("png-gray16-interlaced.png", w, h, "gray", 16, gray16, interlaced=True)
    gamma = struct.pack(">I", 100000)  # a gamma of 1.0, far from what a screen takes
    chrm = struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)
    write("png-rgb8-gamma.png", w, h, "rgb", 8, rgb, extra=[(b"gAMA", gamma), (b"cHRM", chrm)])


def palette_kinds(rgb, gray):
    w, h = SIZE
    for depth in (1, 2, 4):
        levels = 1 << depth
        palette = b"".join(bytes([255 * i // (levels - 1), 128, 255 - 255 * i // (levels - 1)]) for i in range(levels))
        indices = [[(p[0] >> (8 - depth),) for p in row] for row in gray]
        write(f"png-palette{depth}.png", w, h, "palette", depth, indices, extra=[(b"PLTE", palette)])
        if depth == 4:
            write("png-palette4-interlaced.png", w, h, "palette", 4, indices, interlaced=True, extra=[(b"PLTE", palette)])
    # 6 levels of each channel: 216 colours.
    palette = b"".join(bytes([r * 51, g * 51, b * 51]) for r in range(6) for g in range(6) for b in range(6))
    indices = [[((r * 6 // 256) * 36 + (g * 6 // 256) * 6 + b * 6 // 256,) for r, g, b in row] for row in rgb]
    write("png-palette8.png", w, h, "palette", 8, indices, extra=[(b"PLTE", palette)])
    transparency = bytes(255 * i // 215 for i in range(216))
    write("png-palette8-trns.png", w, h, "palette", 8, indices, extra=[(b"PLTE", palette), (b"tRNS", transparency)])


def ramps():
    side = 256
    k = [[y * side + x for x in range(side)] for y in range(side)]
    write("ramp-gray16.png", side, side, "gray", 16, [[(v,) for v in row] for row in k])
    write("ramp-rgb16.png", side, side, "rgb", 16, [[(v, 65535 - v, v * 7 & 0xFFFF) for v in row] for row in k])
    write("ramp-rgba16.png", side, side, "rgba", 16,
          [[(v, 65535 - v, v * 7 & 0xFFFF, v * 3 & 0xFFFF) for v in row] for row in k])


def main():
    photo_kinds(cut())
    ramps()


if __name__ == "__main__":
    main()
