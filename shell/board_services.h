#pragma once
// What the frame's board commands and board receives reach of the board subsystem: the board
// list's lookups and the board receive. The board subsystem installs both; until it does, no board
// can be read: the board commands stay disabled and beep, and a board account's receive fails with
// nothing received.

#include <QString>

class CComInfo;

class BoardListQueries {
public:
    virtual ~BoardListQueries() = default;
    virtual bool IsBoardInAccountList(int accountIndex, const QString& board) = 0;
    // The address that opens the board in a browser; empty when the board has none.
    virtual QString GetBoardBrowseUrl(int accountIndex, const QString& board) = 0;
    // The board's definition (.bbx) file; empty for boards without one.
    virtual QString GetBoardDefinitionPath(int accountIndex, const QString& board) = 0;
};
// Null uninstalls; returns the previous queries. Installed: the installed ones or null.
BoardListQueries* SetBoardListQueries(BoardListQueries* queries);
BoardListQueries* InstalledBoardListQueries();

class BoardReceiver {
public:
    virtual ~BoardReceiver() = default;
    // The account's boards (board empty: every board of its list); 1 on success, 0 on failure,
    // which was already reported to the user.
    virtual int ReceiveBoardAccount(CComInfo* job, const QString& board) = 0;
};
// Whether a board's browse address may go to the browser: an http or https address with a host.
bool IsBrowsableBoardAddress(const QString& address);

BoardReceiver* SetBoardReceiver(BoardReceiver* receiver);
BoardReceiver* InstalledBoardReceiver();
