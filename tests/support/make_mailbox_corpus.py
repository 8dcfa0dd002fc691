#!/usr/bin/env python3
"""Writes the mailbox import corpus into a folder, built with Python's email package:

  message-N.eml  each message as its writer hands it over (LF line ends), for other writers;
  python.mbox    the same messages written by mailbox.mbox (">From " quoting, no Content-Length);
  expected.json  per message what an independent reader (email.policy.default) finds in it:
                 subject, body text of the first text part, and attachments (name, hex bytes).

With a count after the folder, python.mbox holds that many copies of the corpus in turn (for
benchmarks) and no expectation is written.
"""
import email.charset
import email.encoders
import email.policy
import json
import mailbox
import os
import sys
from email.header import Header
from email.mime.base import MIMEBase
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

# Body lines that need care in a mailbox and in transfer form.
TRICKY = "From the start of a line\n>From an already quoted line\n>>From twice\n.\n..two dots\n"


def text_message(n, subject, body, charset, body_encoding):
    # Subject and body in the message's own charset, as Japanese mailers write them.
    cs = email.charset.Charset(charset)
    cs.header_encoding = email.charset.BASE64
    cs.body_encoding = body_encoding
    cs.output_charset = cs.output_codec = charset  # Python would send Shift_JIS as ISO-2022-JP
    msg = MIMEText(body, "plain", cs)
    msg["From"] = Header("山田太郎", charset).encode() + " <taro@example.jp>"
    msg["To"] = "hanako@example.jp"
    msg["Subject"] = Header(subject, cs)
    msg["Date"] = "Mon, 14 Dec 2026 10:0%d:00 +0900" % n
    msg["Message-ID"] = "<corpus.%d@example.jp>" % n
    return msg


def attachment(data, maintype, subtype, filename):
    part = MIMEBase(maintype, subtype)
    part.set_payload(data)
    email.encoders.encode_base64(part)
    part.add_header("Content-Disposition", "attachment", filename=("utf-8", "", filename))
    return part


def corpus():
    messages = []
    # ISO-2022-JP in 7 bit, a "From " line right behind an empty line.
    messages.append(text_message(1, "会議の予定", "こんにちは。\n\n" + TRICKY + "以上です。\n", "iso-2022-jp", None))
    # Shift_JIS in 8 bit.
    messages.append(text_message(2, "ソフトウェア表示", "表示の確認です。\n" + TRICKY + "\n", "shift_jis", None))
    # UTF-8, quoted-printable, ending with an empty line.
    messages.append(text_message(3, "日本語 UTF-8 件名 ✓", "ユニコードの本文\n\nFrom 行\n" + TRICKY + "\n\n", "utf-8",
                                 email.charset.QP))
    # UTF-8 text with two attachments.
    msg = MIMEMultipart()
    for name in ("From", "To", "Subject", "Date", "Message-ID"):
        msg[name] = {"Subject": Header("添付ファイル付き", "utf-8"), "Date": "Mon, 14 Dec 2026 10:04:00 +0900",
                     "Message-ID": "<corpus.4@example.jp>", "To": "hanako@example.jp",
                     "From": "taro@example.jp"}[name]
    utf8 = email.charset.Charset("utf-8")
    utf8.body_encoding = None  # 8 bit, so that the mailbox shows its lines
    msg.attach(MIMEText("添付を送ります。\n" + TRICKY, "plain", utf8))
    msg.attach(attachment(bytes(range(256)) * 3, "application", "octet-stream", "data.bin"))
    msg.attach(attachment("From inside an attachment\n>From too\n".encode("shift_jis"), "text", "plain",
                          "報告書.txt"))
    messages.append(msg)
    # Plain ASCII, base64 body, no line end at its end.
    messages.append(text_message(5, "plain", "last message\nFrom end", "us-ascii", email.charset.BASE64))
    return messages


def expectation(msg):
    parsed = email.message_from_bytes(msg.as_bytes(), policy=email.policy.default)
    body = parsed.get_body(preferencelist=("plain",))
    attachments = [{"name": part.get_filename(), "hex": part.get_payload(decode=True).hex()}
                   for part in parsed.iter_attachments()]
    return {"subject": str(parsed["Subject"]), "body": body.get_content(), "attachments": attachments}


def main():
    folder = sys.argv[1]
    copies = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    messages = corpus()
    box = mailbox.mbox(os.path.join(folder, "python.mbox"))
    box.lock()
    for _ in range(max(copies, 1)):
        for msg in messages:
            box.add(msg.as_bytes())
    box.flush()
    box.unlock()
    box.close()
    if copies:
        return
    for n, msg in enumerate(messages, 1):
        with open(os.path.join(folder, "message-%d.eml" % n), "wb") as f:
            f.write(msg.as_bytes())
    with open(os.path.join(folder, "expected.json"), "w", encoding="utf-8") as f:
        json.dump([expectation(msg) for msg in messages], f, ensure_ascii=False)


if __name__ == "__main__":
    main()
