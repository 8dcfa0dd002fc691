/*
 * Turns a zero-based line and column into zero-padded, one-based decimal strings, widening to 64
 * bits before adding 1 so that the largest value cannot wrap to 0.
 */
#include "editor/view/caret_position_texts.h"

namespace {

constexpr int kLineDigits = 5;
constexpr int kColumnPaneDigits = 3;

}  // namespace

PositionPaneTexts FormatPositionPanes(std::uint32_t line, std::uint32_t column)
{
    PositionPaneTexts texts;
    texts.line = QString::number(std::uint64_t(line) + 1).rightJustified(kLineDigits, u'0');
    const QString digits = QString::number(std::uint64_t(column) + 1).rightJustified(kColumnPaneDigits, u'0');
    if (digits.size() <= kColumnPaneDigits) {
        texts.columnHigh = digits;
        texts.columnLow = QStringLiteral(" ");
    } else {
        // Column 1233 gives the digits 1234: low 234, high 001. Digits above the sixth are
        // dropped.
        texts.columnLow = digits.right(kColumnPaneDigits);
        texts.columnHigh
            = digits.chopped(kColumnPaneDigits).right(kColumnPaneDigits).rightJustified(kColumnPaneDigits, u'0');
    }
    return texts;
}
