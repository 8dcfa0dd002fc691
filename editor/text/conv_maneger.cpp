/*
 * Converts text by an ordered table of pairs: a literal pair replaces one string by another, a
 * class pair turns the characters of one class, such as half-width digits, into another. Apply
 * runs the pairs one after the other, each on the result of the one before, cutting the text into
 * runs of the source class for a class pair. Block and LoadBlock turn the table into bytes and
 * back; Write and Read use them for the data file, and FreeConvToMacroText uses LoadBlock to
 * render a block as macro arguments.
 */
#include "editor/text/conv_maneger.h"

#include "editor/text/selection_conversions.h"
#include "foundation/frame_settings.h"
#include "foundation/second_data_file.h"
#include "foundation/string_parsing.h"
#include "foundation/text_conversions.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The name serves both ways: ClassName returns it and ClassOfName finds the code by exact
// comparison, so a changed spelling changes what is recognised.
struct ClassEntry {
    qint32 code;
    const char16_t* name;
};

// In the order of the dialog's list.
constexpr ClassEntry kClasses[] = {
    {kConvHalfSymbol, u"＜半角英記号＞"},       {kConvHalfDigit, u"＜半角数字＞"},
    {kConvHalfUpper, u"＜半角英大文字＞"},      {kConvHalfLower, u"＜半角英小文字＞"},
    {kConvHalfKanaSymbol, u"＜半角カナ記号＞"}, {kConvHalfKatakana, u"＜半角カタカナ＞"},
    {kConvHalfBlank, u"＜半角空白＞"},          {kConvFullSymbol, u"＜全角英記号＞"},
    {kConvFullDigit, u"＜全角数字＞"},          {kConvFullUpper, u"＜全角英大文字＞"},
    {kConvFullLower, u"＜全角英小文字＞"},      {kConvFullKanaSymbol, u"＜全角カナ記号＞"},
    {kConvFullKatakana, u"＜全角カタカナ＞"},   {kConvHiragana, u"＜全角ひらがな＞"},
    {kConvFullBlank, u"＜全角空白＞"},
};

// The half-width kana symbols: 。「」、・ｰ and the two sound marks.
bool IsHalfKanaSymbol(char16_t c)
{
    return (c >= 0xFF61 && c <= 0xFF65) || c == 0xFF70 || c == 0xFF9E || c == 0xFF9F;
}

// The bounds leave out the space, which has a class of its own, and the control characters.
bool IsAsciiSymbol(char16_t c)
{
    return c > 0x20 && c < 0x7F && !QChar::isLetterOrNumber(c);
}

// Gives each character one class, or 0 for none, such as a kanji. The plain range tests come
// first, so that the costlier width conversion runs only for what they leave over.
qint32 ClassOf(char16_t c)
{
    if (c == u' ')
        return kConvHalfBlank;
    if (c == 0x3000)
        return kConvFullBlank;
    if (c >= u'0' && c <= u'9')
        return kConvHalfDigit;
    if (c >= u'A' && c <= u'Z')
        return kConvHalfUpper;
    if (c >= u'a' && c <= u'z')
        return kConvHalfLower;
    if (IsAsciiSymbol(c))
        return kConvHalfSymbol;
    if (c >= 0xFF10 && c <= 0xFF19)
        return kConvFullDigit;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return kConvFullUpper;
    if (c >= 0xFF41 && c <= 0xFF5A)
        return kConvFullLower;
    // Has to come before the half-width katakana range, because ｰ (FF70) lies inside it and would
    // otherwise count as a letter.
    if (IsHalfKanaSymbol(c))
        return kConvHalfKanaSymbol;
    if (c >= 0xFF66 && c <= 0xFF9D)
        return kConvHalfKatakana;
    // Stops before ・ (30FB) and ー (30FC), which are left for the symbol test at the end.
    if (c >= 0x30A1 && c <= 0x30FA)
        return kConvFullKatakana;
    if (c >= 0x3041 && c <= 0x3096)
        return kConvHiragana;
    // A full-width form of a half-width symbol or kana symbol.
    const QString half = ConvertToHalfWidthForms(QString(QChar(c)));
    // A character that stays the same has no half-width form, and one that becomes several units
    // is no single symbol.
    if (half.size() == 1 && half[0] != QChar(c)) {
        if (IsAsciiSymbol(half[0].unicode()))
            return kConvFullSymbol;
        if (IsHalfKanaSymbol(half[0].unicode()))
            return kConvFullKanaSymbol;
    }
    return 0;
}

// Rests on the numbering of the codes: half-width classes lie below kConvFullBlank, and a new
// class has to keep to that.
bool IsHalfClass(qint32 code)
{
    return code < kConvFullBlank;
}

QString ToggleLetterCase(QStringView run)
{
    QString out = run.toString();
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // Upper and lower case lie 32 apart in both widths: A is 0041 and a is 0061, Ａ is FF21 and
        // ａ is FF41.
        if ((c >= u'A' && c <= u'Z') || (c >= 0xFF21 && c <= 0xFF3A))
            ch = QChar(char16_t(c + 32));
        else if ((c >= u'a' && c <= u'z') || (c >= 0xFF41 && c <= 0xFF5A))
            ch = QChar(char16_t(c - 32));
    }
    return out;
}

// A run of characters of class from, as class to.
QString ConvertRun(QStringView run, qint32 from, qint32 to)
{
    QString text = run.toString();
    // Kana changes width as katakana, since hiragana has no half-width form. So が goes through ガ
    // to ｶﾞ, and ｶﾞ goes through ガ to が, the last step being made at the end.
    if (from == kConvHiragana)
        text = ConvertHiraganaToKatakana(text);
    if (IsHalfClass(from) && !IsHalfClass(to))
        text = ConvertToFullWidthForms(text);
    else if (!IsHalfClass(from) && IsHalfClass(to))
        text = ConvertToHalfWidthForms(text);
    const bool fromUpper = from == kConvHalfUpper || from == kConvFullUpper;
    const bool toUpper = to == kConvHalfUpper || to == kConvFullUpper;
    const bool letters
        = from == kConvHalfUpper || from == kConvHalfLower || from == kConvFullUpper || from == kConvFullLower;
    // Toggling is enough because a run holds letters of one case only. For half-width upper to
    // full-width lower, A first becomes Ａ and then ａ.
    if (letters && fromUpper != toUpper)
        text = ToggleLetterCase(text);
    if (to == kConvHiragana)
        text = ConvertKatakanaToHiragana(text);
    return text;
}

// Converts whole runs instead of single characters, so that a katakana and its sound mark reach
// the conversion together. With half-width to full-width katakana, ｶﾞ1 gives one run of two units,
// which becomes ガ, and the 1 is copied.
QString ApplyClassPair(QStringView text, qint32 from, qint32 to)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (ClassOf(text[i].unicode()) != from) {
            out.append(text[i]);
            ++i;
            continue;
        }
        qsizetype end = i;
        // The first character is known to be of the class, so a run has at least one unit and the
        // outer loop always advances.
        while (end < text.size()) {
            const char16_t c = text[end].unicode();
            // A half-width katakana keeps its sound mark: ｶﾞ is one full-width ガ.
            const bool mark = from == kConvHalfKatakana && end > i && (c == 0xFF9E || c == 0xFF9F);
            if (ClassOf(c) != from && !mark)
                break;
            ++end;
        }
        out += ConvertRun(text.sliced(i, end - i), from, to);
        i = end;
    }
    return out;
}

void WriteItem(DataFileWriter& out, const ConvItem& item)
{
    out.WriteInt32(item.codeType);
    out.WriteString(item.text);
}

}  // namespace

QString CConvManeger::ClassName(qint32 code)
{
    for (const ClassEntry& entry : kClasses) {
        if (entry.code == code)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

qint32 CConvManeger::ClassOfName(QStringView name)
{
    for (const ClassEntry& entry : kClasses) {
        if (name == QStringView(entry.name))
            return entry.code;
    }
    return 0;
}

const std::array<qint32, 15>& CConvManeger::ListOrder()
{
    // Built once, at the first call. The array's 15 has to match the number of entries in
    // kClasses.
    static const std::array<qint32, 15> order = [] {
        std::array<qint32, 15> codes{};
        for (std::size_t i = 0; i < codes.size(); ++i)
            codes[i] = kClasses[i].code;
        return codes;
    }();
    return order;
}

// Decides which pairs Apply carries out. A class never pairs with itself, and a literal pairs only
// with a literal. Letters may change width, case or both, and kana may change between its three
// forms; symbols, digits and blanks change width only. An unknown code is refused.
bool CConvManeger::IsAllowedPair(qint32 from, qint32 to)
{
    if (from == kConvLiteral || to == kConvLiteral)
        return from == kConvLiteral && to == kConvLiteral;
    switch (from) {
    case kConvHalfBlank:
        return to == kConvFullBlank;
    case kConvHalfSymbol:
        return to == kConvFullSymbol;
    case kConvHalfDigit:
        return to == kConvFullDigit;
    case kConvHalfUpper:
        return to == kConvHalfLower || to == kConvFullUpper || to == kConvFullLower;
    case kConvHalfLower:
        return to == kConvHalfUpper || to == kConvFullUpper || to == kConvFullLower;
    case kConvHalfKanaSymbol:
        return to == kConvFullKanaSymbol;
    case kConvHalfKatakana:
        return to == kConvFullKatakana || to == kConvHiragana;
    case kConvFullBlank:
        return to == kConvHalfBlank;
    case kConvFullSymbol:
        return to == kConvHalfSymbol;
    case kConvFullDigit:
        return to == kConvHalfDigit;
    case kConvFullUpper:
        return to == kConvHalfUpper || to == kConvHalfLower || to == kConvFullLower;
    case kConvFullLower:
        return to == kConvHalfUpper || to == kConvHalfLower || to == kConvFullUpper;
    case kConvFullKanaSymbol:
        return to == kConvHalfKanaSymbol;
    case kConvFullKatakana:
        return to == kConvHalfKatakana || to == kConvHiragana;
    case kConvHiragana:
        return to == kConvHalfKatakana || to == kConvFullKatakana;
    default:
        return false;
    }
}

// Layout: the pair count, the newDocument flag, then for each pair the class and text of its
// before item and of its after item, and last, if asked for, the escape word.
QByteArray CConvManeger::Block(bool withEscape) const
{
    // Each text is at most 80 characters and its NUL: the block's greatest size is known.
    std::vector<char> room(16 + kMaxPairs * 2 * (4 + 2 * (kMaxTextLength + 1)) + 16);
    DataFileWriter out(room);
    const qint32 count = std::clamp<qint32>(pairCount, 0, kMaxPairs);
    out.WriteInt32(count);
    out.WriteInt32(newDocument);
    for (qint32 i = 0; i < count; ++i) {
        // The cut to kMaxTextLength is what keeps the block within the room reckoned above.
        WriteItem(out, {before[std::size_t(i)].codeType, before[std::size_t(i)].text.left(kMaxTextLength)});
        WriteItem(out, {after[std::size_t(i)].codeType, after[std::size_t(i)].text.left(kMaxTextLength)});
    }
    if (withEscape)
        out.WriteInt32(escapeSequence);
    return out.Written().toByteArray();
}

bool CConvManeger::LoadBlock(QByteArrayView block)
{
    const qsizetype length = MeasureConversionTable(block);
    if (length == 0)
        return false;
    DataFileReader in(block);
    const qint32 count = in.ReadInt32();
    const qint32 flag = in.ReadInt32();
    // Read into locals first, so that a block failing halfway leaves the present table whole.
    std::array<ConvItem, kMaxPairs> newBefore;
    std::array<ConvItem, kMaxPairs> newAfter;
    for (qint32 i = 0; i < count; ++i) {
        newBefore[std::size_t(i)].codeType = in.ReadInt32();
        newBefore[std::size_t(i)].text = in.ReadString().left(kMaxTextLength);
        newAfter[std::size_t(i)].codeType = in.ReadInt32();
        newAfter[std::size_t(i)].text = in.ReadString().left(kMaxTextLength);
    }
    if (!in.Ok())
        return false;
    // A negative count reads no pairs and is kept as an empty table.
    pairCount = std::max<qint32>(count, 0);
    newDocument = flag;
    before = newBefore;
    after = newAfter;
    // The escape word only where the block holds it.
    if (in.Remaining() >= 4)
        escapeSequence = in.ReadInt32();
    return true;
}

// The order of the pairs matters: with a to b followed by b to c, "ab" becomes "bb" and then "cc".
QString CConvManeger::Apply(QStringView text) const
{
    QString result = text.toString();
    const qint32 count = std::clamp<qint32>(pairCount, 0, kMaxPairs);
    for (qint32 i = 0; i < count; ++i) {
        const ConvItem& from = before[std::size_t(i)];
        const ConvItem& to = after[std::size_t(i)];
        if (!IsAllowedPair(from.codeType, to.codeType))
            continue;
        if (from.codeType == kConvLiteral) {
            if (from.text.isEmpty())
                continue;
            const QString pattern = escapeSequence != 0 ? UnescapeBackslashSequences(from.text) : from.text;
            const QString replacement = escapeSequence != 0 ? UnescapeBackslashSequences(to.text) : to.text;
            // Tested again because unescaping may have changed the pattern; an empty one names
            // nothing to search for.
            if (!pattern.isEmpty())
                result.replace(pattern, replacement);
            continue;
        }
        result = ApplyClassPair(result, from.codeType, to.codeType);
    }
    return result;
}

// Leaves the escape word out, so reading this block back does not change escapeSequence.
qsizetype CConvManeger::Write(DataFileWriter& out)
{
    const QByteArray block = Block(false);
    out.WriteBytes(block);
    return block.size();
}

qsizetype CConvManeger::Read(QByteArrayView data)
{
    const qsizetype length = Measure(data);
    // Only the measured bytes are handed on; otherwise LoadBlock could take four bytes of whatever
    // follows for the escape word.
    return length > 0 && LoadBlock(data.first(length)) ? length : 0;
}

qsizetype CConvManeger::Measure(QByteArrayView data) const
{
    return MeasureConversionTable(data);
}

CConvManeger& TheConvManeger()
{
    static CConvManeger table;
    return table;
}

void InstallConversionTableSection()
{
    InstallDataFileASection(SecondFileSection::ConversionTable, &TheConvManeger());
}

QString FreeConvToMacroText(QByteArrayView block)
{
    // A table of its own, so that rendering a block leaves the process's table untouched.
    CConvManeger table;
    if (!table.LoadBlock(block))
        return {};
    QString text = MacroArgBool(table.newDocument != 0) + MacroArgBool(table.escapeSequence != 0);
    // Runs over all kMaxPairs slots, giving unused ones class 0 and empty texts, so the number of
    // arguments is the same for each table: 2 flags and 4 per slot.
    for (int i = 0; i < CConvManeger::kMaxPairs; ++i) {
        const bool used = i < table.pairCount;
        const ConvItem& from = table.before[std::size_t(i)];
        const ConvItem& to = table.after[std::size_t(i)];
        text += MacroArgInt(used ? from.codeType : 0);
        text += MacroArgQuotedString(used ? from.text : QString(), true);
        text += MacroArgInt(used ? to.codeType : 0);
        // The flag is false for the very last argument only, the one with none after it.
        text += MacroArgQuotedString(used ? to.text : QString(), i + 1 < CConvManeger::kMaxPairs);
    }
    return text;
}
