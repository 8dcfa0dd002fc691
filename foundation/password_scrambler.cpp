#include "foundation/password_scrambler.h"

#include "foundation/md5.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// ---- Constants of the stored format. Chosen once; stored passwords depend on every one of them.

constexpr int kCharacterRotation = 3;  // left rotation within the byte, character layer

// Table positions are ten times the bit number. Every position of every table lies in a unit of
// its own, so writing one data bit never disturbs another, and every unit keeps at least one of
// its filler bits (hexadecimal digits have two or more bits set), so no unit ever becomes zero.
constexpr std::array<int, 4> kLengthPositions = {12000, 6970, 4020, 1130};

// One set of check-byte positions per length 1 to 7, the last for 8.
constexpr std::array<BlockPositions, 8> kCheckPositions = {{
    {12650, 8030, 17230, 5840, 16480, 12370, 490, 19770},
    {15980, 6150, 8430, 12780, 18850, 2700, 6630, 20},
    {17480, 2510, 13210, 8330, 2450, 13020, 11180, 9580},
    {90, 4290, 5730, 16660, 17710, 11680, 6220, 13040},
    {1820, 9010, 18540, 9440, 5490, 8840, 14770, 3630},
    {4620, 10890, 1070, 18790, 2630, 20260, 3370, 15520},
    {10100, 13140, 630, 6430, 1390, 13850, 2950, 390},
    {9110, 14500, 8880, 9920, 2000, 12550, 17610, 19480},
}};

// Positions of the low bytes of the first eight characters, one set per character position.
constexpr std::array<BlockPositions, 8> kCharacterPositions = {{
    {3960, 9420, 720, 7450, 13610, 6720, 15080, 20100},
    {16630, 3710, 6680, 18460, 7240, 10280, 13740, 17800},
    {19970, 6040, 7050, 1020, 3440, 17550, 16800, 14440},
    {18040, 19120, 5230, 11200, 4940, 3060, 10330, 15660},
    {7350, 18580, 13760, 11590, 4730, 11320, 9300, 2760},
    {19360, 20010, 2290, 6840, 14060, 19850, 18300, 3190},
    {1850, 3880, 14620, 16090, 13290, 12630, 14660, 6480},
    {11900, 8140, 19090, 10530, 18350, 2130, 4360, 15690},
}};

constexpr std::array<unsigned char, 8> kCharacterMasks = {0x12, 0x21, 0x4A, 0xD7, 0x92, 0xA0, 0xD6, 0x09};

constexpr std::array<const char*, 8> kFillerSalts = {"H3@", "M7@", "o9@", "V8#", "E0_", "y2!", "p8!", "K4?"};

constexpr char16_t kZeroByteReplacement = 0x005F;

// Wide form: every unit becomes two digit units kWideDigitBase + byte, after its own scrambling.
constexpr char16_t kWideDigitBase = 0x0100;
constexpr int kWideRotation = 5;
constexpr unsigned kWideStep = 0x9E37;
constexpr unsigned kWideOffset = 0x5A3C;

std::atomic<bool> newTypePass{false};

// ---- helpers

unsigned char RotateLeft8(unsigned value, int count)
{
    value &= 0xFF;
    return static_cast<unsigned char>(((value << count) | (value >> (8 - count))) & 0xFF);
}

unsigned char RotateRight8(unsigned value, int count)
{
    return RotateLeft8(value, 8 - count);
}

char16_t RotateLeft16(unsigned value, int count)
{
    value &= 0xFFFF;
    return static_cast<char16_t>(((value << count) | (value >> (16 - count))) & 0xFFFF);
}

char16_t RotateRight16(unsigned value, int count)
{
    return RotateLeft16(value, 16 - count);
}

// A byte widened to 16 bits with its top bit copied into the upper byte.
QChar WidenByte(unsigned char value)
{
    return QChar(static_cast<char16_t>((value & 0x80) ? 0xFF00 | value : value));
}

unsigned char LowByte(QChar c)
{
    return static_cast<unsigned char>(c.unicode() & 0xFF);
}

// Two bytes of MD5 over the password's UTF-16LE units: the check value of the wide form.
std::array<unsigned char, 2> WideCheck(const QString& password)
{
    MD5Context context;
    MD5Init(context);
    for (QChar c : password) {
        const unsigned char unit[2]
            = {static_cast<unsigned char>(c.unicode() & 0xFF), static_cast<unsigned char>(c.unicode() >> 8)};
        MD5Update(context, unit, 2);
    }
    unsigned char digest[16];
    MD5Final(digest, context);
    return {digest[0], digest[1]};
}

QString ScrambleWide(const QString& password)
{
    QString out;
    out.reserve(1 + 2 * password.size() + 2);
    out.append(QChar(kWideFormMarker));
    for (qsizetype i = 0; i < password.size(); ++i) {
        const unsigned sum = password[i].unicode() + static_cast<unsigned>(i) * kWideStep + kWideOffset;
        const char16_t v = RotateLeft16(sum, kWideRotation);
        out.append(QChar(static_cast<char16_t>(kWideDigitBase + (v >> 8))));
        out.append(QChar(static_cast<char16_t>(kWideDigitBase + (v & 0xFF))));
    }
    for (unsigned char b : WideCheck(password))
        out.append(QChar(static_cast<char16_t>(kWideDigitBase + b)));
    return out;
}

// Empty when the form is malformed or its check value does not match.
QString UnscrambleWide(const QString& stored)
{
    if (stored.size() < 5 || (stored.size() - 1) % 2 != 0 || stored[0] != QChar(kWideFormMarker))
        return {};
    std::vector<unsigned char> bytes;
    bytes.reserve(stored.size() - 1);
    for (qsizetype i = 1; i < stored.size(); ++i) {
        const char16_t u = stored[i].unicode();
        if (u < kWideDigitBase || u > kWideDigitBase + 0xFF)
            return {};
        bytes.push_back(static_cast<unsigned char>(u - kWideDigitBase));
    }
    const qsizetype units = static_cast<qsizetype>(bytes.size()) / 2 - 1;
    QString password;
    password.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned v = (unsigned(bytes[2 * i]) << 8) | bytes[2 * i + 1];
        const unsigned sum = RotateRight16(v, kWideRotation);
        password.append(
            QChar(static_cast<char16_t>((sum - static_cast<unsigned>(i) * kWideStep - kWideOffset) & 0xFFFF)));
    }
    const auto check = WideCheck(password);
    if (check[0] != bytes[2 * units] || check[1] != bytes[2 * units + 1])
        return {};
    return password;
}

const BlockPositions& CheckPositionsOfLength(int length)
{
    return kCheckPositions[std::clamp(length, 1, 8) - 1];
}

bool LooksLikeBlockForm(const QString& stored)
{
    return stored.size() >= 2 + kScrambleBlockLength && LowByte(stored[0]) == 0xFF && LowByte(stored[1]) == 0xFF;
}

// True when every unit from the position on is a byte widened as the character layer widens it;
// any other unit cannot come from the older writers, so the form is damaged.
bool HoldsOnlyWidenedBytes(QStringView units)
{
    return std::all_of(units.begin(), units.end(), [](QChar c) { return c == WidenByte(LowByte(c)); });
}

QString UnscrambleOlderForm(QString stored)
{
    if (IsNewTypePassOn() && LooksLikeBlockForm(stored)) {
        if (!HoldsOnlyWidenedBytes(QStringView(stored).mid(2 + kScrambleBlockLength)))
            return {};
        stored = UnscrambleSecondLayer(stored);
        if (stored.isEmpty())
            return {};
    } else if (!HoldsOnlyWidenedBytes(stored)) {
        return {};
    }
    RemoveCharacterLayer(stored);
    return stored;
}

}  // namespace

void SetNewTypePass(bool on)
{
    newTypePass = on;
}

bool IsNewTypePassOn()
{
    return newTypePass;
}

void ApplyCharacterLayer(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned sum = text[i].unicode() + static_cast<unsigned>(i);
        text[i] = WidenByte(RotateLeft8(sum, kCharacterRotation));
    }
}

void RemoveCharacterLayer(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned rotated = RotateRight8(LowByte(text[i]), kCharacterRotation);
        text[i] = WidenByte(static_cast<unsigned char>((rotated - static_cast<unsigned>(i)) & 0xFF));
    }
}

void ScrambleCharacterForm(QString& text)
{
    QString stored = text;
    ApplyCharacterLayer(stored);
    QString back = stored;
    RemoveCharacterLayer(back);
    // Only ASCII comes back exactly, and a zero unit would end the stored string early.
    text = (!stored.contains(QChar(0)) && back == text) ? stored : ScrambleWide(text);
}

void UnscrambleCharacterForm(QString& stored)
{
    if (!stored.isEmpty() && stored[0] == QChar(kWideFormMarker))
        stored = UnscrambleWide(stored);
    else
        RemoveCharacterLayer(stored);
}

void ScrambleStoredPassword(QString& password)
{
    if (password.isEmpty())
        return;
    QString older = password;
    ApplyCharacterLayer(older);
    if (IsNewTypePassOn())
        older = ScrambleSecondLayer(older);
    // The older forms keep only ASCII exactly, and a zero unit would end the stored string early.
    if (!older.contains(QChar(0)) && UnscrambleOlderForm(older) == password)
        password = older;
    else
        password = ScrambleWide(password);
}

void UnscrambleStoredPassword(QString& stored)
{
    if (stored.isEmpty())
        return;
    if (stored[0] == QChar(kWideFormMarker))
        stored = UnscrambleWide(stored);
    else
        stored = UnscrambleOlderForm(stored);
}

QString ScrambleSecondLayer(const QString& text)
{
    QString out;
    out.reserve(2 + kScrambleBlockLength + text.size());
    out.append(QChar(kBlockMarker));
    out.append(QChar(kBlockMarker));
    out.append(ScrambleBlock(text));
    if (text.size() > 8)
        out.append(QStringView(text).mid(8));
    for (QChar& c : out) {
        if (LowByte(c) == 0)
            c = QChar(kZeroByteReplacement);
    }
    return out;
}

QString UnscrambleSecondLayer(const QString& stored)
{
    if (!LooksLikeBlockForm(stored))
        return stored;
    const QString block = stored.mid(2, kScrambleBlockLength);
    const QString head = UnscrambleBlock(block);
    if (head.isEmpty())
        return {};
    const QString tail = stored.mid(2 + kScrambleBlockLength);
    // The whole block follows from the text it hides: rebuild it and refuse any difference, so a
    // damaged bit anywhere in it (filler included) is caught rather than read as another password.
    QString characterForm;
    characterForm.reserve(head.size() + tail.size());
    for (QChar c : head)
        characterForm.append(WidenByte(LowByte(c)));
    characterForm.append(tail);
    if (ScrambleBlock(characterForm) != block)
        return {};
    return head + tail;
}

QString MakeScrambleFiller(const QString& text)
{
    QString filler;
    filler.reserve(kScrambleBlockLength);
    for (const char* salt : kFillerSalts)
        filler.append(Md5Hex(text + QLatin1String(salt)));
    return filler;
}

QString ScrambleBlock(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString block = MakeScrambleFiller(text);
    const int length = static_cast<int>(std::min<qsizetype>(text.size(), 8));
    WriteBlockLength(block, length);
    WriteBlockCheck(block, length);
    for (int i = 0; i < length; ++i)
        WriteBlockByte(block, LowByte(text[i]) ^ kCharacterMasks[i], kCharacterPositions[i]);
    return block;
}

QString UnscrambleBlock(const QString& block)
{
    if (block.size() != kScrambleBlockLength)
        return {};
    const int length = ReadBlockLength(block);
    if (length < 1 || length > 8)
        return {};
    if (ReadBlockCheck(block, length) != kBlockCheckByte)
        return {};
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(QChar(static_cast<char16_t>(ReadBlockByte(block, kCharacterPositions[i]) ^ kCharacterMasks[i])));
    return text;
}

void SetBlockBit(QString& block, int tablePosition, bool value)
{
    const int bit = tablePosition / 10;
    if (tablePosition < 0 || bit >= kScrambleBlockLength * 8 || bit / 8 >= block.size())
        return;
    const int bitInByte = 7 - bit % 8;
    unsigned low = LowByte(block[bit / 8]);
    if (value)
        low |= 1u << bitInByte;
    else
        low &= ~(1u << bitInByte);
    if (low == 0) {
        // A unit must never become zero: set a neighbouring bit instead.
        const int neighbour = (bitInByte == 0 || bitInByte == 4) ? bitInByte + 1 : bitInByte - 1;
        low = 1u << neighbour;
    }
    block[bit / 8] = QChar(static_cast<char16_t>(low));
}

bool GetBlockBit(const QString& block, int tablePosition)
{
    const int bit = tablePosition / 10;
    if (tablePosition < 0 || bit >= kScrambleBlockLength * 8 || bit / 8 >= block.size())
        return false;
    return (LowByte(block[bit / 8]) >> (7 - bit % 8)) & 1;
}

void WriteBlockLength(QString& block, int length)
{
    for (int i = 0; i < 4; ++i)
        SetBlockBit(block, kLengthPositions[i], (length >> (3 - i)) & 1);
}

int ReadBlockLength(const QString& block)
{
    int length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 1) | (GetBlockBit(block, kLengthPositions[i]) ? 1 : 0);
    return length;
}

void WriteBlockByte(QString& block, unsigned char value, const BlockPositions& positions)
{
    for (int i = 0; i < 8; ++i)
        SetBlockBit(block, positions[i], (value >> (7 - i)) & 1);
}

unsigned char ReadBlockByte(const QString& block, const BlockPositions& positions)
{
    unsigned value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 1) | (GetBlockBit(block, positions[i]) ? 1 : 0);
    return static_cast<unsigned char>(value);
}

void WriteBlockCheck(QString& block, int length)
{
    WriteBlockByte(block, kBlockCheckByte, CheckPositionsOfLength(length));
}

unsigned char ReadBlockCheck(const QString& block, int length)
{
    return ReadBlockByte(block, CheckPositionsOfLength(length));
}
