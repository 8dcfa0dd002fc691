#pragma once
// One text matched against one pattern under a set of find options that the caller passes in:
// the engine choice shared by the editor's find, the quick search, the sorting rules, the server
// filter and the query. The options travel with each call, so a rule matched on a worker thread
// and a search the user runs never see each other's options.

#include <QStringView>

struct SearchPause;

struct FindOptions {
    bool matchCase = false;          // ASCII letters compare with regard to case
    bool widthsDistinct = true;      // off: full-width and half-width forms compare equal
    bool regularExpression = false;  // the pattern is a regular expression
    bool wholeWord = false;          // plain search accepts whole words only
    bool multiText = false;          // plain search reads the pattern as an "and"/"or" keyword expression
};

// The position of the first (forward) or last match of the pattern in the text, or nullptr.
// Engine: the regular-expression engine when regularExpression is on or widths are alike (with
// the flag off it searches literally, folding width and case); else the keyword expression with
// multiText; else the plain search with the case rule and, with wholeWord, whole words only.
// *matchLength gets the match's length; *wholeValue is set when the match covers the whole text.
// With a pause the plain search may stop part way to let its caller look at the user's input
// (SearchPause, foundation/keyword_search.h); the other engines never pause.
const QChar* FindWithOptions(QStringView text, QStringView pattern, const FindOptions& options, bool forward,
                             qsizetype* matchLength = nullptr, bool* wholeValue = nullptr,
                             SearchPause* pause = nullptr);
