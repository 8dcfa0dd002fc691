#pragma once
// Free helpers of the header-field reading of CMailManeger that other mail files share.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <type_traits>

class CMailManeger;

// The value of a field found by CMailManeger::GetHeaderField: the text behind the name (and,
// when the name ends in a blank, behind every blank and tab after the colon), without the final
// line end.
QString HeaderFieldValue(QStringView field, QStringView name);

// The fields of a header found in one pass, so that a reader that takes many fields of one header
// does not search the whole header for each of them. A lookup gives what
// CMailManeger::GetHeaderField gives on the same header.
class HeaderFieldIndex {
public:
    explicit HeaderFieldIndex(QStringView header);
    // The first field of that name (through the line end of its last line); empty when absent.
    QStringView Field(QStringView name) const;
    // The field's value unfolded, as MessageHeaderFieldValue gives it.
    QString Value(QStringView name) const;

private:
    struct Span {
        qsizetype start;
        qsizetype end;  // -1: the last line has no line end
    };
    QStringView header_;
    QVarLengthArray<Span, 64> fields_;
};

// The charset number of a charset value, by the first known name that begins it (longer names
// before the names that begin them); 60 for an empty value, 59 for an unknown one.
int CharsetNumberOfName(QStringView value);

// Reading the wide and the byte form alike: the twins of this library share one template each.
namespace header_text {

template <typename View>
char16_t UnitAt(View text, qsizetype i)
{
    if constexpr (std::is_same_v<View, QStringView>)
        return text[i].unicode();
    else
        return static_cast<unsigned char>(text[i]);
}

// One character of either form as its code unit; a byte counts as unsigned.
inline char16_t UnitOf(QChar c)
{
    return c.unicode();
}

inline char16_t UnitOf(char c)
{
    return static_cast<unsigned char>(c);
}

inline char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

template <typename View, typename Pattern>
bool MatchesNoCaseAt(View text, qsizetype pos, Pattern pattern)
{
    if (pos < 0 || pattern.size() > text.size() - pos)
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (FoldAscii(UnitAt(text, pos + i)) != FoldAscii(UnitAt(pattern, i)))
            return false;
    }
    return true;
}

template <typename View>
qsizetype IndexOfUnit(View text, char16_t unit, qsizetype from)
{
    if constexpr (std::is_same_v<View, QStringView>)
        return text.indexOf(QChar(unit), from);
    else
        return text.indexOf(char(unit), from);
}

// Index of a two-unit ASCII pattern ("?=", "\r\n") at or after from; -1 when none.
template <typename View>
qsizetype IndexOfPair(View text, char16_t first, char16_t second, qsizetype from)
{
    for (qsizetype i = IndexOfUnit(text, first, from); i >= 0; i = IndexOfUnit(text, first, i + 1)) {
        if (i + 1 < text.size() && UnitAt(text, i + 1) == second)
            return i;
    }
    return -1;
}

inline bool IsBlankOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The charset number of a name that senders use for a charset the program knows under another
// one (compared without regard to case); -1 for any other name.
template <typename View>
int CharsetNumberOfAlias(View label)
{
    static constexpr struct {
        const char16_t* name;
        int number;
    } kAliases[] = {{u"CP932", 3}, {u"Windows-31J", 3}, {u"MS932", 3}, {u"utf8", 2}};
    for (const auto& alias : kAliases) {
        const QStringView name(alias.name);
        if (name.size() == label.size() && MatchesNoCaseAt(label, 0, name))
            return alias.number;
    }
    return -1;
}

// The manager's wide and byte readers under one name each, for the templates that serve both
// forms.
qsizetype HeaderLengthOf(const CMailManeger& manager, QStringView text);
qsizetype HeaderLengthOf(const CMailManeger& manager, QByteArrayView bytes);
// The Content-Type field of a header as text; the byte form is read as Latin-1.
QString ContentTypeFieldOf(const CMailManeger& manager, QStringView header);
QString ContentTypeFieldOf(const CMailManeger& manager, QByteArrayView header);
qsizetype MultipartPartOf(const CMailManeger& manager, int k, QStringView boundary, QStringView text, qsizetype* start);
qsizetype MultipartPartOf(const CMailManeger& manager, int k, QByteArrayView boundary, QByteArrayView bytes,
                          qsizetype* start);

}  // namespace header_text
