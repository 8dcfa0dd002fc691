// The list's two counters in the frame's status bar: the unread count, and the focused row's
// position with the row total (beside it the marked count), each centred in its pane by leading
// blanks.

#include "views/list/reg_list.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/store_received.h"
#include "resources/string_ids.h"
#include "shell/main_frame.h"

using namespace Qt::StringLiterals;

namespace {

// The frame's panes the counters go into.
constexpr int kMarkedCountPane = OverwritePaneId;
constexpr int kUnreadCountPane = ReadOnlyPaneId;
constexpr int kPositionPane = MacroPaneId;

// The marked count is shown when DispMarkCount is not 0; any value other than 1 puts "!" before
// a short count.
constexpr int kPlainMarkCount = 1;

// Blanks in front of a text shorter than shortBelow: (width - length) / 2 of them.
QString Centred(const QString& text, int shortBelow, int width)
{
    if (text.size() >= shortBelow)
        return text;
    return QString(qsizetype((width - text.size()) / 2), u' ') + text;
}

// Set at once while jobs run on the interface thread; otherwise through the frame's queue, in
// the order of the other texts posted to it.
void ShowInFramePane(int paneId, const QString& text)
{
    CMainFrame* frame = TheMainFrame();
    if (frame == nullptr)
        return;
    if (WorkerThreadSwitch.load() == 0)
        frame->SetPaneTextNow(paneId, text);
    else
        frame->PostPaneText(paneId, text);
}

bool IsCurrentWaitingFolder(const QString& folder)
{
    const QString account = GetAccountFolderPath(ActiveAccountIndex);
    return !account.isEmpty() && !folder.isEmpty()
           && folder.compare(account + u"送信/待ち.ctx"_s, Qt::CaseInsensitive) == 0;
}

}  // namespace

void CRegList::UpdateUnreadCountDisplay(bool alsoTree)
{
    ShowInFramePane(kUnreadCountPane, Centred(QString::number(unreadCount_), 4, 5));
    if (alsoTree)
        UpdateTreeUnreadMark(folderPath_);
}

void CRegList::UpdatePositionDisplay()
{
    const int total = ThreadViewFlag != 0 ? shownRowCount_ : rowCount_;
    const QModelIndex focused = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    QString position = QString::number(total);
    if (focused.isValid() && focused.row() < rowCount_)
        position = QString::number(focused.row() + 1) + u'/' + position;
    ShowInFramePane(kPositionPane, Centred(position, 11, 12));
    if (IsCurrentWaitingFolder(folderPath_))
        WaitingMessageCount = total;
    if (DispMarkCount != 0) {
        QString marked = QString::number(markedCount_);
        if (DispMarkCount != kPlainMarkCount && marked.size() < 4)
            marked.prepend(u'!');
        if (!marked.isEmpty() && marked.size() <= 3)
            marked = Centred(marked, 4, 5);
        ShowInFramePane(kMarkedCountPane, marked);
    }
}

void CRegList::UpdateTreeUnreadMark(const QString& folder)
{
    ListNeighbours& neighbours = Neighbours();
    if (neighbours.TreeExists())
        neighbours.UpdateUnreadMark(folder);
}
