/*
 * Checks the conversions between Shift_JIS, EUC-JP, ISO-2022-JP and UTF-16 against reference
 * tables and against short byte strings with known results. Buffer converters run through Convert,
 * which supplies a guarded destination; single-character converters run through Char, and Code and
 * Jis build the bytes to compare with. The table tests cover the character set and whole texts,
 * and the later ones cover line ends, broken input, detection and the string wrappers.
 * ExtendJisKout is global state shared by the tests, so the test that changes it checks its value
 * first and puts it back.
 */
#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "japanese_fixtures.h"
#include "platform/code_page_932.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a buffer converter into a destination of the size callers give it, with guard bytes
// behind it that must stay untouched.
template <typename Flag>
QByteArray Convert(qsizetype (*convert)(const char*, char*, qsizetype, Flag), const QByteArray& src, Flag flag,
                   qsizetype capacity = -1)
{
    // The default leaves room for a result twice as long as the input, as when a lone LF becomes
    // CR LF. ISO-2022-JP can grow to three times the input, so encoder calls pass their own
    // capacity.
    if (capacity < 0)
        capacity = 2 * src.size() + 100;
    // The filler is 0xCC rather than zero so that a terminating NUL written behind the capacity
    // also shows up as damage.
    QByteArray out(capacity + 16, '\xCC');
    const qsizetype length = convert(src.constData(), out.data(), src.size(), flag);
    EXPECT_LE(length, capacity);
    EXPECT_EQ(out.mid(capacity), QByteArray(16, '\xCC')) << "written past the destination";
    return out.left(length);
}

// Builds the array byte by byte instead of from a C string, so a NUL in either place is kept and
// the size stays two.
QByteArray Pair(unsigned char a, unsigned char b)
{
    QByteArray pair(2, Qt::Uninitialized);
    pair[0] = char(a);
    pair[1] = char(b);
    return pair;
}

// Splits the code into high and low byte, so 0x889F is passed as 0x88 and 0x9F. The output starts
// as 0xCC 0xCC, which makes a converter that writes nothing fail the same way on each run.
template <typename F>
QByteArray Char(F convert, unsigned code)
{
    unsigned char out[2] = {0xCC, 0xCC};
    convert(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF), out);
    return Pair(out[0], out[1]);
}

// Gives an expected code the same two-byte form that Char returns: 0x3021 becomes 0x30 0x21.
QByteArray Code(unsigned code)
{
    return Pair(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
}

// Wraps JIS pairs in ESC $ B and ESC ( B. The argument is a QByteArray so that pairs of NULs keep
// their length.
QByteArray Jis(const QByteArray& kanji)
{
    return "\x1b$B" + kanji + "\x1b(B";
}

}  // namespace

// Every row/cell of code page 932 (JIS X 0208, NEC row 13, the NEC-selected IBM rows): the
// character converters agree with the reference, and each character goes through Shift_JIS,
// EUC-JP and ISO-2022-JP and back to UTF-16 unchanged.
TEST(JapaneseCodecs, EveryRowAndCellConvertsAndComesBackUnchanged)
{
    const QList<QStringList> rows = ReadFixture("jis_rows_cp932.txt", " ");
    // ReadFixture returns an empty list when the file cannot be opened. Without this stop the loop
    // would run zero times and check no character.
    ASSERT_GT(rows.size(), 7000);
    int jisX0208 = 0;
    for (const QStringList& row : rows) {
        const unsigned jis = row[0].toUInt(nullptr, 16);
        const QByteArray sjis = Hex(row[1]);
        const QByteArray euc = Hex(row[2]);
        // The fourth field is a single UTF-16 unit, so the table has no room for surrogate pairs.
        const QString text(QChar(char16_t(row[3].toUInt(nullptr, 16))));
        SCOPED_TRACE(row.join(' ').toStdString());
        // The fifth field is "1" for the characters of JIS X 0208 proper. They are counted here
        // and held to the stricter byte comparison at the end of the loop.
        jisX0208 += row[4] == "1";

        EXPECT_EQ(Char(JisCharToShiftJis, jis), sjis);
        // The uchar casts matter where char is signed: 0x88 would otherwise extend to a negative
        // number and spoil the combined code.
        EXPECT_EQ(Char(ShiftJisCharToJisExt, (uchar(sjis[0]) << 8) | uchar(sjis[1])), Code(jis));
        EXPECT_EQ(Char(SjisCharToJis, (uchar(sjis[0]) << 8) | uchar(sjis[1])), Code(jis));
        EXPECT_EQ(ShiftJisBytesToString(sjis.constData(), sjis.size()), text);
        EXPECT_EQ(EucJpBytesToString(euc.constData(), euc.size()), text);
        const QByteArray iso = Jis(Code(jis));
        EXPECT_EQ(Iso2022JpBytesToString(iso.constData(), iso.size()), text);

        // Back from UTF-16: duplicates of code page 932 may take another code, never another character.
        const QByteArray ansi = MakeAnsiString(text);
        const QByteArray isoAgain = Convert(ShiftJisToIso2022Jp, ansi, 0, Iso2022JpEncodedCapacity(ansi.size()));
        const QByteArray eucAgain = Convert(ShiftJisToEuc, ansi, 0);
        EXPECT_EQ(Iso2022JpBytesToString(isoAgain.constData(), isoAgain.size()), text);
        EXPECT_EQ(EucJpBytesToString(eucAgain.constData(), eucAgain.size()), text);
        // These characters have one code each, so the bytes themselves must come back. For the
        // other rows the text comparison above is the whole requirement.
        if (row[4] == "1") {
            EXPECT_EQ(ansi, sjis);
            EXPECT_EQ(isoAgain, iso);
            EXPECT_EQ(eucAgain, euc);
        }
    }
    // The exact count catches a table that lost some of its marked rows, which the lower bound on
    // all rows could miss.
    EXPECT_EQ(jisX0208, 6879);
}

// The plain and the extended converters are held to the same results here, so texts added to the
// fixture must stay within the characters both can convert.
TEST(JapaneseCodecs, TextsAgreeWithTheReferenceCodecs)
{
    const QList<QStringList> cases = ReadFixture("japanese_conversions.txt");
    ASSERT_GE(cases.size(), 10);
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c[0].toStdString());
        const QByteArray sjis = Hex(c[1]);
        const QByteArray iso = Hex(c[2]);
        const QByteArray euc = Hex(c[3]);
        const QString text = Utf16Hex(c[4]);
        // The capacity is computed from the Shift_JIS size alone, so the guard bytes in Convert
        // also test that this formula is large enough for each text.
        const qsizetype isoCapacity = Iso2022JpEncodedCapacity(sjis.size());
        EXPECT_EQ(HexOf(Convert(ShiftJisToIso2022Jp, sjis, 0, isoCapacity)), HexOf(iso));
        EXPECT_EQ(HexOf(Convert(ShiftJisToIso2022JpExt, sjis, 0, isoCapacity)), HexOf(iso));
        EXPECT_EQ(HexOf(Convert(Iso2022JpToShiftJis, iso, false)), HexOf(sjis));
        EXPECT_EQ(HexOf(Convert(Iso2022JpToShiftJisExt, iso, false)), HexOf(sjis));
        EXPECT_EQ(HexOf(Convert(ShiftJisToEuc, sjis, 0)), HexOf(euc));
        EXPECT_EQ(HexOf(Convert(EucJpToShiftJisExt, euc, false)), HexOf(sjis));
        EXPECT_EQ(HexOf(ShiftJisBytesToString(sjis.constData(), sjis.size())), HexOf(text));
        EXPECT_EQ(HexOf(Iso2022JpBytesToString(iso.constData(), iso.size())), HexOf(text));
        EXPECT_EQ(HexOf(EucJpBytesToString(euc.constData(), euc.size())), HexOf(text));
        EXPECT_EQ(HexOf(DecodeIso2022JpString(iso)), HexOf(text));
        EXPECT_EQ(HexOf(EncodeIso2022JpString(text)), HexOf(iso));
    }
}

// Runs in the decoding direction alone, because encoding the result again would not give these
// input bytes back.
TEST(JapaneseCodecs, DecodesTheDesignationsTheEncoderNeverWrites)
{
    for (const QStringList& c : ReadFixture("iso2022jp_decoding.txt")) {
        SCOPED_TRACE(c[0].toStdString());
        const QByteArray iso = Hex(c[1]);
        EXPECT_EQ(HexOf(Convert(Iso2022JpToShiftJis, iso, false)), HexOf(Hex(c[2])));
        EXPECT_EQ(HexOf(Iso2022JpBytesToString(iso.constData(), iso.size())), HexOf(Utf16Hex(c[3])));
    }
}

// In EUC-JP a half-width katakana takes two bytes, 0x8E and then its Shift_JIS byte, so 0xB1
// becomes 0x8E 0xB1. The fixture is run in both directions.
TEST(JapaneseCodecs, HalfWidthKatakanaTravelAfterSs2InEucAndUnchangedInJis)
{
    for (const QStringList& c : ReadFixture("half_width_kana.txt")) {
        SCOPED_TRACE(c[0].toStdString());
        const QByteArray sjis = Hex(c[1]);
        const QByteArray euc = Hex(c[2]);
        EXPECT_EQ(HexOf(Convert(ShiftJisToEuc, sjis, 0)), HexOf(euc));
        EXPECT_EQ(HexOf(Convert(EucJpToShiftJisExt, euc, false)), HexOf(sjis));
        EXPECT_EQ(HexOf(EucJpBytesToString(euc.constData(), euc.size())), HexOf(Utf16Hex(c[3])));
    }
    // ISO-2022-JP has no half-width katakana: the bytes pass unchanged, outside any kanji run.
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, QByteArray("\xB1\x88\x9F\xB2"), 0, 100),
              QByteArray("\xB1\x1b$B\x30\x21\x1b(B\xB2"));
}

// One Shift_JIS lead byte covers two JIS rows, and trail bytes below 0x9F belong to the first. For
// 0xFA40 the row is (0xFA - 0xB0) * 2 - 1 = 0x93 and the cell 0x40 - 0x1F = 0x21, which gives
// 0x9321.
TEST(JapaneseCodecs, ArithmeticCoversTheVendorExtensionRows)
{
    EXPECT_EQ(Char(ShiftJisCharToJisArith, 0x889F), Code(0x3021));
    EXPECT_EQ(Char(ShiftJisCharToJisArith, 0xFA40), Code(0x9321));
    EXPECT_EQ(Char(JisExtCharToShiftJis, 0x9321), Code(0xFA40));
    EXPECT_EQ(Char(JisExtCharToShiftJis, 0x7921), Code(0xED40));
    // The IBM rows (Shift_JIS 0xFA40-0xFC4B) map onto JIS 0x9321-0x972C and back, cell by cell.
    int cells = 0;
    for (unsigned sjis = 0xFA40; sjis <= 0xFC4B; ++sjis) {
        // The loop counts straight through the 16-bit range, so it also meets low bytes that
        // cannot be a trail byte, such as 0x00 to 0x3F and 0x7F.
        if (!platform::IsCp932TrailByte(uchar(sjis & 0xFF)))
            continue;
        const QByteArray jis = Char(ShiftJisCharToJisExt, sjis);
        const unsigned code = (uchar(jis[0]) << 8) | uchar(jis[1]);
        EXPECT_TRUE(code >= 0x9321 && code <= 0x972C) << std::hex << sjis;
        EXPECT_EQ(Char(JisCharToShiftJis, code), Code(sjis)) << std::hex << sjis;
        ++cells;
    }
    // A lead byte has 188 trail bytes, 0x40-0x7E and 0x80-0xFC. Rows 0xFA and 0xFB are full and
    // 0xFC stops at 0x4B, so 188 + 188 + 12 = 388.
    EXPECT_EQ(cells, 388);
    EXPECT_EQ(Char(ShiftJisCharToJisExt, 0xFC4B), Code(0x972C));
}

TEST(JapaneseCodecs, ExtensionRowsOnlyThroughTheExtendedConverters)
{
    // EUC-JP 0xF9 0xA1 is JIS 0x7921, an NEC-selected IBM position.
    EXPECT_EQ(Convert(EucJpToShiftJisExt, QByteArray("\xF9\xA1"), false), QByteArray("\xED\x40"));
    // 8-bit bytes inside a kanji run: only the extended decoder maps them, the plain one gives NULs.
    const QByteArray eightBit = Jis("\x93\x21");
    EXPECT_EQ(Convert(Iso2022JpToShiftJisExt, eightBit, false), QByteArray("\xFA\x40"));
    // The explicit length is needed because a literal read as a C string would end at its first
    // NUL.
    EXPECT_EQ(Convert(Iso2022JpToShiftJis, eightBit, false), QByteArray("\0\0", 2));
    // IBM extension kanji: the plain encoder cannot, the extended one gives the 8-bit JIS pair.
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, QByteArray("\xFA\x40"), 0, 200), Jis(QByteArray("\0\0", 2)));
    EXPECT_EQ(Convert(ShiftJisToIso2022JpExt, QByteArray("\xFA\x40"), 0, 200), Jis("\x93\x21"));
    // Unmapped codes: two blanks from the extended converters, two NULs from the plain ones.
    EXPECT_EQ(Char(JisCharToShiftJis, 0x7F7F), QByteArray("  "));
    EXPECT_EQ(Char(ShiftJisCharToJisExt, 0xF040), QByteArray("  "));
    EXPECT_EQ(Char(SjisCharToJis, 0xF040), QByteArray("\0\0", 2));
}

TEST(JapaneseCodecs, CrLfModeWritesEveryLineEndOnceAsCrLf)
{
    struct Case {
        const char* name;
        QByteArray input;
        QByteArray withCrLf;
    };
    // Four line ends in "\r\n\r\n\n\r" give four CR LF pairs: a CR takes the LF right behind it,
    // and the others stand alone. The last case shows that a line end does not close a kanji run,
    // since the pair after it is still decoded as kanji.
    const Case cases[] = {
        {"existing CR LF is kept", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"lone LF", "a\nb\n", "a\r\nb\r\n"},
        {"lone CR", "a\rb\r", "a\r\nb\r\n"},
        {"LF CR is two line ends", "a\n\rb", "a\r\n\r\nb"},
        {"blank lines", "\r\n\r\n\n\r", "\r\n\r\n\r\n\r\n"},
        {"in a kanji run", "\x1b$B\x30\x21\r\n\x30\x21\x1b(B", "\x88\x9F\r\n\x88\x9F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(Iso2022JpToShiftJis, c.input, true), c.withCrLf);
        EXPECT_EQ(Convert(Iso2022JpToShiftJisExt, c.input, true), c.withCrLf);
        // Input with an escape sequence is not EUC-JP, and the ISO-2022-JP decoder removes the
        // escapes even with the flag off. The "unchanged" checks therefore apply to the plain
        // cases.
        if (!c.input.contains('\x1b')) {
            EXPECT_EQ(Convert(EucJpToShiftJisExt, c.input, true), c.withCrLf);
            EXPECT_EQ(Convert(Iso2022JpToShiftJis, c.input, false), c.input);
            EXPECT_EQ(Convert(EucJpToShiftJisExt, c.input, false), c.input);
        }
    }
}

// The mode affects CR LF pairs: 0 keeps them, 1 shortens them to CR and 2 to LF. The lone CR after
// "b" and the lone LF after "c" stay as they are in each mode.
TEST(JapaneseCodecs, EncoderLineModes)
{
    const QByteArray text("a\x88\x9F\r\nb\rc\n");
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, text, 0, 100), QByteArray("a\x1b$B\x30\x21\x1b(B\r\nb\rc\n"));
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, text, 1, 100), QByteArray("a\x1b$B\x30\x21\x1b(B\rb\rc\n"));
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, text, 2, 100), QByteArray("a\x1b$B\x30\x21\x1b(B\nb\rc\n"));
    EXPECT_EQ(Convert(ShiftJisToEuc, text, 1), QByteArray("a\xB0\xA1\rb\rc\n"));
    // For this converter 5 also selects LF, so 2 is not its sole value for that.
    EXPECT_EQ(Convert(ShiftJisToEuc, text, 5), QByteArray("a\xB0\xA1\nb\rc\n"));
    // A text that ends in a kanji ends with ESC ( B.
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, QByteArray("a\x88\x9F"), 0, 100), QByteArray("a\x1b$B\x30\x21\x1b(B"));
}

TEST(JapaneseCodecs, BrokenEscapeInKanjiRunReturnsToAsciiWhenSet)
{
    // ESC $ B, one kanji, then a lone ESC where ESC ( B should be.
    const QByteArray broken(
        "\x1b$B\x30\x21\x1b"
        "AB");
    // The decoder reads this global on each call, so a test that left it changed would make the
    // next expectation fail for the wrong reason.
    ASSERT_EQ(ExtendJisKout, 1);
    EXPECT_EQ(Convert(Iso2022JpToShiftJis, broken, false), QByteArray("\x88\x9F"
                                                                      "AB"));
    // Switched off, the ESC and the "A" make one (unmappable) JIS pair and the kanji run goes on.
    ExtendJisKout = 0;
    // The pair 0x1B 0x41 has no Shift_JIS code and becomes two NULs. The "B" is then an odd last
    // byte and is copied alone, which makes 2 + 2 + 1 = 5 bytes.
    EXPECT_EQ(Convert(Iso2022JpToShiftJis, broken, false), QByteArray("\x88\x9F\0\0"
                                                                      "B",
                                                                      5));
    EXPECT_EQ(Convert(Iso2022JpToShiftJisExt, broken, false), QByteArray("\x88\x9F  B"));
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one of them
    // fails, and later tests see the normal setting.
    ExtendJisKout = 1;
}

TEST(JapaneseCodecs, HostileInputStaysInsideItsBuffers)
{
    struct Case {
        const char* name;
        QByteArray input;
        QByteArray shiftJis;
    };
    // In a kanji run a broken escape loses its ESC and returns to ASCII, which is why just "$" is
    // left of ESC $; this relies on ExtendJisKout being 1. Outside a run the bytes are copied as
    // they stand. Katakana mode sets the high bit on control characters too, so 0x31 becomes 0xB1
    // and CR becomes 0x8D.
    const Case decoding[] = {
        {"lone ESC at the end", "ab\x1b", "ab\x1b"},
        {"truncated designation", "ab\x1b$", "ab\x1b$"},
        {"truncated kanji designation in kanji run", "\x1b$B\x30\x21\x1b$", "\x88\x9F$"},
        {"odd byte at the end of a kanji run", "\x1b$B\x30\x21\x30", "\x88\x9F\x30"},
        {"unknown designation", "\x1b(Zx", "\x1b(Zx"},
        {"katakana mode keeps going", "\x1b(I1\r", "\xB1\x8D"},
    };
    for (const Case& c : decoding) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexOf(Convert(Iso2022JpToShiftJis, c.input, false)), HexOf(c.shiftJis));
    }
    // The EUC-JP decoder drops an SS2 or a lead byte that has nothing behind it.
    EXPECT_EQ(Convert(EucJpToShiftJisExt, QByteArray("a\x8E"), false), QByteArray("a"));
    EXPECT_EQ(Convert(EucJpToShiftJisExt, QByteArray("a\xB0"), false), QByteArray("a"));
    // Bytes that cannot start an EUC-JP character are dropped one at a time, so the "a" behind
    // 0x8F survives. It stands in its own literal because "\x8Fa" would be read as one hex escape.
    EXPECT_EQ(Convert(EucJpToShiftJisExt,
                      QByteArray("\x80\xA0\xFF\x8F"
                                 "a"),
                      false),
              QByteArray("a"));
    // A lead byte without its trail byte is copied on its own, never paired with what lies behind.
    EXPECT_EQ(Convert(ShiftJisToIso2022Jp, QByteArray("a\x88"), 0, 100), QByteArray("a\x88"));
    EXPECT_EQ(Convert(ShiftJisToEuc, QByteArray("a\x88"), 0), QByteArray("a\x88"));

    // Alternating kanji and ASCII is the longest ISO-2022-JP: three bytes become nine.
    QByteArray alternating;
    for (int i = 0; i < 1000; ++i)
        alternating += "\x88\x9F" "a";
    // The destination has exactly the computed capacity, so the guard bytes prove that the formula
    // covers this worst case.
    const QByteArray encoded
        = Convert(ShiftJisToIso2022Jp, alternating, 0, Iso2022JpEncodedCapacity(alternating.size()));
    // One round takes ESC $ B (3), the kanji (2), ESC ( B (3) and "a" (1), which is 9 bytes, and
    // there are 1000 rounds.
    EXPECT_EQ(encoded.size(), 9000);
    EXPECT_EQ(EncodeIso2022JpString(QString::fromUtf8("亜a").repeated(1000)), encoded);
}

TEST(JapaneseCodecs, EscapeTests)
{
    EXPECT_TRUE(IsJisKanjiIn("\x1b$B", 3));
    EXPECT_TRUE(IsJisKanjiIn("\x1b$@", 3));
    // The literal holds the whole sequence but the length says two bytes, so the answer must come
    // from the length.
    EXPECT_FALSE(IsJisKanjiIn("\x1b$B", 2));
    EXPECT_TRUE(IsJisAsciiIn("\x1b(J", 3));
    EXPECT_TRUE(IsJisAsciiIn("\x1b(B", 3));
    EXPECT_FALSE(IsJisAsciiIn("\x1b(I", 3));
    EXPECT_TRUE(IsJisKatakanaIn("\x1b(I", 3));
    EXPECT_FALSE(IsJisKatakanaIn("\x1b(I", 1));
}

TEST(JapaneseCodecs, Detection)
{
    EXPECT_FALSE(LooksLikeEucJp("\x88\x9F", 2));
    EXPECT_TRUE(LooksLikeEucJp("\xB0\xA1", 2));
    EXPECT_FALSE(LooksLikeEucJp("plain", 5));
    EXPECT_FALSE(LooksLikeEucJp("\xB0", 1));
    // SS2 with its katakana is enough for a yes, and 0x8F, 0xA0 and 0xFF do not turn it into a no.
    EXPECT_TRUE(LooksLikeEucJp("\x8E\xB1\x8F\xA0\xFF", 5));
    // One byte that EUC-JP does not use, here 0x9F, outweighs the valid pair before it.
    EXPECT_FALSE(LooksLikeEucJp("\xB0\xA1\x9F", 3));

    // Only the window counts: a Shift_JIS byte after 8,192 bytes is not seen by the head test.
    QByteArray euc = QByteArray("\xB0\xA1").repeated(4096) + "\x88\x9F";
    // 4096 pairs fill 8,192 bytes, so the Shift_JIS kanji starts at offset 8192.
    EXPECT_TRUE(LooksLikeEucJpHead(euc.constData(), euc.size()));
    EXPECT_FALSE(LooksLikeEucJpText(euc.constData(), euc.size()));
    EXPECT_FALSE(LooksLikeEucJp(euc.constData(), euc.size()));

    // The wide variants look at UTF-16 units that each hold one byte. A real character such as
    // 0x3042 among them does not prevent a match.
    const char16_t wide[] = {u'a', 0xB0, 0xA1, 0x3042};
    EXPECT_TRUE(LooksLikeEucJpWide(wide, 4));
    const char16_t wideSjis[] = {0x88, 0x9F};
    EXPECT_FALSE(LooksLikeEucJpWideHead(wideSjis, 2));

    // An ASCII designation in front of the kanji one makes the head test say no, while the full
    // test still finds the kanji designation.
    const QByteArray asciiFirst("x\x1b(B y \x1b$B\x30\x21");
    EXPECT_FALSE(LooksLikeIso2022JpHead(asciiFirst.constData(), asciiFirst.size()));
    EXPECT_TRUE(LooksLikeIso2022Jp(asciiFirst));
    EXPECT_TRUE(LooksLikeIso2022JpHead("\x1b$@", 3));
    EXPECT_FALSE(LooksLikeIso2022JpHead("\x1b$", 2));
    // The ESC is at offset 4095, so the designation runs across offset 4096. The head test misses
    // it and the body test finds it.
    QByteArray late = QByteArray(4095, 'a') + "\x1b$B";
    EXPECT_FALSE(LooksLikeIso2022JpHead(late.constData(), late.size()));
    EXPECT_TRUE(LooksLikeIso2022JpBody(late.constData(), late.size()));
    const char16_t wideJis[] = {0x1B, u'$', u'B'};
    EXPECT_TRUE(LooksLikeIso2022JpWideHead(wideJis, 3));
    EXPECT_TRUE(LooksLikeIso2022JpText(u"\x1b(I1"_s));
    EXPECT_FALSE(LooksLikeIso2022JpText(u"\x1b(Z"_s));

    EXPECT_TRUE(HasHalfWidthKatakana(QString::fromUtf8("abｱ")));
    EXPECT_FALSE(HasHalfWidthKatakana(QString::fromUtf8("abア")));
}

TEST(JapaneseCodecs, TextWrappers)
{
    EXPECT_EQ(DecodeIso2022JpString(Jis("\x30\x21")), QString::fromUtf8("亜"));
    EXPECT_EQ(DecodeIso2022JpString(QByteArray()), QString());

    const QString eucChars = BytesToString("x\xB0\xA1", 3);
    // Converts after detection: the EUC pair becomes Shift_JIS, and text that is already Shift_JIS
    // comes back as it was.
    EXPECT_EQ(DecodeEucIfDetected(eucChars), BytesToString("x\x88\x9F", 3));
    const QString sjisChars = BytesToString("x\x88\x9F", 3);
    EXPECT_EQ(DecodeEucIfDetected(sjisChars), sjisChars);
    // DecodeEucString does not detect first. The bytes 0x88 and 0x9F mean nothing in EUC-JP and
    // are dropped, so callers must know that the text is EUC.
    EXPECT_EQ(DecodeEucString(sjisChars), BytesToString("x", 1));
    // Decoding a lone lead byte yields nothing, and in that case the wrapper hands back its input
    // instead of an empty string.
    EXPECT_EQ(DecodeEucString(BytesToString("\xB0", 1)), BytesToString("\xB0", 1));

    // The switch is off after every start: nothing changes.
    QString untouched = eucChars;
    ConvertEucLikeText(untouched);
    EXPECT_EQ(untouched, eucChars);

    EXPECT_EQ(DecodeEucStringA("\xF9\xA1"), QByteArray("\xED\x40"));
    EXPECT_EQ(DecodeEucStringA("\xB0"), QByteArray("\xB0"));
    // Takes either encoding: the pair that looks like EUC-JP and the Shift_JIS pair give the same
    // character.
    EXPECT_EQ(DecodeMbcsBufferEucAware("\xB0\xA1", 2), QString::fromUtf8("亜"));
    EXPECT_EQ(DecodeMbcsBufferEucAware("\x88\x9F", 2), QString::fromUtf8("亜"));
    EXPECT_EQ(ShiftJisToEucString("\x88\x9F\xB1\r\n", 5, 2), QByteArray("\xB0\xA1\x8E\xB1\n"));
    // Just the katakana gets its 0x8E here. The kanji stays in Shift_JIS, unlike in
    // ShiftJisToEucString above, and mode 1 shortens CR LF to CR.
    EXPECT_EQ(ConvertKanaBytesString("\x88\x9F\xB1\r\n", 5, 1), BytesToString("\x88\x9F\x8E\xB1\r", 5));
    EXPECT_EQ(ConvertKanaBytesString("", 0, 0), QString());
}
