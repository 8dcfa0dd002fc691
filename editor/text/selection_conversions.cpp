#include "editor/text/selection_conversions.h"

#include "editor/text/width_kana_tables.h"
#include "foundation/char_classes.h"

#include <algorithm>
#include <iterator>

namespace {

// The half-width sound marks and their spacing full-width forms.
constexpr char16_t kHalfVoicedMark = 0xFF9E;
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;
constexpr char16_t kSpacingVoicedMark = 0x309B;
constexpr char16_t kSpacingSemiVoicedMark = 0x309C;

template <typename Table, typename Key>
const auto* FindIn(const Table& table, char16_t unit, Key key)
{
    const auto* end = std::end(table);
    const auto* found = std::lower_bound(std::begin(table), end, unit,
                                         [key](const auto& entry, char16_t u) { return key(entry) < u; });
    return found != end && key(*found) == unit ? found : nullptr;
}

char16_t FullOf(char16_t half)
{
    const auto* pair = FindIn(kHalfToFull, half, [](const WidthPair& p) { return p.half; });
    return pair ? pair->full : 0;
}

char16_t HalfOf(char16_t full)
{
    const auto* pair = FindIn(kFullToHalf, full, [](const WidthPair& p) { return p.full; });
    return pair ? pair->half : 0;
}

bool IsAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsAsciiLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

}  // namespace

QString ConvertLetterCase(QStringView text, CaseConversion kind, QChar before)
{
    QString out;
    out.reserve(text.size());
    char16_t previous = before.unicode();
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        switch (kind) {
        case CaseConversion::Invert:
            c = IsAsciiUpper(c) ? c + 32 : IsAsciiLower(c) ? c - 32 : c;
            break;
        case CaseConversion::Upper:
            c = IsAsciiLower(c) ? c - 32 : c;
            break;
        case CaseConversion::Lower:
            c = IsAsciiUpper(c) ? c + 32 : c;
            break;
        case CaseConversion::Capitalize:
            if (IsAsciiUpper(c))
                c += 32;
            // A word starts after a line break, a blank, a control or a double-width character.
            if (IsAsciiLower(c) && !(previous != 0 && IsHalfWidthGraphicChar(previous)))
                c -= 32;
            break;
        }
        out.append(QChar(c));
        previous = ch.unicode();
    }
    return out;
}

QString ConvertToFullWidthForms(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i + 1 < text.size()) {
            const char16_t next = text[i + 1].unicode();
            if (next == kHalfVoicedMark || next == kHalfSemiVoicedMark) {
                const auto* voiced = std::find_if(std::begin(kVoicedKana), std::end(kVoicedKana),
                                                  [&](const VoicedKana& v) { return v.base == c && v.mark == next; });
                if (voiced != std::end(kVoicedKana)) {
                    out.append(QChar(voiced->full));
                    ++i;
                    continue;
                }
            }
        }
        if (c == kHalfVoicedMark || c == kHalfSemiVoicedMark) {
            out.append(QChar(c == kHalfVoicedMark ? kSpacingVoicedMark : kSpacingSemiVoicedMark));
            continue;
        }
        const char16_t full = FullOf(c);
        out.append(QChar(full ? full : c));
    }
    return out;
}

QString ConvertToHalfWidthForms(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const auto* voiced = FindIn(kVoicedKana, c, [](const VoicedKana& v) { return v.full; });
        if (voiced) {
            out.append(QChar(voiced->base));
            out.append(QChar(voiced->mark));
            continue;
        }
        if (c == kSpacingVoicedMark || c == kSpacingSemiVoicedMark) {
            out.append(QChar(c == kSpacingVoicedMark ? kHalfVoicedMark : kHalfSemiVoicedMark));
            continue;
        }
        const char16_t half = HalfOf(c);
        out.append(QChar(half ? half : c));
    }
    return out;
}

QString ConvertHiraganaToKatakana(QStringView text)
{
    QString out = text.toString();
    for (QChar& ch : out) {
        if (const auto* pair = FindIn(kKanaPairs, ch.unicode(), [](const KanaPair& p) { return p.hiragana; }))
            ch = QChar(pair->katakana);
    }
    return out;
}

QString ConvertKatakanaToHiragana(QStringView text)
{
    QString out = text.toString();
    for (QChar& ch : out) {
        if (const auto* pair = FindIn(kKanaPairs, ch.unicode(), [](const KanaPair& p) { return p.katakana; }))
            ch = QChar(pair->hiragana);
    }
    return out;
}

QString ConvertTabsToSpaces(QStringView text, int startColumn, int tabWidth, int wrapColumn)
{
    tabWidth = std::max(tabWidth, 1);
    QString out;
    int column = startColumn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\t') {
            int stop = (column / tabWidth + 1) * tabWidth;
            if (wrapColumn > 0 && stop > wrapColumn)
                stop = std::max(column, wrapColumn);
            out.append(QString(stop - column, u' '));
            column = stop;
            continue;
        }
        out.append(QChar(c));
        column = c == u'\r' || c == u'\n' ? 0 : column + GetCharColumnWidth(c);
    }
    return out;
}

QString ConvertSpacesToTabs(QStringView text, int startColumn, int tabWidth)
{
    tabWidth = std::max(tabWidth, 1);
    QString out;
    int column = startColumn;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c != u' ') {
            out.append(QChar(c));
            column = c == u'\r' || c == u'\n' ? 0 : column + GetCharColumnWidth(c);
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < text.size() && text[i + run] == u' ')
            ++run;
        const int end = column + int(run);
        if (run >= tabWidth) {
            // A tab while a whole tab width of the run lies behind the columns covered so far.
            while (end - column >= tabWidth) {
                out.append(u'\t');
                column = (column / tabWidth + 1) * tabWidth;
            }
        }
        out.append(QString(end - column, u' '));
        column = end;
        i += run;
    }
    return out;
}
