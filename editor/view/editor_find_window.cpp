// The editing window's find and replace, its line marks and its marked strings.

#include "editor/view/editor_find.h"
#include "editor/view/find_boxes.h"
#include "editor/view/fr_dialog_window.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/search/text_match.h"
#include "editor/text/buffer_edits.h"
#include "editor/text/undo_records.h"
#include "foundation/frame_settings.h"
#include "foundation/keyword_search.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "foundation/text_conversions.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "rules/search/find_replace_maneger_a.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t kCr = 0x0D;
constexpr std::uint32_t kTab = 0x09;
// MarkChanged passes these numbers to Option(): a nonzero setting makes a change of the marks
// count as a change of the document.
constexpr int kOptionLineMarksModify = 9;
constexpr int kOptionMarkedStringsModify = 10;
// Replace-all looks for a cancelling click at most this often: a person's click waits no longer.
constexpr qint64 kStopLookEveryMs = 50;

// Marks are stored unsigned but compared signed, so a negative mark, which stands for the first
// row, sorts before every real offset. A stored 0xFFFFFFFE reads as -2 here; widened without the
// cast it would be 4294967294 and sort last.
std::int64_t MarkValueOf(std::uint32_t stored)
{
    return std::int32_t(stored);
}

// Backslash sequences in a find or replace text are resolved when the find's own switch is on.
QString ResolveEscapes(const QString& text)
{
    if (!EnableEscapeSequence)
        return text;
    TextConversionSettings& options = TextConversionOptions();
    // The conversion options are shared, so the earlier value is kept and put back after the call;
    // otherwise later conversions elsewhere would start resolving backslashes too.
    const bool before = options.unescapeBackslashes;
    options.unescapeBackslashes = true;
    QString resolved = UnescapeBackslashSequences(text);
    options.unescapeBackslashes = before;
    return resolved;
}

}  // namespace

// While replace-all runs from the dialog, user input is held back from every window (so nothing
// edits the text under the run) and a left press on the dialog is noted as a wish to stop. The
// user's input is looked at (the events pumped) only once a poll is due by the program's clock:
// each look first lays out the rows the run changed, which costs as much as the rows behind them.
class ReplaceStopCheck final : public QObject {
public:
    // The clock starts at construction, so the first look comes due 50 ms into the run and a short
    // run ends without any look.
    ReplaceStopCheck(QWidget* dialog, std::function<void()> beforeLook)
        : m_dialog(dialog), m_beforeLook(std::move(beforeLook)), m_lastLook(platform::MonotonicMilliseconds())
    {
        // A filter on the application object sees the events of all windows, not just the
        // dialog's. It stays in force for as long as this object lives.
        qApp->installEventFilter(this);
    }
    ~ReplaceStopCheck() override { qApp->removeEventFilter(this); }

    // Once the user has chosen to stop, this is false for good, so it can't tell a stopped run
    // from one that needs no look yet. The stop reaches the caller only through the false result
    // of Look().
    bool Due() const { return !m_stopped && platform::MonotonicMilliseconds() - m_lastLook >= kStopLookEveryMs; }

    // Looks at the waiting input; a press on the dialog asks whether to stop. False once the user
    // chose to stop.
    bool Look()
    {
        if (m_stopped)
            return false;
        m_lastLook = platform::MonotonicMilliseconds();
        // The callback lays out the pending rows first, because the events pumped next may paint
        // the window, and painting reads those rows.
        m_beforeLook();
        // Waiting input passes through eventFilter during this call, so m_pressed is tested only
        // afterwards.
        QCoreApplication::processEvents();
        if (m_pressed) {
            m_pressed = false;
            // The question takes the user's answer: nothing is held back while it is open.
            m_asking = true;
            m_stopped = MessageBoxText(QString::fromUtf16(StopReplaceQuestion), MB_YESNO) == IDYES;
            m_asking = false;
        }
        return !m_stopped;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The question box is a window of this program too; if its clicks and keys were held back,
        // it could not be answered.
        if (m_asking)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (m_dialog && widget && widget->window() == m_dialog
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_pressed = true;
            return true;
        }
        // Returning true swallows the event before its receiver sees it. Types not listed here,
        // such as paint and timer events, go on, so windows still redraw during a run.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
        }
    }

private:
    // A guarded pointer: it turns null if the dialog is destroyed while events are pumped, and the
    // filter tests it before use.
    QPointer<QWidget> m_dialog;
    std::function<void()> m_beforeLook;
    qint64 m_lastLook = 0;
    bool m_pressed = false;
    bool m_asking = false;
    bool m_stopped = false;
};

// The state is created on first use and lives until the program ends, so callers may keep the
// reference. A find in one window therefore changes the texts and switches that all the others
// see.
EditorFindState& TheEditorFindState()
{
    static EditorFindState state;
    return state;
}

// Null when no dialog is open, and also from the moment the dialog has sent its ending notice,
// since OnFindDialogNotice clears the pointer then.
CFRDialog* CTesmoEV::FindDialog() const
{
    return m_findDialog.data();
}

// Sets the half-open range that searches are confined to, cut to the text. In a text of 100 units,
// 40 to 500 becomes 40 to 100, while a start of 120 becomes 100 and leaves the range inactive,
// which means the whole text is searched.
void CTesmoEV::SetSearchRange(std::uint32_t start, std::uint32_t end)
{
    const std::uint32_t length = Document().TextLength();
    m_findRange.start = std::min(start, length);
    m_findRange.end = std::clamp(end, m_findRange.start, length);
    m_findRange.active = m_findRange.start < length;
}

bool CTesmoEV::WrapsAround() const
{
    // With the folder search on, the main message view goes on to the next message instead of
    // wrapping; FindAndSelect takes that step once the search here has failed.
    if (m_host && m_host->IsMainMessageView() && FindInFolder != 0)
        return false;
    return FindRound != 0;
}

// Searches the units from `from` up to but not including `to` with the engine the options choose.
// The hit comes back as an offset in the whole text, and the two results are written only when
// true is returned.
bool CTesmoEV::SearchIn(const QString& pattern, bool forward, std::uint32_t from, std::uint32_t to, std::uint32_t& hit,
                        std::uint32_t& length)
{
    if (to <= from)
        return false;
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    const FindOptions options = engine.CurrentFindOptions(TheEditorFindState().matchCase);
    // Only the searched units are made to lie in one piece: the buffer's gap stays near the
    // caret, so a run of replacements never moves the text behind them.
    // A long literal search of replace-all pauses for a look at the user's input; the look may
    // lay out rows and move the gap, so the units are fetched again before it goes on.
    SearchPause pause;
    // Only ReplaceAll sets m_replaceStop, and only while a dialog is open; other searches get no
    // pause and run through in one go.
    if (m_replaceStop)
        pause.due = [stop = m_replaceStop] { return stop->Due(); };
    const char16_t* units = nullptr;
    const QChar* found = nullptr;
    qsizetype matched = 0;
    for (;;) {
        units = Document().Text().PointerAt(from, to - from);
        if (!units)
            return false;
        found = FindWithOptions(QStringView(units, qsizetype(to - from)), pattern, options, forward, &matched, nullptr,
                                m_replaceStop ? &pause : nullptr);
        if (!pause.paused)
            break;
        // A wish to stop is reported as "no hit", which is enough to end the loop of ReplaceAll.
        if (!m_replaceStop->Look())
            return false;
    }
    const QStringView text(units, qsizetype(to - from));
    // An empty match, as a regular expression like a* can give, counts as no hit. Replace-all and
    // mark-all continue at the end of each hit, so a hit of length 0 would keep them at the same
    // place.
    if (!found || matched <= 0)
        return false;
    // The pointer difference counts from the start of the searched piece: index 15 in a piece
    // taken from offset 200 is offset 215.
    hit = from + std::uint32_t(found - text.begin());
    length = std::uint32_t(matched);
    return true;
}

// Finds the next hit in two legs: from the start to the edge of the range, then, if wrapping is
// on, the rest of it. The start is startAt when that is not negative, otherwise the selection (for
// interactive searches) or the caret. The values of hit and length count only when true is
// returned, since a hit found on the wrong side of the start is dropped after they were written.
bool CTesmoEV::SearchFromCaret(const QString& pattern, bool forward, bool interactive, std::int64_t startAt,
                               bool noWrap, std::uint32_t& hit, std::uint32_t& length)
{
    CTesmoDoc& doc = Document();
    const std::uint32_t textLength = doc.TextLength();
    // Edits may have shortened the text to before the range; the range is then given up and the
    // whole text is searched.
    if (m_findRange.active && m_findRange.start >= textLength)
        m_findRange.active = false;
    const std::uint32_t rangeStart = m_findRange.active ? m_findRange.start : 0;
    const std::uint32_t rangeEnd = m_findRange.active ? std::min(m_findRange.end, textLength) : textLength;
    const FindOptions options = TheFindReplaceManegerA().CurrentFindOptions(TheEditorFindState().matchCase);
    // The regular-expression engine also serves searches that treat character widths as equal. It
    // takes precedence over the keyword engine, and the literal search is what remains when
    // neither applies.
    const bool regexEngine = options.regularExpression || !options.widthsDistinct;
    const bool keywordEngine = !regexEngine && options.multiText;
    const bool literal = !regexEngine && !keywordEngine;
    const std::uint32_t patternLength = std::uint32_t(pattern.size());
    const bool wrap = !noWrap && WrapsAround();

    // The whole range must satisfy a keyword expression before any of its words is a hit.
    if (keywordEngine) {
        const char16_t* units = doc.Text().PointerAt(rangeStart, rangeEnd - rangeStart);
        if (!units || rangeEnd <= rangeStart
            || !MatchKeywordExpression(reinterpret_cast<const QChar*>(units), qsizetype(rangeEnd - rangeStart), pattern,
                                       options.matchCase, options.wholeWord))
            return false;
    }

    std::uint32_t start = 0;
    if (startAt >= 0) {
        start = std::uint32_t(std::min<std::int64_t>(startAt, textLength));
    } else if (interactive && m_selActive && m_selKind == SelectionCharacters) {
        // m_selEnd is the last selected unit, not the one behind it, hence the + 1 wherever a
        // length or an end is made from it. A backward search keeps this start and looks for hits
        // that begin before the selection.
        start = m_selStart;
        if (forward) {
            const std::uint32_t selLength = m_selEnd + 1 - m_selStart;
            if (literal) {
                const char16_t* units = doc.Text().PointerAt(m_selStart, selLength);
                const bool equal
                    = units && selLength == patternLength
                      && FindWithOptions(QStringView(units, qsizetype(selLength)), pattern, options, true) != nullptr;
                // A forward search steps over the selection only if it is itself a hit. With "cat"
                // selected at 10 to 12 the search for "cat" goes on at 13; with just "ca" selected
                // it starts at 10, so the word that begins there is still found.
                if (equal)
                    start = m_selEnd + 1;
            } else if (regexEngine) {
                start = m_selStart + 1;
            } else if (wrap || m_selStart != rangeStart || m_selEnd + 1 != rangeEnd) {
                // Keyword searches step behind the selection, except when it fills the whole range
                // and there is no wrapping: that is the selection the range was taken from, and
                // nothing to search would be left behind it.
                start = m_selEnd + 1;
            }
        }
    } else {
        int beyond = 0;
        start = CaretOffset(&beyond);
        if (beyond > 0 && interactive)
            ++start;
    }
    // A caret or a given start before the range is moved up to its first unit.
    start = std::max(start, rangeStart);

    if (literal && !forward && start + patternLength > rangeEnd && rangeEnd - rangeStart >= patternLength)
        start = rangeEnd - patternLength;
    if (start >= rangeEnd) {
        // Replace-all and mark-all never wrap: behind the range's end they are done.
        if ((interactive && forward && !wrap) || noWrap)
            return false;
        // For a wrapping backward search, starting at the range's first unit leaves the first leg
        // without a hit, and the second leg then covers the whole range from its end.
        start = (interactive && !forward && !wrap && !literal) ? rangeEnd : rangeStart;
    }

    if (forward) {
        if (SearchIn(pattern, true, start, rangeEnd, hit, length))
            return true;
        // A start at the beginning of the range means the first leg has already covered
        // everything.
        if (!wrap || !interactive || start == rangeStart)
            return false;
        // The second leg reaches a little past the old start, so that a hit lying across it is not
        // lost. With start 50 and a literal pattern of 3 units the reach is 52: a hit at 49 fits,
        // one at 50 does not. The other engines' hits have no fixed length, so they get
        // WrapReachUnits more. The sums are made in 64 bits so they can't overflow.
        const std::uint32_t reach = literal
                                        ? std::min<std::uint64_t>(std::uint64_t(start) + patternLength - 1, rangeEnd)
                                        : std::min<std::uint64_t>(std::uint64_t(start) + WrapReachUnits, rangeEnd);
        return SearchIn(pattern, true, rangeStart, reach, hit, length) && hit < start;
    }
    // Backward: the last hit that starts before the start.
    const std::uint32_t limit
        = literal ? std::min<std::uint64_t>(std::uint64_t(start) + patternLength - 1, rangeEnd) : start;
    // A literal limit leaves room for a hit that begins one unit before the start: with start 50
    // and 3 units it is 52, so 49 is the last possible place. For the other engines the limit is
    // the start itself, so their hits must end there.
    if (SearchIn(pattern, false, rangeStart, limit, hit, length) && hit < start)
        return true;
    // A keyword search that began at the range's end has already seen the whole range.
    if (!wrap || (keywordEngine && start == rangeEnd))
        return false;
    // The other engines go back WrapReachUnits before the old start, to catch a hit that begins
    // before it and ends behind it, which the first leg could not return. From 200 the leg begins
    // at 120; near the range's beginning it is held at rangeStart.
    const std::uint32_t from
        = literal ? start : (start > rangeStart + WrapReachUnits ? start - WrapReachUnits : rangeStart);
    return SearchIn(pattern, false, from, rangeEnd, hit, length);
}

// Scrolls only if the row is out of view or force is set. Mode 0 moves as little as possible, mode
// 1 puts the row in the middle, and other modes put it at the top. With 20 visible rows and the
// first row at the top, row 50 gives a top row of 31 in mode 0 and 40 in mode 1.
void CTesmoEV::ScrollRowIntoView(std::uint32_t row, int mode, bool force)
{
    const int visible = std::max(1, m_visibleRows);
    const int target = int(row);
    const bool shown = target >= m_topRow && target < m_topRow + visible;
    if (!shown || force) {
        int top = target;
        if (mode == 0)
            top = target < m_topRow ? target : target - visible + 1;
        else if (mode == 1)
            top = target - visible / 2;
        // Centring a row near the beginning gives a negative top: row 3 with 20 visible rows gives
        // -7, which becomes 0.
        top = std::clamp(top, 0, std::max(0, int(Document().RowCount()) - 1));
        if (top != m_topRow)
            OnVScroll(ScrollThumbPosition, top);
    }
}

// Takes a hit as SearchFromCaret returns it. The selection made here is where the next interactive
// search begins, so repeated finds move on from hit to hit.
void CTesmoEV::ShowHit(std::uint32_t hit, std::uint32_t length, int scrollMode)
{
    TheEditorFindState().found = 1;
    ScrollRowIntoView(RowOfOffset(hit), scrollMode, false);
    SelectRange(hit, hit + length);
}

// Looks in the shown text first, then, in the main message view with the folder search on, in the
// next message the host can show. The text and switches go into the shared state even if nothing
// is found. Escapes must be resolved by the caller.
bool CTesmoEV::FindAndSelect(const QString& text, bool forward, bool matchCase)
{
    EditorFindState& state = TheEditorFindState();
    state.findText = text.left(FindTextMaxUnits);
    state.forward = forward;
    state.matchCase = matchCase;
    std::uint32_t hit = 0;
    std::uint32_t length = 0;
    if (!state.findText.isEmpty() && SearchFromCaret(state.findText, forward, true, -1, false, hit, length)) {
        ShowHit(hit, length, 1);
        return true;
    }
    // The list shows the next message holding the text; the search then starts at its top.
    if (!state.findText.isEmpty() && m_host && m_host->IsMainMessageView() && FindInFolder != 0
        && m_host->FindInNextMessage(state.findText, forward, matchCase)) {
        // The search takes a selection before the caret as its start, so a selection left over
        // from the previous message has to go before the caret is placed.
        CancelSelection(false);
        MoveCaretToOffset(forward ? 0 : Document().TextLength());
        if (SearchFromCaret(state.findText, forward, true, -1, true, hit, length)) {
            ShowHit(hit, length, 1);
            return true;
        }
    }
    state.found = 0;
    platform::RefusalBeep();
    return false;
}

// Serves the tool bar's find box. History and macro record get the text as typed, and only the
// search gets it with its escapes resolved, so a replay or a pick from the history resolves it
// again in the same way.
void CTesmoEV::FindNext(bool forward)
{
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    FindBoxes& boxes = TheFindBoxes();
    const QString typed = boxes.FindBoxText();
    if (typed.isEmpty() || typed.size() > FindTextMaxUnits) {
        platform::RefusalBeep();
        return;
    }
    if (m_selActive && m_selKind == SelectionBox)
        CancelSelection(true);
    engine.AddSearchHistory(typed);
    FindAndSelect(ResolveEscapes(typed), forward, engine.matchCase != 0);
    // The list is refilled after AddSearchHistory so that it shows the text just used.
    boxes.RefillFindCombo();
    InputNeighbours().RecordOperationData(OperationFindNext, forward ? 1 : 0, FindNextRecordData(typed));
}

// Turns the selection into the search range when Ctrl is held; without Ctrl any earlier range is
// dropped. It does nothing while a dialog is open, because OpenFindDialog has set the range for
// the dialog's lifetime.
void CTesmoEV::TakeSelectionAsFindRange()
{
    if (!EnableSelFindByBox || m_findDialog)
        return;
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
        DropSearchRange();
        return;
    }
    TakeQualifyingSelectionAsRange();
}

void CTesmoEV::TakeQualifyingSelectionAsRange()
{
    // A short one-line selection is what the user wants to find, not where.
    if (!m_selActive || m_selKind != SelectionCharacters)
        return;
    bool holdsBreak = false;
    for (std::uint32_t p = m_selStart; p <= m_selEnd && !holdsBreak; ++p)
        holdsBreak = Document().Text().CharAt(p) == kCr;
    // A selection of 30 units within one line leaves the range as it was; the same 30 units across
    // a line break, or 80 units on one line, become the range.
    if (m_selEnd + 1 - m_selStart >= FindTextMaxUnits || holdsBreak)
        SetSearchRange(m_selStart, m_selEnd + 1);
}

// Replaces one piece of text as two undo steps, a deletion and an insertion. The caller passes the
// place and length because the selection is cancelled first.
void CTesmoEV::ReplaceSelectionWith(std::uint32_t at, std::uint32_t length, const QString& replaceText)
{
    CTesmoDoc& doc = Document();
    CancelSelection(true);
    // The deletion is recorded while the units are still in the text, since the call gets only
    // their place and length. If it is cancelled, the text stays as it is. The insertion is
    // recorded after it was made, for the same reason.
    if (doc.RecordEdit(doc.UndoStore(), UndoKindDeleted, at, length, true) == RecordEditCancelled)
        return;
    DeleteText(at, length, true, true, true);
    const auto* units = reinterpret_cast<const char16_t*>(replaceText.utf16());
    const auto count = std::uint32_t(replaceText.size());
    if (count > 0) {
        InsertText(at, units, count, true, true);
        doc.RecordEdit(doc.UndoStore(), UndoKindInserted, at, count, true);
    } else {
        // With nothing to insert, the caret is put where the deleted text began.
        MoveCaretToOffset(at);
    }
    // The range's end moves with the change in length: a range of 10 to 50 ends at 52 after 3
    // units became 5. Signed 64-bit arithmetic lets the difference be negative, and the end never
    // falls before the start.
    if (m_findRange.active)
        m_findRange.end = std::uint32_t(std::max<std::int64_t>(
            m_findRange.start, std::int64_t(m_findRange.end) + std::int64_t(count) - std::int64_t(length)));
    doc.SetModifiedFlag(true);
}

// Replaces one hit and then shows the next. The result tells whether a replacement was attempted,
// so it is true even when no further hit follows; state.found tells about that second search.
bool CTesmoEV::ReplaceCurrent(const QString& findText, const QString& replaceText, bool forward, bool matchCase)
{
    EditorFindState& state = TheEditorFindState();
    state.findText = findText.left(FindTextMaxUnits);
    state.replaceText = replaceText.left(FindTextMaxUnits);
    state.forward = forward;
    state.matchCase = matchCase;
    // The command needs a character selection of at most FindTextMaxUnits; a bare caret or a box
    // selection is refused.
    if (IsEditRefused() || !m_selActive || m_selKind != SelectionCharacters
        || m_selEnd + 1 - m_selStart > FindTextMaxUnits) {
        platform::RefusalBeep();
        return false;
    }
    std::uint32_t hit = m_selStart;
    std::uint32_t length = m_selEnd + 1 - m_selStart;
    const FindOptions options = TheFindReplaceManegerA().CurrentFindOptions(matchCase);
    const bool literal = options.widthsDistinct && !options.regularExpression && !options.multiText;
    const char16_t* units = Document().Text().PointerAt(hit, length);
    // In a literal search, a selection that matches the find text in full is replaced where it
    // stands. Without this test the search would step over it to the next hit.
    const bool selectionIsHit
        = literal && units && length == std::uint32_t(state.findText.size())
          && FindWithOptions(QStringView(units, qsizetype(length)), state.findText, options, true);
    if (!selectionIsHit && !SearchFromCaret(state.findText, forward, true, -1, false, hit, length)) {
        state.found = 0;
        platform::RefusalBeep();
        return false;
    }
    ReplaceSelectionWith(hit, length, state.replaceText);
    if (SearchFromCaret(state.findText, forward, true, -1, false, hit, length)) {
        ShowHit(hit, length, 1);
    } else {
        state.found = 0;
        platform::RefusalBeep();
    }
    return true;
}

// Replaces from the beginning of the range, or of the text, to its end, whatever the dialog's
// direction. The result is the number of replacements; those made before a stop or a failure
// remain and are counted.
int CTesmoEV::ReplaceAll(const QString& findText, const QString& replaceText, bool matchCase)
{
    EditorFindState& state = TheEditorFindState();
    state.findText = findText.left(FindTextMaxUnits);
    state.replaceText = replaceText.left(FindTextMaxUnits);
    state.forward = true;
    state.matchCase = matchCase;
    if (IsEditRefused() || state.findText.isEmpty()) {
        platform::RefusalBeep();
        return 0;
    }
    CancelSelection(true);
    CTesmoDoc& doc = Document();
    // This pointer belongs to state.replaceText, so nothing may assign that string until the loop
    // is done.
    const auto* units = reinterpret_cast<const char16_t*>(state.replaceText.utf16());
    const auto unitCount = std::uint32_t(state.replaceText.size());
    int count = 0;
    std::uint32_t hit = 0;
    std::uint32_t length = 0;
    // The replacements change the text one after the other, each recorded for undo as the user's
    // own replacement would be; the rows are laid out once for all of them, and before any look
    // at the user's input (which lets the window paint the rows).
    EditRun run;
    std::unique_ptr<ReplaceStopCheck> stop;
    // Without a dialog, as when a macro replaces, there is nothing to click on, so the run gets no
    // stop check and holds back no input.
    if (m_findDialog)
        stop = std::make_unique<ReplaceStopCheck>(m_findDialog, [this, &run] { LayOutRun(run); });
    // SearchIn reads this member to pause within one long search; the loop below looks only
    // between replacements.
    m_replaceStop = stop.get();
    std::uint32_t caret = 0;
    // Each search starts behind the text just inserted: it is never searched again.
    std::int64_t next = m_findRange.active ? m_findRange.start : 0;
    while ((!stop || !stop->Due() || stop->Look())
           && SearchFromCaret(state.findText, true, false, next, true, hit, length)) {
        // Room first, so that a text that cannot grow loses no deleted occurrence. A block that
        // moves tells the views, which read the rows: they are laid out before.
        if (unitCount > length) {
            // The length the text will have: 1000 units with 3 replaced by 5 need 1002. The sum is
            // made in 64 bits, so adding before subtracting can't overflow.
            const std::uint64_t needed = std::uint64_t(doc.TextLength()) + unitCount - length;
            if (needed + 2 >= doc.Text().Capacity())
                LayOutRun(run);
            if (!EnsureTextRoom(doc.Text(), needed, &doc))
                break;
        }
        // Recorded before ReplaceInRun overwrites the units, as in ReplaceSelectionWith.
        if (doc.RecordEdit(doc.UndoStore(), UndoKindDeleted, hit, length, true) == RecordEditCancelled)
            break;
        ReplaceInRun(run, hit, length, units, unitCount);
        // Stored positions are adjusted as for a deletion followed by an insertion at the same
        // place, to match the two undo records.
        AdjustAnchors(hit, -std::int64_t(length));
        if (unitCount > 0) {
            AdjustAnchors(hit, unitCount);
            doc.RecordEdit(doc.UndoStore(), UndoKindInserted, hit, unitCount, true);
        }
        if (m_findRange.active)
            m_findRange.end = std::uint32_t(std::max<std::int64_t>(
                m_findRange.start, std::int64_t(m_findRange.end) + std::int64_t(unitCount) - std::int64_t(length)));
        // Replacing "a" by "aa" at offset 0 goes on at 2; searching from 0 again would find the
        // new text and never end.
        caret = hit + unitCount;
        next = caret;
        ++count;
    }
    // The member is cleared before the object it points to is destroyed, and the object is
    // destroyed before the count box opens, because its filter would hold back the clicks and keys
    // of that box.
    m_replaceStop = nullptr;
    stop.reset();
    // Caret and scrolling work with rows, so the outstanding layout has to be done before them.
    LayOutRun(run);
    if (count > 0) {
        doc.SetModifiedFlag(true);
        MoveCaretToOffset(caret);
        Redraw();
    }
    if (count == 0) {
        state.found = 0;
        platform::RefusalBeep();
        return 0;
    }
    state.found = 1;
    ScrollRowIntoView(RowOfOffset(CaretOffset()), 0, false);
    // A macro that replaces may run without the count box when the user asked for that.
    if (!IsMacroRunning() || DispReplacedCountBox != 0)
        MessageBoxText(QString::fromUtf16(ReplacedCountText).arg(count), MB_OK);
    if (m_findDialog)
        m_findDialog->close();
    return count;
}

// Replaces all marked strings with the hits of this text; the old marks are gone even if nothing
// is found. Hits come in ascending order, so the list is sorted by position, which
// GoToMarkedString and ToggleMarkedString depend on.
void CTesmoEV::MarkAllMatches(const QString& text, bool jump)
{
    if (text.isEmpty())
        return;
    CTesmoDoc& doc = Document();
    CancelSelection(true);
    doc.markedStringCount = 0;
    MoveCaretToOffset(0);
    const QString pattern = ResolveEscapes(text);
    std::uint32_t hit = 0;
    std::uint32_t length = 0;
    int hits = 0;
    std::int64_t next = 0;
    while (hits < MarkAllLimit && SearchFromCaret(pattern, true, false, next, true, hit, length)) {
        next = std::int64_t(hit) + length;
        ++hits;
        MoveCaretToOffset(hit + length);
        // A hit that is too long or finds the list full is not stored, but it still counts towards
        // MarkAllLimit.
        if (length <= FindTextMaxUnits && doc.markedStringCount < MarkedStringCapacity) {
            MarkedString& mark = doc.markedStrings[doc.markedStringCount++];
            mark.position = hit;
            mark.length = length;
            // Clearing first leaves zeros behind the copied units, so nothing of an earlier mark
            // in this slot remains.
            mark.text.fill(0);
            doc.Text().ReadChars(mark.text.data(), hit, length);
        }
    }
    Redraw();
    // Reaching the limit beeps as well, and the caret then stays behind the last hit; the marks
    // made so far are kept.
    if (hits == 0 || hits == MarkAllLimit) {
        platform::RefusalBeep();
        return;
    }
    if (jump) {
        MoveCaretToOffset(0);
        GoToMarkedString(true);
    }
}

// ---- Line marks

void CTesmoEV::MarkChanged(int option)
{
    if (Option(option) != 0)
        Document().SetModifiedFlag(true);
}

// Sets or removes the mark of the caret's row. A mark is the offset two units before the row's
// start, where the carriage return of the previous line stands: in "ab\r\ncd" the second row
// starts at 4 and its mark is 2. The first row has no such place and uses kFirstLineMark.
void CTesmoEV::ToggleLineMark()
{
    if (m_selActive) {
        platform::RefusalBeep();
        return;
    }
    CTesmoDoc& doc = Document();
    const std::uint32_t row = std::uint32_t(m_caret.row);
    const std::uint32_t start = RowStartOffset(row);
    // A row that merely continues a wrapped paragraph has no break before it and can't take a new
    // mark.
    const bool paragraphStart = row == 0 || start < 2 || doc.Text().CharAt(start - 2) == kCr;
    const std::int64_t mark = row == 0 ? kFirstLineMark : std::int64_t(start) - 2;
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedLineCount, MarkedLineCapacity);
    auto* begin = doc.markedLines.begin();
    auto* end = begin + count;
    auto* existing = std::find_if(begin, end, [mark](std::uint32_t m) { return MarkValueOf(m) == mark; });
    if (existing != end) {
        std::copy(existing + 1, end, existing);
        doc.markedLineCount = count - 1;
    } else {
        if (!paragraphStart || count >= MarkedLineCapacity) {
            platform::RefusalBeep();
            return;
        }
        // The mark goes before the first larger one, which keeps the list in signed order for
        // GoToLineMark. Shifting the rest up needs one free slot, and the capacity test above has
        // made sure of it.
        auto* place = std::find_if(begin, end, [mark](std::uint32_t m) { return MarkValueOf(m) > mark; });
        std::copy_backward(place, end, end + 1);
        *place = std::uint32_t(std::int32_t(mark));
        doc.markedLineCount = count + 1;
    }
    MarkChanged(kOptionLineMarksModify);
    RepaintRows(int(row), int(row));
}

void CTesmoEV::GoToLineMark(bool next)
{
    CTesmoDoc& doc = Document();
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedLineCount, MarkedLineCapacity);
    if (count == 0) {
        platform::RefusalBeep();
        return;
    }
    // Adding 2 turns a mark back into the start of its row, and a negative mark is the first row.
    // Rows are worked out at each call because layout can change while the offsets stay.
    const auto rowOf = [&](std::uint32_t stored) {
        const std::int64_t value = MarkValueOf(stored);
        return value < 0 ? 0u : RowOfOffset(std::uint32_t(value) + 2);
    };
    const std::uint32_t caretRow = std::uint32_t(m_caret.row);
    // The target is preset for going around: with marks on rows 3, 10 and 20 and the caret on 20,
    // next leads to 3. The loops replace it if a mark lies strictly beyond the caret's row.
    std::uint32_t target = next ? rowOf(doc.markedLines[0]) : rowOf(doc.markedLines[count - 1]);
    if (next) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (rowOf(doc.markedLines[i]) > caretRow) {
                target = rowOf(doc.markedLines[i]);
                break;
            }
        }
    } else {
        for (std::uint32_t i = count; i-- > 0;) {
            if (rowOf(doc.markedLines[i]) < caretRow) {
                target = rowOf(doc.markedLines[i]);
                break;
            }
        }
    }
    CancelSelection(true);
    ScrollRowIntoView(target, 0, false);
    MoveCaretToOffset(RowStartOffset(target));
}

void CTesmoEV::ClearLineMarks()
{
    CTesmoDoc& doc = Document();
    // With no marks the command ends here, so it can't set the document's modified flag.
    if (doc.markedLineCount == 0)
        return;
    doc.markedLineCount = 0;
    MarkChanged(kOptionLineMarksModify);
    Redraw();
}

// ---- Marked strings

void CTesmoEV::ToggleMarkedString()
{
    // Removes the first mark that touches the selection or holds the caret; if there is none, the
    // selection becomes a new mark. One call removes at most one mark, even if the selection
    // covers several.
    if (m_selActive && m_selKind == SelectionBox) {
        platform::RefusalBeep();
        return;
    }
    CTesmoDoc& doc = Document();
    const bool selected = m_selActive != 0;
    const std::uint32_t from = selected ? m_selStart : CaretOffset();
    const std::uint32_t to = selected ? m_selEnd + 1 : from;  // one past the range
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedStringCount, MarkedStringCapacity);
    for (std::uint32_t i = 0; i < count; ++i) {
        const MarkedString& mark = doc.markedStrings[i];
        // Ends are exclusive: a mark at 10 with 5 units is touched by a selection from 14 but not
        // by one from 15, and a caret at 15 is outside it.
        const bool overlaps = selected ? mark.position < to && mark.position + mark.length > from
                                       : from >= mark.position && from < mark.position + mark.length;
        if (overlaps) {
            std::copy(doc.markedStrings.begin() + i + 1, doc.markedStrings.begin() + count,
                      doc.markedStrings.begin() + i);
            doc.markedStringCount = count - 1;
            MarkChanged(kOptionMarkedStringsModify);
            CancelSelection(true);
            Redraw();
            return;
        }
    }
    const std::uint32_t length = to - from;
    bool holdsBreakOrTab = false;
    for (std::uint32_t p = from; p < to && !holdsBreakOrTab; ++p) {
        const char16_t unit = doc.Text().CharAt(p);
        holdsBreakOrTab = unit == kCr || unit == 0x0A || unit == kTab;
    }
    // A bare caret can remove a mark but not make one. New marks must lie within one line, hold no
    // tab and have at most FindTextMaxUnits.
    if (!selected || count >= MarkedStringCapacity || length > FindTextMaxUnits || holdsBreakOrTab) {
        platform::RefusalBeep();
        return;
    }
    auto* begin = doc.markedStrings.begin();
    // Inserted by position, so that the list stays in the order in which GoToMarkedString walks
    // it.
    auto* place = std::find_if(begin, begin + count, [from](const MarkedString& m) { return m.position > from; });
    std::copy_backward(place, begin + count, begin + count + 1);
    place->position = from;
    place->length = length;
    place->text.fill(0);
    doc.Text().ReadChars(place->text.data(), from, length);
    doc.markedStringCount = count + 1;
    MarkChanged(kOptionMarkedStringsModify);
    CancelSelection(true);
    Redraw();
}

void CTesmoEV::GoToMarkedString(bool next)
{
    CTesmoDoc& doc = Document();
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedStringCount, MarkedStringCapacity);
    if (count == 0) {
        platform::RefusalBeep();
        return;
    }
    const std::uint32_t caret = CaretOffset();
    // Goes around like GoToLineMark, but by offset instead of row. Since only a strictly smaller
    // position counts for previous, a caret at 12 inside a mark that begins at 10 goes to 10
    // first.
    std::uint32_t target = next ? doc.markedStrings[0].position : doc.markedStrings[count - 1].position;
    if (next) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (doc.markedStrings[i].position > caret) {
                target = doc.markedStrings[i].position;
                break;
            }
        }
    } else {
        for (std::uint32_t i = count; i-- > 0;) {
            if (doc.markedStrings[i].position < caret) {
                target = doc.markedStrings[i].position;
                break;
            }
        }
    }
    CancelSelection(true);
    ScrollRowIntoView(RowOfOffset(target), 0, false);
    MoveCaretToOffset(target);
}

void CTesmoEV::ClearMarkedStrings()
{
    CTesmoDoc& doc = Document();
    if (doc.markedStringCount == 0)
        return;
    doc.markedStringCount = 0;
    MarkChanged(kOptionMarkedStringsModify);
    Redraw();
}

// Runs a mark or dialog command and returns false for any other id, so that the caller can offer
// it elsewhere.
bool CTesmoEV::RunMarkCommand(int id)
{
    switch (id) {
    case LineMarkToggleCommand:
        ToggleLineMark();
        break;
    case LineMarkNextCommand:
    case LineMarkPreviousCommand:
        GoToLineMark(id == LineMarkNextCommand);
        break;
    case LineMarkClearAllCommand:
        ClearLineMarks();
        break;
    case MarkedStringToggleCommand:
        ToggleMarkedString();
        break;
    case MarkedStringNextCommand:
    case MarkedStringPreviousCommand:
        GoToMarkedString(id == MarkedStringNextCommand);
        break;
    case MarkedStringClearAllCommand:
        ClearMarkedStrings();
        break;
    case FindDialogCommand:
    case ReplaceDialogCommand:
        OpenFindDialog(id == ReplaceDialogCommand);
        break;
    default:
        return false;
    }
    // Each handled command is recorded for macros after it ran, also when it was refused with a
    // beep.
    InputNeighbours().RecordOperation(OperationCommand, id);
    return true;
}

// ---- The dialog

void CTesmoEV::OpenFindDialog(bool replace)
{
    if (m_selActive && m_selKind == SelectionBox)
        CancelSelection(true);
    // Find and replace share one dialog slot: asking for the kind already open brings it to the
    // front and keeps its search range, while the other kind is closed and a new dialog is made.
    if (m_findDialog && m_findDialog->IsReplaceKind() == replace) {
        m_findDialog->activateWindow();
        m_findDialog->raise();
        return;
    }
    if (m_findDialog)
        m_findDialog->close();
    DropSearchRange();
    // Taken after the old range was dropped, so a short one-line selection leaves the new dialog
    // searching the whole text.
    TakeQualifyingSelectionAsRange();
    auto* dialog = new CFRDialog(replace, m_host && m_host->IsMainMessageView(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With this window as the connection's context, Qt ends the connection when the window is
    // destroyed, and the lambda can't run on a dead window.
    QObject::connect(dialog, &CFRDialog::Notice, this, [this](int notice) { OnFindDialogNotice(notice); });
    m_findDialog = dialog;
    dialog->show();
    dialog->activateWindow();
}

// Handles each notice in a fixed order: store the options, record the macro data, check the find
// text, update the histories, then search or replace.
void CTesmoEV::OnFindDialogNotice(int notice)
{
    CFRDialog* dialog = m_findDialog.data();
    if (!dialog)
        return;
    if (notice == CFRDialog::NoticeEnding) {
        // The pointer is cleared at once, so later commands see no dialog even while the object
        // still exists.
        m_findDialog.clear();
        DropSearchRange();
        return;
    }
    // The dialog's switches go into the shared options first, because both the record below and
    // the search read them from there.
    dialog->StoreOptions();
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    QString findText = dialog->FindText();
    QString replaceText = dialog->ReplaceText();
    if (findText.size() > FindTextMaxUnits)
        findText.clear();
    if (replaceText.size() > FindTextMaxUnits)
        replaceText.clear();
    FindReplaceRecord record;
    record.findNext = notice == CFRDialog::NoticeFindNext;
    record.replaceOne = notice == CFRDialog::NoticeReplaceOne;
    record.replaceAll = notice == CFRDialog::NoticeReplaceAll;
    record.matchCase = dialog->MatchCase();
    record.down = dialog->Down();
    record.findText = findText;
    record.replaceText = replaceText;
    record.widthsDistinct = engine.widthsDistinct != 0;
    record.regularExpression = engine.regularExpression != 0;
    record.escapeSequences = EnableEscapeSequence != 0;
    record.wholeWord = WholeWord != 0;
    record.wrapAround = FindRound != 0;
    record.findInFolder = FindInFolder != 0;
    record.keywordExpression = MultiText != 0;
    // The record holds the texts before their escapes are resolved, and it is made before the
    // empty text is refused, so a refused notice is recorded too.
    InputNeighbours().RecordOperationData(OperationFindReplace, notice, FindReplaceRecordData(record));
    if (findText.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    engine.AddSearchHistory(findText);
    const bool matchCase = dialog->MatchCase();
    const bool forward = dialog->Down();
    // Kept in the engine as well, because FindNext takes its case switch from there when the
    // dialog is not involved.
    engine.matchCase = matchCase ? 1 : 0;
    engine.direction = forward ? CFindReplaceManegerA::kForward : CFindReplaceManegerA::kBackward;
    if (notice != CFRDialog::NoticeFindNext)
        engine.AddReplaceHistory(replaceText);
    dialog->RefillHistories();
    TheFindBoxes().RefillFindCombo();
    const QString pattern = ResolveEscapes(findText);
    const QString replacement = ResolveEscapes(replaceText);
    switch (notice) {
    case CFRDialog::NoticeFindNext:
        // The dialog closes only after a hit; after a failed search it stays open for another try.
        if (FindAndSelect(pattern, forward, matchCase) && dialog->CloseAfterFind())
            dialog->close();
        break;
    case CFRDialog::NoticeReplaceOne:
        ReplaceCurrent(pattern, replacement, forward, matchCase);
        break;
    case CFRDialog::NoticeReplaceAll:
        ReplaceAll(pattern, replacement, matchCase);
        break;
    default:
        break;
    }
}
