/*
 * Loads and saves a folder's display record and rewrites subject tags by it. Load fills the
 * manager's props, which the subject methods then consult, so the folder must be loaded first;
 * LoadRecord and the unread jump test read into a separate record and leave props alone.
 */
#include "views/list/pry_manager.h"

#include "foundation/address_text.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "mail/mail_manager.h"

#include <QFile>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWordCount = 8;
constexpr int kOldFormWordCount = 5;

// The array order is the word order in the file, and the first five entries are the whole older
// form. Reordering them would misread existing files.
quint32* WordAt(FolderDisplayProps& record, int n)
{
    quint32* const words[kWordCount]
        = {&record.ReplyTagMode,     &record.DisplayTagMode, &record.ShowRecipient, &record.ReplyMark,
           &record.RemoveReAfterTag, &record.BaseOrder,      &record.SortKey,       &record.Flags};
    return words[n];
}

// Reads the folder's file into record (default first); the Load result.
int ReadPropsFile(const QString& folder, FolderDisplayProps* record)
{
    *record = {};
    if (folder.isEmpty())
        return 1;
    QFile file(GetDisplayPropPath(folder));
    if (!file.exists())
        return 1;
    const qint64 size = file.size();
    const bool oldForm = size == kPryOldFormBytes;
    // The length is judged before anything is read, so a refused file leaves the record at its
    // defaults.
    if (size > kPryMaxBytes || !CPryManeger::CheckRecordLength(record, size) || !file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != size)
        return 0;
    // A 20-byte file fills five words; BaseOrder, SortKey and Flags keep their default 0.
    const int words = oldForm ? kOldFormWordCount : kWordCount;
    for (int n = 0; n < words; ++n)
        *WordAt(*record, n) = qFromLittleEndian<quint32>(bytes.constData() + 4 * n);
    if (oldForm)
        return 1;
    // The text runs to its NUL or to the end of the file (an odd last byte is no character).
    const qsizetype units = (bytes.size() - kPryWordsBytes) / 2;
    QString text;
    text.reserve(units);
    // A 37-byte file has 5 bytes after the words, which gives 2 units and ignores the last byte.
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes.constData() + kPryWordsBytes + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    record->text = text;
    return 1;
}

}  // namespace

int CPryManeger::Load(const QString& folder)
{
    return ReadPropsFile(folder, &props);
}

int CPryManeger::LoadRecord(const QString& folder, FolderDisplayProps* record)
{
    return ReadPropsFile(folder, record);
}

int CPryManeger::Save(const QString& folder, const FolderDisplayProps* record)
{
    // The manager keeps the new record even if the write below fails.
    if (record != nullptr)
        props = *record;
    const QString path = GetDisplayPropPath(folder);
    // Defaults need no file because Load answers a missing one with the default record.
    if (IsDefault() != 0) {
        DeleteFileQuietly(path);
        return 1;
    }
    // The zero fill supplies the closing NUL: a text of 2 characters takes 32 + 2 * 3 = 38 bytes,
    // and the last two stay zero.
    QByteArray bytes(kPryWordsBytes + 2 * (props.text.size() + 1), '\0');
    for (int n = 0; n < kWordCount; ++n)
        qToLittleEndian<quint32>(*WordAt(props, n), bytes.data() + 4 * n);
    for (qsizetype i = 0; i < props.text.size(); ++i)
        qToLittleEndian<quint16>(props.text[i].unicode(), bytes.data() + kPryWordsBytes + 2 * i);
    return WriteBufferToFile(path, bytes, false) ? 1 : 0;
}

int CPryManeger::IsDefault() const
{
    return props == FolderDisplayProps{} ? 1 : 0;
}

void CPryManeger::MakeDisplaySubject(QString* out, const QString& subject) const
{
    *out = subject;
    if (props.DisplayTagMode != 1 && props.DisplayTagMode != 2)
        return;
    QString name, number, rest;
    bool round = false;
    if (!ParseSubjectTag(subject, name, number, rest, round))
        return;
    // Without a number, mode 2 has nothing to keep in the brackets, so the tag goes entirely.
    if (props.DisplayTagMode == 1 || number.isEmpty()) {
        *out = rest;
        return;
    }
    // With number "12", rest "Hello" and a round tag, the result is "(12) Hello".
    if (props.DisplayTagMode == 2)
        *out = (round ? u"("_s : u"["_s) + number + (round ? u") "_s : u"] "_s) + rest;
}

void CPryManeger::MakeReplySubject(QString* out, const QString& subject, const QString& sender) const
{
    *out = subject;
    const quint32 mode = props.ReplyTagMode;
    if (mode < 1 || mode > 3)
        return;
    QString name, number, rest;
    bool round = false;
    if (!ParseSubjectTag(subject, name, number, rest, round))
        return;
    // The prefix is looked for only behind a parsed tag; a subject without one has already been
    // returned unchanged.
    if (props.RemoveReAfterTag == 1) {
        int count = 0;
        const QString stripped = TheMailManager().StripReplyPrefix(rest, &count);
        if (count > 0)
            rest = stripped;
    }
    const QString open = round ? u"("_s : u"["_s;
    const QString close = round ? u") "_s : u"] "_s;
    if (mode == 1 || (mode == 2 && number.isEmpty())) {
        *out = rest;
        return;
    }
    if (mode == 2) {
        *out = open + number + close + rest;
        return;
    }
    QString address, senderName;
    SplitNameAndAddress(sender, address, senderName);
    // The name comes from the replied message's header: a CR or LF in it would start a header line
    // of its own in the reply.
    for (QChar& c : senderName) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    // Only mode 3 gets here. Number "12" and name "Ann" give "[12 Ann] Hello"; without a number
    // the space goes too, giving "[Ann] Hello", and with neither part the brackets are dropped.
    if (number.isEmpty() && senderName.isEmpty()) {
        *out = rest;
        return;
    }
    *out = open + number + (number.isEmpty() ? QString() : u" "_s) + senderName + close + rest;
}

CPryManeger& ThePryManeger()
{
    // Built on the first call and shared by all callers, so a Load through it replaces the record
    // others see.
    static CPryManeger manager;
    return manager;
}

int IsExemptFromUnreadJump(const QString& folder)
{
    FolderDisplayProps record;
    // A local record keeps the shown folder's properties intact. A missing file reads as defaults
    // with no flags set, so the answer is 0.
    return ReadPropsFile(folder, &record) != 0 && (record.Flags & kPryFlagNoOutsideUnreadJump) != 0 ? 1 : 0;
}

int CPryManeger::CheckRecordLength(const FolderDisplayProps* record, qint64 length)
{
    (void)record;  // the length alone decides
    // A file of exactly 32 bytes, the words without any text, is refused.
    return length == kPryOldFormBytes || length > kPryWordsBytes ? 1 : 0;
}

void CPryManeger::SetRecordFlags(FolderDisplayProps* record, int on, quint32 bits)
{
    if (on != 0)
        record->Flags |= bits;
    else
        record->Flags &= ~bits;
}
