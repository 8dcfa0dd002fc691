#!/usr/bin/env python3
"""Writes scrambler-golden.txt: stored password forms computed by this independent model of the
stored format, so the test pins the format and its constants. Run once; commit the output."""
import hashlib

ROT = 3
LEN_POS = [12000, 6970, 4020, 1130]
CHECK_POS = [
    [12650, 8030, 17230, 5840, 16480, 12370, 490, 19770],
    [15980, 6150, 8430, 12780, 18850, 2700, 6630, 20],
    [17480, 2510, 13210, 8330, 2450, 13020, 11180, 9580],
    [90, 4290, 5730, 16660, 17710, 11680, 6220, 13040],
    [1820, 9010, 18540, 9440, 5490, 8840, 14770, 3630],
    [4620, 10890, 1070, 18790, 2630, 20260, 3370, 15520],
    [10100, 13140, 630, 6430, 1390, 13850, 2950, 390],
    [9110, 14500, 8880, 9920, 2000, 12550, 17610, 19480],
]
CHAR_POS = [
    [3960, 9420, 720, 7450, 13610, 6720, 15080, 20100],
    [16630, 3710, 6680, 18460, 7240, 10280, 13740, 17800],
    [19970, 6040, 7050, 1020, 3440, 17550, 16800, 14440],
    [18040, 19120, 5230, 11200, 4940, 3060, 10330, 15660],
    [7350, 18580, 13760, 11590, 4730, 11320, 9300, 2760],
    [19360, 20010, 2290, 6840, 14060, 19850, 18300, 3190],
    [1850, 3880, 14620, 16090, 13290, 12630, 14660, 6480],
    [11900, 8140, 19090, 10530, 18350, 2130, 4360, 15690],
]
MASKS = [0x12, 0x21, 0x4A, 0xD7, 0x92, 0xA0, 0xD6, 0x09]
SALTS = ["H3@", "M7@", "o9@", "V8#", "E0_", "y2!", "p8!", "K4?"]
CHECK = 0xD4
REPL = 0x5F
WIDE_MARK, WIDE_BASE, WIDE_ROT, WIDE_STEP, WIDE_OFF = 0x2116, 0x100, 5, 0x9E37, 0x5A3C


def units(s):
    b = s.encode("utf-16-le")
    return [b[i] | b[i + 1] << 8 for i in range(0, len(b), 2)]


def widen(b):
    return b | 0xFF00 if b & 0x80 else b


def char_layer(u):
    out = []
    for i, c in enumerate(u):
        b = (c + i) & 0xFF
        b = ((b << ROT) | (b >> (8 - ROT))) & 0xFF
        out.append(widen(b))
    return out


def md5hex_first_n(u):
    raw = b"".join(bytes([c & 0xFF, c >> 8]) for c in u)
    return hashlib.md5(raw[: len(u)]).hexdigest()


def set_bit(block, pos, v):
    bit = pos // 10
    k, sh = bit // 8, 7 - bit % 8
    low = block[k] & 0xFF
    low = low | (1 << sh) if v else low & ~(1 << sh)
    if low == 0:
        low = 1 << (sh + 1 if sh in (0, 4) else sh - 1)
    block[k] = low


def write_byte(block, val, pos):
    for i in range(8):
        set_bit(block, pos[i], (val >> (7 - i)) & 1)


def scramble_block(t):
    filler = "".join(md5hex_first_n(t + units(s)) for s in SALTS)
    block = [ord(c) for c in filler]
    n = min(len(t), 8)
    for i in range(4):
        set_bit(block, LEN_POS[i], (n >> (3 - i)) & 1)
    write_byte(block, CHECK, CHECK_POS[n - 1])
    for i in range(n):
        write_byte(block, (t[i] & 0xFF) ^ MASKS[i], CHAR_POS[i])
    return block


def block_form(u):
    t = char_layer(u)
    out = [0xFFFF, 0xFFFF] + scramble_block(t) + t[8:]
    return [REPL if c & 0xFF == 0 else c for c in out]


def wide_form(u):
    out = [WIDE_MARK]
    for i, c in enumerate(u):
        s = (c + i * WIDE_STEP + WIDE_OFF) & 0xFFFF
        v = ((s << WIDE_ROT) | (s >> (16 - WIDE_ROT))) & 0xFFFF
        out += [WIDE_BASE + (v >> 8), WIDE_BASE + (v & 0xFF)]
    d = hashlib.md5(b"".join(bytes([c & 0xFF, c >> 8]) for c in u)).digest()
    return out + [WIDE_BASE + d[0], WIDE_BASE + d[1]]


def hexed(u):
    return "".join(f"{c:04x}" for c in u)


cases = [
    ("character", "Password"),
    ("character", "p@ss w0rd~"),
    ("block", "abc"),
    ("block", "abcdefghijkl"),
    ("wide", "パスワード"),
    ("wide", "pässwörd"),
]
with open("scrambler-golden.txt", "w", encoding="utf-8") as f:
    f.write("# form<TAB>password<TAB>stored units as 4-digit hexadecimal, first to last\n")
    for form, pw in cases:
        u = units(pw)
        stored = {"character": char_layer, "block": block_form, "wide": wide_form}[form](u)
        f.write(f"{form}\t{pw}\t{hexed(stored)}\n")
