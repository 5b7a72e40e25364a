#!/usr/bin/env python3
"""Writes the BMP variants the reader tests compare against an independent
reader. Each is a small picture with odd width (row padding) in one of the
layouts Windows reads. Run from this folder; the outputs are committed."""

import struct

W, H = 7, 5
PALETTE16 = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
             (0, 255, 255), (255, 0, 255), (128, 0, 0), (0, 128, 0), (0, 0, 128), (128, 128, 0),
             (0, 128, 128), (128, 0, 128), (192, 192, 192), (64, 64, 64)]  # RGB


def index(x, y, colours):
    return (x + 3 * y) % colours


def rgb(x, y):
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 61) % 256, (x * 91 + y * 23) % 256)


def file_header(info, palette, pixels):
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)


def info_header(width, height, bits, compression=0, image_size=0, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size, 2835, 2835, colours, 0)


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def palette_bytes(colours, entry=4):
    return b"".join(bytes((b, g, r)) + (b"\0" if entry == 4 else b"") for r, g, b in colours)


def rows(make_row, top_down=False):
    order = range(H) if top_down else range(H - 1, -1, -1)
    return b"".join(pad(make_row(y)) for y in order)


def packed(y, bits, colours):
    values = [index(x, y, colours) for x in range(W)]
    per = 8 // bits
    out = bytearray()
    for i in range(0, W, per):
        byte = 0
        for k in range(per):
            v = values[i + k] if i + k < W else 0
            byte |= v << (8 - bits * (k + 1))
        out.append(byte)
    return bytes(out)


def write(name, info, palette, pixels):
    with open(name, "wb") as f:
        f.write(file_header(info, palette, pixels) + info + palette + pixels)


def indexed(name, bits, colours_used=0, core=False):
    colours = 2 ** bits if not colours_used else colours_used
    pal = (PALETTE16 * 16)[:colours] if bits > 1 else [(10, 20, 30), (200, 150, 100)]
    pixels = rows(lambda y: packed(y, bits, min(colours, 16)))
    if core:
        info = struct.pack("<IHHHH", 12, W, H, 1, bits)
        write(name, info, palette_bytes(pal, 3), pixels)
    else:
        write(name, info_header(W, H, bits, colours=colours_used), palette_bytes(pal), pixels)


def rle8():
    # Row 0: a run and an absolute run; row 1: a delta, then a run; a delta
    # skips rows 2-3 into row 4, whose run passes the right edge; end of bitmap.
    data = bytes([3, 2, 0, 4, 5, 6, 7, 8, 0, 0])
    data += bytes([0, 2, 2, 0, 2, 9, 0, 0])
    data += bytes([0, 2, 1, 2, 7, 3])
    data += bytes([0, 1])
    write("rle8.bmp", info_header(W, H, 8, 1, len(data), 16), palette_bytes(PALETTE16), data)


def rle4():
    # Every pixel drawn and none past the edge (another reader leaves skipped
    # RLE4 pixels undefined and lets runs spill into the next row): runs and
    # absolute runs, padded and not.
    data = bytes([4, 0x12, 0, 3, 0x34, 0x50, 0, 0])
    data += bytes([7, 0x67, 0, 0])
    data += bytes([4, 0x9A, 0, 3, 0xDE, 0xF0, 0, 0])
    data += bytes([3, 0x11, 0, 4, 0x23, 0x45, 0, 0])
    data += bytes([7, 0xBC, 0, 1])
    write("rle4.bmp", info_header(W, H, 4, 2, len(data), 16), palette_bytes(PALETTE16), data)


def rgb24(name, top_down):
    pixels = rows(lambda y: b"".join(bytes(reversed(rgb(x, y))) for x in range(W)), top_down)
    write(name, info_header(W, -H if top_down else H, 24), b"", pixels)


def rgb16(name, masks):
    def pack(c):
        r, g, b = c
        if masks is None:
            return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
    pixels = rows(lambda y: b"".join(struct.pack("<H", pack(rgb(x, y))) for x in range(W)))
    if masks is None:
        write(name, info_header(W, H, 16), b"", pixels)
    else:
        write(name, info_header(W, H, 16, 3) + struct.pack("<III", *masks), b"", pixels)


def rgb32(name, v5):
    pixels = rows(lambda y: b"".join(bytes(reversed(rgb(x, y))) + b"\xff" for x in range(W)))
    if not v5:
        write(name, info_header(W, H, 32), b"", pixels)
        return
    masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    rest = b"sRGB" + b"\0" * 36 + b"\0" * 12 + struct.pack("<IIII", 4, 0, 0, 0)
    info = info_header(W, H, 32, 3, size=124)[:40] + masks + rest
    assert len(info) == 124
    write(name, info, b"", pixels)


indexed("pal1.bmp", 1)
indexed("pal4.bmp", 4)
indexed("pal8-12colours.bmp", 8, colours_used=12)
indexed("core-pal8.bmp", 8, core=True)
rle8()
rle4()
rgb24("rgb24-bottomup.bmp", False)
rgb24("rgb24-topdown.bmp", True)
rgb16("rgb16-555.bmp", None)
rgb16("bitfields16-565.bmp", (0xF800, 0x07E0, 0x001F))
rgb32("rgb32.bmp", False)
rgb32("v5-bitfields32.bmp", True)
