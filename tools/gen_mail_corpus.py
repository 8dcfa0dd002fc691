#!/usr/bin/env python3
"""Writes the header-parsing corpus: tests/mail/data/corpus/generated-*.eml and expectations.json.

Run once by hand; the output is committed and the tests never run Python. Messages are assembled
with Python's email package from values chosen here; expectations.json holds those values (what
went in), so the parser is checked against them and not against its own output.

Each file is named after what it holds: the body's form, the subject's charset, whether the Date
field is missing and whether the lines end in LF alone, then the message's number (the number in
its Message-Id), e.g. generated-multipart-mixed-utf8-subject-lf-only-007.eml.

Header fields are unfolded as RFC 5322 does, by removing the line breaks and keeping the blank of
each fold; encoded values are folded between whole encoded words, which decoding joins without
anything between them (RFC 2047).
"""
import base64
import email.utils
import json
import os
import random
from email.generator import BytesGenerator
from email.header import Header
from email.message import Message
from email.policy import compat32
from io import BytesIO

OUT = os.path.join(os.path.dirname(__file__), '..', 'tests', 'mail', 'data', 'corpus')
rng = random.Random(20261214)

JAPANESE = ['山田 太郎', '鈴木花子', '会議の件について', '請求書の送付', '本日の予定', 'お知らせ：システム停止',
            '佐藤 一郎', '株式会社テスト', '東京都千代田区', '打ち合わせ資料', '①丸付き数字', 'ｶﾀｶﾅ半角']
LATIN = ['Café crème', 'Jürgen Müller', 'Øystein Ærø', 'naïve façade', 'São Paulo', 'Ångström']
ASCII_NAMES = ['John Doe', 'Doe, John', 'Alice', 'Bob Smith', 'Support Team', 'O\'Brien', 'a.b.c']
ASCII_SUBJECTS = ['Hello', 'Re: meeting tomorrow', 'Fwd: [list:123] status report', 'Invoice #42',
                  'A rather long subject line that goes on and on so that the generator has to fold it '
                  'somewhere in the middle of the words']
DOMAINS = ['example.com', 'example.jp', 'mail.example.co.jp', 'sub.example.org']


def encode_word(text, charset):
    """One RFC 2047 value in the charset; the whole value encoded."""
    if charset in ('shift_jis', 'euc-jp'):
        name = {'shift_jis': 'Shift_JIS', 'euc-jp': 'EUC-JP'}[charset]
        # What senders label Shift_JIS is code page 932 (circled digits and the like included).
        charset = 'cp932' if charset == 'shift_jis' else charset
        # Split into words of at most 45 bytes without cutting a character.
        words, chunk = [], ''
        for ch in text:
            if len((chunk + ch).encode(charset)) > 45:
                words.append(chunk)
                chunk = ''
            chunk += ch
        words.append(chunk)
        return '\r\n '.join('=?%s?B?%s?=' % (name, base64.b64encode(w.encode(charset)).decode()) for w in words)
    return Header(text, charset, maxlinelen=76).encode(linesep='\r\n')


def pick_charset(text):
    try:
        text.encode('ascii')
        return None
    except UnicodeEncodeError:
        pass
    if any(ord(c) > 0xFF for c in text):
        choices = ['iso-2022-jp', 'shift_jis', 'euc-jp', 'utf-8']
        if any(c in text for c in '①ｶﾀﾅ半角'):
            choices = ['shift_jis', 'utf-8']
        return rng.choice(choices)
    return rng.choice(['iso-8859-1', 'utf-8'])


def spec_unfold(raw):
    return raw.replace('\r\n', '')


def make_address():
    local = rng.choice(['taro', 'hanako', 'john.doe', 'a+tag', 'info', 'x_y-z'])
    return '%s%d@%s' % (local, rng.randrange(100), rng.choice(DOMAINS))


def make_name():
    kind = rng.randrange(4)
    if kind == 0:
        return ''
    if kind == 1:
        return rng.choice(ASCII_NAMES)
    if kind == 2:
        return rng.choice(JAPANESE[:2] + JAPANESE[6:8])
    return rng.choice(LATIN[:3])


def display(name, address):
    if not name:
        return rng.choice([address, '<%s>' % address])
    charset = pick_charset(name)
    if charset is None:
        return email.utils.formataddr((name, address))
    return '%s <%s>' % (encode_word(name, charset), address)


def make_message(n):
    msg = Message(policy=compat32)
    expect = {'file': None}  # named once the message is made
    name, address = make_name(), make_address()
    msg['From'] = display(name, address)
    expect['from_name'], expect['from_address'] = name, address
    to = [(make_name(), make_address()) for _ in range(rng.randrange(1, 6))]
    msg['To'] = ',\r\n '.join(display(nm, ad) for nm, ad in to)
    expect['to'] = [[nm, ad] for nm, ad in to]
    cc = [(make_name(), make_address()) for _ in range(rng.randrange(0, 4))]
    if cc:
        msg['Cc'] = ', '.join(display(nm, ad) for nm, ad in cc)
    expect['cc'] = [[nm, ad] for nm, ad in cc]
    subject = rng.choice(ASCII_SUBJECTS + JAPANESE + LATIN)
    charset = pick_charset(subject)
    if charset is None:
        raw = Header(subject, 'us-ascii', maxlinelen=60).encode(linesep='\r\n')
        expect['subject'] = spec_unfold(raw)
    else:
        raw = encode_word(subject, charset)
        expect['subject'] = subject
    msg['Subject'] = raw
    expect['charset'] = charset or ''
    if rng.randrange(10):
        date = email.utils.format_datetime(
            email.utils.localtime(email.utils.parsedate_to_datetime('Mon, 14 Dec 2026 10:00:00 +0900'))
            if False else email.utils.parsedate_to_datetime(
                'Mon, %d Dec 2026 %02d:%02d:00 +0900' % (rng.randrange(1, 28), rng.randrange(24), rng.randrange(60))))
        msg['Date'] = date
        expect['date'] = date
    else:
        expect['date'] = ''
    mid = '<%d.%d@%s>' % (n, rng.randrange(10 ** 9), rng.choice(DOMAINS))
    msg['Message-Id'] = mid
    expect['message_id'] = mid
    refs = ['<ref%d.%d@%s>' % (n, i, rng.choice(DOMAINS)) for i in range(rng.randrange(0, 5))]
    if refs:
        msg['In-Reply-To'] = refs[-1]
        msg['References'] = '\r\n '.join(refs)
    expect['in_reply_to'] = refs[-1] if refs else ''
    expect['references'] = ' '.join(refs)
    if rng.randrange(3) == 0:
        msg['X-Mailer'] = 'Generator %d' % n
    body = rng.choice(['Hello.\r\n', '本文です。\r\n', '.leading dot\r\n..two\r\n'])
    body_charset = charset if charset in ('iso-2022-jp', 'shift_jis', 'euc-jp', 'utf-8') else 'utf-8'
    msg['MIME-Version'] = '1.0'
    kind = rng.randrange(3)
    if kind == 0:
        msg['Content-Type'] = 'text/plain; charset="%s"' % body_charset
        msg['Content-Transfer-Encoding'] = 'base64'
        msg.set_payload(base64.encodebytes(body.encode('cp932' if body_charset == 'shift_jis' else body_charset)).decode())
    elif kind == 1:
        msg['Content-Type'] = 'multipart/mixed; boundary="b%d"' % n
        msg.set_payload('--b%d\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\npart\r\n'
                        '--b%d\r\nContent-Type: application/octet-stream;\r\n name*=UTF-8\'\'%%E8%%B3%%87.pdf\r\n'
                        'Content-Transfer-Encoding: base64\r\n\r\nAAAA\r\n--b%d--\r\n' % (n, n, n))
    else:
        msg['Content-Type'] = 'text/plain; charset=us-ascii'
        msg.set_payload('plain body\r\n')
    out = BytesIO()
    BytesGenerator(out, policy=compat32.clone(linesep='\r\n'), maxheaderlen=0).flatten(msg)
    data = out.getvalue()
    if n % 10 == 7:
        data = data.replace(b'\r\n', b'\n')  # LF-only line ends
        expect['lf_only'] = True
    expect['file'] = file_name(n, ['base64-text', 'multipart-mixed', 'plain-text'][kind], charset,
                               not expect['date'], n % 10 == 7)
    return data, expect


def file_name(n, body, charset, no_date, lf_only):
    """The corpus file's name: what the message holds, then its number."""
    subject = {None: 'ascii', 'iso-8859-1': 'latin1', 'utf-8': 'utf8', 'iso-2022-jp': 'iso2022jp',
               'shift_jis': 'shiftjis', 'euc-jp': 'eucjp'}[charset]
    parts = ['generated', body, subject + '-subject']
    if no_date:
        parts.append('no-date')
    if lf_only:
        parts.append('lf-only')
    return '-'.join(parts) + '-%03d.eml' % n


def main():
    os.makedirs(OUT, exist_ok=True)
    expectations = []
    for n in range(1, 221):
        data, expect = make_message(n)
        with open(os.path.join(OUT, expect['file']), 'wb') as f:
            f.write(data)
        expectations.append(expect)
    with open(os.path.join(OUT, 'expectations.json'), 'w', encoding='utf-8') as f:
        json.dump(expectations, f, ensure_ascii=False, indent=1)


if __name__ == '__main__':
    main()
