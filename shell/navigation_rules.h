#pragma once
// The rules of the frame's jumps between messages, without windows: the order in which the open
// folder's list, the other folders of the current account and the other accounts are searched,
// when the search wraps, and when it is refused; the texts of joined messages and of the new-mail
// position. The searching itself is the list's and the tree's, reached through a JumpSearcher.

#include <QString>

// The scopes of a jump (UnreadJumpType, MarkJumpType, MessageIdJumpType).
inline constexpr int kJumpScopeFolder = 0;
inline constexpr int kJumpScopeAccount = 1;
inline constexpr int kJumpScopeAllAccounts = 2;

// A selected Id shorter than this is no Id to jump to.
inline constexpr int kMinJumpIdLength = 3;
// The printing form of a join refuses more messages than this.
inline constexpr int kMaxPrintedJoinCount = 200;

// One jump's searches, for one criterion (unread, a mark, an Id, a reference) in one direction.
class JumpSearcher {
public:
    virtual ~JumpSearcher() = default;
    // The open folder's list: the next match after the focused message, or from the first (last
    // for backward) with fromEdge; true when a message was selected.
    virtual bool SelectInList(bool fromEdge) = 0;
    // The current account's next folder after the selected one (from the first with fromEdge)
    // that holds a match; empty when none.
    virtual QString FindFolder(bool fromEdge) = 0;
    // The next used account after the current one that holds a match (the Id forms from account
    // 0 with fromStart); -1 when none. Accounts do not wrap.
    virtual int FindAccount(bool fromStart) = 0;
    // Selects the folder and shows its list; false when it cannot be selected.
    virtual bool SelectFolder(const QString& path) = 0;
    virtual bool SelectAccountRoot(int account) = 0;
    // Esc was held during the last Id search (the flag is cleared when read).
    virtual bool TakeSearchCancel() { return false; }
};

// The settings and state a jump reads, taken at the start of the command.
struct JumpSettings {
    int jumpRound = 0;
    int enUnreadRound = 0;
    int enJumpUnreadOnCom = 0;
    int acForTourReceiving = 0;
    int acForTourSending = 0;
    int acForTimerReceiving = 0;
    int communicating = 0;
};
JumpSettings CurrentJumpSettings();

enum class JumpOutcome {
    Selected,   // a message was selected
    Refused,    // nothing found or refused: beep
    Silent,     // nothing found, and no beep
    Cancelled,  // Esc ended the Id search: the key press is dropped, no beep
};

// The unread jump. wrapFlag: the Space-reading jump, which may wrap within the folder first.
JumpOutcome RunUnreadJump(JumpSearcher& searcher, int scope, bool wrapFlag, const JumpSettings& settings);
JumpOutcome RunMarkJump(JumpSearcher& searcher, int scope, const JumpSettings& settings);
// The four Id jumps (the backward ones with fromStart false).
JumpOutcome RunIdJump(JumpSearcher& searcher, int scope, bool fromStart, const JumpSettings& settings);

// The Id the reading view's selection names: line breaks and blanks around it dropped, "<" and
// ">" added when missing; empty when fewer than kMinJumpIdLength characters are selected.
QString MakeJumpId(const QString& selection);

// The join separator with "$c" as the running number, "$t" as the total and "$n" as CR LF,
// without regard to case.
QString ExpandCombiSeparator(const QString& separator, int number, int total);
// Appends message number of total to the joined text: the separator follows every message, the
// last one too.
void AppendJoinedMessage(QString* joined, const QString& viewText, int number, int total, const QString& separator);
// The printing form: a form feed between the messages.
void AppendPrintedMessage(QString* joined, const QString& viewText, int number, int total);

// Status pane 0 after a new-mail jump: "新着 " + position + "/" + count.
QString NewMailPositionText(int position, int count);
