#!/usr/bin/env python3
"""Makes the pictures of the calibration tests from scikit-image's public-domain photographs
(Debian's python3-skimage), with the scenes of ../batch/make_batch.py.

    python3 tests/data/calibration/make_calibration.py [SKIMAGE_DATA_DIR]

The part is the astronaut's 400 x 300 cut of the batch (reference: ../batch/astro_ref.png,
window (40, 30)). good_*: the part turned about the frames' centre and moved; the first five
are the calibration's samples, the rest check its settings. other_*: photographs of other
things (coffee cup, cat, gravel, motorcycle) cut to the same size.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "batch"))
import make_batch  # noqa: E402

if len(sys.argv) > 1:
    make_batch.SKIMAGE = sys.argv[1]
SKIMAGE = make_batch.SKIMAGE

CUT, SIZE, PIVOT = (40, 60), (400, 300), (40 + 40 + 160, 60 + 30 + 110)
GOOD = [  # (name, degrees clockwise, shift)
    ("good_1", 2.0, (0, 0)), ("good_2", -15.0, (5, -3)), ("good_3", 40.0, (-4, 6)),
    ("good_4", 135.0, (2, 2)), ("good_5", -100.0, (-6, -4)),
    ("good_6", 10.0, (3, -2)), ("good_7", -60.0, (-2, 5)), ("good_8", 170.0, (6, 1)),
    ("good_9", 75.0, (0, -6)),
]
OTHER = [("other_coffee", "coffee.png", (100, 50)), ("other_cat", "chelsea.png", (0, 0)),
         ("other_gravel", "gravel.png", (50, 100)), ("other_motorcycle", "motorcycle_left.png", (200, 100))]


def save(name, picture):
    make_batch.write_png(os.path.join(HERE, name + ".png"), *picture)
    print(name)


def main():
    part = make_batch.Photo(os.path.join(SKIMAGE, "astronaut.png"), channels=1)
    for name, degrees, shift in GOOD:
        save(name, make_batch.scene(part, CUT, SIZE, PIVOT, degrees, shift))
    for name, photo, cut in OTHER:
        save(name, make_batch.scene(make_batch.Photo(os.path.join(SKIMAGE, photo), channels=1), cut, SIZE))


if __name__ == "__main__":
    main()
