#!/usr/bin/env python3
"""Reads a Unix mailbox the way another mail program would and reports, as JSON, what Python's
mailbox and email packages find in each message.

Usage: read_exported_mailbox.py MAILBOX_FILE

Python's reader leaves the writer's quoting of body lines in place, so every line that begins
">From " after any run of ">" loses one ">" first (the mboxrd convention). Per message the report
lists From, To, Cc, Subject, Date, Message-ID, In-Reply-To, References and X-Mailer (decoded),
the text of the first text/plain part, the parser's defects and every attachment with the
SHA-256 of its decoded bytes.
"""

import email
import email.policy
import hashlib
import json
import mailbox
import re
import sys

QUOTED_FROM = re.compile(rb"^>(>*From )", re.MULTILINE)
FIELDS = ("from", "to", "cc", "subject", "date", "message-id", "in-reply-to", "references", "x-mailer")


def describe(data):
    message = email.message_from_bytes(QUOTED_FROM.sub(rb"\1", data), policy=email.policy.default)
    report = {name: (str(message[name]) if message[name] is not None else None) for name in FIELDS}
    report["x-mailer-count"] = len(message.get_all("x-mailer") or [])
    report["defects"] = [str(d) for d in message.defects]
    report["text"] = None
    report["attachments"] = []
    for part in message.walk():
        report["defects"] += [str(d) for d in part.defects]
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment" or part.get_content_maintype() != "text":
            data = part.get_payload(decode=True) or b""
            report["attachments"].append({"filename": part.get_filename(), "size": len(data),
                                          "sha256": hashlib.sha256(data).hexdigest()})
        elif part.get_content_type() == "text/plain" and report["text"] is None:
            report["text"] = part.get_content()
    return report


def main():
    box = mailbox.mbox(sys.argv[1], create=False)
    json.dump([describe(box.get_bytes(key)) for key in box.keys()], sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
