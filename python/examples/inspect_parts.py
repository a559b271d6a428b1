#!/usr/bin/python3
"""inspect_parts.py: registers the pattern of a reference picture, then inspects each part.
    inspect_parts.py REFERENCE PART...
Exit status (as kensa-cli's): 1 when a picture could not be taken, else 3 when a part is NG,
else 0."""
import sys

import skimage.io  # cv2.imread(name) would give the BGR array at once

import kensa


def read(name):
    picture = skimage.io.imread(name)  # RGB (or RGBA), or H x W for a gray file
    return picture[..., 2::-1] if picture.ndim == 3 else picture  # BGR, a view


def main(reference, parts):
    inspector = kensa.Inspector()
    try:
        # the reference window's top-left corner in picture pixels; the frame's corners in the window
        inspector.register(read(reference), window=(40, 30), frame=(100, 80, 180, 120), name=reference)
    except kensa.Error as error:  # RegistrationRefused (error.problem), a frame that does not fit, ...
        print(f"{reference}: {error}", file=sys.stderr)
        return 1
    status = 0
    for name in parts:
        try:
            report = inspector.inspect(read(name), quality=50, judgement=50, name=name)  # 検索品質, 判定基準
        except kensa.PictureError as error:  # PictureSizeMismatch too
            print(f"{name}: {error.reason}")
            status = 1
            continue
        if report.ok:
            x, y = report.centre_refined
            print(f"{name}: OK  judgement {report.judgement}  centre {x:.3f}, {y:.3f}  "
                  f"tilt {report.tilt_refined_deg:.3f} degrees")
        else:
            print(f"{name}: NG")
            status = status or 3
    return status


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: inspect_parts.py REFERENCE PART...")
    sys.exit(main(sys.argv[1], sys.argv[2:]))
