#!/usr/bin/env python3
"""Writes the same Japanese message in three real-world forms, encoded by Python's codecs and
email package: ISO-2022-JP (7bit body), Shift_JIS (base64 body) and UTF-8 (quoted-printable body).
The sender's name, the subject and a custom field are encoded words in each form's charset: B
words for the first two, Q words for UTF-8."""
import base64
import quopri
import sys
from email import quoprimime
from pathlib import Path

SUBJECT = "会議のお知らせ（第３回）"
NAME = "山田 太郎"
BODY = "お疲れさまです。\r\n来週の会議は第二会議室で行います。\r\n"
PROJECT = "プロジェクト桜"

FORMS = {
    "iso2022jp": ("iso-2022-jp", "7bit"),
    "shiftjis": ("shift_jis", "base64"),
    "utf8": ("utf-8", "quoted-printable"),
}


def encoded(text, charset):
    if charset == "utf-8":
        return quoprimime.header_encode(text.encode(charset), charset)
    return "=?%s?B?%s?=" % (charset, base64.b64encode(text.encode(charset)).decode("ascii"))


def message(charset, transfer):
    body = BODY.encode(charset)
    if transfer == "base64":
        body = base64.encodebytes(body).replace(b"\n", b"\r\n")
    elif transfer == "quoted-printable":
        body = quopri.encodestring(body.replace(b"\r\n", b"\n")).replace(b"\n", b"\r\n")
    lines = [
        "Return-Path: <yamada@example.jp>",
        "From: %s <yamada@example.jp>" % encoded(NAME, charset),
        "To: suzuki@example.jp, sato@example.com",
        "Cc: team@example.jp",
        "Reply-To: kaigi@example.jp",
        "Subject: %s" % encoded(SUBJECT, charset),
        "X-Mailer: Example Mailer 1.0",
        "X-Project: %s" % encoded(PROJECT, charset),
        "X-Project: second",
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=%s" % charset,
        "Content-Transfer-Encoding: %s" % transfer,
    ]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("ascii") + body


def main(folder):
    for name, (charset, transfer) in FORMS.items():
        Path(folder, "japanese-subject-%s.eml" % name).write_bytes(message(charset, transfer))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
