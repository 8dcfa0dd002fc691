#!/usr/bin/env python3
"""Writes account history sections of the program data file into
tests/transport/data/account_history/ from the section's published layout, independently of the
program's code. Integers are 32-bit little-endian; strings UTF-16LE ended by one zero unit. The
section is a count, then per record: folder (relative to the data folder; "*" for no folder),
item index, item id, second text, numbers 1 to 5. A string longer than 100 characters is not
stored: a folder becomes "*", the item id and the second text empty.

Files written:
  written.bin   what a history of 50 records writes when its records hold the values of WRITTEN
                below (with full folder paths under the data folder), every other record as
                constructed (folder "*", item index -1, the rest empty or 0)
  three.bin     count 3: a relative folder, "*" and an empty folder
  count-60.bin  count 60: records 0 to 59, record i with folder "Account<i+1>/受信箱.ctx",
                item index i, item id "<i@example.jp>", numbers i+1 .. i+5
Run once; commit the output."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "transport", "data", "account_history")

MAX_STRING = 100


def i32(v):
    return struct.pack("<i", v)


def s(text):
    return text.encode("utf-16-le") + b"\0\0"


def record(folder="*", item_index=-1, item_id="", second="", numbers=(0, 0, 0, 0, 0)):
    if len(folder) > MAX_STRING:
        folder = "*"
    if len(item_id) > MAX_STRING:
        item_id = ""
    if len(second) > MAX_STRING:
        second = ""
    return s(folder) + i32(item_index) + s(item_id) + s(second) + b"".join(i32(n) for n in numbers)


def section(records, count=None):
    return i32(len(records) if count is None else count) + b"".join(records)


# The folders are given relative to the data folder; 100 and 101 characters long.
FOLDER_100 = "Account3/" + "長" * (100 - len("Account3/") - len(".ctx")) + ".ctx"
FOLDER_101 = "Account3/" + "長" * (101 - len("Account3/") - len(".ctx")) + ".ctx"
assert len(FOLDER_100) == 100 and len(FOLDER_101) == 101

WRITTEN = {
    0: dict(folder="Account1/受信箱.ctx", item_index=12, item_id="<20261215.abc@example.jp>",
            numbers=(0, 0, 140, 152, 7)),
    1: dict(folder="*", item_index=-1),
    2: dict(folder=FOLDER_100, item_index=3, item_id="i" * 100, second="s" * 100, numbers=(1, 2, 3, 4, 5)),
    3: dict(folder=FOLDER_101, item_index=5, item_id="j" * 101, second="t" * 101, numbers=(9, 8, 7, 6, 5)),
    4: dict(folder="", item_index=0, second="メモ"),
    49: dict(folder="Account50/送信済み.ctx", item_index=2),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    written = section([record(**WRITTEN.get(i, {})) for i in range(50)])
    three = section([record("Account2/送信済み.ctx", 7, "<x@example.jp>", "", (0, 0, 1, 2, 3)),
                     record("*", 4), record("", 1)])
    sixty = section([record(f"Account{i + 1}/受信箱.ctx", i, f"<{i}@example.jp>", "",
                            tuple(i + k for k in range(1, 6))) for i in range(60)])
    for name, data in (("written.bin", written), ("three.bin", three), ("count-60.bin", sixty)):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
