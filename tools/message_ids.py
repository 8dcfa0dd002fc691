#!/usr/bin/env python3
"""Reads a mail folder's three files straight from their layout, without the program's code.

A folder is FOLDER.ctx (status, UTF-16LE, 7 characters a message: valid, read, folder flag, mark,
reply kind, CR LF) with, in the directory FOLDER/, NAME.hdx (index, UTF-16LE, 8 CR LF lines a
message: byte offset and byte length of the text in .mbx, sender, recipients, subject, time,
flags, ids) and NAME.mbx (the texts, UTF-16LE), NAME being the last part of FOLDER.

  message_ids.py ids FOLDER.ctx
      prints the Message-Id header value of every valid message, read from its text in .mbx at
      the index's offset, one per line, in file order. A message whose text lies outside .mbx
      prints "<beyond>".
  message_ids.py purge FOLDER.ctx OUTPREFIX
      writes OUTPREFIX.mbx, OUTPREFIX.hdx and OUTPREFIX.ctx: the folder as a purge leaves it. The
      valid messages keep their order; their texts follow each other from offset 0, their index
      records keep every line but the offset, and their status lines keep every character but
      the folder flag, which is "1" on the first line when any kept message is unread.
"""

import os
import re
import sys


def read_utf16(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-16-le")
    except FileNotFoundError:
        return ""


def write_utf16(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("utf-16-le"))


def companion(ctx, extension):
    base = ctx[: -len(".ctx")]
    return os.path.join(base, os.path.basename(base) + extension)


def folder_records(ctx):
    status = read_utf16(ctx)
    index = read_utf16(companion(ctx, ".hdx"))
    try:
        with open(companion(ctx, ".mbx"), "rb") as f:
            mailbox = f.read()
    except FileNotFoundError:
        mailbox = b""
    lines = index.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    count = min(len(status) // 7, len(lines) // 8)
    records = []
    for n in range(count):
        status_line = status[n * 7 : n * 7 + 7]
        index_lines = lines[n * 8 : n * 8 + 8]
        records.append((status_line, index_lines))
    return records, mailbox


def message_id(text):
    header = text.split("\r\n\r\n", 1)[0]
    unfolded = re.sub(r"\r\n[ \t]+", " ", header)
    for line in unfolded.split("\r\n"):
        name, _, value = line.partition(":")
        if name.lower() == "message-id":
            return value.strip()
    return ""


def print_ids(ctx):
    records, mailbox = folder_records(ctx)
    for status_line, index_lines in records:
        if status_line[0] != "1":
            continue
        offset, length = int(index_lines[0]), int(index_lines[1])
        if offset + length > len(mailbox):
            print("<beyond>")
            continue
        print(message_id(mailbox[offset : offset + length].decode("utf-16-le", "replace")))


def purge(ctx, out):
    records, mailbox = folder_records(ctx)
    new_mailbox = bytearray()
    new_index = []
    new_status = []
    for status_line, index_lines in records:
        if status_line[0] != "1":
            continue
        offset, length = int(index_lines[0]), int(index_lines[1])
        new_index.append("\r\n".join([str(len(new_mailbox))] + index_lines[1:]) + "\r\n")
        new_mailbox += mailbox[offset : offset + length]
        new_status.append(status_line[:2] + "0" + status_line[3:])
    if new_status and any(line[1] == "0" for line in new_status):
        new_status[0] = new_status[0][:2] + "1" + new_status[0][3:]
    with open(out + ".mbx", "wb") as f:
        f.write(bytes(new_mailbox))
    write_utf16(out + ".hdx", "".join(new_index))
    write_utf16(out + ".ctx", "".join(new_status))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "ids":
        print_ids(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "purge":
        purge(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
