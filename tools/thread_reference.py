#!/usr/bin/env python3
"""The thread order of a folder, computed from its index (".hdx") and status (".ctx") files by the
message list's threading rule, written here from the rule's own words without the program's code.
It is the outside measure for the program's builder and the anchor its benchmark is timed against.

Usage:
  python3 tools/thread_reference.py FOLDER.ctx              prints "own-id<TAB>depth" per placed item
  python3 tools/thread_reference.py FOLDER.ctx --items      prints "item<TAB>depth" instead
  python3 tools/thread_reference.py FOLDER.ctx --time       prints only the build's seconds

tests/views/data/list-corpus-threads.tsv is its output for the list's corpus as the store keeps it:
the folder the list's corpus test writes (KEEPDIR=1 korvi_views_unit_tests
--gtest_filter=RegListCorpusTest.* keeps the temporary folder), "<folder>/受信.ctx" given here.

The rule (the default, indexed builder; no thread file):
  * Every item is an entry; entries are sorted by time (the index's signed decimal, older first;
    equal times by item number). Deleted items (status character 0 not "1") take no part.
  * For each entry j in that order whose item has an own id S: the search starts right after j, or
    at the first entry of the run of equal times just before j (deleted entries passed over);
    entry 0 starts at 1. On folders of more than 12000 items the first scan looks at no more than
    5000 entries from the start. The first entry of that window whose parent id is S and that no
    earlier parent found is j's first child. Then, among all items answering S in (time, item)
    order, every one from the run of equal times ending at that first child onwards is a child too,
    deleted ones included; each found child is found for good (it answers no later parent).
  * Walk the entries in order: an entry not yet placed is a head (depth 0); below it its children
    in list order, each followed by its own subtree, one level deeper, never deeper than 78.
"""
import os
import sys
import time
from collections import defaultdict

MAX_DEPTH = 78
FULL_CHECKING_COUNT = 12000
CHECKING_MESSAGE_COUNT = 5000


def read_utf16(path):
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) % 2:
        data = data[:-1]
    return data.decode('utf-16-le', errors='replace')


def split_lines(text):
    """Lines end at CR; an LF right behind the CR belongs to the line end (as the program reads)."""
    lines, start, i, n = [], 0, 0, len(text)
    while i < n:
        c = text[i]
        if c == '\r' or c == '\n':
            lines.append(text[start:i])
            if c == '\r' and i + 1 < n and text[i + 1] == '\n':
                i += 1
            start = i + 1
        i += 1
    if start < n:
        lines.append(text[start:])
    return lines


def read_folder(ctx_path):
    """(own ids, parent ids, times, valid flags) of the records both files hold."""
    # The index lives in the folder's own directory: "<name>.ctx" beside "<name>/<name>.hdx".
    base = ctx_path[:-4] if ctx_path.lower().endswith('.ctx') else ctx_path
    index = split_lines(read_utf16(os.path.join(base, os.path.basename(base) + '.hdx')))
    status = split_lines(read_utf16(base + '.ctx'))
    count = min(len(index) // 8, len(status))
    own, parent, times, valid = [], [], [], []
    for k in range(count):
        record = index[8 * k:8 * k + 8]
        ids = record[7].split('\x01')
        own.append(ids[0])
        parent.append(ids[1] if len(ids) > 1 else '')
        try:
            times.append(int(record[5]) if record[5] else 0)
        except ValueError:
            times.append(0)
        valid.append(status[k][:1] == '1')
    return own, parent, times, valid


def build(own, parent, times, valid):
    n = len(own)
    entries = sorted(range(n), key=lambda i: (times[i], i))
    entry_of = [0] * n
    for e, i in enumerate(entries):
        entry_of[i] = e
    item = [i if valid[i] else -1 for i in entries]
    depth = [0] * n

    answers = defaultdict(list)
    for i in range(n):
        if parent[i]:
            answers[parent[i]].append(i)
    for kids in answers.values():
        kids.sort(key=lambda i: (times[i], i))

    found = [False] * n
    lists = [None] * n

    def search_start(j):
        start = j + 1
        r = j - 1
        while r >= 0:
            other = item[r]
            if other >= 0:
                if times[other] != times[item[j]]:
                    break
                start = r
            r -= 1
        return start

    def find_children(j, start, own_id):
        kids = answers.get(own_id)
        if not kids:
            return None
        saved, item[j] = item[j], -1
        end = n
        if n > FULL_CHECKING_COUNT and n - start > CHECKING_MESSAGE_COUNT:
            end = start + CHECKING_MESSAGE_COUNT
        first = None
        for k in kids:
            e = entry_of[k]
            if start <= e < end and not found[e] and item[e] >= 0 and (first is None or e < first):
                first = e
        result = None
        if first is not None:
            found[first] = True
            result = [first]
            p = kids.index(item[first])
            q = p
            for r in range(p - 1, -1, -1):
                k = kids[r]
                if not valid[k]:
                    continue
                if times[k] != times[kids[p]]:
                    break
                q = r
            for r in range(q, len(kids)):
                if r == p:
                    continue
                e = entry_of[kids[r]]
                found[e] = True
                result.append(e)
        item[j] = saved
        return result

    for j in range(n):
        it = item[j]
        if it < 0 or not own[it]:
            continue
        start = search_start(j)
        if j == n - 1 and start >= n - 1:
            break
        lists[j] = find_children(j, start, own[it])

    order = []
    cursor = [0] * n
    sys.setrecursionlimit(max(1000, 4 * MAX_DEPTH + 100))

    def link(start, parent_entry, level):
        if level > MAX_DEPTH or start >= n:
            return
        children = lists[parent_entry] or []
        while cursor[parent_entry] < len(children):
            e = children[cursor[parent_entry]]
            cursor[parent_entry] += 1
            child = item[e]
            if child < 0:
                continue
            item[e] = -1
            order.append(child)
            depth[child] = level
            if own[child]:
                link(start, e, level + 1)

    for k in range(n):
        it = item[k]
        if it < 0:
            continue
        item[k] = -1
        order.append(it)
        depth[it] = 0
        if own[it] and k != n - 1:
            link(k + 1, k, 1)
    return order, depth


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    own, parent, times, valid = read_folder(argv[1])
    began = time.perf_counter()
    order, depth = build(own, parent, times, valid)
    seconds = time.perf_counter() - began
    if '--time' in argv:
        print('%.6f' % seconds)
    elif '--items' in argv:
        for i in order:
            print('%d\t%d' % (i, depth[i]))
    else:
        out = sys.stdout
        for i in order:
            out.write('%s\t%d\n' % (own[i], depth[i]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
