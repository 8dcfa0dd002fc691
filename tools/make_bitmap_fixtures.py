#!/usr/bin/env python3
"""Writes the .bmp fixtures of the bitmap loader's tests into tests/foundation/data/.

Every file is built from the file format itself (14-byte file header, 40-byte information
header, colour table, pixel rows bottom-up padded to four bytes), not by the code under test.
Each file is named for what it shows.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "foundation", "data")

# The 2 x 2 picture every valid fixture holds: top row red, green; bottom row blue, white.
PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
TOP_ROW = [0, 1]
BOTTOM_ROW = [2, 3]


def info_header(width, height, bit_count, compression=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, compression, 0, 2835, 2835, 0, 0)


def colour_table(bit_count):
    entries = 2 ** (bit_count % 32)
    table = bytearray()
    for i in range(entries):
        r, g, b = PALETTE[i] if i < len(PALETTE) else (0, 0, 0)
        table += bytes((b, g, r, 0))
    return bytes(table)


def rows_8bit(rows_bottom_up):
    data = bytearray()
    for row in rows_bottom_up:
        line = bytes(row)
        data += line + b"\0" * ((4 - len(line) % 4) % 4)
    return bytes(data)


def bitmap(header_and_table, pixels, offset=None, size=None, gap=b""):
    offset = 14 + len(header_and_table) + len(gap) if offset is None else offset
    body = header_and_table + gap + pixels
    size = 14 + len(body) if size is None else size
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + body


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    head8 = info_header(2, 2, 8) + colour_table(8)
    pixels8 = rows_8bit([BOTTOM_ROW, TOP_ROW])
    write("bmp-8bit-2x2.bmp", bitmap(head8, pixels8))
    # Four bytes of index 3 (white) between the colour table and the pixels, which start where
    # the file header's pixel offset says.
    write("bmp-8bit-gap-before-pixels.bmp", bitmap(head8, pixels8, gap=bytes([3, 3, 3, 3])))
    # The size field claims 64 more pixel bytes than the file holds.
    whole = bitmap(head8, pixels8)
    write("bmp-8bit-size-beyond-file.bmp", bitmap(head8, pixels8, size=len(whole) + 64))
    # The pixel offset lies after the size: a negative pixel length.
    write("bmp-8bit-offset-past-size.bmp", bitmap(head8, pixels8, offset=len(whole) + 10))
    # The header declares 4000 x 4000 pixels for 8 bytes of them.
    write("bmp-8bit-dimensions-beyond-pixels.bmp", bitmap(info_header(4000, 4000, 8) + colour_table(8), pixels8))
    # Cut inside the information header, and cut inside the colour table.
    write("bmp-cut-in-info-header.bmp", whole[:40])
    write("bmp-cut-in-colour-table.bmp", whole[:300])
    # A valid 8-bit picture padded with trailing bytes to 10,241 bytes: one over the file limit.
    padded = bitmap(head8, pixels8)
    padded += b"\0" * (10241 - len(padded))
    write("bmp-8bit-10241-bytes.bmp", padded)
    # 24 bits: a colour table of 64 MB, refused.
    pixels24 = b"".join(bytes(c[::-1]) for c in [PALETTE[2], PALETTE[3]]) + b"\0\0" + \
        b"".join(bytes(c[::-1]) for c in [PALETTE[0], PALETTE[1]]) + b"\0\0"
    write("bmp-24bit-2x2.bmp", bitmap(info_header(2, 2, 24), pixels24))
    # A 4-bit picture: two pixels per byte, high nibble first.
    pixels4 = bytes([0x23, 0, 0, 0, 0x01, 0, 0, 0])
    write("bmp-4bit-2x2.bmp", bitmap(info_header(2, 2, 4) + colour_table(4), pixels4))


if __name__ == "__main__":
    main()
