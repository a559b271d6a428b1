#!/usr/bin/python3
"""Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/<target>/seed-*.

The seeds give each target a start that reaches deep: well-formed pictures of every format,
readable Code 39 symbols, barcode slots and inspections that succeed, command lines that
parse, and recipes (registered by kensa-cli, whose path is the first argument, by default
build/cli/kensa-cli; and hand-made ones, whole and broken). The fuzzers' own finds are added to the same folders after a run (libFuzzer's -merge=1).

The byte layouts follow the targets' FuzzInput reads (fuzz/FuzzInput.h); Debian's python3-pil
writes the pictures.
"""
import base64
import io
import json
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
REGRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regressions")
PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "pictures")
LOWEST = -(2**31)


class Writer:
    """Bytes that FuzzInput reads back as the given values."""

    def __init__(self):
        self.data = bytearray()

    def byte(self, v):
        self.data.append(v & 0xFF)
        return self

    def flag(self, b):
        return self.byte(1 if b else 0)

    def int32(self, v):
        self.data += struct.pack("<i", v)
        return self

    def in_range(self, v, lo, hi):
        assert lo <= v <= hi, (v, lo, hi)
        span, covered, n = hi - lo, 0, 0
        while covered < span:
            covered = (covered << 8) | 0xFF
            n += 1
        self.data += (v - lo).to_bytes(n, "big") if n else b""
        return self

    def field(self, v, lo, hi):
        """A record field: a plain value of lo..hi, or any 32-bit value outside it."""
        if lo <= v <= hi:
            return self.byte(0).in_range(v, lo, hi)
        return self.byte(233).int32(v)  # 233 % 6 == 5: four bytes of any value

    def text(self, s, max_length):
        raw = s.encode()
        self.in_range(len(raw), 0, max_length)
        self.data += raw
        return self


def save(target, name, data, folder=CORPUS):
    folder = os.path.join(folder, target)
    os.makedirs(folder, exist_ok=True)
    prefix = "seed-" if folder.startswith(CORPUS) else ""
    with open(os.path.join(folder, prefix + name), "wb") as f:
        f.write(bytes(data))


# ---- Code 39 --------------------------------------------------------------------------------

PATTERNS = {
    "0": "nnnwwnwnn", "1": "wnnwnnnnw", "2": "nnwwnnnnw", "3": "wnwwnnnnn", "4": "nnnwwnnnw",
    "5": "wnnwwnnnn", "6": "nnwwwnnnn", "7": "nnnwnnwnw", "8": "wnnwnnwnn", "9": "nnwwnnwnn",
    "A": "wnnnnwnnw", "B": "nnwnnwnnw", "C": "wnwnnwnnn", "D": "nnnnwwnnw", "K": "wnnnnnnww",
    "E": "wnnnwwnnn", "N": "nnnnwnnww", "S": "nnwnnnwwn", "-": "nwnnnnwnw", "$": "nwnwnwnnn",
    "/": "nwnwnnnwn", "+": "nwnnnwnwn", "%": "nnnwnwnwn", "*": "nwnnwnwnn",
}


def element_runs(text, narrow, wide):
    """Run lengths of "*text*": bars and spaces alternating from a bar, a narrow gap between
    characters."""
    runs = []
    for i, c in enumerate("*" + text + "*"):
        if i:
            runs.append(narrow)
        runs += [wide if e == "w" else narrow for e in PATTERNS[c]]
    return runs


def samples(text, narrow, wide, quiet):
    out = [255] * quiet
    dark = True
    for run in element_runs(text, narrow, wide):
        out += [0 if dark else 255] * run
        dark = not dark
    return out + [255] * quiet


def code39_seeds():
    t = "code39"
    save(t, "row-raw", Writer().flag(True).flag(True).data + bytes(samples("AB12", 2, 5, 3)))
    save(t, "row-mirrored", Writer().flag(True).flag(True).data + bytes(samples("KENSA", 1, 3, 2)[::-1]))
    w = Writer().flag(True).flag(False).flag(True)  # run lengths, dark first
    for run in element_runs("0123456789", 2, 5):
        w.byte(run - 1)
    save(t, "row-runs", w.data)

    def raster(name, retry, rect, vertical, text, offset, speckles=()):
        w = Writer().flag(False).field(retry, -2, 7)
        for v, hi in zip(rect, (321, 241, 321, 241)):
            w.field(v, 0, hi)
        w.flag(vertical).flag(True).byte(len(speckles))
        for x, y, light in speckles:
            w.in_range(x, 0, 320).in_range(y, 0, 240).flag(light)
        w.in_range(offset, 0, 63).flag(True)
        for run in element_runs(text, 2, 5):
            w.byte(run - 1)
        save(t, name, w.data)

    raster("raster-rows", 3, (0, 10, 300, 40), False, "AB-$", 5)
    raster("raster-columns", 5, (10, 0, 40, 240), True, "N/+%", 8, [(20, 100, False), (30, 3, False)])
    raster("raster-one-line", 1, (0, 0, 320, 240), False, "SKE", 0)


# ---- Barcode read ---------------------------------------------------------------------------

def barcode_record(w, process, region, tray, gray, soft, ppar, revision, expected, dt):
    """A slot with the whole 320 x 240 picture as its window and a consistent region."""
    if process == 10:
        w.flag(True)
    else:
        w.flag(False).field(process, 0, 20)
    w.flag(True)
    x1, y1, x2, y2 = region
    w.flag(True).field(x1, 0, 319).field(y1, 0, 239).field(x2, x1, 319).field(y2, y1, 239)
    w.field(tray, -1, 6).field(gray, -1, 3).field(soft, -1, 4).field(ppar, -1, 101)
    w.field(revision, -1, 6).flag(False).text(expected, 20).flag(False)
    w.field(dt[0], -628319, 628319).field(dt[1], -50, 530).field(dt[2], -50, 410)
    w.flag(False)  # RefRects as registered


def barcode_seed(name, width, height, text, at, rows, records, reads, folder=CORPUS):
    w = Writer().in_range(len(records), 0, 6)
    w.in_range(width, 1, 480).in_range(height, 1, 360).flag(True).flag(True)
    runs = element_runs(text, 2, 5)
    w.in_range(at, 0, 255).in_range(rows[0], 0, 255).in_range(rows[1] - rows[0], 0, 255)
    w.byte(len(runs))
    for run in runs:
        w.byte(run - 1)
    w.flag(False).flag(False)  # SrcWidth, SrcHeight of the picture
    for record in records:
        barcode_record(w, *record)
    w.byte(len(reads) - 1)
    for slot in reads:
        w.field(slot, -1, 6)
    # fncEffect2 over the region, a small histogram, prcImageSet.
    w.field(10, 0, 321).field(100, 0, 241).field(200, 0, 321).field(140, 0, 241).field(50, -1, 101)
    w.in_range(4, 0, 256)
    for count in (5, 0, 7, 1):
        w.field(count, 0, 1000)
    save("barcode_read", name, w.data, folder)


def barcode_seeds():
    pattern = (0, (0, 0, 10, 10), 3, 0, 0, 0, 0, "", (0, 0, 0))
    fixed = (10, (10, 100, 309, 140), 3, 2, 0, 50, 0, "AB12", (0, 0, 0))
    barcode_seed("fixed", 320, 240, "AB12", 20, (90, 150), [pattern, fixed], [1])
    smoothed = (10, (10, 100, 309, 140), 5, 1, 3, 80, 0, "KE", (0, 0, 0))
    barcode_seed("smoothed", 320, 240, "KE", 40, (95, 145), [pattern, smoothed], [1, 0])
    linked = (10, (10, 100, 309, 140), 3, 2, 0, 50, 1, "AB12", (0, 160, 120))
    barcode_seed("linked-self", 320, 240, "AB12", 20, (90, 150), [pattern, linked], [1])
    turned = (10, (30, 100, 290, 140), 3, 2, 0, 50, 1, "$N", (20000, 200, 150))
    barcode_seed("linked-turned", 400, 300, "$N", 80, (120, 180), [pattern, turned], [1])


# ---- Engine ---------------------------------------------------------------------------------

def engine_seed(name, width, height, shapes, press, release, search, overview=False, shift=(2, 1),
                change=None, folder=CORPUS):
    """change: (Gray, Soft, Emboth, Noise, (Revision, linked slot, intDt[6], [16], [17]))."""
    w = Writer().byte(0)  # one thread
    w.in_range(width, 8, 400).in_range(height, 8, 300).in_range(1, 0, 7).byte(len(shapes))
    for cx, cy, rx, ry, disc, level in shapes:
        w.in_range(cx, 0, width - 1).in_range(cy, 0, height - 1).in_range(rx, 1, 40).in_range(ry, 1, 40)
        w.flag(disc).byte(level).byte(level // 2).byte(255 - level)
    w.in_range(0, -320, 320).in_range(0, -240, 240)  # the reference window stays
    w.in_range(press[0], 0, 319).in_range(press[1], 0, 239)
    w.in_range(release[0], -20, 340).in_range(release[1], -20, 260)
    w.flag(False).flag(overview)
    x1, y1, dx, dy = search
    search_bytes = Writer().in_range(x1, 0, 319).in_range(y1, 0, 239).in_range(dx, 0, 90)
    search_bytes.in_range(dy, 0, 90)
    if not overview:  # the overview slot's rectangle is chosen after its registration, last
        w.data += search_bytes.data
    w.flag(change is not None)
    if change:
        gray, soft, emboth, noise, link = change
        w.field(gray, -1, 3).field(soft, -1, 4).field(emboth, -1, 400).field(noise, -1, 100)
        w.flag(True).field(link[0], -1, 3).in_range(link[1], 0, 1)
        w.field(link[2], -628319, 628319).field(link[3], -100, 500).field(link[4], -100, 400)
        w.flag(False).flag(False).flag(False).flag(False)
    w.in_range(shift[0], -6, 6).in_range(shift[1], -6, 6).byte(0)
    w.flag(False).field(50, 0, 100)
    if overview:
        w.data += search_bytes.data
    save("engine", name, w.data, folder)


def engine_seeds():
    # Blobs of many levels over the frames' area, so that the rings see directions everywhere.
    shapes = [(100 + (i * 37) % 80, 55 + (i * 23) % 60, 3 + i % 7, 2 + (i * 5) % 6, i % 2 == 0,
               (i * 97) % 256) for i in range(12)]
    # The search rectangles hold both template squares (first stage and annulus).
    engine_seed("wide-frame", 320, 240, shapes, (100, 60), (160, 100), (82, 50, 90, 60))
    engine_seed("tall-frame", 320, 240, shapes, (110, 50), (150, 120), (100, 34, 60, 90), shift=(-1, 2))
    engine_seed("search-at-the-edge", 320, 240, shapes[:6], (100, 60), (160, 100), (240, 160, 79, 79),
                shift=(0, 0))
    engine_seed("overview", 400, 300, shapes, (100, 60), (160, 100), (10, 10, 90, 90), overview=True)
    engine_seed("linked-smoothed", 320, 240, shapes, (100, 60), (160, 100), (82, 50, 90, 60),
                change=(1, 2, 20, 42, (1, 1, 3000, 130, 80)))
    engine_seed("larger-picture", 360, 280, shapes, (60, 50), (180, 110), (20, 10, 90, 90))


# ---- Command line ---------------------------------------------------------------------------

def cli_seeds():
    def save_args(name, *args):
        save("cli_arguments", name, b"\0".join(a.encode() for a in args))

    save_args("help", "--help")
    save_args("inspect", "inspect", "--reference", "ref.bmp", "--window", "0,0", "--frame",
              "100,60,160,100", "--quality", "40", "ref.bmp", "other.png")
    save_args("inspect-equals", "inspect", "--reference=big.bmp", "--window=40,30",
              "--frame=30,30,100,50", "--", "big.bmp", "--junk")
    save_args("barcode", "barcode", "--reference", "ref.bmp", "--window", "0,0", "--region",
              "10,100,309,140", "--expect", "AB12", "--lines", "5", "--gray", "2", "--soft", "3",
              "--separability", "50", "ref.bmp", "junk.bmp")
    save_args("unknown-option", "inspect", "--reference", "ref.bmp", "--size", "3", "ref.bmp")
    save_args("window-outside", "barcode", "--reference", "ref.bmp", "--window", "1,0", "--region",
              "2,2,317,237", "--expect", "", "missing.bmp")
    save_args("barcode-annotate", "barcode", "--reference", "ref.bmp", "--window", "0,0",
              "--region", "10,100,309,140", "--expect", "-H", "--annotate", "out", "ref.bmp",
              "other.png")
    save_args("option-as-value", "inspect", "--reference", "--window", "0,0", "--frame=",
              "--annotate=", "--", "-h", "ref.bmp")


# ---- Pictures -------------------------------------------------------------------------------

def image(mode, size=(6, 4)):
    img = Image.new(mode, size)
    w, h = size
    for y in range(h):
        for x in range(w):
            v = (x * 40 + y * 70) % 256
            img.putpixel((x, y), {"1": v & 1, "L": v, "P": v % 16, "RGB": (v, 255 - v, x * 30),
                                  "RGBA": (v, 255 - v, 9, y * 60), "I;16": v * 200}[mode])
    if mode == "P":
        img.putpalette([c for i in range(16) for c in (i * 16, 255 - i * 16, i * 8)])
    return img


def encoded(img, fmt, **options):
    out = io.BytesIO()
    img.save(out, fmt, **options)
    return out.getvalue()


def bmp(width, height, bits, pixels, palette=b"", compression=0, masks=b"", header=40):
    """A bitmap file from its parts; pixels are the stored rows as they are."""
    info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(pixels),
                       2835, 2835, len(palette) // 4, 0)
    info += masks + bytes(header - 40) if header > 40 else masks
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def bmp_png_jpeg_seeds(t):
    """Pictures in the formats both picture readers take."""
    for mode, name in (("RGB", "24"), ("P", "8"), ("1", "1"), ("RGBA", "32"), ("L", "gray")):
        save(t, "bmp-" + name + ".bmp", encoded(image(mode), "BMP"))
    palette16 = bytes(c for i in range(16) for c in (i * 16, 255 - i * 16, i * 8, 0))
    # Run-length coded rows: a run, literal pixels, end of line, a delta, end of bitmap.
    rle8 = bytes([3, 1, 0, 3, 2, 5, 7, 0, 0, 0, 6, 4, 0, 0, 0, 2, 1, 1, 2, 9, 0, 1])
    save(t, "bmp-rle8.bmp", bmp(6, 4, 8, rle8, palette16, compression=1))
    rle4 = bytes([4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 6, 0x77, 0, 1])
    save(t, "bmp-rle4.bmp", bmp(6, 2, 4, rle4, palette16, compression=2))
    rows565 = b"".join(struct.pack("<4H", 0xF800, 0x07E0, 0x001F, 0xFFFF) for _ in range(2))
    save(t, "bmp-bitfields565.bmp", bmp(4, -2, 16, rows565, compression=3,
                                        masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
    os2 = struct.pack("<IHHHH", 12, 2, 2, 1, 24)
    pixels = bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0])
    save(t, "bmp-os2.bmp", b"BM" + struct.pack("<IHHI", 26 + len(pixels), 0, 0, 26) + os2 + pixels)
    for mode, name in (("RGB", "rgb"), ("P", "palette"), ("L", "gray"), ("RGBA", "alpha"), ("I;16", "16bit")):
        save(t, "png-" + name + ".png", encoded(image(mode), "PNG"))
    save(t, "png-interlaced.png", encoded(image("RGB", (9, 7)), "PNG", optimize=False))
    save(t, "jpeg-baseline.jpg", encoded(image("RGB", (9, 7)), "JPEG", quality=60))
    save(t, "jpeg-progressive.jpg", encoded(image("L", (9, 7)), "JPEG", progressive=True))


def picture_seeds():
    t = "picture_reader"
    bmp_png_jpeg_seeds(t)
    save(t, "gif.gif", encoded(image("P"), "GIF"))
    save(t, "ico.ico", encoded(image("RGB", (16, 16)), "ICO", sizes=[(16, 16)]))
    save(t, "ppm.ppm", encoded(image("RGB"), "PPM"))
    save(t, "pgm.pgm", encoded(image("L"), "PPM"))
    save(t, "pbm.pbm", encoded(image("1"), "PPM"))
    save(t, "pbm-ascii.pbm", b"P1\n# c\n4 2\n1 0 1 0\n0 1 0 1\n")
    save(t, "pgm-ascii.pgm", b"P2\n3 2\n255\n0 128 255\n255 128 0\n")
    save(t, "ppm-ascii.ppm", b"P3\n2 1\n15\n15 0 0  0 15 0\n")
    save(t, "xbm.xbm", encoded(image("1", (8, 2)), "XBM"))
    save(t, "xpm.xpm", b'/* XPM */\nstatic char *x[] = {\n"3 2 2 1",\n"a c #FF0000",\n'
                       b'"b c None",\n"aba",\n"bab"};\n')


def file_picture_seeds():
    """The reader without Qt: the same bitmaps, PNG and JPEG files, the test pictures of the kinds
    it reduces or converts (16-bit, transparency, CMYK, chroma cut at the picture's edge), and a
    GIF file it refuses."""
    t = "file_picture_reader"
    bmp_png_jpeg_seeds(t)
    for name in ("png-rgba16.png", "qt-undefined/png-rgb16-trns.png", "png-gray16-interlaced.png",
                 "png-palette8-trns.png", "png-gray2.png", "jpeg-cmyk.jpg", "jpeg-odd.jpg"):
        with open(os.path.join(PICTURES, name), "rb") as f:
            save(t, os.path.basename(name), f.read())
    save(t, "gif.gif", encoded(image("P"), "GIF"))


# ---- Recipes --------------------------------------------------------------------------------

BATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "batch")


def register_seeds(cli):
    """Recipes as `kensa-cli register` writes them from the batch pictures: a pattern on a
    photograph, a barcode label, and a pattern on a label with a barcode slot that follows it."""
    runs = {
        "register-pattern": ["--reference", "camera_ref.png", "--window", "0,0", "--frame",
                             "100,100,220,140", "--quality", "80"],
        "register-barcode": ["--reference", "label_code39_n2_r3.png", "--window", "20,15",
                             "--barcode-region", "4,78,317,130", "--expect", "CODE39"],
        "register-linked": ["--reference", "label_code39_n2_r3.png", "--window", "20,15",
                            "--frame-corners", "20,70,100,140", "--barcode-region", "4,78,317,130",
                            "--expect", "CODE39", "--lines", "5", "--link"],
    }
    with tempfile.TemporaryDirectory() as scratch:
        for name, args in runs.items():
            out = os.path.join(scratch, name + ".kensa")
            subprocess.run([os.path.abspath(cli), "register", *args, "--output", out], cwd=BATCH, check=True,
                           stdout=subprocess.DEVNULL)
            with open(out, "rb") as f:
                save("recipe_reader", name, f.read())


def squared_frame(first, second):
    """The frame registration makes of two corners, and its size class (as SetInspectFrame)."""
    x1, x2 = sorted((first[0], second[0]))
    y1, y2 = sorted((first[1], second[1]))

    def multiple_of_four(lo, hi):
        if (hi - lo) & 1:
            hi += 1
        if ((hi - lo) // 2) & 1:
            lo, hi = lo - 1, hi + 1
        return lo, hi

    x1, x2 = multiple_of_four(x1, x2)
    y1, y2 = multiple_of_four(y1, y2)
    cx, cy = x1 + (x2 - x1) // 2, y1 + (y2 - y1) // 2
    if not cx & 1 and cy & 1:
        x1, x2 = x1 + 1, x2 + 1
    elif cx & 1 and not cy & 1:
        y1, y2 = y1 + 1, y2 + 1
    extent = max(x2 - x1, y2 - y1)
    size_class = 1 if extent < 120 else 2 if extent < 160 else 3 if extent < 200 else 4
    return [x1, y1, x2, y2], size_class


def blocks_window(seed):
    """A 320 x 240 window of flat blocks of many levels: texture to find that compresses to a
    few kilobytes."""
    img = Image.new("RGB", (320, 240), (128, 128, 128))
    for i in range(60):
        x, y = (i * 53 + seed * 17) % 300, (i * 37 + seed * 29) % 220
        w, h = 6 + (i * 7) % 24, 5 + (i * 11) % 19
        level = (i * 97 + seed * 31) % 256
        img.paste((level, 255 - level, (level * 3) % 256), (x, y, x + w, y + h))
    return img


def png_text(img, **options):
    return base64.b64encode(encoded(img, "PNG", **options)).decode()


def pattern_slot(window, first, second, img, quality=50, judgement=50, follows=0):
    frame, size_class = squared_frame(first, second)
    return {"kind": "pattern", "reference_window": list(window), "frame": frame,
            "size_class": size_class, "quality": quality, "judgement": judgement,
            "follows": follows, "window_png": png_text(img)}


def barcode_slot(window, region, expected, img, follows=0, lines=3, gray=0, soft=0, sep=0):
    return {"kind": "barcode", "reference_window": list(window), "region": list(region),
            "expected": expected, "scan_lines": lines, "gray": gray, "smoothing": soft,
            "separability": sep, "follows": follows, "window_png": png_text(img)}


def recipe_text(width, height, slots, version=1):
    recipe = {"kensa_recipe": version, "picture": {"width": width, "height": height},
              "slots": slots}
    return json.dumps(recipe, indent=2).encode() + b"\n"


def recipe_seeds():
    """Small hand-made recipes that open (several slots, links, every barcode setting) and
    broken ones, each with one fault that opening must name."""
    t = "recipe_reader"
    a, b = blocks_window(1), blocks_window(2)
    one = [pattern_slot((0, 0), (100, 80), (180, 120), a)]
    save(t, "small-pattern", recipe_text(320, 240, one))
    linked = [pattern_slot((40, 30), (100, 80), (180, 120), a, 60, 70),
              barcode_slot((40, 30), (10, 150, 309, 200), "AB-12", a, follows=1, lines=5,
                           gray=1, soft=2, sep=40),
              pattern_slot((80, 60), (150, 40), (170, 200), b, follows=1)]
    save(t, "small-three-slots", recipe_text(400, 300, linked))
    five = [pattern_slot((i * 20, i * 10), (60 + i * 10, 50), (140 + i * 10, 110), a) for i in range(4)]
    five.append(barcode_slot((0, 0), (2, 2, 317, 237), "0123456789ABCDEF", b, follows=4))
    save(t, "small-five-slots", recipe_text(640, 480, five))

    def broken(name, text):
        save(t, "broken-" + name, text if isinstance(text, bytes) else text.encode())

    good = recipe_text(320, 240, one).decode()
    broken("not-json", "kensa")
    broken("cut-short", good[: len(good) // 2])
    broken("no-version", good.replace('"kensa_recipe": 1', '"recipe": 1'))
    broken("newer-version", recipe_text(320, 240, one, version=2))
    broken("version-text", good.replace('"kensa_recipe": 1', '"kensa_recipe": "1"'))
    broken("unknown-key", good.replace('"follows": 0', '"follows": 0, "colour": "red"'))
    broken("duplicate-key", good.replace('"follows": 0', '"follows": 0, "follows": 1'))
    broken("picture-too-small", recipe_text(319, 240, one))
    broken("picture-huge", recipe_text(65536, 65536, one))
    broken("picture-of-gigabytes", recipe_text(26000, 26000, one))
    broken("picture-one-pixel-too-many", recipe_text(8193, 8192, one))
    broken("number-beyond-double", good.replace('"quality": 50', '"quality": 1e400'))
    broken("window-outside", recipe_text(330, 240, [pattern_slot((20, 0), (100, 80), (180, 120), a)]))
    broken("no-slots", recipe_text(320, 240, []))
    broken("six-slots", recipe_text(320, 240, one * 6))
    unsquared = dict(one[0], frame=[100, 80, 181, 121])
    broken("frame-not-squared", recipe_text(320, 240, [unsquared]))
    broken("frame-outside", recipe_text(320, 240, [dict(one[0], frame=[-4, 80, 76, 120])]))
    broken("size-class", recipe_text(320, 240, [dict(one[0], size_class=2)]))
    broken("quality-zero", recipe_text(320, 240, [dict(one[0], quality=0)]))
    broken("follows-itself", recipe_text(320, 240, [dict(one[0], follows=1)]))
    label = barcode_slot((0, 0), (10, 150, 309, 200), "AB12", a)
    broken("follows-barcode", recipe_text(320, 240, [label, dict(one[0], follows=1)]))
    broken("region-margin", recipe_text(320, 240, [dict(label, region=[1, 150, 309, 200])]))
    broken("expected-lower-case", recipe_text(320, 240, [dict(label, expected="ab12")]))
    broken("scan-lines", recipe_text(320, 240, [dict(label, scan_lines=6)]))
    broken("barcode-quality", recipe_text(320, 240, [dict(label, quality=50)]))
    broken("base64-line-breaks", recipe_text(320, 240, [dict(one[0], window_png=base64.encodebytes(
        encoded(a, "PNG")).decode())]))
    for mode, name in (("L", "gray"), ("RGBA", "alpha"), ("P", "palette"), ("I;16", "16bit")):
        kind = a.convert("L").convert(mode) if mode == "I;16" else a.convert(mode)
        broken("png-" + name, recipe_text(320, 240, [dict(one[0], window_png=png_text(kind))]))
    broken("png-size", recipe_text(320, 240, [dict(one[0], window_png=png_text(a.resize((32, 24))))]))
    png = encoded(a, "PNG")
    broken("png-cut-short", recipe_text(320, 240, [dict(one[0], window_png=base64.b64encode(
        png[: len(png) - 40]).decode())]))


# ---- Past faults --------------------------------------------------------------------------

def regressions():
    """Inputs that once overflowed: a Revision link to a slot found at the lowest 32-bit value
    (window and region placement), and turned half way from there (region corners)."""
    pattern = (0, (0, 0, 10, 10), 3, 0, 0, 0, 0, "", (0, 0, 0))
    for name, dt in (("link-found-at-lowest-value", (0, LOWEST, LOWEST)),
                     ("link-turned-beyond-range", (314159, LOWEST, 0))):
        linked = (10, (10, 100, 309, 140), 3, 2, 0, 50, 1, "AB12", dt)
        barcode_seed(name, 480, 360, "AB12", 20, (90, 150), [pattern, linked], [1], REGRESSIONS)
    shapes = [(120, 70, 12, 8, False, 200)]
    engine_seed("link-found-at-lowest-value", 400, 300, shapes, (100, 60), (160, 100),
                (82, 50, 90, 60), change=(0, 0, 0, 42, (1, 1, 0, LOWEST, LOWEST)),
                folder=REGRESSIONS)


if __name__ == "__main__":
    # kensa-cli of a build writes the registered recipes: the first argument, or build/'s.
    KENSA_CLI = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "cli", "kensa-cli")
    code39_seeds()
    barcode_seeds()
    engine_seeds()
    cli_seeds()
    picture_seeds()
    file_picture_seeds()
    register_seeds(KENSA_CLI)
    recipe_seeds()
    regressions()
