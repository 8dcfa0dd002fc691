/*
 * Checks the mail text helpers that widen half-width katakana and convert strings or bytes between
 * Shift_JIS, ISO-2022-JP and EUC-JP. Chars makes the encoded test strings from byte literals, and
 * the in-place helpers are judged by what they leave in their arguments. The tests share the
 * global ViewByEuc, which has to be 0 except inside the test that switches it on.
 */
#include "foundation/char_classes.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString Chars(const QByteArray& bytes)
{
    return BytesToString(bytes.constData(), bytes.size());
}

}  // namespace

TEST(JapaneseMailText, HalfWidthKanaWidenedRunByRun)
{
    const QString plain = QString::fromUtf8("漢字 abc ア");
    // Katakana that is already full width, kanji and ASCII must come back as they were.
    EXPECT_EQ(HalfWidthKanaToFullWidth(plain), plain);
    // Letters and punctuation of a run together, so the sound mark joins its letter; the text
    // around the runs stays half width.
    EXPECT_EQ(HalfWidthKanaToFullWidth(QString::fromUtf8("ﾃﾞｰﾀ abc｢ﾊﾟｽ｣")), QString::fromUtf8("データ abc「パス」"));
}

TEST(JapaneseMailText, ShiftJisToIso2022Jp)
{
    EXPECT_EQ(ConvertSjisToJis(Chars("a\x88\x9F\r\nb")), Chars("a\x1b$B\x30\x21\x1b(B\r\nb"));
    EXPECT_EQ(ConvertSjisToJis(QString()), QString());
    // The byte version uses the extended mapping, so the IBM kanji 0xFA40 gives 0x93 0x21 instead
    // of NULs. The "b" is a separate literal because it would otherwise count as a hex digit of
    // "\x40".
    EXPECT_EQ(EncodeIso2022JpStringA("\xFA\x40"
                                     "b"),
              QByteArray("\x1b$B\x93\x21\x1b(Bb"));
    EXPECT_EQ(EncodeIso2022JpStringA("\x88\x9F"), QByteArray("\x1b$B\x30\x21\x1b(B"));
}

TEST(JapaneseMailText, Iso2022JpDecodedOnlyWhenItHasEscapes)
{
    QString jis = Chars("\x1b$B\x30\x21\x1b(B!");
    ConvertJisToSjisInPlace(jis);
    EXPECT_EQ(jis, Chars("\x88\x9F!"));
    // ESC ( B alone still counts as ISO-2022-JP; the ASCII stays the same.
    QString asciiOnly = Chars("\x1b(Bplain");
    ConvertJisToSjisInPlace(asciiOnly);
    EXPECT_EQ(asciiOnly, u"plain"_s);
    QString sjis = Chars("\x88\x9F");
    ConvertJisToSjisInPlace(sjis);
    // Without an escape sequence the text is taken as already converted and left alone.
    EXPECT_EQ(sjis, Chars("\x88\x9F"));

    QByteArray bytes("\x1b$B\x93\x21\x1b(B");
    ConvertJisToSjisExtInPlace(bytes);
    EXPECT_EQ(bytes, QByteArray("\xFA\x40"));
    QByteArray untouched("\x1b(Zx");
    // ESC ( Z names no known character set, so it does not count as an escape and the bytes keep
    // it.
    ConvertJisToSjisExtInPlace(untouched);
    EXPECT_EQ(untouched, QByteArray("\x1b(Zx"));

    // A kanji run may stop at the end of the data without its closing ESC ( B.
    EXPECT_EQ(DecodeJisBytesExt("\x1b$B\x30\x21", 5), QByteArray("\x88\x9F"));
    EXPECT_EQ(DecodeJisBytesExt("", 0), QByteArray());
    EXPECT_EQ(DecodeEucBytesExt("\xF9\xA1", 2), QByteArray("\xED\x40"));
    // A lone lead byte decodes to nothing, so the input is returned instead.
    EXPECT_EQ(DecodeEucBytesExt("\xB0", 1), QByteArray("\xB0"));
}

TEST(JapaneseMailText, EucPairs)
{
    QString subject = Chars("\xB0\xA1");
    QString body = Chars("x\xB0\xA1");
    // Subject and body are both rewritten in place, and the result tells whether a conversion took
    // place.
    EXPECT_TRUE(ConvertEucPair(subject, body));
    EXPECT_EQ(body, Chars("x\x88\x9F"));
    EXPECT_EQ(subject, Chars("\x88\x9F"));

    QString sjisSubject = Chars("\x88\x9F");
    QString eucBody = Chars("ab\xB0\xA1");
    EXPECT_TRUE(ConvertEucPair(sjisSubject, eucBody));
    // Each text is judged by itself: the EUC body makes the call succeed, and the Shift_JIS
    // subject is not decoded a second time.
    EXPECT_EQ(sjisSubject, Chars("\x88\x9F"));

    QString a = Chars("\xB0\xA1");
    QString shortBody = Chars("\xB0\xA1");
    // A body of two characters is too short to be converted even though it is a valid EUC pair.
    // The three characters of the first case are enough.
    EXPECT_FALSE(ConvertEucPair(a, shortBody));
    EXPECT_EQ(shortBody, Chars("\xB0\xA1"));

    // The EUC view switch is off after every start: nothing changes.
    QString a2 = Chars("\xB0\xA1");
    QString b2 = Chars("x\xB0\xA1");
    EXPECT_FALSE(ConvertEucPairIfEnabled(a2, b2));
    EXPECT_EQ(a2, Chars("\xB0\xA1"));
    EXPECT_EQ(b2, Chars("x\xB0\xA1"));
}

TEST(JapaneseMailText, EucViewSwitchConvertsListTextsAndPairs)
{
    // Turns on the global that the previous test expects to be off; the last line of this test
    // must put it back.
    ViewByEuc = 1;
    QString text = Chars("x\xB0\xA1");
    ConvertEucLikeText(text);
    EXPECT_EQ(text, Chars("x\x88\x9F"));
    QString sjis = Chars("x\x88\x9F");
    ConvertEucLikeText(sjis);
    // Even with the switch on, text that does not look like EUC-JP stays unchanged.
    EXPECT_EQ(sjis, Chars("x\x88\x9F"));
    QString a = Chars("\xB0\xA1");
    QString b = Chars("x\xB0\xA1");
    EXPECT_TRUE(ConvertEucPairIfEnabled(a, b));
    EXPECT_EQ(a, Chars("\x88\x9F"));
    EXPECT_EQ(b, Chars("x\x88\x9F"));
    ViewByEuc = 0;
}
