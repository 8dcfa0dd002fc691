// Finding text in the listed messages: each row's message is searched in the form the reading
// view shows it, and the row found is selected and handed to the view with the match.

#include "views/list/reg_list.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "mail/mail_manager.h"
#include "rules/search/find_replace_maneger_a.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A search for a lone dot, or for a dot at a line's start or end, is about the stored form: the
// dot-stuffed text is searched as it stands.
bool SearchesStuffedDots(const QString& text)
{
    return text == u"."_s || text == u".."_s || text.contains(u"\r\n."_s) || text.contains(u".\r\n"_s);
}

// The message as the reading view shows it: the header summary in front of the body unless the
// whole header is shown; the header converted from EUC when the view does so.
QString FormAsShown(QString text, int* headerLines)
{
    CMailManeger& manager = TheMailManager();
    if (ViewByEuc != 0)
        manager.ConvertEucHeader(text);
    const qsizetype headerLength = manager.SplitHeaderBody(text);
    if (RegulateViewHeader == 1) {
        *headerLines = int(QStringView(text).first(headerLength).count(u'\n'));
        return text;
    }
    const QString summary = manager.BuildHeaderSummary(text.first(headerLength));
    *headerLines = int(summary.count(u'\n'));
    return summary + text.mid(headerLength);
}

// The message, in the form the reading view shows it (left in shown), holds the text; an empty
// text matches any message.
bool ShownFormMatches(const QString& message, const QString& text, bool forward, int options, QString* shown,
                      int* headerLines)
{
    *shown = FormAsShown(message, headerLines);
    return text.isEmpty()
           || TheFindReplaceManegerA().MatchWithOptions(*shown, text, forward,
                                                        (options & CRegList::kFindMatchCase) != 0)
                  != nullptr;
}

}  // namespace

bool CRegList::ItemMatchesSearch(int item, const QString& text, bool forward, int options) const
{
    if (!IsValidItem(item))
        return false;
    QString message;
    ReadItemMessageText(&message, item, !SearchesStuffedDots(text));
    QString shown;
    int headerLines = 0;
    return ShownFormMatches(message, text, forward, options, &shown, &headerLines);
}

bool CRegList::SearchRowForText(int row, const QString& text, bool forward, int options, bool doNotShow)
{
    const int item = RowToItem(row);
    if (!IsValidItem(item))
        return false;
    QString message;
    ReadRowMessage(&message, row, !SearchesStuffedDots(text));
    QString shown;
    int headerLines = 0;
    const bool found = ShownFormMatches(message, text, forward, options, &shown, &headerLines);
    if (found && !doNotShow)
        Neighbours().ShowFoundMessage(shown, headerLines, folderPath_, item, Item(item).messageId, text, forward);
    return found;
}

bool CRegList::FindInMessages(const QString& text, bool forward, int options)
{
    if (rowCount_ == 0 || !selectionModel())
        return false;
    WaitCursor wait;
    const QModelIndex current = selectionModel()->currentIndex();
    int start = current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())
                    ? current.row()
                    : GetNextSelectedRow(-1);
    // Nothing selected: a forward search starts at the top, a backward one at the bottom.
    if (start < 0)
        start = forward ? -1 : rowCount_;
    int row = start;
    for (int tried = 0; tried < rowCount_; ++tried) {
        row += forward ? 1 : -1;
        if (row >= rowCount_ || row < 0) {
            if (FindRound == 0)
                return false;
            row = forward ? 0 : rowCount_ - 1;
        }
        // A closed thread that hides a match is opened; a backward search then goes on from its
        // last reply.
        if (GetRowThreadState(row) == kClosedHeadRow && ClosedRepliesMatch(row, text, forward, options)) {
            OpenThread(row);
            if (!forward)
                row = std::max(row, GetThreadLastRow(row));
        }
        if (!SearchRowForText(row, text, forward, options, true))
            continue;
        const QModelIndex index = model_->index(row, kSubjectColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
        // The selection showed the message; the view now places its find at the match.
        SearchRowForText(row, text, forward, options, false);
        return true;
    }
    return false;
}

bool CRegList::FindTextInFolder(const QString& text, bool forward, bool matchCase)
{
    return !text.isEmpty() && FindInMessages(text, forward, matchCase ? kFindMatchCase : 0);
}
