#!/usr/bin/env python3
"""Checks a mail folder's files against each other, from the folder-file format alone.

A folder is <dir>/<name>.ctx (status records, 7 characters each: 5 state characters and CR LF)
with <dir>/<name>/<name>.hdx (index records, 8 lines each, ended by CR LF) and
<dir>/<name>/<name>.mbx (the message texts); all three UTF-16LE without byte-order mark.
Index line 1 is the byte offset of the message in the message file, line 2 its byte length.

Checks: both record counts agree; every index record lies within the message file, at an even
offset with an even length, and its text ends with the end line CR LF "." CR LF.

Takes one or more status-file paths and prints, for each, one JSON object: {"status": n, "index":
n, "mailboxBytes": n, "records": [{"offset", "length", "status", "from", "subject", "text"}...],
"errors": [...]}, all in one JSON array; exits 1 when there are errors.
"""
import json
import os
import sys

END_LINE = "\r\n.\r\n"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def check(ctx_path):
    base = ctx_path[: -len(".ctx")]
    name = os.path.basename(base)
    errors = []
    status_bytes = read(ctx_path)
    index_bytes = read(os.path.join(base, name + ".hdx")) or b""
    mailbox = read(os.path.join(base, name + ".mbx")) or b""
    if status_bytes is None:
        errors.append("no status file")
        status_bytes = b""

    if len(status_bytes) % 14:
        errors.append("status file of %d bytes is not whole records" % len(status_bytes))
    status = status_bytes.decode("utf-16-le", errors="replace")
    statuses = [status[i : i + 7] for i in range(0, len(status) // 7 * 7, 7)]
    for n, record in enumerate(statuses):
        if not record.endswith("\r\n") or not record[:5].isdigit():
            errors.append("status record %d is %r" % (n, record))

    if len(index_bytes) % 2:
        errors.append("index file of odd length")
    index = index_bytes.decode("utf-16-le", errors="replace")
    if index and not index.endswith("\r\n"):
        errors.append("index file does not end with a line end")
    lines = index.split("\r\n")[:-1] if index else []
    if len(lines) % 8:
        errors.append("index file of %d lines is not whole records" % len(lines))
    count = len(lines) // 8
    if count != len(statuses):
        errors.append("%d index records, %d status records" % (count, len(statuses)))

    records = []
    for n in range(count):
        record = lines[n * 8 : n * 8 + 8]
        try:
            offset, length = int(record[0]), int(record[1])
        except ValueError:
            errors.append("index record %d: offset %r, length %r" % (n, record[0], record[1]))
            continue
        entry = {"offset": offset, "length": length, "from": record[2], "subject": record[4],
                 "status": statuses[n] if n < len(statuses) else None}
        if offset < 0 or length <= 0 or offset % 2 or length % 2 or offset + length > len(mailbox):
            errors.append("index record %d: %d bytes at %d, message file of %d bytes"
                          % (n, length, offset, len(mailbox)))
        else:
            text = mailbox[offset : offset + length].decode("utf-16-le", errors="surrogatepass")
            if not text.endswith(END_LINE):
                errors.append("index record %d: the text does not end with the end line" % n)
            entry["text"] = text
        records.append(entry)

    return {"status": len(statuses), "index": count, "mailboxBytes": len(mailbox),
            "records": records, "errors": errors}


if __name__ == "__main__":
    results = [check(path) for path in sys.argv[1:]]
    json.dump(results, sys.stdout, ensure_ascii=True)
    sys.exit(1 if any(result["errors"] for result in results) else 0)
