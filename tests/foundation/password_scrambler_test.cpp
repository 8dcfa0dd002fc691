/*
 * Checks how passwords are turned into their stored form and back, and that damaged forms come
 * back empty instead of as a wrong password. There are three forms: a character form with the
 * NewTypePass switch off, a block form with it on, and a wide form that starts with
 * kWideFormMarker and is used when a password does not suit the other two. The first tests go
 * through Stored and ReadBack, which wrap the whole conversion; the later ones work on the layers
 * and single bits of the block. The switch is shared, so tests that depend on it set it through
 * NewTypePassScope.
 */
#include "foundation/password_scrambler.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class NewTypePassScope {
public:
    // The old state is read in the initializer list, before the body changes the switch; the
    // destructor could not restore it otherwise.
    explicit NewTypePassScope(bool on) : previous_(IsNewTypePassOn()) { SetNewTypePass(on); }
    ~NewTypePassScope() { SetNewTypePass(previous_); }

private:
    bool previous_;
};

QString FromHexUnits(const QString& hex)
{
    QString text;
    // Four hex digits make one UTF-16 unit, so "00410042" gives "AB". A remainder of fewer than
    // four digits is dropped.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text.append(QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16))));
    return text;
}

// The scrambler changes its argument in place; taking the password by value leaves the caller's
// text as it was for later comparison.
QString Stored(QString password)
{
    ScrambleStoredPassword(password);
    return password;
}

// An empty result for a stored text that is not empty means that the text was refused.
QString ReadBack(QString stored)
{
    UnscrambleStoredPassword(stored);
    return stored;
}

struct GoldenCase {
    QString form;
    QString password;
    QString stored;
};

// Made by tests/foundation/data/make_scrambler_golden.py, an independent model of the format.
QList<GoldenCase> LoadGolden()
{
    QFile file(QString::fromUtf8(KORVI_TEST_DATA "/scrambler-golden.txt"));
    // ASSERT cannot be used in a function that returns a value. A file that does not open gives an
    // empty list, which the count check in the test then catches.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<GoldenCase> cases;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split('\t');
        // Each line needs three fields separated by tabs: form, password and the stored units in
        // hex.
        cases.append({fields[0], fields[1], FromHexUnits(fields[2])});
    }
    return cases;
}

// 300 ASCII letters; at position 142 stands 'r' (114), and 114 + 142 reduces to a zero byte.
QString LongAsciiWithAZeroByte()
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text.append(QChar('a' + i % 25));
    return text;
}

}  // namespace

TEST(PasswordScrambler, StoredFormsMatchTheIndependentModel)
{
    const QList<GoldenCase> cases = LoadGolden();
    // Also catches a missing data file, with which the loop would pass without checking anything.
    ASSERT_EQ(cases.size(), 6);
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        NewTypePassScope mode(c.form == "block");
        EXPECT_EQ(Stored(c.password), c.stored);
        EXPECT_EQ(ReadBack(c.stored), c.password);
    }
}

TEST(PasswordScrambler, EmptyStaysEmptyInBothModes)
{
    for (bool on : {false, true}) {
        NewTypePassScope mode(on);
        EXPECT_EQ(Stored(QString()), QString());
        EXPECT_EQ(ReadBack(QString()), QString());
    }
}

TEST(PasswordScrambler, LengthsOfTheOlderForms)
{
    {
        NewTypePassScope mode(false);
        EXPECT_EQ(Stored("abcdefgh").size(), 8);
    }
    NewTypePassScope mode(true);
    // With the switch on, even three characters fill a whole block after two leading units. Twelve
    // characters take four units more, matching the four beyond eight.
    EXPECT_EQ(Stored("abc").size(), 258);
    EXPECT_EQ(Stored("abcdefghijkl").size(), 262);
}

TEST(PasswordScrambler, EveryUtf16PasswordRoundTripsWithoutZeroUnits)
{
    QString allLatin1;
    for (char16_t u = 1; u < 256; ++u)
        allLatin1.append(QChar(u));
    QString zeroByteAtPosition1 = u"a"_s;  // (0xFF + 1) reduces to a zero byte
    zeroByteAtPosition1.append(QChar(0xFF));
    QString withNul = u"ab"_s;
    withNul.append(QChar(0));
    withNul.append(u"cd"_s);
    // Surrogates without their partner are not valid UTF-16, so a conversion through UTF-8 on the
    // way would lose them.
    QString lonelySurrogates;
    lonelySurrogates.append(QChar(0xD800));
    lonelySurrogates.append(QChar('x'));
    lonelySurrogates.append(QChar(0xDFFF));
    const QString longAscii = LongAsciiWithAZeroByte();
    QString allHigh;
    // Runs from 0xFF80 to 0xFFFF and ends when the 16-bit counter wraps round to 0, which gives
    // 128 units.
    for (char16_t u = 0xFF80; u != 0; ++u)
        allHigh.append(QChar(u));

    const QList<QString> passwords = {
        u"Password"_s, u"パスワード"_s,           u"pässwörd"_s, u"密码🔑x"_s,      u"\u00ff\u00feabc"_s,
        allLatin1,     zeroByteAtPosition1,       withNul,       lonelySurrogates, longAscii,
        allHigh,       QString(1, QChar(0x2116)),
    };
    for (bool on : {false, true}) {
        NewTypePassScope mode(on);
        for (const QString& password : passwords) {
            SCOPED_TRACE(testing::Message() << "NewTypePass " << on << " length " << password.size());
            const QString stored = Stored(password);
            // Holds for withNul as well, although its third unit is itself zero.
            EXPECT_FALSE(stored.contains(QChar(0)));
            EXPECT_NE(stored, password);
            EXPECT_EQ(ReadBack(stored), password);
        }
    }
}

TEST(PasswordScrambler, NonAsciiPasswordsUseTheWideFormWhatEverTheMode)
{
    QString stored;
    {
        NewTypePassScope mode(true);
        stored = Stored(u"パスワード"_s);
        EXPECT_EQ(stored[0], QChar(kWideFormMarker));
    }
    // The switch is turned before reading: the wide form is known by its marker and not by the
    // mode.
    NewTypePassScope mode(false);
    EXPECT_EQ(ReadBack(stored), u"パスワード"_s);
}

TEST(PasswordScrambler, AsciiPasswordWhoseOlderFormWouldHoldAZeroUnitGoesWide)
{
    NewTypePassScope mode(false);
    EXPECT_EQ(Stored(LongAsciiWithAZeroByte())[0], QChar(kWideFormMarker));
    // The first 142 letters are positions 0 to 141, so the 'r' at position 142 that makes the zero
    // byte is gone and the older form is used again.
    EXPECT_NE(Stored(LongAsciiWithAZeroByte().left(142))[0], QChar(kWideFormMarker));
}

TEST(PasswordScrambler, OlderCharacterFormKeepsOnlyTheLowByteWidened)
{
    // A stored form of the older writer for "é": its byte comes back with the top bit copied up.
    QString older = u"\u00e9"_s;
    ApplyCharacterLayer(older);
    // 0xE9 has its top bit set, so it is widened to 0xFFE9; a byte below 0x80 would get 0x00 above
    // it.
    EXPECT_EQ(ReadBack(older), QString(QChar(0xFFE9)));

    // A unit the character layer never writes (neither 0x00 nor 0xFF above a byte) is damage.
    QString damaged = Stored("abcdefgh");
    damaged[3] = QChar(0x1234);
    EXPECT_EQ(ReadBack(damaged), QString());
}

TEST(PasswordScrambler, BlockFormReadWithTheSwitchOffIsNotRecognised)
{
    QString stored;
    {
        NewTypePassScope mode(true);
        stored = Stored("secret12");
    }
    NewTypePassScope mode(false);
    // Unlike the wide form, the block form is read correctly only with the switch on. What comes
    // out instead is left open; it just must not be the password.
    EXPECT_NE(ReadBack(stored), u"secret12"_s);
}

TEST(PasswordScrambler, AnyFlippedBitOfTheBlockGivesTheEmptyPassword)
{
    NewTypePassScope mode(true);
    // One password shorter than eight characters and one longer.
    for (const QString& password : {u"abc"_s, u"abcdefghijkl"_s}) {
        const QString stored = Stored(password);
        ASSERT_EQ(ReadBack(stored), password);
        for (int bit = 0; bit < kScrambleBlockLength * 8; ++bit) {
            QString damaged = stored;
            // The block begins after two leading units. Bit 0 is 0x80 of unit 2, and bit 9 is 0x40
            // of unit 3.
            QChar& unit = damaged[2 + bit / 8];
            unit = QChar(static_cast<char16_t>(unit.unicode() ^ (0x80 >> (bit % 8))));
            ASSERT_EQ(ReadBack(damaged), QString()) << "bit " << bit;
        }
    }
}

TEST(PasswordScrambler, CheckByteFlipIsRefusedByTheBlockReader)
{
    NewTypePassScope mode(true);
    QString form = u"pw"_s;
    // Applies the layers one by one, so the block can be handed to its reader without the leading
    // units of the stored form.
    ApplyCharacterLayer(form);
    QString block = ScrambleBlock(form);
    ASSERT_EQ(ReadBlockCheck(block, 2), kBlockCheckByte);
    // The result still has the character layer on it, so only its length is compared.
    EXPECT_EQ(UnscrambleBlock(block).size(), 2);
    const int positionOfFirstCheckBit = 15980;  // first check position of length 2
    // Table positions count in tens: 15980 is bit 1598, which is bit 6 of unit 199. The rest of
    // the password data is left alone, so only the check can refuse the block.
    SetBlockBit(block, positionOfFirstCheckBit, !GetBlockBit(block, positionOfFirstCheckBit));
    EXPECT_EQ(UnscrambleBlock(block), QString());
    // One unit short is refused rather than read past the end.
    EXPECT_EQ(UnscrambleBlock(block.left(255)), QString());
}

TEST(PasswordScrambler, DamagedWideFormGivesTheEmptyPassword)
{
    const QString stored = Stored(u"パスワード"_s);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Changes the lowest bit, the top bit of the low byte and the lowest bit of the high byte,
        // in every unit including the marker.
        for (char16_t flip : {char16_t(0x0001), char16_t(0x0080), char16_t(0x0100)}) {
            QString damaged = stored;
            damaged[i] = QChar(static_cast<char16_t>(damaged[i].unicode() ^ flip));
            EXPECT_EQ(ReadBack(damaged), QString()) << "unit " << i << " flip " << int(flip);
        }
    }
    EXPECT_EQ(ReadBack(stored.left(stored.size() - 1)), QString());
    EXPECT_EQ(ReadBack(stored.left(stored.size() - 2)), QString());
}

TEST(PasswordScrambler, BlockBitsAndTheZeroGuard)
{
    QString block(kScrambleBlockLength, QChar(0x3030));  // '0' with an upper byte to be cleared
    SetBlockBit(block, 0, true);                         // bit 0: top bit of unit 0
    // 0x3030 loses its upper byte and gains 0x80: 0x30 + 0x80 = 0xB0.
    EXPECT_EQ(block[0].unicode(), 0x00B0);
    EXPECT_TRUE(GetBlockBit(block, 0));
    EXPECT_TRUE(GetBlockBit(block, 9));  // table positions count in tens

    struct Case {
        int table;
        char16_t before, after;
    };
    const Case cases[] = {
        {70, 0x0001, 0x0002},  // lowest bit cleared: the bit above it is set instead
        {30, 0x0010, 0x0020},  // bit 4 cleared: the bit above it
        {20, 0x0020, 0x0010},  // any other bit: the bit below it
        {0, 0x0080, 0x0040},
    };
    for (const Case& c : cases) {
        QString one(1, QChar(c.before));
        // Each starting value holds only the bit to be cleared, so clearing it alone would leave a
        // zero unit; a neighbouring bit is set to prevent that.
        SetBlockBit(one, c.table, false);
        EXPECT_EQ(one[0].unicode(), c.after) << c.table;
    }
    QString outside(kScrambleBlockLength, QChar('a'));
    // 20480 is bit 2048, the first one past 256 units of eight bits. Positions outside the block
    // are ignored when written and read as false.
    SetBlockBit(outside, 20480, true);
    SetBlockBit(outside, -10, true);
    EXPECT_EQ(outside, QString(kScrambleBlockLength, QChar('a')));
    EXPECT_FALSE(GetBlockBit(outside, 20480));
}

TEST(PasswordScrambler, LengthAndBytesReadBackFromTheirPositions)
{
    QString block = MakeScrambleFiller("x");
    ASSERT_EQ(block.size(), kScrambleBlockLength);
    for (int length = 1; length <= 8; ++length) {
        // The same block is used for each length, so a new length must fully replace the one
        // before.
        WriteBlockLength(block, length);
        EXPECT_EQ(ReadBlockLength(block), length);
    }
    // Bits 8, 17, 26 and so on up to 71 lie in units 1 to 8, one in each. The neighbour set by the
    // zero guard is therefore never another bit of the same byte.
    const BlockPositions positions = {80, 170, 260, 350, 440, 530, 620, 710};
    for (int value : {0x00, 0x01, 0x80, 0xA5, 0xFF}) {
        WriteBlockByte(block, static_cast<unsigned char>(value), positions);
        EXPECT_EQ(ReadBlockByte(block, positions), value);
    }
}

TEST(PasswordScrambler, SecondLayerLeavesOtherTextsAlone)
{
    EXPECT_EQ(UnscrambleSecondLayer("plain"), u"plain"_s);
    EXPECT_EQ(ScrambleBlock(QString()), QString());
    EXPECT_EQ(UnscrambleBlock(QString(kScrambleBlockLength, QChar('0'))), QString());  // length 0
}
