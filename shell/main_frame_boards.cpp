// The frame's board commands (the tree's "この掲示板から" menu) and its board receive steps. They
// reach the board subsystem through the board queries and the board receiver; until that subsystem
// installs them the commands stay disabled and beep when run, and a board receive fails.

#include "shell/board_services.h"
#include "shell/main_frame.h"

#include "foundation/desktop_opening.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/text_viewer.h"
#include "platform/seam.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "shell/receive_services.h"
#include "transport/com_info.h"

#include <QFileInfo>
#include <QUrl>

namespace {

platform::Seam<BoardListQueries> boardQueriesSeam{"BoardListQueries"};
platform::Seam<BoardReceiver> boardReceiverSeam{"BoardReceiver"};

bool IsBoardAccount(int accountIndex)
{
    return (FrameAccountFlags(accountIndex) & kFlagWebBoard) != 0;
}

// The board the tree's current folder stands for; empty when no folder is selected.
QString SelectedBoard()
{
    const std::optional<QString> folder = InstalledMailCommandTargets().TreeSelectedFolderPath();
    return folder && !folder->isEmpty() ? QFileInfo(*folder).completeBaseName() : QString();
}

int NothingReceived(int* newMailCount)
{
    if (newMailCount)
        *newMailCount = 0;
    return 0;
}

}  // namespace

BoardListQueries* SetBoardListQueries(BoardListQueries* queries)
{
    return boardQueriesSeam.Set(queries);
}

BoardListQueries* InstalledBoardListQueries()
{
    return boardQueriesSeam.Installed();
}

BoardReceiver* SetBoardReceiver(BoardReceiver* receiver)
{
    return boardReceiverSeam.Set(receiver);
}

BoardReceiver* InstalledBoardReceiver()
{
    return boardReceiverSeam.Installed();
}

bool IsBrowsableBoardAddress(const QString& address)
{
    // Only a web address goes to the browser: "httpx:" or a file path must not reach the opener.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

int ReceiveServices::ReceiveBoardAccount(CComInfo* job, int partOfTour, int* newMailCount)
{
    if (CMainFrame* frame = TheMainFrame())
        return frame->ReceiveBoardAccountStep(job, partOfTour, newMailCount);
    return NothingReceived(newMailCount);
}

bool CMainFrame::IsBoardCommand(int id)
{
    return id == ID_RECEIVE_BOARD || id == ID_OPEN_BOARD_IN_BROWSER || id == ID_EDIT_BOARD_DEFINITION
           || id == ID_OPEN_BOARD_DEFINITION;
}

bool CMainFrame::OnUpdateBoardCommand(int id) const
{
    if (!IsBoardCommand(id) || !InstalledBoardListQueries() || !IsBoardAccount(FrameCurrentAccount())
        || !InstalledMailCommandTargets().TreeSelectedFolderPath())
        return false;
    return id != ID_RECEIVE_BOARD || (InstalledBoardReceiver() && IsBusy(0) == 0);
}

bool CMainFrame::OnBoardCommand(int id)
{
    if (!IsBoardCommand(id))
        return false;
    RecordFrameCommand(id);
    BoardListQueries* queries = InstalledBoardListQueries();
    const int account = FrameCurrentAccount();
    const QString board = SelectedBoard();
    if (!OnUpdateBoardCommand(id) || board.isEmpty()) {
        Beep();
        return true;
    }
    switch (id) {
    case ID_RECEIVE_BOARD: {
        if (!queries->IsBoardInAccountList(account, board)) {
            MessageBoxByStringId(BoardNotInGroupStringId, MB_OK | MB_ICONINFORMATION, board);
            break;
        }
        FrameServices* services = InstalledFrameServices();
        std::unique_ptr<CComInfo> job = services ? services->NewAccountInfo(account) : nullptr;
        if (!job)
            break;
        services->ResetMailManager();
        InstalledBoardReceiver()->ReceiveBoardAccount(job.get(), board);
        break;
    }
    case ID_OPEN_BOARD_IN_BROWSER: {
        const QString address = queries->GetBoardBrowseUrl(account, board).trimmed();
        if (address.isEmpty())
            MessageBoxByStringId(BoardNotInGroupStringId, MB_OK | MB_ICONINFORMATION, board);
        else if (!IsBrowsableBoardAddress(address))
            Beep();
        else
            OpenLinkTarget(address);
        break;
    }
    case ID_EDIT_BOARD_DEFINITION:
    case ID_OPEN_BOARD_DEFINITION: {
        const QString path = queries->GetBoardDefinitionPath(account, board);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            Beep();
        else if (id == ID_EDIT_BOARD_DEFINITION)
            OpenWithTextViewer(path);
        else
            InstalledMailCommandTargets().OpenFileAsComposer(path);
        break;
    }
    default:
        break;
    }
    return true;
}

int CMainFrame::ReceiveBoardAccountStep(CComInfo* job, int partOfTour, int* newMailCount)
{
    // The board receiver stores what it fetched itself; the tour counts no new mail from it.
    (void)partOfTour;
    NothingReceived(newMailCount);
    BoardReceiver* receiver = InstalledBoardReceiver();
    return receiver && job ? receiver->ReceiveBoardAccount(job, QString()) : 0;
}

int CMainFrame::ReceiveBoardAccountNow(CComInfo* job, int partOfTour, int* newMailCount)
{
    return ReceiveBoardAccountStep(job, partOfTour, newMailCount);
}
