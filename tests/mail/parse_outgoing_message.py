#!/usr/bin/env python3
"""Reads an outgoing message as the SMTP client sends it and reports, as JSON, what an
independent reader (Python's standard email package) finds in it.

Usage: parse_outgoing_message.py MESSAGE_FILE...

The file holds the transfer form: header, empty line, dot-stuffed body and the end-of-data line.
The report lists the recipients, the subject, the text and HTML bodies, every attachment with the
SHA-256 of its decoded bytes, the header lines longer than 76 characters, and problems of the
transfer form itself (a missing end line, a lone "." inside the text, a bare CR or LF).
"""

import email
import email.header
import email.policy
import hashlib
import json
import sys


def unstuff(data):
    problems = []
    if not data.endswith(b"\r\n.\r\n"):
        problems.append("no end-of-data line")
    else:
        data = data[:-3]
    lines = data.split(b"\r\n")
    out = []
    for number, line in enumerate(lines):
        if b"\r" in line or b"\n" in line:
            problems.append("bare CR or LF in line %d" % number)
        if line == b"." and number < len(lines) - 1:
            problems.append("lone dot at line %d ends the data early" % number)
        if line.startswith(b"."):
            line = line[1:]
        out.append(line)
    return b"\r\n".join(out), problems


def header_problems(data):
    head = data.split(b"\r\n\r\n", 1)[0]
    long_lines = []
    for line in head.split(b"\r\n"):
        if len(line) > 76:
            long_lines.append(line.decode("latin-1"))
        if any(byte > 127 for byte in line):
            long_lines.append("non-ASCII: " + line.decode("latin-1"))
    return long_lines


def addresses(message, name):
    header = message[name]
    if header is None:
        return []
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def file_name(part):
    name = part.get_filename()
    if name and "=?" in name:
        name = str(email.header.make_header(email.header.decode_header(name)))
    return name


def describe(message):
    report = {
        "from": addresses(message, "from"),
        "to": addresses(message, "to"),
        "cc": addresses(message, "cc"),
        "bcc": addresses(message, "bcc"),
        "subject": str(message["subject"]) if message["subject"] is not None else None,
        "newsgroups": str(message["newsgroups"]) if message["newsgroups"] is not None else None,
        "message_id": str(message["message-id"]) if message["message-id"] is not None else None,
        "content_type": message.get_content_type(),
        "text": None,
        "html": None,
        "attachments": [],
        "defects": [str(d) for d in message.defects],
    }
    for part in message.walk():
        report["defects"] += [str(d) for d in part.defects]
        if part.is_multipart():
            continue
        kind = part.get_content_type()
        disposition = part.get_content_disposition()
        content_id = part["content-id"]
        if kind == "message/rfc822" or (part.get_content_maintype() == "message" and not part.is_multipart()):
            continue
        if disposition == "attachment" or content_id is not None or (
                part.get_content_maintype() not in ("text", "multipart")):
            data = part.get_payload(decode=True) or b""
            report["attachments"].append({
                "filename": file_name(part),
                "content_type": kind,
                "content_id": str(content_id) if content_id is not None else None,
                "size": len(data),
                "sha256": hashlib.sha256(data).hexdigest(),
            })
        elif kind == "text/plain" and report["text"] is None:
            report["text"] = part.get_content()
        elif kind == "text/html" and report["html"] is None:
            report["html"] = part.get_content()
    # Stored messages attached as message/rfc822: their subject and text.
    for part in message.walk():
        if part.get_content_type() == "message/rfc822":
            inner = part.get_payload()[0]
            body = inner.get_body(("plain",))
            report["attachments"].append({
                "filename": file_name(part),
                "content_type": "message/rfc822",
                "subject": str(inner["subject"]),
                "text": body.get_content() if body is not None else None,
            })
    return report


def read_back(path):
    with open(path, "rb") as handle:
        data = handle.read()
    plain, problems = unstuff(data)
    message = email.message_from_bytes(plain, policy=email.policy.default)
    report = describe(message)
    report["transfer_problems"] = problems
    report["long_header_lines"] = header_problems(plain)
    return report


def main():
    # One report per file, in order, as a JSON array.
    json.dump([read_back(path) for path in sys.argv[1:]], sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
