#!/usr/bin/env python3
"""Writes the program data file fixtures from the file's published layout (26 sections; int32
little-endian; strings UTF-16LE ended by one zero unit), independently of the program's code:

  program-data-default.dat   a file holding every section's default or empty form
  program-data-default.txt   the offsets at which its sections end, one per line
  program-data-full.dat      a file with values in every section of the data file's own and in
                             several sections of other owners; the header field list has 35 entries
  program-data-full.txt      the offsets at which its sections end
Run once; commit the output."""
import struct


def i32(v):
    return struct.pack("<i", v)


def s(text):
    return text.encode("utf-16-le") + b"\0\0"


def font(face, height=0, pitch=50, charset=128, quality=1, weight=400, italic=0):
    raw = face.encode("utf-16-le")
    raw += b"\0" * (64 - len(raw))
    return struct.pack("<5i8B", height, 0, 0, 0, weight, italic, 0, 0, charset, 3, 2, quality, pitch) + raw


def strings(items):
    return i32(len(items)) + b"".join(s(x) for x in items)


DEFAULT_FONT = font("ＭＳ Ｐゴシック", height=9)


def marks(names=None):
    colours = [(0x0000FF, 0), (0xFF0000, 0), (0xFF00FF, 0), (0x808040, 0),
               (0x00FF00, 1), (0xFFFF00, 1), (0x00FFFF, 1), (0x80FF80, 1)]
    out = i32(8)
    for i, (colour, background) in enumerate(colours):
        name = (names or {}).get(i, ("マーク(F) " if i < 4 else "マーク(B) ") + str(i + 1))
        out += i32(1) + i32(colour) + i32(background) + s(name) + s("")
    return out


def unused_slots(count):
    return i32(count) + i32(0) * count


# News records: per account the in-use word of its slot and, when nonzero, the record's port,
# six strings and option word.
def records(count, first_used=None):
    return i32(count) + (first_used or i32(0)) + i32(0) * (count - 1)


def default_sections():
    return [
        unused_slots(20),                     # 1 account slots, first part
        strings([]),                          # 2 open-with programs
        strings(["(%d)", "（%d）"]),          # 3 numbering patterns
        unused_slots(20),                     # 4 account flag words, first part
        marks(),                              # 5 marks
        strings([]),                          # 6 header fields 1-20
        i32(0),                               # 7 sounds, first table
        strings([]),                          # 8 send confirmation list
        i32(0),                               # 9 keyword sets
        i32(20) + (s("") + i32(0)) * 20,      # 10 move menu
        records(20),                          # 11 per-account records, first part
        s("") * 3,                            # 12 tree positions
        DEFAULT_FONT,                         # 13 font slot 0
        DEFAULT_FONT,                         # 14 font slot 1
        DEFAULT_FONT * 5,                     # 15 font slots 2-6
        unused_slots(30),                     # 16 account slots, second part
        unused_slots(30),                     # 17 account flag words, second part
        records(30),                          # 18 per-account records, second part
        i32(0),                               # 19 account history
        i32(0),                               # 20 tab bar
        DEFAULT_FONT,                         # 21 font slot 7
        i32(0),                               # 22 auto-forward list
        i32(0),                               # 23 message division table
        i32(0),                               # 24 sounds, second table
        i32(0),                               # 25 reserved-sending table
        strings([]),                          # 26 header fields 21 on
    ]


HEADER_FIELDS = ["Subject:", "From:", "To:", "Cc:", "Date:"] + ["X-Field-%02d:" % i for i in range(5, 34)] + ["!"]


def full_sections():
    sec = default_sections()
    used = i32(1) + s("本社") + i32(25) + s("smtp.example.jp") + i32(110) + s("pop.example.jp") + \
        s("taro") + s("\uff82\uff83") + s("a") + s("b")
    sec[0] = i32(20) + used + i32(0) * 19
    sec[1] = strings(["/usr/bin/gimp", "/usr/bin/ビューア"])
    sec[2] = strings(["(%d)", "（%d）", "%a."])
    sec[3] = i32(20) + i32(0x2000000) + i32(0) * 19
    sec[4] = marks({0: "重要", 7: "あとで"})
    sec[5] = strings(HEADER_FIELDS[:20])
    sec[6] = i32(1) + i32(1) + s("/snd/new.wav") + s("")
    sec[7] = strings(["1taro@example.jp", "0*@example.com"])
    sec[8] = i32(1) + i32(2) + bytes(range(20)) + s("if") + s("while")
    sec[9] = i32(20) + s("仕事") + i32(2) + s("A社") + s("Account/1/受信/A社.ctx") + s("") + s("") + \
        (s("") + i32(0)) * 19
    sec[10] = records(20, i32(1) + i32(119) + s("news.example.jp") + s("taro") + s("") + s("太郎") +
                      s("taro@example.jp") + s("") + i32(5))
    sec[11] = s("Account/1/受信.ctx") + s("") + s("Account/2/送信.ctx")
    sec[12] = font("ＭＳ ゴシック", height=12, pitch=49)
    sec[13] = font("Arial", height=10, pitch=34, charset=0, weight=700, italic=1)
    sec[14] = DEFAULT_FONT * 4 + font("標準明朝", height=1100, pitch=17, quality=0)
    sec[18] = i32(1) + s("Account/1/受信.ctx") + i32(3) + s("x") + s("y") + bytes(20)
    sec[19] = i32(1) + s("受信") + i32(0) + s("Account/1/受信.ctx") + bytes(12)
    sec[20] = font("MS UI Gothic", height=8)
    sec[21] = strings(["fwd@example.jp", "boss@example.jp"])
    sec[22] = i32(1) + s("携帯") + i32(5)
    sec[24] = i32(1) + i32(3) + i32(1) + i32(2)
    sec[25] = strings(HEADER_FIELDS[20:])
    return sec


def write(name, sections):
    data = b"".join(sections)
    with open(name + ".dat", "wb") as f:
        f.write(data)
    ends, offset = [], 0
    for sec in sections:
        offset += len(sec)
        ends.append(offset)
    with open(name + ".txt", "w") as f:
        f.write("\n".join(str(e) for e in ends) + "\n")


write("program-data-default", default_sections())
write("program-data-full", full_sections())
