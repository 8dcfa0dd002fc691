#!/usr/bin/env python3
"""Makes the messages of tests/mail/data/multipart_store: attachments in every transfer form the
store reads, with file names in RFC 2231 (charsets, continuations), encoded words and raw
Shift_JIS. Built with Python's email package where it can write the form, by hand where it cannot
(uuencode, BinHex, AppleSingle, raw 8-bit names). Run once; the output is committed as data.

expected.tsv lists, per message, each attachment's file name (UTF-8) and the payload file whose
bytes it must hold; body.txt files hold the expected joined body (UTF-8).
"""
import base64
import os
import struct
import sys
from email import policy
from email.generator import BytesGenerator
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
import io

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "mail", "data")
OUT = os.path.join(DATA, "multipart_store")


def read(*parts):
    with open(os.path.join(DATA, *parts), "rb") as f:
        return f.read()


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def as_bytes(message):
    buffer = io.BytesIO()
    BytesGenerator(buffer, policy=policy.SMTP).flatten(message)
    return buffer.getvalue()


def payloads():
    binary = bytes(range(256)) * 40 + b"\r\n.\r\n" + b"\x00" * 17
    return {
        "binary.bin": binary,
        "qp.bin": b"line one\r\n=equals= and high \xe9\xff bytes\r\n.\r\nlast",
        "applefile-data.bin": b"The data fork of a Macintosh file.\r\n" * 3,
    }


def python_message(p):
    outer = MIMEMultipart()
    outer["From"] = "sender@example.com"
    outer["To"] = "user@example.jp"
    outer["Subject"] = "attachments"
    outer.attach(MIMEText("こんにちは。\n添付を送ります。\n", "plain", "iso-2022-jp"))
    a = MIMEApplication(p["binary.bin"], "octet-stream")
    a.add_header("Content-Disposition", "attachment",
                 filename=("utf-8", "", "とても長い日本語の名前を持つ添付ファイルです.bin"))
    outer.attach(a)
    # Binary data in quoted-printable: its line ends are escaped, a soft break splits a line.
    q = MIMEApplication(b"", "octet-stream", _encoder=lambda m: None)
    q.set_payload("line one=0D=0A=3Dequals=3D and =\nhigh =E9=FF bytes=0D=0A.=0D=0Alast")
    q["Content-Transfer-Encoding"] = "quoted-printable"
    q.add_header("Content-Disposition", "attachment", filename=("iso-2022-jp", "ja", "引用符.bin"))
    outer.attach(q)
    return as_bytes(outer)


def applesingle(data_fork):
    name = b"mac file"
    entries = [(3, name), (1, data_fork)]
    offset = 26 + 12 * len(entries)
    header = struct.pack(">I", 0x00051600) + struct.pack(">I", 0x00020000) + b"\x00" * 16
    header += struct.pack(">H", len(entries))
    body = b""
    for entry_id, content in entries:
        header += struct.pack(">III", entry_id, offset + len(body), len(content))
        body += content
    return header + body


def hand_message(p):
    b = "----=_hand_made"
    sjis_name = "資料.bin".encode("cp932")
    encoded_word = "=?ISO-2022-JP?B?" + base64.b64encode("報告書.bin".encode("iso-2022-jp")).decode() + "?="
    uu = read("uuencode", "sample-sharutils.uue").replace(b"\n", b"\r\n")
    hqx = read("binhex", "payload-sjis-name.hqx")
    apple = base64.encodebytes(applesingle(p["applefile-data.bin"])).replace(b"\n", b"\r\n")
    parts = [
        b"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + "本文です。\r\n.dot line\r\n".encode("utf-8"),
        b"Content-Type: application/octet-stream; name=\"" + sjis_name + b"\"\r\n"
        b"Content-Transfer-Encoding: base64\r\n\r\n" + base64.encodebytes(p["binary.bin"]).replace(b"\n", b"\r\n"),
        b"Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
        b"Content-Disposition: attachment; filename=\"" + encoded_word.encode() + b"\"\r\n\r\n"
        + base64.encodebytes(p["qp.bin"]).replace(b"\n", b"\r\n"),
        b"Content-Type: application/octet-stream; name=\"sample.bin\"\r\n"
        b"Content-Transfer-Encoding: x-uuencode\r\n\r\n" + uu,
        b"Content-Type: application/mac-binhex40; name=\"sample.hqx\"\r\n\r\n" + hqx,
        b"Content-Type: application/applefile; name=\"mac.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + apple,
        b"Content-Type: text/plain; charset=iso-2022-jp\r\n\r\n" + "二番目の本文\r\n".encode("iso-2022-jp"),
    ]
    text = (b"From: sender@example.com\r\nTo: user@example.jp\r\nSubject: hand made\r\nMIME-Version: 1.0\r\n"
            b"X-Korvi-Attachment-File: ../../../../etc/passwd,\r\n"
            b"Content-Type: multipart/mixed; boundary=\"" + b.encode() + b"\"\r\n\r\npreamble\r\n")
    for part in parts:
        text += b"--" + b.encode() + b"\r\n" + part
        if not part.endswith(b"\r\n"):
            text += b"\r\n"
    text += b"--" + b.encode() + b"--\r\n"
    return text


def transfer_form(message):
    """The stored transfer form: CR LF lines, dot-stuffed, closed by a line of one dot."""
    message = message.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    lines = message.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    lines = [b"." + l if l.startswith(b".") else l for l in lines]
    return b"\r\n".join(lines) + b"\r\n.\r\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    p = payloads()
    for name, data in p.items():
        write(name, data)
    write("rfc2231-japanese-names.eml", transfer_form(python_message(p)))
    write("uuencode-binhex-applefile-sjis-names.eml", transfer_form(hand_message(p)))
    expected = [
        ("rfc2231-japanese-names.eml", "とても長い日本語の名前を持つ添付ファイルです.bin", "binary.bin"),
        ("rfc2231-japanese-names.eml", "引用符.bin", "qp.bin"),
        ("uuencode-binhex-applefile-sjis-names.eml", "資料.bin", "binary.bin"),
        ("uuencode-binhex-applefile-sjis-names.eml", "報告書.bin", "qp.bin"),
        ("uuencode-binhex-applefile-sjis-names.eml", "sample.bin", "../uuencode/payload.bin"),
        ("uuencode-binhex-applefile-sjis-names.eml", "sample.hqx", "../binhex/payload.bin"),
        ("uuencode-binhex-applefile-sjis-names.eml", "mac.bin", "applefile-data.bin"),
    ]
    write("expected.tsv", "".join("\t".join(row) + "\n" for row in expected).encode("utf-8"))
    # The line end before a delimiter stays with the part, so the body ends in an empty line.
    write("rfc2231-japanese-names.body.txt", "こんにちは。\r\n添付を送ります。\r\n\r\n".encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
