#!/usr/bin/python3
"""Writes the photographs of the pose-refinement tests: 320 x 240 PNG copies of public-domain
pictures shipped with scikit-image (Debian's python3-skimage).

Each picture is reduced with area averaging until it covers 320 x 240, then cut from its
middle. The moved and turned scenes are made from these copies by the test itself, with an
exactly known transform, so only these few pictures are committed.

Run from any directory:  /usr/bin/python3 tests/data/refine/make_photos.py
"""
import os

import numpy as np
import skimage.data
from skimage.io import imsave
from skimage.transform import resize

WIDTH, HEIGHT = 320, 240

# name in skimage.data -> file written here
PHOTOS = {
    "coffee": "coffee.png",
    "chelsea": "chelsea.png",
    "rocket": "rocket.png",
    "grass": "grass.png",
    "gravel": "gravel.png",
}


def cover_and_cut(picture):
    """Scales `picture` so that it just covers WIDTH x HEIGHT, then cuts the middle."""
    rows, cols = picture.shape[:2]
    scale = max(WIDTH / cols, HEIGHT / rows)
    size = (max(HEIGHT, round(rows * scale)), max(WIDTH, round(cols * scale)))
    if size != (rows, cols):
        picture = resize(picture, size + picture.shape[2:], order=1, anti_aliasing=True,
                         preserve_range=True)
    top = (picture.shape[0] - HEIGHT) // 2
    left = (picture.shape[1] - WIDTH) // 2
    cut = picture[top:top + HEIGHT, left:left + WIDTH]
    return np.clip(np.rint(cut), 0, 255).astype(np.uint8)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, file_name in PHOTOS.items():
        picture = cover_and_cut(getattr(skimage.data, name)())
        imsave(os.path.join(here, file_name), picture, check_contrast=False)
        print(file_name, picture.shape)


if __name__ == "__main__":
    main()
