// Saving the selected messages to a file in the system's code page (932): a batch of messages at
// a time, or one message at a time in the per-message form, which takes each message's received
// source when it has one; no text of the whole selection is ever held.

#include "views/list/reg_list.h"

#include "foundation/file_io.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "platform/code_page_932.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The header field that names a message's received source.
constexpr QStringView kReceiveLogField = u"\r\nX-Korvi-Log: ";

// Writes the bytes of one message after another into a file emptied first; a failed write
// makes every later one fail too.
class SavedFileWriter {
public:
    explicit SavedFileWriter(const QString& path) : file_(path)
    {
        ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    bool Write(const QByteArray& bytes)
    {
        ok_ = ok_ && file_.write(bytes) == bytes.size();
        return ok_;
    }
    bool Finish()
    {
        ok_ = ok_ && file_.flush();
        file_.close();
        return ok_;
    }

private:
    QFile file_;
    bool ok_ = false;
};

// The stored text of an item as the saved file takes it: the received source, when asked and
// the message names one, as the bytes received; else the text in the code page.
QByteArray SavedMessageBytes(const QString& stored, int form, bool mboxForm, bool notFirst)
{
    const CMailManeger& manager = TheMailManager();
    if (form == CRegList::kExportPerMessage) {
        QString text = UndoDotStuffing(stored, true);
        const qsizetype headerLength = manager.SplitHeaderBody(text);
        if (QStringView(text).first(headerLength).contains(kReceiveLogField, Qt::CaseInsensitive)) {
            // The source holds one byte a character: its bytes are written as they came.
            const QString source = manager.ReadMessageSourceText(text, true);
            if (!source.isEmpty())
                return (mboxForm ? manager.ToMboxText(source, notFirst) : source).toLatin1();
        }
        return platform::StringToCp932Bytes(mboxForm ? manager.ToMboxText(text, notFirst) : text);
    }
    QString converted;
    CRegList::ConvertForExport(&converted, stored, form, mboxForm, notFirst);
    return platform::StringToCp932Bytes(converted);
}

}  // namespace

bool CRegList::SaveSelectionToFile(const QString& path, int form, int mboxForm)
{
    if (GetSelectedCount() == 0)
        return true;
    WaitCursor wait;
    const bool mbox = mboxForm != 0;
    if (form == kExportListing) {
        // The messages rebuilt with their attachments, by the mail manager over the selection.
        SavedFileWriter writer(path);
        writer.Write(platform::StringToCp932Bytes(TheMailManager().BuildRebuiltMailbox(mbox)));
        return writer.Finish();
    }
    // A closed thread's head saves its hidden replies with it, as a copy takes them.
    const bool withClosedThreads = ThreadViewFlag != 0 && EnGroupOperationForFth != 0;
    if (form != kExportPerMessage) {
        // The file starts empty; the writer appends the selection to it a batch at a time.
        return WriteBufferToFile(path, {}, false)
               && WriteSelectionTexts(ViewByEuc != 0, form, mbox, false, withClosedThreads, path, true);
    }
    // One message at a time: the file never waits for a text of the whole selection.
    SavedFileWriter writer(path);
    bool notFirst = false;
    QString stored;
    int item = -1;
    for (int row = ReadNextSelectedMessage(-1, &stored, false, &item, false); row >= 0;
         row = ReadNextSelectedMessage(row, &stored, false, &item, false)) {
        if (!IsValidItem(item) || stored.isEmpty())
            continue;
        if (ViewByEuc != 0)
            ConvertEucLikeText(stored);
        if (!writer.Write(SavedMessageBytes(stored, form, mbox, notFirst)))
            break;
        notFirst = true;
        if (withClosedThreads && GetRowThreadState(row) == kClosedHeadRow) {
            QByteArray replies;
            if (!AppendClosedRepliesBytes(row, &replies, kJoinedTextLimit, form, mbox, &notFirst)
                || !writer.Write(replies))
                break;
        }
    }
    return writer.Finish();
}

bool CRegList::AppendClosedRepliesBytes(int row, QByteArray* bytes, qint64 limit, int form, bool mboxForm,
                                        bool* notFirst) const
{
    QString stored;
    for (const int reply : ClosedReplyItems(row)) {
        ReadItemMessageText(&stored, reply, false);
        if (stored.isEmpty())
            continue;
        if (ViewByEuc != 0)
            ConvertEucLikeText(stored);
        const QByteArray message = SavedMessageBytes(stored, form, mboxForm, *notFirst);
        if (bytes->size() + message.size() > limit)
            return false;
        bytes->append(message);
        *notFirst = true;
    }
    return true;
}
