#!/usr/bin/env python3
"""Writes the received-mail fixtures of the receive sorting tests: real-form messages as mail
programs send them, made by Python's email package (not by the program's own encoder).

Run from this folder: python3 make_receive_mailbox.py. Each message goes to receive-N.eml with
CR LF line ends; its Message-ID is <rules.N@example.jp>."""

import email.charset
import email.header
import email.policy
import email.utils
from email.mime.text import MIMEText


def sjis_charset(body_encoding=email.charset.BASE64):
    # Python sends Shift_JIS text as ISO-2022-JP by default; these messages keep Shift_JIS bytes,
    # in base64 or (body_encoding None) as 8-bit bytes.
    cs = email.charset.Charset("shift_jis")
    cs.header_encoding = email.charset.BASE64
    cs.body_encoding = body_encoding
    cs.output_charset = "shift_jis"
    cs.output_codec = "shift_jis"
    return cs


def jis(text):
    return email.header.Header(text, "iso-2022-jp").encode()


def message(number, sender, subject, body, charset):
    msg = MIMEText(body, "plain", charset)
    msg["From"] = sender
    msg["To"] = "taro@example.jp"
    msg["Subject"] = subject
    msg["Date"] = email.utils.format_datetime(
        email.utils.parsedate_to_datetime("Tue, 15 Dec 2026 09:%02d:00 +0900" % number))
    msg["Message-ID"] = "<rules.%d@example.jp>" % number
    return msg.as_bytes(policy=email.policy.SMTP)


MESSAGES = {
    # Japanese subject and body in ISO-2022-JP.
    1: (jis("鈴木") + " <suzuki@example.jp>", jis("定例会議の議事録"),
        "皆様\n\n本日の定例会議の議事録を送ります。\n", "iso-2022-jp"),
    # Japanese subject in ISO-2022-JP, body in UTF-8 (base64).
    2: (email.header.Header("経理部", "utf-8").encode() + " <keiri@example.jp>", jis("12月分 請求書のご案内"),
        "請求書を添付のとおりお送りします。\nご確認ください。\n", "utf-8"),
    # English newsletter, body in Shift_JIS (base64).
    3: ("Weekly News <news@example.com>", "Weekly newsletter No. 52",
        "This week: 新製品のお知らせ and more.\n", sjis_charset()),
    # English, kept on the server by a rule.
    4: ("Hanako <hanako@example.org>", "Please keep a Server Copy of this",
        "Leave this one on the server, please.\n", "us-ascii"),
    # English, no rule matches.
    5: ("Bob <bob@example.net>", "Lunch on Friday?",
        "Are you free for lunch on Friday?\n", "us-ascii"),
    # English subject, Japanese word only in a Shift_JIS body.
    6: ("Support <support@example.co.jp>", "Ticket 4711 updated",
        "お客様\n\n至急ご対応をお願いいたします。\n", sjis_charset(None)),
    # For an account that keeps mail: deleted on the server by a rule.
    7: ("Mailing list <ml@example.jp>", jis("[ml:0815] 配信停止のお知らせ"),
        "このメーリングリストは配信を停止しました。\n", "iso-2022-jp"),
    # Counted as no new mail by a rule.
    8: ("System <system@example.jp>", jis("定期通知: バックアップ完了"),
        "バックアップは正常に完了しました。\n", "utf-8"),
}

if __name__ == "__main__":
    for number, (sender, subject, body, charset) in MESSAGES.items():
        with open("receive-%d.eml" % number, "wb") as out:
            out.write(message(number, sender, subject, body, charset))
