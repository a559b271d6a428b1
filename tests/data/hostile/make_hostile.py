#!/usr/bin/env python3
"""Writes the hostile picture files of this folder: tiny files that declare huge pictures, data
that stop before the picture is full, and damaged headers. Run from this folder."""
import struct
import zlib

WIDE, HIGH = 8192, 4096  # declared by the bombs; a picture that size takes 96 MiB as 24 bits


def save(name, data):
    with open(name, "wb") as out:
        out.write(data)


def png_chunk(kind, data, length=None):
    length = len(data) if length is None else length
    return (struct.pack(">I", length) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_text_bomb():
    """A 400 x 300 gray PNG whose text chunk claims 0x7FFFFFFF bytes."""
    header = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 400, 300, 8, 0, 0, 0, 0))
    rows = zlib.compress(b"".join(b"\0" + bytes(400) for _ in range(300)), 9)
    text = png_chunk(b"tEXt", b"Comment\0" + b"x" * 64, length=0x7FFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + header + text + png_chunk(b"IDAT", rows) +
            png_chunk(b"IEND", b""))


def png_bad_data():
    """A 40 x 30 gray PNG whose compressed rows are damaged (the chunk checksums are right)."""
    header = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 40, 30, 8, 0, 0, 0, 0))
    rows = bytearray(zlib.compress(b"".join(b"\0" + bytes(range(40)) for _ in range(30)), 9))
    rows[2] ^= 0xFF
    return b"\x89PNG\r\n\x1a\n" + header + png_chunk(b"IDAT", bytes(rows)) + png_chunk(b"IEND", b"")


def bmp_headers(width, height, bits, compression, palette, data, info_size=40):
    offset = 14 + 40 + len(palette)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression, len(data),
                       0, 0, len(palette) // 4, 0)
    return file_header + info + palette + data


def rle8_bomb():
    """An RLE8 bitmap of 8192 x 4096 whose codes end the bitmap at once."""
    return bmp_headers(WIDE, HIGH, 8, 1, b"\x00\x00\x00\x00", b"\x00\x01")


def bad_info_size():
    """A 24-bit bitmap whose info header size is 0xFFFFFFFF."""
    return bmp_headers(4, 2, 24, 0, b"", bytes(24), info_size=0xFFFFFFFF)


def gif(width, height, codes_data, min_code_size=2):
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    palette = b"\x00\x00\x00\xff\xff\xff" + bytes(6)  # 4 colours
    image = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes([min_code_size])
    blocks = bytes([len(codes_data)]) + codes_data + b"\0"
    return screen + palette + image + blocks + b";"


# 3-bit codes for 2-bit pixels: clear (4), pixel 0, end (5), low bits first.
ONE_PIXEL = bytes([0b01000100, 0b00000001])


def gif_bomb():
    """A GIF of 8192 x 4096 whose data give one pixel."""
    return gif(WIDE, HIGH, ONE_PIXEL)


def gif_short():
    """A GIF of 400 x 300 whose data give one pixel."""
    return gif(400, 300, ONE_PIXEL)


def xbm(width, height, data_bytes):
    values = ", ".join("0x%02x" % (i % 256) for i in range(data_bytes))
    return ("#define b_width %d\n#define b_height %d\nstatic char b_bits[] = {\n  %s };\n"
            % (width, height, values)).encode()


def jpeg_bomb():
    """The fuzz corpus's progressive 9 x 7 JPEG with a frame header of 8192 x 4096."""
    data = bytearray(open("../../../fuzz/corpus/picture_reader/seed-jpeg-progressive.jpg",
                          "rb").read())
    frame = data.index(b"\xff\xc2")
    struct.pack_into(">HH", data, frame + 5, HIGH, WIDE)
    return bytes(data)


save("png-text-bomb.png", png_text_bomb())
save("png-bad-data.png", png_bad_data())
save("rle8-bomb.bmp", rle8_bomb())
save("gif-bomb.gif", gif_bomb())
save("xbm-bomb.xbm", xbm(WIDE, HIGH, 1))
save("jpeg-bomb.jpg", jpeg_bomb())
save("gif-short.gif", gif_short())
save("xbm-short.xbm", xbm(400, 300, 2))
save("bmp-info-size.bmp", bad_info_size())
