#pragma once
// CConvManeger: the free-conversion table, up to ten pairs of a "before" and an "after" item that
// the user edits in the free-conversion dialog. An item is a literal text or a character class
// (half-width digits, full-width katakana...). The table lives in its block of the second data
// file, travels as the data of its macro record, is written out as the arguments of the macro
// statement, and converts a text: each pair in order replaces its literal text, or turns the
// characters of its class into the other class.

#include "foundation/program_data_file.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

struct ConvItem {
    qint32 codeType = 0;  // kConvLiteral or a class code; 0 unused
    QString text;         // the literal text; empty for a class

    bool operator==(const ConvItem&) const = default;
};

inline constexpr qint32 kConvLiteral = 1;
// The character classes.
inline constexpr qint32 kConvHalfBlank = 11;
inline constexpr qint32 kConvHalfSymbol = 12;
inline constexpr qint32 kConvHalfDigit = 13;
inline constexpr qint32 kConvHalfUpper = 14;
inline constexpr qint32 kConvHalfLower = 15;
inline constexpr qint32 kConvHalfKanaSymbol = 16;
inline constexpr qint32 kConvHalfKatakana = 17;
inline constexpr qint32 kConvFullBlank = 21;
inline constexpr qint32 kConvFullSymbol = 22;
inline constexpr qint32 kConvFullDigit = 23;
inline constexpr qint32 kConvFullUpper = 24;
inline constexpr qint32 kConvFullLower = 25;
inline constexpr qint32 kConvFullKanaSymbol = 26;
inline constexpr qint32 kConvFullKatakana = 27;
inline constexpr qint32 kConvHiragana = 28;

class CConvManeger : public DataFileSection {
public:
    static constexpr int kMaxPairs = 10;
    static constexpr qsizetype kMaxTextLength = 80;
    static constexpr int kFreeConvCommand = 32888;

    qint32 pairCount = 0;
    std::array<ConvItem, kMaxPairs> before;
    std::array<ConvItem, kMaxPairs> after;
    qint32 newDocument = 1;
    qint32 escapeSequence = 0;  // the [Settings] EnableEscapeSequence the table was made with

    // The class names as the dialog lists them and an item is typed, and the class of a name
    // (0 for none).
    static QString ClassName(qint32 code);
    static qint32 ClassOfName(QStringView name);
    // The codes in the order of the dialog's list.
    static const std::array<qint32, 15>& ListOrder();
    // A literal may become only a literal; a class only the classes its row allows.
    static bool IsAllowedPair(qint32 from, qint32 to);

    // The block: count, new-document flag, the pairs, and (withEscape) the escape-sequence word.
    QByteArray Block(bool withEscape) const;
    // Takes a block the measure accepts; false (and the table unchanged) for any other.
    bool LoadBlock(QByteArrayView block);

    // The text converted by every pair in order.
    QString Apply(QStringView text) const;

    qsizetype Write(DataFileWriter& out) override;
    qsizetype Read(QByteArrayView data) override;
    qsizetype Measure(QByteArrayView data) const override;
};

CConvManeger& TheConvManeger();
// Puts the program's table in charge of its block of the second data file.
void InstallConversionTableSection();

// The 42 arguments of "ConvFreely" from a stored block: the two flags, then always ten pairs;
// empty when the block is refused.
QString FreeConvToMacroText(QByteArrayView block);
