// The status bar's panes: the pane sets, the countdown, the macro, read-only and code panes, the
// panes other windows fill by id, and the texts posted to the frame for them.

#include "shell/main_frame.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_messages.h"
#include "shell/tesmo_status_bar.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The pane sets, by the code-pane switches: both, the caret's code alone, the file's codes alone,
// neither.
constexpr int kAllPanes[] = {0,
                             LinePaneId,
                             ColumnPaneId,
                             ThirdPositionPaneId,
                             CaretCodePaneId,
                             FileCodePaneId,
                             LineEndPaneId,
                             OverwritePaneId,
                             ReadOnlyPaneId,
                             MacroPaneId,
                             CountdownPaneId};
// The line-end pane goes with the file's code pane, since UpdateCodePanes fills the two together;
// this set leaves out both.
constexpr int kCaretCodePanes[]
    = {0,           LinePaneId,     ColumnPaneId, ThirdPositionPaneId, CaretCodePaneId, OverwritePaneId, ReadOnlyPaneId,
       MacroPaneId, CountdownPaneId};
constexpr int kFileCodePanes[] = {0,
                                  LinePaneId,
                                  ColumnPaneId,
                                  ThirdPositionPaneId,
                                  FileCodePaneId,
                                  LineEndPaneId,
                                  OverwritePaneId,
                                  ReadOnlyPaneId,
                                  MacroPaneId,
                                  CountdownPaneId};
constexpr int kPlainPanes[]
    = {0, LinePaneId, ColumnPaneId, ThirdPositionPaneId, OverwritePaneId, ReadOnlyPaneId, MacroPaneId, CountdownPaneId};

// The code panes' texts by the document's words; other values leave the pane empty.
constexpr int kCharCodeTexts[] = {SjisCodeStringId, JisCodeStringId, EucCodeStringId};
constexpr int kLineEndTexts[] = {CrlfStringId, CrStringId, LfStringId};

// The words count from 1: with three texts, 1 gives the first and 3 the last, while 0 or 4 gives
// an empty string.
QString CodeText(std::span<const int> texts, int word)
{
    return word >= 1 && word <= int(texts.size()) ? StringTableText(texts[size_t(word - 1)]) : QString();
}

}  // namespace

// Returns 1 only when the bar took the new pane set. The set decides each pane's position:
// CountdownPaneId stands at 10 in kAllPanes but at 7 in kPlainPanes, so the other methods look
// panes up by id.
int CMainFrame::SetStatusIndicators()
{
    if (!statusBar_)
        return 0;
    std::span<const int> panes = kPlainPanes;
    if (DisplayCharCode && DisplayCodeEnter)
        panes = kAllPanes;
    else if (DisplayCharCode)
        panes = kCaretCodePanes;
    else if (DisplayCodeEnter)
        panes = kFileCodePanes;
    if (!statusBar_->SetIndicators(panes))
        return 0;
    statusBar_->CreateTips(false);
    return 1;
}

QString CMainFrame::PaneText(int paneId) const
{
    return statusBar_ ? statusBar_->GetPaneText(statusBar_->CommandToIndex(paneId)) : QString();
}

void CMainFrame::SetPaneTextById(int paneId, const QString& text)
{
    if (statusBar_)
        statusBar_->SetPaneText(statusBar_->CommandToIndex(paneId), text);
}

// With post equal to 1 the text is queued, and OnPostedCountdownText later calls back with 0 to
// write it.
void CMainFrame::SetCountdownPaneText(const QString& text, int post)
{
    if (post == 1) {
        platform::PostFrameMessage(WM_POSTED_COUNTDOWN, 0, std::make_unique<QString>(text));
        return;
    }
    if (!statusBar_)
        return;  // no status bar, no countdown pane: the text is dropped
    const int index = statusBar_->CommandToIndex(CountdownPaneId);
    if (index >= 0)
        statusBar_->SetPaneTextAndUpdate(index, text);
}

void CMainFrame::SetPaneTextNow(int paneId, const QString& text)
{
    if (!statusBar_)
        return;
    // The set in use may lack the pane, as kPlainPanes lacks FileCodePaneId; a negative index
    // drops the text.
    const int index = statusBar_->CommandToIndex(paneId);
    if (index >= 0)
        statusBar_->SetPaneTextAndUpdate(index, text);
}

// The id travels in the message itself and the text as a heap copy, which OnPostedPaneText deletes
// after showing it.
void CMainFrame::PostPaneText(int paneId, const QString& text)
{
    platform::PostFrameMessage(WM_POSTED_PANE_TEXT, quintptr(paneId), std::make_unique<QString>(text));
}

// Takes ownership of the text; a null pointer is ignored.
int CMainFrame::OnPostedPaneText(int paneId, QString* text)
{
    if (text) {
        SetPaneTextNow(paneId, *text);
        delete text;
    }
    return 0;
}

QString CMainFrame::CountdownPaneText() const
{
    return PaneText(CountdownPaneId);
}

int CMainFrame::OnPostedStatusMessage(QString* text)
{
    if (text) {
        // SetStatusMessage would not do here: with WorkerThreadSwitch on it posts every text, so
        // this one would go round the queue without end.
        SetStatusText(*text);
        delete text;
    }
    return 0;
}

int CMainFrame::OnPostedCountdownText(QString* text)
{
    if (text) {
        // The 0 writes the pane directly; a 1 would post the text again.
        SetCountdownPaneText(*text, 0);
        delete text;
    }
    return 0;
}

void CMainFrame::SetMacroStatusPane(int stopped, int count)
{
    // A nonzero stopped value leaves the pane's text as it is.
    if (stopped != 0 || !statusBar_)
        return;
    const QString recording = EnglishUiSwitch ? u"Rec"_s : u"記録中"_s;
    const int index = macroPaneIndex_ >= 0 ? macroPaneIndex_ : statusBar_->CommandToIndex(MacroPaneId);
    // MacroPaneId names both the pane and its string, whose two placeholders take the recording
    // word and the count.
    statusBar_->SetPaneText(index, StringTableText(MacroPaneId).arg(recording, QString::number(count)));
}

void CMainFrame::SetReadOnlyPaneText(int viewMode)
{
    SetPaneTextById(ReadOnlyPaneId, StringTableText(viewMode ? ViewModePaneStringId : ReadOnlyPaneId));
}

void CMainFrame::UpdateCodePanes(CTesmoDoc* doc)
{
    // The two panes filled below belong to the bar only in the sets chosen with DisplayCodeEnter
    // on.
    if (!DisplayCodeEnter || EnglishUiSwitch)
        return;
    CompositionServices& compositions = InstalledCompositionServices();
    // A null document stands for the active composer frame's.
    if (!doc)
        doc = compositions.DocumentOf(GetActiveComposerFrame());
    int charCode = 0;
    int lineEnd = 0;
    // Without a document or its codes, both panes keep their earlier texts.
    if (!doc || !compositions.PlainFileCodes(doc, &charCode, &lineEnd))
        return;
    SetPaneTextById(FileCodePaneId, CodeText(kCharCodeTexts, charCode));
    SetPaneTextById(LineEndPaneId, CodeText(kLineEndTexts, lineEnd));
}

void CMainFrame::BeginStatusProgress(qint64 total)
{
    // The bar counts in int, so the scale grows by 1024 until the total fits. A total of
    // 5368709120 exceeds 2147483647, so the scale becomes 1024 and the range ends at 5242880.
    progressScale_ = 1;
    while (total / progressScale_ > std::numeric_limits<int>::max())
        progressScale_ *= 1024;
    if (!statusBar_)
        return;
    statusBar_->CreateProgress();
    statusBar_->SetProgressRange(0, int(std::max<qint64>(total, 0) / progressScale_));
}

void CMainFrame::SetStatusProgress(qint64 position)
{
    // Positions are divided by the scale that BeginStatusProgress chose, so they match its range;
    // a negative position counts as 0.
    if (statusBar_)
        statusBar_->SetProgressPos(int(std::max<qint64>(position, 0) / progressScale_));
}

void CMainFrame::EndStatusProgress()
{
    if (statusBar_)
        statusBar_->DestroyProgress();
    // The scale goes back to 1, never 0, because SetStatusProgress divides by it.
    progressScale_ = 1;
}

void CMainFrame::ShowDoneStatus()
{
    ShowStatusText(StringTableText(RunDoneStringId));
}
