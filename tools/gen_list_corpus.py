#!/usr/bin/env python3
"""Writes the message list's corpus: tests/views/data/list-corpus.mbox and list-corpus-expected.tsv.

Run once by hand (python3 tools/gen_list_corpus.py); the output is committed and the tests never
run Python. The same seed always gives the same bytes.

The mailbox is in the common "From " line format: about 2,000 messages that arrive in date order,
in threads (Message-ID, In-Reply-To, References) of which one runs 40 messages deep. Subjects and
senders are Japanese and English, the Japanese ones as encoded words in ISO-2022-JP, Shift_JIS
and UTF-8 (B and Q), some folded over several lines; bodies are plain text in those charsets,
some HTML (alone or beside the text) and some with attachments.

The expectations are not the values that went in but what Python's own reader finds in the written
mailbox: each message read back with `mailbox.mbox`, its Subject and From unfolded as RFC 5322 does
(line breaks removed, the blank of each fold kept) and decoded as unstructured text by
`email.headerregistry` (which joins adjacent encoded words as RFC 2047 says), its Date shown in the
test's zone (UTC+9) as "%y/%m/%d %H:%M", and its own id and parent id as the list records them:
the Message-ID value, and the last <...> of In-Reply-To, else of References.

The list shows the sender field as the message gives it (names as the address book knows them come
later, when the row is painted), so the expected sender is the decoded field, quotes included.
"""
import base64
import mailbox
import os
import random
import re
from datetime import datetime, timedelta, timezone
from email.headerregistry import HeaderRegistry
from email.utils import format_datetime, parsedate_to_datetime

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'tests', 'views', 'data')
MBOX = os.path.join(OUT, 'list-corpus.mbox')
EXPECTED = os.path.join(OUT, 'list-corpus-expected.tsv')

MESSAGE_COUNT = 2000
DEEPEST_THREAD = 40
SHOWN_ZONE = timezone(timedelta(hours=9))

rng = random.Random(28)

# Only characters that every charset below holds with one meaning: no wave dash, no full-width
# minus or the other marks that Shift_JIS readers map differently, no half-width katakana (not in
# ISO-2022-JP) and no NEC or IBM extensions (not in Shift_JIS proper).
JAPANESE_SUBJECTS = [
    '会議の件について', '請求書の送付', '本日の予定', 'お知らせ：システム停止', '打ち合わせ資料',
    '新製品の発表会のご案内', '見積もりのお願い', '出張報告書', '来週の打ち合わせ日程について',
    '【重要】パスワード変更のお願い', '議事録（第三回）', '年末年始の営業日について',
    'サーバー移行作業の完了報告と今後の予定について', '忘年会のご案内', '夏季休暇のお知らせ',
    '東京支社の移転について', '研修資料の確認をお願いします', 'アンケートご協力のお願い',
    '契約書の確認', 'ご注文ありがとうございます', '発送のお知らせ', '価格改定のご案内',
]
ENGLISH_SUBJECTS = [
    'Weekly status report', 'Meeting tomorrow', 'Invoice #42', 'Build failed on main',
    'Lunch on Friday?', 'Quarterly numbers', 'Release notes for 2.4', 'Server maintenance window',
    'A rather long subject line that goes on and on so that it has to be folded somewhere in the '
    'middle of its words', 'Question about the API', 'Travel plans', '[dev:01234] nightly results',
]
LATIN_SUBJECTS = ['Café au lait', 'Grüße aus München', 'Smörgåsbord menu']
JAPANESE_NAMES = ['山田 太郎', '鈴木花子', '佐藤 一郎', '高橋 美咲', '田中健', '渡辺 直子', '伊藤 誠',
                  '株式会社テスト 営業部', '中村 由美', '小林 大輔']
ENGLISH_NAMES = ['John Doe', 'Alice Walker', 'Bob Smith', 'Support Team', 'Carol King', 'Dave Brown']
DOMAINS = ['example.com', 'example.jp', 'mail.example.co.jp', 'sub.example.org', 'example.net']
JAPANESE_BODIES = ['お世話になっております。', 'よろしくお願いいたします。', '資料を添付いたします。',
                   'ご確認ください。', '以上です。', '承知いたしました。']
ENGLISH_BODIES = ['Thanks for the update.', 'See the attached file.', 'Let me know what you think.',
                  'Sounds good to me.', 'I will look into it tomorrow.']
ZONES = [9, 9, 9, 0, -5, -8, 1, 5.5]

CHARSETS = {
    # label in the encoded word, Python codec
    'iso-2022-jp': ('ISO-2022-JP', 'iso2022_jp'),
    'shift_jis': ('Shift_JIS', 'shift_jis'),
    'utf-8': ('UTF-8', 'utf-8'),
}


def check_charset(text, codec):
    data = text.encode(codec)
    assert data.decode(codec) == text, (text, codec)
    if codec == 'shift_jis':
        assert data == text.encode('cp932'), text
    return data


def b_words(text, charset, limit):
    """The text as B encoded words of at most limit bytes each, never cutting a character."""
    label, codec = CHARSETS[charset]
    words, chunk = [], ''
    for ch in text:
        if chunk and len(check_charset(chunk + ch, codec)) > limit:
            words.append(chunk)
            chunk = ''
        chunk += ch
    words.append(chunk)
    return ['=?%s?B?%s?=' % (label, base64.b64encode(check_charset(w, codec)).decode()) for w in words]


def q_word(text):
    out = []
    for byte in text.encode('utf-8'):
        c = chr(byte)
        if c.isascii() and c.isalnum():
            out.append(c)
        elif c == ' ':
            out.append('_')
        else:
            out.append('=%02X' % byte)
    return '=?UTF-8?Q?%s?=' % ''.join(out)


def encode_text(text, charset, folded):
    """A header value for the text: ASCII as it is (folded at a blank when long), other text as
    encoded words, on several lines when folded."""
    if text.isascii():
        if folded and len(text) > 60:
            cut = text.rfind(' ', 0, 60)
            return text[:cut] + '\n' + text[cut:]
        return text
    if charset == 'utf-8-q':
        return q_word(text)
    words = b_words(text, charset, 12 if folded else 60)
    return ('\n ' if folded else ' ').join(words)


def pick_charset():
    return rng.choice(['iso-2022-jp', 'iso-2022-jp', 'shift_jis', 'utf-8', 'utf-8', 'utf-8-q'])


def make_sender():
    address = '%s%d@%s' % (rng.choice(['taro', 'hanako', 'info', 'support', 'ichiro', 'alice', 'bob']),
                           rng.randrange(100), rng.choice(DOMAINS))
    form = rng.randrange(10)
    if form < 5:
        name = rng.choice(JAPANESE_NAMES)
        charset = pick_charset()
        return '%s <%s>' % (encode_text(name, charset, False), address)
    name = rng.choice(ENGLISH_NAMES)
    if form == 5:
        return address
    if form == 6:
        return '%s (%s)' % (address, name)
    if form == 7:
        last, first = name.split(' ')[-1], name.split(' ')[0]
        return '"%s, %s" <%s>' % (last, first, address)
    return '%s <%s>' % (name, address)


def make_subject_text():
    kind = rng.randrange(10)
    if kind < 6:
        return rng.choice(JAPANESE_SUBJECTS)
    if kind < 9:
        return rng.choice(ENGLISH_SUBJECTS)
    return rng.choice(LATIN_SUBJECTS)


def encode_subject(text, reply):
    folded = rng.randrange(4) == 0
    charset = pick_charset()
    if charset in ('iso-2022-jp', 'shift_jis'):
        try:
            text.encode(CHARSETS[charset][1])
        except UnicodeEncodeError:
            charset = 'utf-8'  # accented Latin letters are in neither Japanese charset
    value = encode_text(text, charset, folded)
    if reply:
        value = 'Re: ' + value
    if rng.randrange(12) == 0:
        value = '[ml:%05d] ' % rng.randrange(100000) + value
    return value


def body_lines(japanese):
    lines = [rng.choice(JAPANESE_BODIES if japanese else ENGLISH_BODIES) for _ in range(rng.randint(1, 3))]
    # Lines a mailbox and a transfer quote: "From " at a line start and a lone dot.
    if rng.randrange(25) == 0:
        lines.append('From here on it is quoted.')
    if rng.randrange(25) == 0:
        lines.append('.')
    return lines


def text_part(japanese):
    lines = body_lines(japanese)
    text = '\n'.join(lines) + '\n'
    form = rng.choice(['iso-2022-jp', 'shift_jis', 'utf-8-b64', 'utf-8-qp', 'utf-8-8bit']) if japanese \
        else 'us-ascii'
    if form == 'iso-2022-jp':
        return ['Content-Type: text/plain; charset=ISO-2022-JP', 'Content-Transfer-Encoding: 7bit'], \
            check_charset(text, 'iso2022_jp')
    if form == 'shift_jis':
        return ['Content-Type: text/plain; charset=Shift_JIS', 'Content-Transfer-Encoding: 8bit'], \
            check_charset(text, 'shift_jis')
    if form == 'utf-8-b64':
        data = base64.encodebytes(text.encode('utf-8'))
        return ['Content-Type: text/plain; charset=UTF-8', 'Content-Transfer-Encoding: base64'], data
    if form == 'utf-8-qp':
        import quopri
        return ['Content-Type: text/plain; charset=UTF-8', 'Content-Transfer-Encoding: quoted-printable'], \
            quopri.encodestring(text.encode('utf-8'))
    if form == 'utf-8-8bit':
        return ['Content-Type: text/plain; charset=UTF-8', 'Content-Transfer-Encoding: 8bit'], text.encode('utf-8')
    return ['Content-Type: text/plain; charset=us-ascii', 'Content-Transfer-Encoding: 7bit'], text.encode('ascii')


def html_part(japanese):
    lines = body_lines(japanese)
    html = '<html><body>\n%s\n</body></html>\n' % '\n'.join('<p>%s</p>' % line for line in lines)
    return ['Content-Type: text/html; charset=UTF-8', 'Content-Transfer-Encoding: base64'], \
        base64.encodebytes(html.encode('utf-8'))


def attachment_part(number):
    size = rng.choice([40, 300, 1023, 1024, 1025])
    data = bytes(rng.randrange(256) for _ in range(size))
    if rng.randrange(3) == 0:
        disposition = "attachment; filename*=UTF-8''%s" % ''.join(
            '%%%02X' % b for b in ('資料%d.bin' % number).encode('utf-8'))
    else:
        disposition = 'attachment; filename="data-%d.bin"' % number
    return ['Content-Type: application/octet-stream', 'Content-Transfer-Encoding: base64',
            'Content-Disposition: ' + disposition], base64.encodebytes(data)


def multipart(subtype, parts, number):
    boundary = '=_korvi_%s_%04d' % (subtype, number)
    out = b'This is a multi-part message in MIME format.\n'
    for headers, body in parts:
        out += ('--%s\n' % boundary).encode() + '\n'.join(headers).encode() + b'\n\n' + body
        if not body.endswith(b'\n'):
            out += b'\n'
    out += ('--%s--\n' % boundary).encode()
    return ['MIME-Version: 1.0', 'Content-Type: multipart/%s; boundary="%s"' % (subtype, boundary)], out


def make_body(number, japanese):
    kind = rng.randrange(100)
    if kind < 6:
        return multipart('mixed', [text_part(japanese), attachment_part(number)], number)
    if kind < 8:
        inner_headers, inner = multipart('alternative', [text_part(japanese), html_part(japanese)], number)
        return multipart('mixed', [(inner_headers[1:], inner), attachment_part(number)], number + 100000)
    if kind < 16:
        return multipart('alternative', [text_part(japanese), html_part(japanese)], number)
    if kind < 19:
        headers, body = html_part(japanese)
        return ['MIME-Version: 1.0'] + headers, body
    headers, body = text_part(japanese)
    return ['MIME-Version: 1.0'] + headers, body


def date_text(moment):
    hours = rng.choice(ZONES)
    zone = timezone(timedelta(hours=hours))
    text = format_datetime(moment.astimezone(zone))
    if hours == 9 and rng.randrange(3) == 0:
        text += ' (JST)'
    return text


class Message:
    def __init__(self, number, parent, moment):
        self.number = number
        self.parent = parent
        self.moment = moment
        self.depth = parent.depth + 1 if parent else 0
        self.chain = (parent.chain + [parent.message_id]) if parent else []
        self.message_id = '<%08d.%04d@%s>' % (number * 7919 % 100000000, number, rng.choice(DOMAINS))
        self.subject_text = parent.subject_text if parent else make_subject_text()


def plan_messages():
    """Threads with their arrival times: one 40 deep, the others small trees."""
    start = datetime(2024, 1, 5, 8, 0, tzinfo=timezone.utc)
    messages = []

    def add(parent, moment):
        message = Message(len(messages), parent, moment)
        messages.append(message)
        return message

    deep = add(None, start + timedelta(days=30))
    for _ in range(DEEPEST_THREAD):
        deep = add(deep, deep.moment + timedelta(minutes=rng.randint(3, 600)))
    while len(messages) < MESSAGE_COUNT:
        root = add(None, start + timedelta(minutes=rng.randrange(60 * 24 * 540)))
        thread = [root]
        for _ in range(min(rng.choice([0, 0, 0, 1, 2, 3, 5, 8, 20]), MESSAGE_COUNT - len(messages))):
            parent = rng.choice(thread)
            if parent.depth + 1 >= DEEPEST_THREAD:
                parent = root
            thread.append(add(parent, parent.moment + timedelta(minutes=rng.randint(1, 3000))))
    # A few from before 2000, for the two-digit year.
    for message in messages[-3:]:
        if message.parent is None:
            message.moment = datetime(1999, 12, 31, 14, 59, 30, tzinfo=timezone.utc)
    messages.sort(key=lambda m: (m.moment, m.number))
    return messages


def render(message):
    japanese = not message.subject_text.isascii() or rng.randrange(3) == 0
    lines = []
    if rng.randrange(4) == 0:
        lines.append('Received: from mx.example.net (mx.example.net [192.0.2.1])\n\tby mail.example.jp; %s'
                     % format_datetime(message.moment))
    lines += ['From: ' + make_sender(),
             'To: %s' % rng.choice(['hana@example.jp', 'Team <team@example.com>', 'list@example.org']),
             'Subject: ' + encode_subject(message.subject_text, message.parent is not None),
             'Date: ' + date_text(message.moment),
             'Message-ID: ' + message.message_id]
    if message.parent:
        references = message.chain[-10:]
        if rng.randrange(8) != 0:
            lines.append('In-Reply-To: ' + message.parent.message_id)
        lines.append('References: ' + '\n '.join(references))
    headers, body = make_body(message.number, japanese)
    lines += headers
    from_line = 'From %s %s' % ('sender@example.net', message.moment.strftime('%a %b %d %H:%M:%S %Y'))
    return from_line.encode() + b'\n' + '\n'.join(lines).encode('ascii') + b'\n\n' + body


def unfold(value):
    return re.sub(r'\r?\n', '', value).strip()


def escape(text):
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\r', '\\r').replace('\n', '\\n')


def expectations(path):
    registry = HeaderRegistry()
    rows = []
    for message in mailbox.mbox(path, create=False):
        def decoded(name):
            return str(registry('X-Unstructured', unfold(message[name] or ''))).strip()
        moment = parsedate_to_datetime(unfold(message['Date'])).astimezone(SHOWN_ZONE)
        parent = ''
        for name in ('In-Reply-To', 'References'):
            ids = re.findall(r'<[^>]*>', unfold(message[name] or ''))
            if ids:
                parent = ids[-1]
                break
        rows.append([decoded('Subject'), decoded('From'), moment.strftime('%y/%m/%d %H:%M'),
                     unfold(message['Message-ID']), parent])
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    if os.path.exists(MBOX):
        os.remove(MBOX)
    box = mailbox.mbox(MBOX, create=True)
    box.lock()
    for message in plan_messages():
        box.add(render(message))
    box.flush()
    box.unlock()
    box.close()

    rows = expectations(MBOX)
    assert len(rows) == MESSAGE_COUNT, len(rows)
    with open(EXPECTED, 'w', encoding='utf-8', newline='\n') as out:
        out.write('# subject\tsender\tdate (UTC+9)\tmessage id\tparent id; \\t \\n \\r \\\\ escaped\n')
        for row in rows:
            out.write('\t'.join(escape(cell) for cell in row) + '\n')
    print('%d messages, %d bytes' % (len(rows), os.path.getsize(MBOX)))


if __name__ == '__main__':
    main()
