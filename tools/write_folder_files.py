#!/usr/bin/env python3
"""Writes the folder tree's own files byte for byte from their layouts, independently of the
program, so that tests compare what the program writes with these bytes.

  korvi.fst: UTF-16LE without a mark; one "relative path TAB class-digit CR LF" line per folder.
  korvi.fcr: u32 pair count (always 50), the pairs (u32 text, u32 background), u32 folder entry
             count, per entry a UTF-16LE path ended by one NUL character and its two u32 colours,
             u32 order count, the order paths (UTF-16LE, NUL-ended). Little-endian throughout.

Usage: write_folder_files.py OUTPUT_FOLDER
"""
import os
import struct
import sys

NOT_SET = 0xFFFFFFFF

FST_ENTRIES = [("Account1/受信.ctx", 0), ("Account1/送信.ctx", 1), ("Account1/受信/ML.ctx", 2),
               ("Account2/受信.ctx", 3)]

FCR_ACCOUNTS = {0: (0x000000FF, NOT_SET), 1: (NOT_SET, 0x00FFFF00)}
FCR_FOLDERS = [("Account1/受信.ctx", 0x000000FF, NOT_SET), ("Account1/受信/ML.ctx", 0x00008000, 0x00E0E0E0)]
FCR_ORDER = ["Account1/送信.ctx", "Account1/受信.ctx"]


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def fst_bytes(entries):
    return "".join(f"{path}\t{icon_class}\r\n" for path, icon_class in entries).encode("utf-16-le")


def fcr_bytes(accounts, folders, order):
    out = struct.pack("<I", 50)
    for i in range(50):
        out += struct.pack("<II", *accounts.get(i, (NOT_SET, NOT_SET)))
    out += struct.pack("<I", len(folders))
    for path, text, background in folders:
        out += utf16z(path) + struct.pack("<II", text, background)
    out += struct.pack("<I", len(order))
    for path in order:
        out += utf16z(path)
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "korvi.fst"), "wb") as f:
        f.write(fst_bytes(FST_ENTRIES))
    with open(os.path.join(folder, "korvi.fcr"), "wb") as f:
        f.write(fcr_bytes(FCR_ACCOUNTS, FCR_FOLDERS, FCR_ORDER))


if __name__ == "__main__":
    main()
