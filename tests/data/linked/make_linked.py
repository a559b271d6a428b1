#!/usr/bin/env python3
"""Makes the pictures of the linked barcode tests: a part (a cut of scikit-image's public-domain
astronaut photograph, Debian's python3-skimage) with a Code 39 label fixed beside it, and the
whole scene moved and turned by known amounts.

Plain Python, with the PNG reader and writer of ../batch/make_batch.py: a rerun gives the same
bytes.

    python3 tests/data/linked/make_linked.py [SKIMAGE_DATA_DIR]

The scene is 480 x 360 pixels of 24-bit colour on a gray background (level 190):
  part   the 240 x 110 cut of astronaut.png at (170, 20), with its top-left at (120, 80)
  label  ../barcodes/test_n3_w6.png (245 x 56, "TEST") with its top-left at (117, 210)
With the reference window at (80, 60) the part lies at window (40, 20)-(279, 129) and the
label at window (37, 150)-(281, 205).

scene_ref.png is the scene itself. Each further picture is the scene turned clockwise on the
screen about PIVOT, then moved; its name gives the turn and the move.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "batch"))
import make_batch  # noqa: E402  (PNG reading and writing)

SKIMAGE = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/python3/dist-packages/skimage/data"
BARCODES = os.path.join(HERE, "..", "barcodes")

WIDTH, HEIGHT = 480, 360
BACKGROUND = 190
PART_CUT, PART_SIZE, PART_AT = (170, 20), (240, 110), (120, 80)
LABEL, LABEL_AT = "test_n3_w6.png", (117, 210)
PIVOT = (240.0, 170.0)  # between the part and the label
# (name, clockwise degrees, move right, move down)
MOTIONS = [
    ("scene_moved_-12_-7.png", 0.0, -12, -7),
    ("scene_turn4.png", 4.0, -6, 5),
    ("scene_turn-9.png", -9.0, 8, 4),
    ("scene_turn15.png", 15.0, -10, -6),
]


def reference_scene():
    rows = [bytearray([BACKGROUND] * (WIDTH * 3)) for _ in range(HEIGHT)]
    width, _, channels, photo = make_batch.read_png(os.path.join(SKIMAGE, "astronaut.png"))
    assert channels == 3
    (cx, cy), (w, h), (ax, ay) = PART_CUT, PART_SIZE, PART_AT
    for y in range(h):
        rows[ay + y][ax * 3 : (ax + w) * 3] = photo[cy + y][cx * 3 : (cx + w) * 3]
    w, h, channels, label = make_batch.read_png(os.path.join(BARCODES, LABEL))
    assert channels == 1
    ax, ay = LABEL_AT
    for y in range(h):
        rows[ay + y][ax * 3 : (ax + w) * 3] = bytes(v for v in label[y] for _ in range(3))
    return rows


def moved(rows, degrees, dx, dy):
    """The scene turned by `degrees` clockwise on the screen about PIVOT, then moved by
    (dx, dy); bilinear, rounded half up, the background where the scene does not reach."""
    a = math.radians(degrees)
    cos_a, sin_a = math.cos(a), math.sin(a)
    out = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            ux, uy = x - dx - PIVOT[0], y - dy - PIVOT[1]
            sx = PIVOT[0] + cos_a * ux + sin_a * uy
            sy = PIVOT[1] - sin_a * ux + cos_a * uy
            x0, y0 = math.floor(sx), math.floor(sy)
            fx, fy = sx - x0, sy - y0
            for c in range(3):
                def at(px, py):
                    if 0 <= px < WIDTH and 0 <= py < HEIGHT:
                        return rows[py][px * 3 + c]
                    return BACKGROUND
                top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx
                bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx
                row.append(min(255, int(top * (1 - fy) + bottom * fy + 0.5)))
        out.append(row)
    return out


def save(name, rows):
    make_batch.write_png(os.path.join(HERE, name), WIDTH, HEIGHT, 3, rows)
    print(name)


if __name__ == "__main__":
    scene = reference_scene()
    save("scene_ref.png", scene)
    for name, degrees, dx, dy in MOTIONS:
        save(name, moved(scene, degrees, dx, dy))
