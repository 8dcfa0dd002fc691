#pragma once
// The program's small library of plain string searches over UTF-16 text (and one twin over byte
// text), called from the HTML scanners of the mail manager, the web services, the editor's find,
// the regular-expression engine and the quick search. Nothing here changes the text it reads.
//
// Without regard to case folds only the 26 ASCII capitals onto their small forms; full-width and
// accented letters compare exactly.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class CFindReplaceManeger {
public:
    virtual ~CFindReplaceManeger() = default;

    // 0 when the first n units are equal (and when n is 0); else -1 or +1 by the first differing
    // unit compared as unsigned 16-bit numbers (a's unit smaller: -1).
    static int CompareWideCharsN(const QChar* a, const QChar* b, qsizetype n);

    // The first (firstMatch) or last match of the pattern that starts in [start, end); nullptr when
    // none. A candidate is compared over the pattern's whole length from its start, so units after
    // end are read, up to textEnd (nullptr: end; before end, it ends the starts too); a unit at or
    // past textEnd reads as NUL, so a match never runs past textEnd. trailingBlank: a pattern of 2 or more units whose
    // last unit is a blank accepts any unit up to U+0020 (or the text's end) in that place. An empty pattern finds
    // nothing.
    static const QChar* SearchWideText(const QChar* start, const QChar* end, QStringView pattern, bool firstMatch,
                                       bool matchCase, bool trailingBlank, const QChar* textEnd = nullptr);
    // The same over Shift_JIS bytes; a double-byte character compares as one character, folded
    // with its case partner (the full-width capitals) when matchCase is off.
    static const char* SearchByteText(const char* start, const char* end, QByteArrayView pattern, bool firstMatch,
                                      bool matchCase, bool trailingBlank, const char* textEnd = nullptr);

    // Just after the first ">" in [start, end), or end when there is none.
    static const QChar* SkipPastFirstGreaterThan(const QChar* start, const QChar* end);

    // The value of the named attribute of the HTML tag that begins at tagStart (searched up to the
    // text end set below), or an empty string; *valuePosition gets the value's first unit, or
    // nullptr.
    QString GetHtmlTagAttributeValue(const QChar* tagStart, QStringView attributeName,
                                     const QChar** valuePosition) const;

    // One past the last unit of the text that GetHtmlTagAttributeValue reads; its caller sets it.
    const QChar* textEnd = nullptr;
};

// The program's one instance.
extern CFindReplaceManeger FindReplaceManeger;
