#!/usr/bin/env python3
"""Makes the uuencode and BinHex 4.0 fixtures of tests/mail/data/uuencode and .../binhex.

The payload is a fixed byte pattern (every byte value, runs of 0x90 and of other bytes, zeros, a
seeded pseudo-random stretch). The uuencode block comes from Debian's sharutils `uuencode`; the
BinHex text from the small encoder below, written from RFC 1741 (CRC-16/XMODEM via binascii,
run-length marker 0x90, the 64-character alphabet). Run once; the output is committed as data.
"""
import binascii
import os
import random
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "mail", "data")
ALPHABET = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"


def payload():
    rng = random.Random(20261214)
    data = bytes(range(256)) * 2
    data += b"\x90" * 5 + b"A" * 300 + b"\x00" * 50 + b"BB" + b"\x90\x90C"
    data += bytes(rng.randrange(256) for _ in range(700))
    data += b"end of payload\r\n"
    return data


def crc(data):
    return binascii.crc_hqx(data, 0)


def rle(data):
    out = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x90:
            out += b"\x90\x00"
            i += 1
            continue
        run = 1
        while i + run < len(data) and run < 255 and data[i + run] == b:
            run += 1
        out.append(b)
        if run >= 3:
            out += bytes([0x90, run])
            i += run
        else:
            i += 1
    return bytes(out)


def six_bit(data):
    out = bytearray()
    for i in range(0, len(data), 3):
        group = data[i:i + 3]
        bits = int.from_bytes(group + b"\x00" * (3 - len(group)), "big")
        chars = [(bits >> shift) & 63 for shift in (18, 12, 6, 0)]
        out += bytes(ALPHABET[c] for c in chars[:len(group) + 1])
    return bytes(out)


def binhex(data, name):
    header = bytes([len(name)]) + name + b"\x00" + b"????" + b"????" + b"\x00\x00"
    header += len(data).to_bytes(4, "big") + (0).to_bytes(4, "big")
    stream = header + crc(header).to_bytes(2, "big")
    stream += data + crc(data).to_bytes(2, "big")
    stream += crc(b"").to_bytes(2, "big")  # the empty resource fork's CRC
    text = six_bit(rle(stream))
    lines = []
    line = b":"
    for c in text:
        line += bytes([c])
        if len(line) == 64:
            lines.append(line)
            line = b""
    line += b":"
    lines.append(line)
    return b"(This file must be converted with BinHex 4.0)\r\n" + b"\r\n".join(lines) + b"\r\n"


def main():
    data = payload()
    for folder in ("uuencode", "binhex"):
        os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
        with open(os.path.join(ROOT, folder, "payload.bin"), "wb") as f:
            f.write(data)
    uu_in = os.path.join(ROOT, "uuencode", "payload.bin")
    uu = subprocess.run(["uuencode", uu_in, "sample.bin"], check=True, capture_output=True).stdout
    with open(os.path.join(ROOT, "uuencode", "sample-sharutils.uue"), "wb") as f:
        f.write(uu)
    with open(os.path.join(ROOT, "binhex", "payload-sjis-name.hqx"), "wb") as f:
        f.write(binhex(data, "サンプル.bin".encode("cp932")))
    # Three equal bytes, a lone 0x90 and a name of 60 equal bytes: the small sample, checked by hand.
    with open(os.path.join(ROOT, "binhex", "run-length-and-escaped-marker.hqx"), "wb") as f:
        f.write(binhex(b"aaa\x90b", b"n" * 60))
    return 0


if __name__ == "__main__":
    sys.exit(main())
