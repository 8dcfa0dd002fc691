#!/usr/bin/env python3
"""Reads an HTML page written as UTF-16 (with or without a byte-order mark) the way a browser's
parser does and prints what it found as JSON: the start tags, the link targets, the anchor names
and the text. Used by the journeys to check exported pages independently of the program."""
import json
import sys
from html.parser import HTMLParser


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.hrefs, self.names, self.text = [], [], [], []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        for key, value in attrs:
            if tag == 'a' and key == 'href':
                self.hrefs.append(value)
            if tag == 'a' and key == 'name':
                self.names.append(value)

    def handle_data(self, data):
        self.text.append(data)


def main():
    raw = open(sys.argv[1], 'rb').read()
    bom = raw.startswith(b'\xff\xfe')
    page = raw.decode('utf-16-le')
    if bom:
        page = page[1:]
    reader = Reader()
    reader.feed(page)
    reader.close()
    json.dump({'bom': bom, 'tags': reader.tags, 'hrefs': reader.hrefs, 'names': reader.names,
               'text': ''.join(reader.text)}, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
