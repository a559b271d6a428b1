#!/usr/bin/python3
"""Makes the JPEG files of the picture reader tests from scikit-image's public-domain
photographs (Debian's python3-skimage), written by Debian's python3-pil (libjpeg-turbo).

    /usr/bin/python3 tests/data/pictures/make_jpegs.py [SKIMAGE_DATA_DIR]

jpeg-<kind>.jpg, 160 x 120 cuts unless told:
  420, 422, 444     baseline, chroma sampled 4:2:0, 4:2:2 and 4:4:4 (astronaut, coffee, cat)
  progressive       progressive scans, 4:2:0 (coffee)
  optimized         optimised Huffman tables (astronaut)
  gray              one gray channel (camera man)
  cmyk              Adobe CMYK (coffee)
  odd               97 x 61, 4:2:0: the last chroma block is only partly in the picture (cat)
  exif-rotated      the 4:4:4 cat with an EXIF orientation of 6 (turned a quarter), which readers
                    leave alone
  low-quality       quality 20, 4:2:0 (astronaut)
  many-scans        32 x 24 gray, progressive, its DC scan sent 599 times: 600 scans (camera
                    man; written by cjpeg of Debian's libjpeg-turbo-progs, whose scan scripts
                    PIL cannot give)
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SKIMAGE = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/python3/dist-packages/skimage/data"
SAMPLING = {"444": 0, "422": 1, "420": 2}
MANY_SCANS = 600


def photo(name, at, size=(160, 120)):
    x, y = at
    return Image.open(os.path.join(SKIMAGE, name)).convert("RGB").crop((x, y, x + size[0], y + size[1]))


def save(kind, image, quality=85, sampling="420", **options):
    name = f"jpeg-{kind}.jpg"
    if image.mode != "RGB":
        options.pop("subsampling", None)
    else:
        options["subsampling"] = SAMPLING[sampling]
    image.save(os.path.join(HERE, name), "JPEG", quality=quality, **options)
    print(name)


def exif_orientation(value):
    """A minimal EXIF block (little-endian TIFF) with one Orientation entry."""
    tiff = b"II*\x00" + (8).to_bytes(4, "little") + (1).to_bytes(2, "little")
    tiff += (0x0112).to_bytes(2, "little") + (3).to_bytes(2, "little") + (1).to_bytes(4, "little")
    tiff += value.to_bytes(2, "little") + b"\x00\x00" + (0).to_bytes(4, "little")
    return b"Exif\x00\x00" + tiff


def scan_segments(data):
    """(start, end) of each scan in a JPEG file: its SOS marker, header and entropy-coded data."""
    scans, at = [], 2
    while at < len(data):
        marker = data[at + 1]
        if marker == 0xD9:
            break
        length = int.from_bytes(data[at + 2 : at + 4], "big")
        end = at + 2 + length
        if marker == 0xDA:  # the data run to the next marker that is not a stuffed 0xFF or a restart
            while not (data[end] == 0xFF and data[end + 1] not in (0x00, *range(0xD0, 0xD8))):
                end += 1
            scans.append((at, end))
        at = end
    return scans


def many_scans(image, repeats=MANY_SCANS - 1):
    """A progressive file whose DC scan (all to full precision) comes `repeats` times, then one
    scan with every AC coefficient: each repeat decodes the same values again, so libjpeg reads it
    without a warning."""
    with tempfile.TemporaryDirectory() as work:
        pgm, script, out = (os.path.join(work, n) for n in ("in.pgm", "scans.txt", "out.jpg"))
        image.save(pgm)
        with open(script, "w") as f:
            f.write("0: 0 0 0 0;\n0: 1 63 0 0;\n")
        subprocess.run(["cjpeg", "-quality", "90", "-scans", script, "-outfile", out, pgm], check=True)
        data = open(out, "rb").read()
    (dc_start, dc_end), _ = scan_segments(data)
    name = "jpeg-many-scans.jpg"
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data[:dc_start] + data[dc_start:dc_end] * repeats + data[dc_end:])
    print(name)


def main():
    astronaut = photo("astronaut.png", (180, 40))
    coffee = photo("coffee.png", (200, 100))
    cat = photo("chelsea.png", (120, 60))
    save("420", astronaut, sampling="420")
    save("422", coffee, sampling="422")
    save("444", cat, sampling="444")
    save("progressive", coffee, progressive=True)
    save("optimized", astronaut, optimize=True)
    save("gray", Image.open(os.path.join(SKIMAGE, "camera.png")).convert("L").crop((150, 60, 310, 180)))
    save("cmyk", coffee.convert("CMYK"))
    save("odd", photo("chelsea.png", (200, 80), (97, 61)))
    save("exif-rotated", cat, sampling="444", exif=exif_orientation(6))
    save("low-quality", astronaut, quality=20)
    many_scans(Image.open(os.path.join(SKIMAGE, "camera.png")).convert("L").crop((200, 80, 232, 104)))


if __name__ == "__main__":
    main()
