#!/usr/bin/env python3
"""Writes tests/views/data/list-corpus-sorted.tsv: the message list's corpus in the orders a user
gets from the column headers, computed by Python from what Python's own readers found in
list-corpus.mbox (list-corpus-expected.tsv for the shown subject and sender, the mbox's Date for
the time), not by the program.

Run once by hand (python3 tools/gen_list_corpus_orders.py); the output is committed.

Each line is an order's name, a tab, and the Message-IDs of the messages in that order, separated
by blanks. The rules:

  subject-ascending   the subject compared without case (each character lower-cased on its own,
                      so that "ß" stays one letter), the older message first on a tie
  subject-descending  the subject backwards, the newer message first on a tie
  sender-ascending    the sender text less one leading '"', '<' or '(', compared without case, the
                      older first on a tie
  date-ascending      the oldest first
  date-descending     the newest first
  file-order          the newest stored first (the mailbox's last message first)

Messages still equal after these keep the mailbox's order.
"""
import mailbox
import os
from email.utils import parsedate_to_datetime

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'tests', 'views', 'data')


def unescape(cell):
    out, i = [], 0
    while i < len(cell):
        ch = cell[i]
        if ch == '\\' and i + 1 < len(cell):
            i += 1
            ch = {'t': '\t', 'n': '\n', 'r': '\r'}.get(cell[i], cell[i])
        out.append(ch)
        i += 1
    return ''.join(out)


def fold(text):
    return ''.join(c.lower() if len(c.lower()) == 1 else c for c in text)


def main():
    rows = []
    with open(os.path.join(DATA, 'list-corpus-expected.tsv'), encoding='utf-8') as f:
        for line in f:
            if line.startswith('#'):
                continue
            cells = line.rstrip('\n').split('\t')
            rows.append([unescape(c) for c in cells])
    times = [int(parsedate_to_datetime(m['Date']).timestamp())
             for m in mailbox.mbox(os.path.join(DATA, 'list-corpus.mbox'))]
    assert len(times) == len(rows)
    n = len(rows)
    subject = [fold(r[0]) for r in rows]
    sender = [fold(r[1][1:] if r[1][:1] in ('"', '<', '(') else r[1]) for r in rows]
    ids = [r[3] for r in rows]

    def backwards(keys):
        # A descending primary with an ascending secondary: two stable sorts.
        order = sorted(range(n), key=lambda i: -times[i])
        return sorted(order, key=lambda i: keys[i], reverse=True)

    orders = {
        'subject-ascending': sorted(range(n), key=lambda i: (subject[i], times[i], i)),
        'subject-descending': backwards(subject),
        'sender-ascending': sorted(range(n), key=lambda i: (sender[i], times[i], i)),
        'date-ascending': sorted(range(n), key=lambda i: (times[i], i)),
        'date-descending': sorted(range(n), key=lambda i: (-times[i], i)),
        'file-order': list(range(n - 1, -1, -1)),
    }
    with open(os.path.join(DATA, 'list-corpus-sorted.tsv'), 'w', encoding='utf-8', newline='\n') as out:
        for name, order in orders.items():
            out.write(name + '\t' + ' '.join(ids[i] for i in order) + '\n')


if __name__ == '__main__':
    main()
