/*
 * Turns the dialog's answers into stored search settings and a request, then lets a QuickSearch
 * object work in small steps that report back through this class. OnQuickFind sets
 * QuickFindRunningFlag, QuickFind prepares the result document, the optional progress window, the
 * run, the event filter and the timer, and StepOnce drives the run until it has no more to do.
 * Stopping is cooperative: the Esc key and the progress window only set stop_, which the run reads
 * through StopRequested. SearchEnded takes down the timer, filter and progress window, while
 * StepOnce releases the run and clears the flag.
 */
#include "app/quick_search_command.h"

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/find_boxes.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/gf_state_dialog.h"
#include "rules/search/quick_find_dialog.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "views/list/reg_list.h"
#include "views/message/update_hints.h"

#include <QCoreApplication>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

// The code decisions the engine knows; another value is taken as "as stored".
constexpr int kHighestCodeDecision = 3;
constexpr int kCodeDecisionAsStored = 1;

// Becomes null by itself when the frame deletes its child command, so TheQuickSearchCommand then
// makes a new one for the next frame.
QPointer<QuickSearchCommand> installedCommand;

}  // namespace

int QuickFindRunningFlag = 0;

QuickSearchCommand::QuickSearchCommand(CTesmoApp& app) : QObject(app.mainFrame.get()), app_(app)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { StepOnce(); });
}

// The flag is global and outlives this object, so it is cleared here; otherwise a frame closed
// during a run would leave the next frame's command refused.
QuickSearchCommand::~QuickSearchCommand()
{
    timer_.stop();
    QuickFindRunningFlag = 0;
    QCoreApplication::instance()->removeEventFilter(this);
    delete progress_.data();
}

void QuickSearchCommand::OnQuickFind()
{
    if (IsRunning()) {
        platform::RefusalBeep();
        return;
    }
    if (IsBusy(0) || SendJobFlag != 0 || ReceiveJobFlag != 0) {
        MessageBoxByStringId(NotWhileCommunicatingStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    // The dialog is modal: the flag keeps a macro's or a key's second command out meanwhile, and
    // stays set while the run steps on its timer.
    QuickFindRunningFlag = 1;
    // True means the timer now drives the run, and StepOnce clears the flag when it ends; on false
    // nothing runs, so it is cleared at once.
    if (!QuickFind())
        QuickFindRunningFlag = 0;
}

bool QuickSearchCommand::QuickFind()
{
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    CQuickFindDialog dialog(app_.mainFrame.get());
    dialog.m_matchCase = engine.matchCase;
    dialog.m_widthsDistinct = engine.widthsDistinct;
    dialog.m_regularExpression = engine.regularExpression;
    dialog.m_escapeSequence = EnableEscapeSequence;
    dialog.m_andOr = MultiText;
    dialog.m_wholeWord = WholeWord;
    dialog.m_target = QuickFindTarget;
    dialog.m_showResult = DispQuickFindResult;
    dialog.m_history = engine.searchHistory;
    // Cancel or an empty text returns before anything is written back, so the stored options stay
    // as they were.
    if (platform::RunModalDialog(u"CQuickFindDialog"_s, [&dialog] { return dialog.DoModal(); }) != platform::IDOK
        || dialog.m_searchText.isEmpty())
        return false;

    engine.matchCase = dialog.m_matchCase;
    engine.widthsDistinct = dialog.m_widthsDistinct;
    engine.regularExpression = quint16(dialog.m_regularExpression);
    EnableEscapeSequence = dialog.m_escapeSequence;
    MultiText = dialog.m_andOr;
    WholeWord = dialog.m_wholeWord;
    QuickFindTarget = dialog.m_target;
    DispQuickFindResult = dialog.m_showResult;
    engine.AddSearchHistory(dialog.m_searchText);
    // Only 0 to 3 pass; a stored 7 or -1, for instance, becomes 1 before the run starts.
    if (GlobalFindCodeDecision < 0 || GlobalFindCodeDecision > kHighestCodeDecision)
        GlobalFindCodeDecision = kCodeDecisionAsStored;

    QuickFindPlaces places;
    if (app_.mailWindow && app_.mailWindow->List())
        places.listFolder = app_.mailWindow->List()->GetFolderPath();
    places.accountFolder = TheAccountManager().GetAccountFolderPathChecked(CurrentAccountIndex, true);
    QuickSearch::Request request;
    request.target = QuickFindTarget;
    request.pattern = MakeQuickFindTargetPath(QuickFindTarget, places);
    request.subFolders = IsSubFolderTarget(QuickFindTarget);
    request.text = QuickSearchText(engine);
    request.showSummary = DispQuickFindResult != 0;
    engine.AddPathHistory(request.pattern);
    engine.searchSubFolders = request.subFolders ? 1 : 0;
    TheFindBoxes().RefillFindCombo();

    result_ = TheAppCommandNeighbours().OpenComposition({});
    if (!result_) {
        platform::RefusalBeep();
        return false;
    }
    result_->ReloadEditorSettings(kQuickFindResultWrapColumn, true);
    result_->ActivateViewFrame();
    result_->SetModifiedFlag(false);

    // The command object is reused for later searches, so a stop left from the last run must be
    // cleared or StopRequested would report it to the new one.
    stop_ = false;
    hits_ = 0;
    fileName_.clear();
    if (DispQuickFinding) {
        auto* progress = new CGFStateDialog(app_.mainFrame.get());
        connect(progress, &QDialog::rejected, this, [this] { stop_ = true; });
        progress->show();
        if (QWidget* frame = app_.mainFrame.get())
            progress->move(frame->geometry().center() - progress->rect().center());
        progress_ = progress;
    }
    run_ = std::make_unique<QuickSearch>(engine, *this, request);
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
    return true;
}

void QuickSearchCommand::StepOnce()
{
    // The summary box at the end runs its own event loop; the timer is stopped before it.
    if (stepping_ || !run_)
        return;
    stepping_ = true;
    const bool more = run_->Step();
    stepping_ = false;
    if (!more) {
        timer_.stop();
        // Released only after Step has returned, since the run calls back into this object and
        // must not be destroyed inside its own call.
        run_.reset();
        QuickFindRunningFlag = 0;
    }
}

// result_ is a plain pointer that closing the window does not clear, so the template's ownership
// is asked before the document is used again.
bool QuickSearchCommand::ResultDocumentOpen() const
{
    // Without the template (a test's documents) the document lives as long as the run.
    CompositionTemplate* compositions = TheCompositionTemplate();
    return result_ && (!compositions || compositions->Owns(*result_));
}

void QuickSearchCommand::AppendResultLine(const QString& line)
{
    ++hits_;
    // The user may have closed the window meanwhile; the search goes on without it.
    if (ResultDocumentOpen())
        result_->UpdateAllViews(UpdateHintAppendText, reinterpret_cast<quintptr>(line.utf16()));
}

void QuickSearchCommand::CloseResultDocument()
{
    if (ResultDocumentOpen())
        result_->OnCloseDocument();
    result_ = nullptr;
}

void QuickSearchCommand::ShowStatus()
{
    if (app_.mainFrame)
        app_.mainFrame->SetStatusMessageNow(u"検索中 "_s + fileName_, -1);
}

void QuickSearchCommand::ShowSearchingFile(const QString& fileName)
{
    fileName_ = fileName;
    if (progress_)
        progress_->SetSearchingText(fileName);
    else
        ShowStatus();
}

// Without a progress window the status bar is refreshed only when DispQuickFinding is off; it
// repeats the file name, not the count. With the setting on and the window gone, nothing is shown.
void QuickSearchCommand::ShowFoundCount(int hits)
{
    if (progress_)
        progress_->SetFoundCount(hits);
    else if (!DispQuickFinding)
        ShowStatus();
}

bool QuickSearchCommand::StopRequested()
{
    return stop_ || QCoreApplication::closingDown();
}

// Only the pointer to the result document is dropped, so its window stays open with the hits;
// CloseResultDocument is the one that closes it.
void QuickSearchCommand::SearchEnded()
{
    timer_.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    delete progress_.data();
    result_ = nullptr;
}

// Returning true swallows the key, so while run_ exists Esc does not also reach the widget it was
// meant for.
bool QuickSearchCommand::eventFilter(QObject* watched, QEvent* event)
{
    if (run_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stop_ = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QuickSearchCommand* TheQuickSearchCommand(CTesmoApp& app)
{
    if (!installedCommand && app.mainFrame)
        installedCommand = new QuickSearchCommand(app);
    return installedCommand.data();
}

void RunQuickFindCommand(CTesmoApp& app)
{
    if (QuickSearchCommand* command = TheQuickSearchCommand(app))
        command->OnQuickFind();
}
