#pragma once
// The commands that set a mode exactly (on, off) or put it aside and bring it back, rather than
// toggle it, so that a key, a button or a macro leaves the program in a known state. The saved
// copies live in memory only and are lost at exit.

#include <QtGlobal>

#include <array>

// The find conditions in their saved order: match case, WholeWord, EnableEscapeSequence,
// FindInFolder, the find engine's option word, its second option, MultiText, FindRound.
inline constexpr int kSavedFindValues = 8;
// The query conditions: the find conditions, then FindPlace, FindArea, QRSavePos, EnQuerySDate,
// QueryStartDate (two words), EnQueryEDate, QueryEndDate (two words), QueryUnread, QueryRead,
// EnQueryMark, QueryMarkIndex.
inline constexpr int kSavedQueryValues = 21;
using FindConditions = std::array<qint64, kSavedFindValues>;
using QueryConditions = std::array<qint64, kSavedQueryValues>;

struct SavedModes {
    int autoWrap = 0;
    int mailEdit = 0;
    int headerEdit = 0;
    int threadEdit = 0;
    // FindInFolder, the engine's second option and FindRound start on, as their settings do.
    FindConditions find{0, 0, 0, 1, 0, 1, 0, 1};
    QueryConditions query{0, 0, 0, 1, 0, 1, 0, 1};
};
// The program's one set of saved copies.
SavedModes& TheSavedModes();

FindConditions CurrentFindConditions();
void SetFindConditions(const FindConditions& values);
QueryConditions CurrentQueryConditions();
void SetQueryConditions(const QueryConditions& values);

// The mode-switch commands.
enum ModeCommand : int {
    ID_TOGGLE_EXT_BAR = 34397,
    ID_HTML_SENDING_ON = 34434,
    ID_HTML_SENDING_OFF = 34435,
    ID_HTML_SENDING_TOGGLE = 34436,
    ID_SAVE_AUTO_WRAP = 34464,
    ID_RESTORE_AUTO_WRAP = 34465,
    ID_AUTO_WRAP_ON = 34466,
    ID_AUTO_WRAP_OFF = 34467,
    ID_SAVE_FIND_CONDITIONS = 34468,
    ID_RESTORE_FIND_CONDITIONS = 34469,
    ID_SAVE_QUERY_CONDITIONS = 34470,
    ID_RESTORE_QUERY_CONDITIONS = 34471,
    ID_TOGGLE_PGP_MIME = 34482,
    ID_SAVE_THREAD_EDIT = 34678,
    ID_RESTORE_THREAD_EDIT = 34679,
    ID_TOGGLE_COLLECT_LOG = 35273,
    ID_PERIODIC_RECEIVE_ON = 34274,
    ID_PERIODIC_RECEIVE_OFF = 34275,
    ID_DIALUP_ON = 34276,
    ID_DIALUP_OFF = 34277,
    ID_AUTO_DISCONNECT_ON = 34278,
    ID_AUTO_DISCONNECT_OFF = 34279,
    ID_THREAD_EDIT_TOGGLE = 34375,
    ID_MAIL_EDIT_ON = 34472,
    ID_MAIL_EDIT_OFF = 34473,
    ID_SAVE_MAIL_HEADER_EDIT = 34476,
    ID_RESTORE_MAIL_HEADER_EDIT = 34477,
    ID_MAIL_HEADER_EDIT_ON = 34478,
    ID_MAIL_HEADER_EDIT_OFF = 34479,
};
bool IsModeCommand(int id);
// Whether the administrator fixes what the command changes for the current account: such a
// command answers with message 207 and changes nothing.
bool IsModeCommandLocked(int id);
