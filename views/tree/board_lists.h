#pragma once
// The web-board accounts' board lists, as the folder tree orders board folders by them. The board
// list's own store installs the source; until then no account has boards to order by.

#include <QString>
#include <QStringList>

class BoardListSource {
public:
    virtual ~BoardListSource() = default;
    // The names of the account's boards in list order (at most kMaxTreeBoards used); empty: none.
    virtual QStringList LoadBoardList(int account)
    {
        (void)account;
        return {};
    }
};

// The tree orders by this many boards of a list at most.
inline constexpr int kMaxTreeBoards = 100;

// Returns the previous one; null restores the default.
BoardListSource* SetBoardListSource(BoardListSource* source);
BoardListSource& BoardLists();

// The board's position in the list (names compared without case), -1 when it is not there.
int FindBoardRecord(const QString& name, const QStringList& boards);
