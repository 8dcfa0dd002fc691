#!/usr/bin/env python3
# Reads delivered messages (one file each) with Python's email package and prints, as a JSON
# array in argument order, what a recipient sees: the decoded subject, the ids, the recipients,
# whether the message was resent, and the decoded text body.
import email
import email.policy
import json
import sys

reports = []
for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    body = message.get_body(preferencelist=('plain',))
    reports.append({
        'subject': str(message.get('Subject', '')),
        'message_id': str(message.get('Message-ID', '')),
        'to': str(message.get('To', '')),
        'from': str(message.get('From', '')),
        'resent_from': str(message.get('Resent-From', '')),
        'body': body.get_content() if body is not None else '',
    })
json.dump(reports, sys.stdout, ensure_ascii=False)
