#pragma once
// The query dialog's values as the macro recorder keeps them: the little-endian block that
// command 33734 records (78 + 2n bytes for a text of n characters; the short form of 38 + 2n
// bytes without dates and limits is read too), and the 18 arguments of the "DoQuery" statement.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

struct QuerySettingsBlock {
    int matchCase = 0;
    int widthsDistinct = 0;
    int regularExpression = 0;
    int escapeSequence = 0;
    int range = 0;
    int place = 0;
    int andOr = 0;
    int wholeWord = 0;
    int keepPosition = 0;
    QString text;
    qint64 startDate = 0;  // local midnight of the chosen day
    qint64 endDate = 0;
    int startOn = 0;
    int endOn = 0;
    int unreadOnly = 0;
    int readOnly = 0;
    int markOn = 0;
    int markIndex = -1;  // 0..7 marks 1..8, 8 any mark, -1 none

    friend bool operator==(const QuerySettingsBlock&, const QuerySettingsBlock&) = default;
};

// Sizes of the block's parts.
inline constexpr qsizetype kQueryBlockHeadBytes = 36;
inline constexpr qsizetype kQueryBlockTailBytes = 40;
// The "DoQuery" statement's argument count, and its mark argument for any mark.
inline constexpr int kDoQueryArgumentCount = 18;
inline constexpr int kDoQueryAnyMark = 100;

QByteArray MakeQuerySettingsBlock(const QuerySettingsBlock& settings);
// The settings of a block of either form; false (out untouched) for any other size, a text
// without its terminator or a block cut short. The short form takes now for both dates.
bool ReadQuerySettingsBlock(QByteArrayView block, qint64 now, QuerySettingsBlock* out);

// The statement's argument text of a recorded block ("TRUE , FALSE , ..."); empty when the block
// is refused. The text is cut to 80 characters.
QString QuerySettingsToMacroText(QByteArrayView block);
// The settings of the statement's arguments (quotes already taken off the texts); false unless
// there are exactly 18.
bool QuerySettingsFromMacroArguments(const QStringList& arguments, QuerySettingsBlock* out);
