#!/usr/bin/env python3
"""Writes the reference data of the Japanese codec tests into tests/foundation/data/, from
Python's own codecs (iso2022_jp, iso2022_jp_ext, shift_jis, euc_jp, cp932, the JIS X 0213
pair shift_jisx0213/euc_jisx0213 for the rows JIS X 0208 leaves empty, utf-8, base64).

Run from the project root: python3 tools/gen_japanese_codec_fixtures.py
The output is committed; the tests never run Python.
"""
import base64
import os
import unicodedata

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "tests", "foundation", "data")


def hexs(data):
    return data.hex().upper() if data else "-"


def utf16(text):
    return text.encode("utf-16-le")


def jis_table():
    """Every row/cell that code page 932 fills: JIS code, Shift_JIS, EUC-JP, Unicode, and
    whether the cell belongs to JIS X 0208."""
    lines = ["# jis sjis euc unicode jisx0208  (hex; one row/cell a line)"]
    for row in range(1, 95):
        for cell in range(1, 95):
            c1, c2 = row + 0x20, cell + 0x20
            euc = bytes([c1 | 0x80, c2 | 0x80])
            in0208 = True
            try:
                char = bytes([0x1B, 0x24, 0x42, c1, c2, 0x1B, 0x28, 0x42]).decode("iso2022_jp")
                sjis = char.encode("shift_jis")
                assert char.encode("euc_jp") == euc
            except UnicodeError:
                in0208 = False
                try:
                    sjis = euc.decode("euc_jisx0213").encode("shift_jisx0213")
                except UnicodeError:
                    continue
            try:
                uni = sjis.decode("cp932")
            except UnicodeError:
                continue
            lines.append("%02X%02X %s %s %04X %d" % (c1, c2, hexs(sjis), hexs(euc), ord(uni), int(in0208)))
    return lines


def jis_text(codes):
    """Text of JIS X 0208 row/cell codes, as Python's iso2022_jp reads them."""
    raw = b"".join(bytes([c >> 8, c & 0xFF]) for c in codes)
    return (b"\x1b$B" + raw + b"\x1b(B").decode("iso2022_jp")


def conversion_cases():
    texts = [
        ("ascii", "Hello, world\r\n"),
        ("kanji", "日本語のテキスト"),
        ("kanji between letters", "a亜b"),
        ("lines", "件名: テスト\r\n本文です。\r\n\r\nEnd\r\n"),
        ("ends in kanji", "終わり\r\n最後は漢字"),
        ("row 1 symbols", jis_text(list(range(0x2121, 0x217F)))),
        ("row 2 symbols", jis_text([0x2221, 0x222E, 0x223A, 0x2241, 0x224A, 0x225C, 0x2272, 0x227E])),
        ("greek and cyrillic", jis_text([0x2621, 0x2638, 0x2641, 0x2658, 0x2721, 0x2741, 0x2771])),
        ("box drawing", jis_text([0x2821, 0x2830, 0x2840])),
        ("level 2 and last cells", jis_text([0x3021, 0x4F53, 0x5021, 0x7421, 0x7426])),
        ("full-width letters", "ＡＢＣ１２３ａｂｃ　！？"),
        ("tab and controls", "\tタブ\x01\x7f"),
    ]
    lines = ["# name | shift_jis | iso-2022-jp | euc-jp | utf-16le (from code page 932)"]
    for name, text in texts:
        sjis = text.encode("shift_jis")
        lines.append(" | ".join([name, hexs(sjis), hexs(text.encode("iso2022_jp")), hexs(text.encode("euc_jp")),
                                 hexs(utf16(sjis.decode("cp932")))]))
    return lines


def iso2022_decode_cases():
    """ISO-2022-JP forms that the encoder never writes: ESC ( J, ESC $ @, ESC ( I."""
    cases = [
        ("roman set", b"\x1b(Jabc\\~\x1b(B"),
        ("old kanji designation", b"\x1b$@\x30\x21\x1b(B"),
        ("half-width katakana", "ｱｲｳｴｵ ｶﾞ".encode("iso2022_jp_ext")),
        ("katakana then kanji", "ｱ漢ｲ\r\n".encode("iso2022_jp_ext")),
    ]
    lines = ["# name | iso-2022-jp | shift_jis (from the codec's own decoding) | utf-16le"]
    for name, raw in cases:
        text = raw.decode("iso2022_jp_ext")
        sjis = text.encode("shift_jis")
        lines.append(" | ".join([name, hexs(raw), hexs(sjis), hexs(utf16(sjis.decode("cp932")))]))
    return lines


def half_width_kana_cases():
    """Half-width katakana: Shift_JIS single bytes, EUC-JP after SS2."""
    lines = ["# name | shift_jis | euc-jp | utf-16le"]
    for name, text in [("kana", "ｱｲｳｴｵ"), ("sound marks", "ｶﾞﾊﾟ"), ("punctuation", "｡｢｣､･ｰ"),
                       ("with kanji", "漢ｶﾅ字\r\n")]:
        sjis = text.encode("shift_jis")
        lines.append(" | ".join([name, hexs(sjis), hexs(text.encode("euc_jp")), hexs(utf16(text))]))
    return lines


def utf8_cases():
    texts = [
        ("ascii", "abc"), ("latin-1", "é×÷"), ("two-byte edge", "\u07ff\u0800"),
        ("kana and kanji", "あア亜"), ("private use and last BMP", "\ue000\uffee\uffff"),
        ("astral", "a\U0001F600b"), ("astral edges", "\U00010000\U0010FFFF"),
        ("kanji of plane 2", "\U00020B9F𠮷野家"),
    ]
    lines = ["# name | utf-16le | utf-8"]
    for name, text in texts:
        lines.append(" | ".join([name, hexs(utf16(text)), hexs(text.encode("utf-8"))]))
    return lines


def imap_utf7(text):
    """IMAP4's modified UTF-7 (RFC 3501 5.1.3), written with the base64 module."""
    out, run = [], []

    def flush():
        if run:
            b64 = base64.b64encode("".join(run).encode("utf-16-be")).decode().rstrip("=").replace("/", ",")
            out.append("&" + b64 + "-")
            run.clear()

    for ch in text:
        if 0x20 <= ord(ch) <= 0x7E:
            flush()
            out.append("&-" if ch == "&" else ch)
        else:
            run.append(ch)
    flush()
    return "".join(out).encode("ascii")


def imap_utf7_cases():
    texts = [
        ("plain", "INBOX"), ("ampersand", "a&b"), ("one kanji", "日"),
        ("rfc example", "~peter/mail/台北/日本語"), ("run with controls", "a\tあ\x01b"),
        ("astral", "x\U0001F600y"), ("tail run", "送信済み"), ("ampersand in kanji", "日&本"),
    ]
    lines = ["# name | utf-16le | modified utf-7"]
    for name, text in texts:
        lines.append(" | ".join([name, hexs(utf16(text)), hexs(imap_utf7(text))]))
    return lines


def full_width_kana():
    """Each half-width katakana with its full-width form (compatibility decomposition)."""
    lines = ["# half-width full-width (hex)"]
    for c in range(0xFF61, 0xFF9E):
        lines.append("%04X %04X" % (c, ord(unicodedata.normalize("NFKC", chr(c)))))
    return lines


def write(name, lines):
    with open(os.path.join(DATA, name), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(DATA, exist_ok=True)
    write("jis_rows_cp932.txt", jis_table())
    write("japanese_conversions.txt", conversion_cases())
    write("iso2022jp_decoding.txt", iso2022_decode_cases())
    write("half_width_kana.txt", half_width_kana_cases())
    write("utf8_encoding.txt", utf8_cases())
    write("imap_utf7_encoding.txt", imap_utf7_cases())
    write("full_width_kana.txt", full_width_kana())


if __name__ == "__main__":
    main()
