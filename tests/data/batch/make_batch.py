#!/usr/bin/env python3
"""Makes the pictures of the kensa-cli batch (golden output) from scikit-image's public-domain
photographs (Debian's python3-skimage) and the Code 39 fixtures in ../barcodes.

Plain Python (no imaging library): PNG files are read and written here, scenes are turned by
bilinear interpolation in double precision and rounded half up, so a rerun gives the same bytes.

    python3 tests/data/batch/make_batch.py [SKIMAGE_DATA_DIR]

Scenes (all of one set share the size of their reference):
  astro_*    400 x 300 cut of astronaut.png at (40, 60); reference window at (40, 30); the
             reference in colour, the others its red channel (the one the inspection reads)
  camera_*   320 x 240 gray cut of camera.png at (100, 60); reference window at (0, 0)
  tall_*     336 x 432 gray cut of camera.png at (80, 30); reference window at (8, 100)
  label_*    360 x 270 white canvas with one Code 39 symbol at (20, 90); window at (20, 15)
A turned scene is the photograph turned about the centre of the inspection frames (in the
photograph's own pixels) before the cut; a moved one is cut at a shifted place.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SKIMAGE = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/python3/dist-packages/skimage/data"
BARCODES = os.path.join(HERE, "..", "barcodes")

# ---- PNG ------------------------------------------------------------------------------------


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, channels, rows) of an 8-bit gray or RGB, non-interlaced PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3}[colour]
    assert interlace == 0 and (depth == 8 or (colour == 0 and depth in (1, 2, 4))), path
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)  # bytes per pixel for the filters
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - step] if i >= step else 0
            up, corner = prior[i], prior[i - step] if i >= step else 0
            add = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
            row[i] = (row[i] + add) & 0xFF
        rows.append(row)
        prior = row
    if depth < 8:  # gray levels of fewer bits, spread over 0..255
        top, per_byte = (1 << depth) - 1, 8 // depth
        rows = [
            bytearray(
                (row[x // per_byte] >> (8 - depth * (x % per_byte + 1)) & top) * 255 // top
                for x in range(width)
            )
            for row in rows
        ]
    return width, height, channels, rows


def write_png(path, width, height, channels, rows):
    """Each row filtered with the filter that gives the smallest sum of absolute bytes."""
    stride = width * channels
    out, prior = bytearray(), bytearray(stride)
    for row in rows:
        best = None
        for kind in range(5):
            f = bytearray(stride)
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                up, corner = prior[i], prior[i - channels] if i >= channels else 0
                f[i] = (row[i] - (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in f)
            if best is None or cost < best[0]:
                best = (cost, kind, f)
        out += bytes([best[1]]) + best[2]
        prior = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    colour = {1: 0, 3: 2}[channels]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(out), 9)))
        f.write(chunk(b"IEND", b""))


# ---- Scenes ---------------------------------------------------------------------------------


class Photo:
    def __init__(self, path, channels=None):
        self.width, self.height, self.channels, self.rows = read_png(path)
        if channels == 1 and self.channels == 3:  # red channel only
            self.rows = [row[0::3] for row in self.rows]
            self.channels = 1

    def sample(self, x, y, c):
        """Bilinear sample at (x, y); outside the photograph its nearest edge pixel."""
        x = min(max(x, 0.0), self.width - 1.0)
        y = min(max(y, 0.0), self.height - 1.0)
        x0, y0 = min(int(x), self.width - 2), min(int(y), self.height - 2)
        fx, fy = x - x0, y - y0
        n = self.channels
        r0, r1 = self.rows[y0], self.rows[y0 + 1]
        top = r0[x0 * n + c] * (1 - fx) + r0[(x0 + 1) * n + c] * fx
        bottom = r1[x0 * n + c] * (1 - fx) + r1[(x0 + 1) * n + c] * fx
        return top * (1 - fy) + bottom * fy


def scene(photo, cut, size, pivot=(0, 0), degrees=0.0, shift=(0, 0)):
    """The photograph turned by `degrees` (clockwise on screen) about `pivot`, moved by
    `shift`, and cut at `cut` with `size`; all in the photograph's pixels."""
    (cx, cy), (w, h), n = cut, size, photo.channels
    rows = []
    if degrees == 0:
        for y in range(h):
            sy = cy + y - shift[1]
            row = bytearray()
            for x in range(w):
                sx = cx + x - shift[0]
                row += photo.rows[sy][sx * n : sx * n + n]
            rows.append(row)
        return w, h, n, rows
    a = math.radians(degrees)
    cos_a, sin_a = math.cos(a), math.sin(a)
    for y in range(h):
        row = bytearray()
        for x in range(w):
            # Undo the move, then the turn.
            dx = cx + x - shift[0] - pivot[0]
            dy = cy + y - shift[1] - pivot[1]
            sx = pivot[0] + cos_a * dx + sin_a * dy
            sy = pivot[1] - sin_a * dx + cos_a * dy
            for c in range(n):
                row.append(min(255, int(photo.sample(sx, sy, c) + 0.5)))
        rows.append(row)
    return w, h, n, rows


def save(name, picture):
    write_png(os.path.join(HERE, name), *picture)
    print(name)


def photo_scenes():
    astronaut = Photo(os.path.join(SKIMAGE, "astronaut.png"))
    # The inspection reads the red channel: the further astronaut pictures keep only that.
    astronaut_red = Photo(os.path.join(SKIMAGE, "astronaut.png"), channels=1)
    camera = Photo(os.path.join(SKIMAGE, "camera.png"))
    brick = Photo(os.path.join(SKIMAGE, "brick.png"))

    # Astronaut: window (40, 30) of a cut at (40, 60); the frames lie about window (160, 110).
    cut, size, pivot = (40, 60), (400, 300), (40 + 40 + 160, 60 + 30 + 110)
    save("astro_ref.png", scene(astronaut, cut, size))
    save("astro_moved.png", scene(astronaut_red, cut, size, shift=(7, -5)))
    save("astro_turn6.png", scene(astronaut_red, cut, size, pivot, 6.0))
    save("astro_turn-20.png", scene(astronaut_red, cut, size, pivot, -20.0, shift=(3, 4)))
    save("astro_turn90.png", scene(astronaut_red, cut, size, pivot, 90.0))
    save("astro_brick.png", scene(brick, (50, 100), size))

    # Cameraman: window (0, 0) of a cut at (100, 60); the frames lie about window (160, 120).
    cut, size, pivot = (100, 60), (320, 240), (100 + 160, 60 + 120)
    save("camera_ref.png", scene(camera, cut, size))
    save("camera_moved.png", scene(camera, cut, size, shift=(-6, 9)))
    save("camera_turn3.png", scene(camera, cut, size, pivot, 3.0))
    save("camera_turn-45.png", scene(camera, cut, size, pivot, -45.0, shift=(-4, -2)))
    save("camera_turn180.png", scene(camera, cut, size, pivot, 180.0))
    save("camera_brick.png", scene(brick, (150, 200), size))

    # Tall picture: window (8, 100) of a cut at (80, 30); the frames lie about window (160, 120).
    cut, size, pivot = (80, 30), (336, 432), (80 + 8 + 160, 30 + 100 + 120)
    save("tall_ref.png", scene(camera, cut, size))
    save("tall_turn-8.png", scene(camera, cut, size, pivot, -8.0, shift=(5, 3)))
    save("tall_moved.png", scene(camera, cut, size, shift=(-10, 12)))


def label_scenes():
    """Each Code 39 symbol on a white 360 x 270 gray canvas with its top-left at (20, 90)."""
    for name in ["code39_n2_r3", "ab12345_n2_r3", "kensa-7_n2_w5", "test_n3_w6", "rotated_ab12_n2_w5"]:
        w, h, n, rows = read_png(os.path.join(BARCODES, name + ".png"))
        assert n == 1
        canvas = [bytearray([255] * 360) for _ in range(270)]
        for y in range(h):
            canvas[90 + y][20 : 20 + w] = rows[y]
        save("label_" + name + ".png", (360, 270, 1, canvas))


if __name__ == "__main__":
    photo_scenes()
    label_scenes()
