// Finding text in the listed messages: each row's message is searched in the form the reading
// view shows it, and the row found is selected and handed to the view with the match.

#include "views/list/reg_list.h"

#include "editor/search/text_match.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "rules/search/find_replace_maneger_a.h"
#include "views/list/mailbox_block_reader.h"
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

// The stored text with its dot-stuffing undone. A message none of whose lines starts with a dot
// but the end mark only loses that mark, and stays a view of the stored text; any other is
// undone into scratch.
QStringView Unstuffed(QStringView stored, QString* scratch)
{
    // Found by its dot: a dot starts few lines of a body, while a CR starts every line end.
    qsizetype firstDotLine = -1;
    for (qsizetype dot = stored.indexOf(u'.', 2); dot >= 0; dot = stored.indexOf(u'.', dot + 1)) {
        if (stored[dot - 1] == u'\n' && stored[dot - 2] == u'\r') {
            firstDotLine = dot - 2;
            break;
        }
    }
    if (!stored.startsWith(u'.')) {
        if (firstDotLine < 0)
            return stored;
        if (firstDotLine == stored.size() - kEndOfDataText.size() && stored.endsWith(kEndOfDataText))
            return stored.first(firstDotLine);
    }
    *scratch = UndoDotStuffing(stored.toString(), true);
    return *scratch;
}

// The message as the reading view shows it: the header summary in front of the body unless the
// whole header is shown; the header converted from EUC when the view does so. A view of the
// message itself where the form is the message, else built in shown, which keeps its room from
// one message to the next.
QStringView FormAsShown(QStringView message, QString* shown, int* headerLines)
{
    CMailManeger& manager = TheMailManager();
    QString converted;
    if (ViewByEuc != 0) {
        converted = message.toString();
        manager.ConvertEucHeader(converted);
        message = converted;
    }
    const qsizetype headerLength = manager.SplitHeaderBody(message);
    if (RegulateViewHeader == 1) {
        *headerLines = int(message.first(headerLength).count(u'\n'));
        if (ViewByEuc == 0)
            return message;
        *shown = std::move(converted);
        return *shown;
    }
    // The summary reads the header where it stands: it keeps no part of it.
    const QString header = QString::fromRawData(message.data(), headerLength);
    const QString summary = manager.BuildHeaderSummary(header);
    *headerLines = int(summary.count(u'\n'));
    shown->resize(0);
    shown->reserve(summary.size() + message.size() - headerLength);
    shown->append(summary);
    shown->append(message.mid(headerLength));
    return *shown;
}

// What the reading view would show of one stored message, built in the strings the search keeps
// from message to message.
struct ShownForm {
    QString shown;
    QString scratch;
    QStringView text;
    int headerLines = 0;
};

// A character the find engine matches with itself alone: not under a regular expression or a
// keyword expression; an ideograph has no case and no other width, any other character but an
// ASCII letter only the case rule folds, and only while widths count.
bool MatchesOnlyItself(QChar c, const FindOptions& options)
{
    if (options.regularExpression || options.multiText)
        return false;
    const char16_t unit = c.unicode();
    const bool ideograph = (unit >= 0x3400 && unit <= 0x4DBF) || (unit >= 0x4E00 && unit <= 0x9FFF);
    const bool asciiLetter = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    return ideograph || (options.widthsDistinct && (options.matchCase || !asciiLetter));
}

// Every character of the header summary is one of the header's, a space or a line end. A match
// cannot begin in it when the pattern's first character matches only itself and is none of those:
// then the body alone decides, and no summary is built for a message that cannot show the text.
bool SummaryCannotMatch(QStringView header, const QString& text, const FindOptions& options)
{
    const QChar first = text.front();
    return first != u' ' && first != u'\r' && first != u'\n' && MatchesOnlyItself(first, options)
           && !header.contains(first);
}

// The stored message, in the form the reading view shows it (left in form), holds the text; an
// empty text matches any message.
bool StoredMessageMatches(QStringView stored, const QString& text, bool forward, int options, ShownForm* form)
{
    const QStringView message = SearchesStuffedDots(text) ? stored : Unstuffed(stored, &form->scratch);
    if (text.isEmpty()) {
        form->text = FormAsShown(message, &form->shown, &form->headerLines);
        return true;
    }
    const CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    const bool matchCase = (options & CRegList::kFindMatchCase) != 0;
    if (ViewByEuc == 0 && RegulateViewHeader != 1) {
        const qsizetype headerLength = TheMailManager().SplitHeaderBody(message);
        if (SummaryCannotMatch(message.first(headerLength), text, engine.CurrentFindOptions(matchCase))
            && engine.MatchWithOptions(message.mid(headerLength), text, forward, matchCase) == nullptr)
            return false;
    }
    form->text = FormAsShown(message, &form->shown, &form->headerLines);
    return engine.MatchWithOptions(form->text, text, forward, matchCase) != nullptr;
}

}  // namespace

bool CRegList::ItemMatchesSearch(int item, const QString& text, bool forward, int options) const
{
    if (!IsValidItem(item))
        return false;
    QString stored;
    ReadItemMessageText(&stored, item, false);
    ShownForm form;
    return StoredMessageMatches(stored, text, forward, options, &form);
}

bool CRegList::SearchRowForText(int row, const QString& text, bool forward, int options, bool doNotShow)
{
    const int item = RowToItem(row);
    if (!IsValidItem(item))
        return false;
    QString stored;
    ReadRowMessage(&stored, row, false);
    ShownForm form;
    const bool found = StoredMessageMatches(stored, text, forward, options, &form);
    if (found && !doNotShow)
        Neighbours().ShowFoundMessage(form.text.toString(), form.headerLines, folderPath_, item, Item(item).messageId,
                                      text, forward);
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
    // One open ".mbx" for the whole search, read in large blocks; the strings of the shown form
    // are kept from message to message.
    MailboxBlockReader mailbox(GetMailboxPath(folderPath_));
    ShownForm form;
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
        const int item = RowToItem(row);
        if (!IsValidItem(item)
            || !StoredMessageMatches(mailbox.Text(Item(item).offset, Item(item).length), text, forward, options, &form))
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
