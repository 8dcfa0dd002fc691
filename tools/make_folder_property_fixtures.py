#!/usr/bin/env python3
"""Writes folder property files (".prx") into tests/mail/data/folder_properties/ from the file's
published layout, independently of the program's code. Integers are 32-bit little-endian; every
string is UTF-16LE followed by one zero unit, with no length prefix; a list is its count followed
by that many strings. The file is, in order:

  four address lists of a new message (To, Cc, Bcc, Reply-To);
  fixed subject, fixed body, signature (new), reply header;
  folder icon index, apply-to-subfolders bits;
  reserved string 1, reserved string 2;              (a file may end here)
  custom font flag, 92-byte font description;        (a file may end here)
  four reply lists, four forward lists;
  signature (reply), signature (forward), forward header, From (new), From (reply),
  From (forward), quote mark (new), quote mark (reply), quote mark (forward).

The font description is int32 height, width, escapement, orientation, weight; one byte each for
italic, underline, strike-out, character set, output, clip precision, quality, pitch and family;
the face name as 32 UTF-16 units, zero-padded.

Files written:
  long.prx              every field set, full form (what the program writes for the same values)
  short-reserved.prx    the same values, ending after the reserved strings
  short-reserved-full.prx  what short-reserved.prx holds, written in full form (the rest default)
  short-font.prx        the same values, ending after the font
  short-font-full.prx   what short-font.prx holds, written in full form
  font-only.prx         every field default except the font (flag still 0)
  icon-11.prx           a short file whose folder icon index is 11
  count-201.prx         a new To list of 201 entries, otherwise well formed
  count-negative.prx    a new To count of -1
  string-unended.prx    a fixed-subject string whose zero unit never comes (the file ends inside it)
  bytes-24.prx          24 bytes: four empty lists and four empty strings
  long.offsets.txt      where in long.prx the inheritance bits, the reserved strings, the font and
                        the forward lists end (one decimal number each, blank-separated)
Run once; commit the output."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "mail", "data", "folder_properties")


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def s(text):
    return text.encode("utf-16-le") + b"\0\0"


def lst(entries):
    return i32(len(entries)) + b"".join(s(e) for e in entries)


def font(height, width, escapement, orientation, weight, italic, underline, strike, charset,
         out_precision, clip_precision, quality, pitch_family, face):
    raw = face.encode("utf-16-le")
    assert len(raw) < 64
    data = struct.pack("<iiiii", height, width, escapement, orientation, weight)
    data += bytes([italic, underline, strike, charset, out_precision, clip_precision, quality,
                   pitch_family])
    data += raw + b"\0" * (64 - len(raw))
    assert len(data) == 92
    return data


DEFAULT_FONT = font(13, 0, 0, 0, 400, 0, 0, 0, 128, 3, 2, 1, 0x32, "MS UI Gothic")
# A bold italic gothic face at 12 points, fixed pitch.
CUSTOM_FONT = font(12, 0, 0, 0, 700, 1, 0, 0, 128, 3, 2, 1, 0x31, "ＭＳ ゴシック")
# Only the font differs from the defaults: a larger height in device units times 100.
FONT_ONLY_FONT = font(1600, 0, 0, 0, 400, 0, 0, 0, 128, 3, 2, 1, 0x32, "MS UI Gothic")

EMPTY4 = [[], [], [], []]

FULL = {
    "new": [["山田 太郎 <taro@example.co.jp>", "hanako@example.jp"], ["営業部 <sales@example.co.jp>"], [],
            ["support@example.com"]],
    "subject": "週報",
    "body": "定型文A",
    "new_signature": "会社用",
    "reply_header": "返信ヘッダ標準",
    "icon": 3,
    "bits": 5,
    "reserved1": "予備1",
    "reserved2": "",
    "font_flag": 1,
    "font": CUSTOM_FONT,
    "reply": [["reply@example.org"], [], ["archive@example.co.jp"], []],
    "forward": [["boss@example.co.jp", "鈴木 一郎 <ichiro@example.jp>"], ["team@example.co.jp"], [], []],
    "reply_signature": "個人用",
    "forward_signature": "",
    "forward_header": "転送ヘッダ",
    "new_from": "山田 太郎 <taro@example.co.jp>",
    "reply_from": "",
    "forward_from": "Taro Yamada <taro@example.com>",
    "new_quote": "",
    "reply_quote": ">> ",
    "forward_quote": "| ",
}

DEFAULTS = {
    "new": EMPTY4, "subject": "", "body": "", "new_signature": "", "reply_header": "", "icon": 0,
    "bits": 0, "reserved1": "", "reserved2": "", "font_flag": 0, "font": DEFAULT_FONT,
    "reply": EMPTY4, "forward": EMPTY4, "reply_signature": "", "forward_signature": "",
    "forward_header": "", "new_from": "", "reply_from": "", "forward_from": "", "new_quote": "",
    "reply_quote": "", "forward_quote": "",
}


def head(r):
    """Up to and including the reserved strings."""
    data = b"".join(lst(entries) for entries in r["new"])
    data += s(r["subject"]) + s(r["body"]) + s(r["new_signature"]) + s(r["reply_header"])
    data += u32(r["icon"]) + u32(r["bits"])
    data += s(r["reserved1"]) + s(r["reserved2"])
    return data


def with_font(r):
    return head(r) + u32(r["font_flag"]) + r["font"]


def full(r):
    data = with_font(r)
    data += b"".join(lst(entries) for entries in r["reply"])
    data += b"".join(lst(entries) for entries in r["forward"])
    for key in ("reply_signature", "forward_signature", "forward_header", "new_from", "reply_from",
                "forward_from", "new_quote", "reply_quote", "forward_quote"):
        data += s(r[key])
    return data


def only(keys):
    """The full record's values for keys, defaults for the rest."""
    r = dict(DEFAULTS)
    for key in keys:
        r[key] = FULL[key]
    return r


HEAD_KEYS = ["new", "subject", "body", "new_signature", "reply_header", "icon", "bits", "reserved1",
             "reserved2"]


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("long.prx", full(FULL))
    bits_end = len(head(FULL)) - len(s(FULL["reserved1"]) + s(FULL["reserved2"]))
    lists_end = len(full(FULL)) - sum(len(s(FULL[k])) for k in (
        "reply_signature", "forward_signature", "forward_header", "new_from", "reply_from",
        "forward_from", "new_quote", "reply_quote", "forward_quote"))
    offsets = "%d %d %d %d\n" % (bits_end, len(head(FULL)), len(with_font(FULL)), lists_end)
    write("long.offsets.txt", offsets.encode("ascii"))
    write("short-reserved.prx", head(FULL))
    write("short-reserved-full.prx", full(only(HEAD_KEYS)))
    write("short-font.prx", with_font(FULL))
    write("short-font-full.prx", full(only(HEAD_KEYS + ["font_flag", "font"])))
    font_only = dict(DEFAULTS)
    font_only["font"] = FONT_ONLY_FONT
    write("font-only.prx", full(font_only))
    icon = dict(DEFAULTS)
    icon["icon"] = 11
    write("icon-11.prx", head(icon))
    many = dict(DEFAULTS)
    many["new"] = [["user%d@example.jp" % i for i in range(201)], [], [], []]
    write("count-201.prx", full(many))
    negative = i32(-1) + full(DEFAULTS)[4:]
    write("count-negative.prx", negative)
    unended = lst([]) * 4 + "週報 (毎週金曜日提出)".encode("utf-16-le")
    assert len(unended) >= 25
    write("string-unended.prx", unended)
    tiny = lst([]) * 4 + s("") * 4
    assert len(tiny) == 24
    write("bytes-24.prx", tiny)


if __name__ == "__main__":
    main()
