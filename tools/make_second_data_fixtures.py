#!/usr/bin/env python3
"""Writes the second data file fixtures into tests/foundation/data/ from the file's published layout
(604-byte header whose first word is the file's length; the three histories' strings; twelve
sections; int32 little-endian; strings UTF-16LE ended by one zero unit), independently of the
program's code:

  second-data-default.daa   what a new object writes: empty histories and texts, white custom
                            colours, every other owner's empty form
  second-data-default.txt   the offsets at which its histories and its twelve sections end
  second-data-full.daa      values in the header, three histories and all twelve sections
  second-data-full.txt      the offsets at which its histories and its twelve sections end
Run once; commit the output."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "foundation", "data")

ROTATION = 3  # the character layer's left rotation within a byte (the scrambler's fixed count)


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def s(text):
    return text.encode("utf-16-le") + b"\0\0"


def fixed_text(text, units):
    raw = text.encode("utf-16-le")
    assert len(raw) < 2 * units
    return raw + b"\0" * (2 * units - len(raw))


def character_layer(text):
    """The plain scrambling of the protected texts: (code + i) reduced to 8 bits, rotated left,
    widened with the byte's top bit copied into the upper byte."""
    out = []
    for i, ch in enumerate(text):
        b = (ord(ch) + i) & 0xFF
        b = ((b << ROTATION) | (b >> (8 - ROTATION))) & 0xFF
        out.append(chr(b | 0xFF00) if b & 0x80 else chr(b))
    return "".join(out)


def header(print_words, counts, options, text_a, text_b, counter):
    assert len(print_words) == 118
    body = b"".join(i32(w) for w in print_words)
    body += b"".join(i32(c) for c in counts)
    body += b"".join(i32(o) for o in options)
    body += fixed_text(text_a, 33) + fixed_text(text_b, 17) + i32(counter)
    assert len(body) == 600
    return body


def empty_extended_first():
    return i32(20) + (s("") + i32(0) + i32(0)) * 20


def empty_extended_second():
    return i32(20) + i32(0) * 20


def build(head, histories, sections):
    body = head + b"".join(s(x) for h in histories for x in h)
    ends = [4 + len(body)]
    for section in sections:
        body += section
        ends.append(4 + len(body))
    data = i32(4 + len(body)) + body
    return data, ends


def default_file():
    head = header([0] * 118, [0, 0, 0], [0, 0, 0], "", "", 0)
    sections = [
        u32(0) + u32(0) + i32(0),           # 1 user tools: no tool-menu records, tools or editor buttons
        u32(0x00FFFFFF) * 16,               # 2 custom colours: white
        i32(0) + i32(0),                    # 3 conversion table
        i32(0),                             # 4 context menu, first
        s("") + s(""),                      # 5 protected text, start-up password
        empty_extended_first(),             # 6 extended menus, first
        i32(0),                             # 7 retired list
        i32(0),                             # 8 retired list
        empty_extended_second(),            # 9 extended menus, second
        i32(0),                             # 10 mailer buttons
        i32(0),                             # 11 context menu, second
        i32(0) + i32(0),                    # 12 context menus, third
    ]
    return build(head, [[], [], []], sections)


FULL_HISTORIES = [
    ["検索語", "Subject:", "x" * 80],
    ["置換前", "Ｆｕｌｌ"],
    ["q" * 260, "クイック"],
]


def full_file():
    # 23 words, 4, 1, one 16-bit value, 1, 86, 2
    words = list(range(1001, 1024)) + [2001, 2002, 2003, 2004] + [3001] + [0x1234] + [5001]
    words += list(range(6001, 6087)) + [7001, 7002]
    # options: first on, second on (bit 1 clear), third on; then 2 and 1
    head = header(words, [len(h) for h in FULL_HISTORIES], [0b101, 2, 1], "テキストA-abc", "Bフィールド", 41)
    tool_menus = u32(2) + (s("メニュー1") + s("cmd") + s("") + u32(1) + u32(2) + u32(3)) \
        + (s("メニュー2") + s("") + s("/usr/bin/tool") + u32(0) + u32(0) + u32(7))
    tools = u32(1) + u32(5) + s("ツール") + s("/usr/bin/editor") + s("%f") + s("/tmp") + u32(1) + u32(0) + u32(2) + u32(3)
    editor_buttons = i32(3) + i32(57668) + i32(32881) + i32(33202)
    extended_first = i32(20) + s("拡張1") + i32(1) + i32(2) + i32(32851) + b"\x01" + i32(33202) + b"\x00"
    extended_first += (s("") + i32(0) + i32(0)) * 19
    extended_second = i32(20) + i32(2) + s("マクロA") + s("マクロB") + i32(0) * 19
    sections = [
        tool_menus + tools + editor_buttons,                                       # 1
        b"".join(u32(0x00102030 + i) for i in range(16)),                          # 2
        i32(2) + i32(1) + i32(1) + s("①") + i32(0) + s("(1)") + i32(2) + s("㈱") + i32(0) + s("(株)"),  # 3
        i32(3) + i32(32771) + i32(32772) + i32(0),                                 # 4
        s(character_layer("abc")) + s(character_layer("Pass123")),                 # 5
        extended_first,                                                            # 6
        i32(0),                                                                    # 7
        i32(0),                                                                    # 8
        extended_second,                                                           # 9
        i32(4) + i32(32800) + i32(0) + i32(32801) + i32(33110),                    # 10
        i32(2) + i32(32900) + i32(32901),                                          # 11
        i32(3) + b"\x01\x00\x01" + i32(2) + b"\x01\x01",                           # 12
    ]
    return build(head, FULL_HISTORIES, sections)


def write(name, built):
    data, ends = built
    with open(os.path.join(OUT, name + ".daa"), "wb") as f:
        f.write(data)
    with open(os.path.join(OUT, name + ".txt"), "w") as f:
        f.write("".join("%d\n" % e for e in ends))


if __name__ == "__main__":
    write("second-data-default", default_file())
    write("second-data-full", full_file())
