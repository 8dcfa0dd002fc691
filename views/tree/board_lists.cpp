/*
 * Keeps the replaceable source of board lists and finds names in a list's first 100 entries, so a
 * board at index 100 or later counts as absent.
 */
#include "views/tree/board_lists.h"

#include "platform/seam.h"
#include "views/tree/folder_jump_search.h"

namespace {

BoardListSource defaultBoardLists;
platform::Seam<BoardListSource> boardListSeam{"BoardListSource", &defaultBoardLists};

}  // namespace

BoardListSource* SetBoardListSource(BoardListSource* source)
{
    return boardListSeam.Set(source);
}

BoardListSource& BoardLists()
{
    return *boardListSeam.Get();
}

int FindBoardRecord(const QString& name, const QStringList& boards)
{
    return FindNameInList(name, boards.mid(0, kMaxTreeBoards));
}
