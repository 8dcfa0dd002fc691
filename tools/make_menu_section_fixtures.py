#!/usr/bin/env python3
"""Writes fixtures of four data-file sections from their published layouts, independently of the
program's code (int32 little-endian; strings UTF-16LE ended by one zero unit; no padding):

Program data file (into tests/mail/data/):
  marks-default.bin          the mark table's section as a fresh table writes it: count 8, per
                             mark enabled, colour reference (0x00BBGGRR), background, name, second text
  marks-custom.bin           eight marks with Japanese names, second texts and a disabled mark
  marks-count-0.bin          count 0 (valid: an empty section)
  marks-count-9.bin          count 9 (invalid)
  marks-three.bin            count 3: only the first three marks
  move-menu-empty.bin        twenty groups with empty titles and no entries
  move-menu-full.bin         groups with entries, a separator, a one-entry group; the rest empty
  move-menu-zero-groups.bin  group count 0 (invalid)
  move-menu-21-entries.bin   a group that declares 21 entries (invalid)

Second data file (into tests/extensions/data/):
  tools-default.bin          no run-history records, no tools, the 26 default editor buttons
                             (help 57669 stored as 57668)
  tools-full.bin             two run-history records, three tools (command, separator, macro),
                             an editor list holding 57668 and two 32881
  tools-full-rewritten.bin   tools-full.bin as read and written again: the 32881 gone
  tools-21-history.bin       21 run-history records (invalid)
  tools-51-tools.bin         51 tool records (invalid: the table holds 50)
  tools-51-buttons.bin       51 editor buttons (invalid: the table holds 50)
  mailer-default.bin         the 38 default mailer buttons
  mailer-with-32881.bin      a mailer list holding 32881 twice
  mailer-with-32881-rewritten.bin  the same list as read and written again
  mailer-51.bin              51 mailer buttons (invalid)
Run once; commit the output."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAIL_OUT = os.path.join(HERE, "..", "tests", "mail", "data")
EXT_OUT = os.path.join(HERE, "..", "tests", "extensions", "data")


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def s(text):
    return text.encode("utf-16-le") + b"\0\0"


def colorref(r, g, b):
    return r | (g << 8) | (b << 16)


# ---- marks

DEFAULT_MARKS = [
    # name, (r, g, b), background, enabled
    ("マーク(F) 1", (255, 0, 0), 0, 1),
    ("マーク(F) 2", (0, 0, 255), 0, 1),
    ("マーク(F) 3", (255, 0, 255), 0, 1),
    ("マーク(F) 4", (64, 128, 128), 0, 1),
    ("マーク(B) 5", (0, 255, 0), 1, 1),
    ("マーク(B) 6", (0, 255, 255), 1, 1),
    ("マーク(B) 7", (255, 255, 0), 1, 1),
    ("マーク(B) 8", (128, 255, 128), 1, 1),
]

CUSTOM_MARKS = [
    ("至急", (220, 20, 60), 0, 1, "今日中に返事"),
    ("要返信", (0, 90, 200), 0, 1, ""),
    ("保留", (128, 0, 128), 0, 0, "来週まで"),
    ("Invoice", (64, 128, 128), 0, 1, ""),
    ("家族", (200, 255, 200), 1, 1, ""),
    ("旅行の計画", (180, 230, 255), 1, 0, ""),
    ("読んだ", (255, 250, 180), 1, 1, "memo"),
    ("", (128, 255, 128), 1, 1, ""),
]


def mark_entry(name, rgb, background, enabled, second=""):
    return u32(enabled) + u32(colorref(*rgb)) + u32(background) + s(name) + s(second)


def marks_section(entries):
    return i32(len(entries)) + b"".join(mark_entry(*e) for e in entries)


# ---- move menu

def move_group(title, entries):
    body = s(title) + i32(len(entries))
    for name, folder in entries:
        body += s(name) + s(folder)
    return body


def move_section(groups, declared=None):
    declared = len(groups) if declared is None else declared
    return i32(declared) + b"".join(move_group(t, e) for t, e in groups)


FULL_MOVE_GROUPS = [
    ("仕事", [("請求書", "Account1/受信/請求書.ctx"),
              ("", ""),
              ("プロジェクト", "Account1/受信/プロジェクト.ctx")]),
    ("", []),
    ("家族", [("家族", "Account2/家族.ctx")]),
    ("Lists", [("korvi-dev", "Account1/lists/korvi-dev.ctx"), ("announce", "Account1/lists/announce.ctx")]),
] + [("", [])] * 16


# ---- tools and tool-bar buttons

HELP = 57669
HELP_STORED = 57668
OLD_EDITOR_SETTINGS = 32881

DEFAULT_EDITOR = [57600, 57601, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 33082, 0, 33182, 0, 33081, 0,
                  194, 0, 195, 0, 33202, 32873, 0, 33168, 0, 57669]
DEFAULT_MAILER = [33128, 0, 33111, 33175, 33183, 33192, 0, 33112, 33113, 0, 33090, 0, 33089, 33091, 33093, 0,
                  33094, 0, 33734, 33158, 33107, 0, 33150, 33202, 32873, 0, 33777, 33776, 0, 33715, 0, 34337, 0,
                  33204, 33205, 33207, 0, 57669]
assert len(DEFAULT_EDITOR) == 26 and len(DEFAULT_MAILER) == 38


def run_record(command, parameters, folder, dos, redirect, minimized):
    return s(command) + s(parameters) + s(folder) + u32(dos) + u32(redirect) + u32(minimized)


def tool_record(kind, title, command, parameters, folder, dos, redirect, minimized, ask):
    return (u32(kind) + s(title) + s(command) + s(parameters) + s(folder)
            + u32(dos) + u32(redirect) + u32(minimized) + u32(ask))


def stored_ids(ids):
    return [HELP_STORED if i == HELP else i for i in ids]


def id_list(ids):
    return i32(len(ids)) + b"".join(u32(i) for i in ids)


def tools_section(runs, tools, editor_ids):
    return (i32(len(runs)) + b"".join(run_record(*r) for r in runs)
            + i32(len(tools)) + b"".join(tool_record(*t) for t in tools)
            + id_list(editor_ids))


RUNS = [
    ("/usr/bin/grep", "-n 請求 $F", "/home/taro/文書", 0, 1, 0),
    ("ls", "-l", "", 1, 1, 1),
]
TOOLS = [
    (0, "差分を見る", "/usr/bin/diff", "-u $F $F.bak", "/home/taro", 0, 1, 0, 1),
    (2, "--------", "", "", "", 0, 0, 0, 0),
    (1, "挨拶文", "あいさつ", "", "", 0, 0, 0, 0),
]
# As the file holds it: the help button in its stored form and two retired editor-settings buttons.
FULL_EDITOR_STORED = [57600, OLD_EDITOR_SETTINGS, 0, 33083, HELP_STORED, 0, OLD_EDITOR_SETTINGS, 32851, 194]
FULL_EDITOR_KEPT = [i for i in FULL_EDITOR_STORED if i != OLD_EDITOR_SETTINGS]

MAILER_WITH_OLD = [33111, OLD_EDITOR_SETTINGS, 0, 57669, 32852, OLD_EDITOR_SETTINGS, 33202]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    write(MAIL_OUT, "marks-default.bin", marks_section(DEFAULT_MARKS))
    write(MAIL_OUT, "marks-custom.bin", marks_section(CUSTOM_MARKS))
    write(MAIL_OUT, "marks-count-0.bin", i32(0))
    write(MAIL_OUT, "marks-count-9.bin", marks_section(DEFAULT_MARKS + DEFAULT_MARKS[:1]))
    write(MAIL_OUT, "marks-three.bin", marks_section(CUSTOM_MARKS[:3]))

    write(MAIL_OUT, "move-menu-empty.bin", move_section([("", [])] * 20))
    write(MAIL_OUT, "move-menu-full.bin", move_section(FULL_MOVE_GROUPS))
    write(MAIL_OUT, "move-menu-zero-groups.bin", move_section([], declared=0))
    twenty_one = [("多すぎる", [("受信%d" % n, "Account1/受信%d.ctx" % n) for n in range(21)])]
    write(MAIL_OUT, "move-menu-21-entries.bin", move_section(twenty_one + [("", [])] * 19))

    write(EXT_OUT, "tools-default.bin", tools_section([], [], stored_ids(DEFAULT_EDITOR)))
    write(EXT_OUT, "tools-full.bin", tools_section(RUNS, TOOLS, FULL_EDITOR_STORED))
    write(EXT_OUT, "tools-full-rewritten.bin", tools_section(RUNS, TOOLS, FULL_EDITOR_KEPT))
    write(EXT_OUT, "tools-21-history.bin", tools_section([RUNS[1]] * 21, [], []))
    write(EXT_OUT, "tools-51-tools.bin", tools_section([], [TOOLS[0]] * 51, []))
    write(EXT_OUT, "tools-51-buttons.bin", tools_section([], [], [57600] * 51))
    write(EXT_OUT, "mailer-default.bin", id_list(DEFAULT_MAILER))
    write(EXT_OUT, "mailer-with-32881.bin", id_list(MAILER_WITH_OLD))
    write(EXT_OUT, "mailer-with-32881-rewritten.bin",
          id_list([i for i in MAILER_WITH_OLD if i != OLD_EDITOR_SETTINGS]))
    write(EXT_OUT, "mailer-51.bin", id_list([33111] * 51))


if __name__ == "__main__":
    main()
