// The client object, its selection and the global instance.

#include "transport/pop3_client.h"

#include "transport/ay_socket.h"
#include "transport/worker_threads.h"

// Holds the select-and-receive choices and creates the shared client that has them. The
// constructor alone sizes the entry vector; an empty one means no selection, so reads give 0 and
// writes are dropped.
CPop3Maneger::CPop3Maneger(bool withSelection)
{
    if (withSelection)
        selection_.resize(kMaxListedMessages);
}

// Defined here because unique_ptr needs the complete CAySocket, which the header only
// forward-declares.
CPop3Maneger::~CPop3Maneger() = default;

void CPop3Maneger::SetSelectionCount(int count)
{
    // 12000 becomes 11000 and -1 becomes 0, so loops up to the count stay inside the vector.
    selectionCount_ = HasSelection() ? qBound(0, count, kMaxListedMessages) : 0;
}

int CPop3Maneger::SelectionAction(int index) const
{
    if (index < 0 || index >= int(selection_.size()))
        return kActionNone;
    return selection_[size_t(index)].action;
}

void CPop3Maneger::SetSelectionAction(int index, int action)
{
    if (index >= 0 && index < int(selection_.size()))
        selection_[size_t(index)].action = quint8(action);
}

int CPop3Maneger::SelectionSize(int index) const
{
    if (index < 0 || index >= int(selection_.size()))
        return 0;
    return selection_[size_t(index)].size;
}

void CPop3Maneger::SetSelectionSize(int index, int size)
{
    if (index >= 0 && index < int(selection_.size()))
        selection_[size_t(index)].size = size;
}

void CPop3Maneger::ClearSelection()
{
    // Entries are reset in place: emptying the vector would make HasSelection false for good.
    for (Pop3SelectionEntry& entry : selection_)
        entry = Pop3SelectionEntry{};
    selectionCount_ = 0;
    keptSocket_.reset();
}

namespace {

int GlobalSelectionCount()
{
    return ThePop3Manager().SelectionCount();
}

}  // namespace

CPop3Maneger& ThePop3Manager()
{
    static CPop3Maneger* const instance = [] {
        auto* client = new CPop3Maneger(true);  // lives until exit: sockets may outlive statics
        // The query calls ThePop3Manager itself, so it must not run before this initializer
        // returns.
        SetPop3SelectionCountQuery(&GlobalSelectionCount);
        return client;
    }();
    return *instance;
}
