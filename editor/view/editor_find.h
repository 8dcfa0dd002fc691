#pragma once
// The editor's find state, shared by every editing window (one for the program), and the numbers
// of the find, replace and mark commands.

#include <QByteArray>
#include <QString>

#include <cstdint>

// The longest find or replace text, in UTF-16 units; a longer one counts as empty.
inline constexpr qsizetype FindTextMaxUnits = 80;
// Line marks and marked strings stop at this many; marking all matches stops at as many hits.
inline constexpr int MarkAllLimit = 100;
// The regular-expression and keyword engines wrap around within this many units of the old start.
inline constexpr std::uint32_t WrapReachUnits = 80;

inline constexpr int FindDialogCommand = 57636;
inline constexpr int ReplaceDialogCommand = 57641;
inline constexpr int LineMarkToggleCommand = 32768;
inline constexpr int LineMarkNextCommand = 32769;
inline constexpr int LineMarkPreviousCommand = 32770;
inline constexpr int LineMarkClearAllCommand = 32771;
inline constexpr int MarkedStringToggleCommand = 32772;
inline constexpr int MarkedStringNextCommand = 32773;
inline constexpr int MarkedStringPreviousCommand = 32774;
inline constexpr int MarkedStringClearAllCommand = 32775;

inline constexpr char16_t ReplacedCountText[] = u"%1 回置換しました。";
inline constexpr char16_t ReplaceCaption[] = u"文字列の置換";
inline constexpr char16_t ReplaceCaptionEnglish[] = u"Replace";
inline constexpr char16_t StopReplaceQuestion[] = u"中止しますか？";

struct EditorFindState {
    QString findText;     // at most FindTextMaxUnits
    QString replaceText;  // at most FindTextMaxUnits
    bool forward = true;
    bool matchCase = false;
    // 1 after a hit was shown, 0 after a failed search; the macro language's conditions read it.
    int found = 0;
};
EditorFindState& TheEditorFindState();

// The data of the macro record of a find or replace dialog notice: the six notice and option
// words, both texts with their NUL, then the seven option words that a replay may lack.
struct FindReplaceRecord {
    bool findNext = false;
    bool dialogEnding = false;
    bool replaceOne = false;
    bool replaceAll = false;
    bool matchCase = false;
    bool down = true;
    QString findText;
    QString replaceText;
    bool widthsDistinct = true;
    bool regularExpression = false;
    bool escapeSequences = false;
    bool wholeWord = false;
    bool wrapAround = true;
    bool findInFolder = true;
    bool keywordExpression = false;
};
QByteArray FindReplaceRecordData(const FindReplaceRecord& record);
// The data of the record of find next or previous from a tool bar: the typed text with its NUL.
QByteArray FindNextRecordData(const QString& typed);
