// The auto-forward list, its data-file section and the queue of messages to forward.

#include "rules/forward/auto_fwd_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "mail/job_state.h"
#include "transport/account_table.h"

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Entry flag: the entry also catches the folders below its folder.
constexpr QChar kAutoForwardCheckedMark = u'1';

QString EntryFolder(const QString& entry)
{
    // An entry is a flag character, the folder path and, optionally, a separator and an address;
    // "1a/b.ctx" gives "a/b.ctx".
    return entry.mid(1).section(kAutoForwardFieldSeparator, 0, 0);
}

QString EntryAddress(const QString& entry)
{
    const qsizetype separator = entry.indexOf(kAutoForwardFieldSeparator);
    return separator < 0 ? QString() : entry.mid(separator + 1);
}

// The folder's path without its file extension: where the folders below it lie.
QString ForwardedSubfolderPrefix(const QString& folder)
{
    const qsizetype slash = folder.lastIndexOf(u'/');
    const qsizetype dot = folder.lastIndexOf(u'.');
    // A dot counts only behind the last slash: "a/b.ctx" gives "a/b/", while "a.x/b" has no
    // extension and gives "a.x/b/".
    return (dot > slash ? folder.left(dot) : folder) + u'/';
}

// Low byte first whatever the machine's own byte order, so U+3042 becomes 42 30. Two bytes for
// each unit fill the uninitialized buffer exactly.
QByteArray Utf16LeBytes(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text) {
        *out++ = char(c.unicode() & 0xFF);
        *out++ = char(c.unicode() >> 8);
    }
    return bytes;
}

class AutoForwardSection final : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheAutoFwdManager().WriteSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheAutoFwdManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return CAutoFwdManeger::MeasureSection(data); }
};

// The mail store's rules services with the queue plugged in; the spam test stays with whatever
// was installed before (none: inactive).
class AutoForwardMailRules final : public MailRulesServices {
public:
    // When InstallAutoForward runs twice, the services installed before are this same object;
    // linking it to itself would make the spam calls recurse without end.
    void Chain(MailRulesServices* next)
    {
        if (next != this)
            next_ = next;
    }
    bool IsSpamActive() override { return next_ && next_->IsSpamActive(); }
    bool IsSpamMessage(CComInfo* job, QStringView messageText) override
    {
        return next_ && next_->IsSpamMessage(job, messageText);
    }
    void QueueAutoForward(QStringView messageText, const QString& folder, int number, const QString& messageId) override
    {
        TheAutoFwdManager().QueueForwarding(messageText, folder, number, messageId);
    }

private:
    MailRulesServices* next_ = nullptr;
};

}  // namespace

// The first entry that fits wins, so list order decides which address is used. Paths are compared
// from the start, ignoring case. With the entry "1a/b.ctx", the path "a/b.ctx" fits directly and
// "a/b/c.ctx" fits through the prefix "a/b/"; without the flag only the direct test applies.
int MatchAutoForwardEntry(const QStringList& entries, const QString& relativeFolder)
{
    for (qsizetype e = 0; e < entries.size(); ++e) {
        const QString& entry = entries.at(e);
        const QString folder = EntryFolder(entry);
        // An entry with no folder must be skipped: every path starts with an empty string, so it
        // would catch all mail.
        if (entry.isEmpty() || folder.isEmpty() || relativeFolder.size() < folder.size())
            continue;
        if (relativeFolder.startsWith(folder, Qt::CaseInsensitive))
            return int(e);
        if (entry.at(0) == kAutoForwardCheckedMark
            && relativeFolder.startsWith(ForwardedSubfolderPrefix(folder), Qt::CaseInsensitive))
            return int(e);
    }
    return -1;
}

// ---- The section

qsizetype CAutoFwdManeger::MeasureSection(QByteArrayView data)
{
    return MeasureForeignSection(ForeignSection::AutoForward, data);
}

qsizetype CAutoFwdManeger::WriteSection(DataFileWriter& out)
{
    std::lock_guard lock(AutoForwardLock);
    const qsizetype start = out.Size();
    // Capped before it is written, so the stored count equals the number of strings behind it.
    const qsizetype count = std::min<qsizetype>(entries_.size(), kMaxAutoForwardEntries);
    out.WriteInt32(qint32(count));
    for (qsizetype i = 0; i < count; ++i)
        out.WriteString(entries_.at(i));
    return out.Size() - start;
}

qsizetype CAutoFwdManeger::ReadSection(QByteArrayView data)
{
    std::lock_guard lock(AutoForwardLock);
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    QStringList entries;
    for (qint32 i = 0; i < count && i < kMaxAutoForwardEntries && in.Ok(); ++i)
        entries.append(in.ReadString());
    // The list is replaced only after everything was read, so broken data leaves the old one in
    // place. A count of 0 or less reads no strings and gives an empty list.
    if (in.Ok())
        entries_ = entries;
    return in.Position();
}

// ---- Queueing

bool CAutoFwdManeger::QueueForwarding(QStringView messageText, const QString& folder, int number,
                                      const QString& messageId)
{
    // Held through the match and the copying of the address, so that the list cannot change in
    // between. QueueMessage takes the lock again on the same thread, so AutoForwardLock has to be
    // recursive.
    std::lock_guard lock(AutoForwardLock);
    if (entries_.isEmpty())
        return false;
    const int match = MatchAutoForwardEntry(entries_, StripDataFolderPrefix(folder));
    if (match < 0)
        return false;
    return QueueMessage(messageText, folder, number, messageId, EntryAddress(entries_.at(match)));
}

bool CAutoFwdManeger::QueueMessage(QStringView messageText, const QString& folder, int number, const QString& messageId,
                                   const QString& address)
{
    std::lock_guard lock(AutoForwardLock);
    tablesMade_ = true;
    // The next file number is the queue length: with two queued, afmsg2.eml is written. The entry
    // is added only after the write worked, which keeps index and file number equal.
    const int n = int(queued_.size());
    // Written whole or not at all: a crash never leaves a cut message to be forwarded.
    if (!WriteBufferToFile(QueueFilePath(n), Utf16LeBytes(messageText), false))
        return false;
    queued_.push_back({folder, number, messageId, address});
    return true;
}

// ---- The queue as the sending step sees it

int CAutoFwdManeger::QueuedCount()
{
    std::lock_guard lock(AutoForwardLock);
    return int(queued_.size());
}

// Only shortens the queue: with 5 entries, 2 keeps entries 0 and 1, while 7 or -1 changes nothing.
// The files stay; DeleteQueuedMessage removes them.
void CAutoFwdManeger::SetQueuedCount(int count)
{
    std::lock_guard lock(AutoForwardLock);
    // The side data of a file that is no longer counted must not pass to the next message
    // queued under its number.
    if (count >= 0 && size_t(count) <= queued_.size())
        queued_.resize(size_t(count));
}

QString CAutoFwdManeger::ReadQueuedMessage(int i)
{
    bool ok = false;
    const QString text = ReadUnicodeTextFile(QueueFilePath(i), MaxReceiveMailLen, &ok, true);
    return ok ? text : QString();
}

// The entry in queued_ stays, so the numbers of the messages behind it do not move.
void CAutoFwdManeger::DeleteQueuedMessage(int i)
{
    DeleteFileQuietly(QueueFilePath(i));
}

// workFolder must end in a separator, as the name is joined to it directly. Without a work folder
// the path is empty, since a bare file name would point into the current directory.
QString CAutoFwdManeger::QueueFilePath(int i)
{
    if (DataFolders.workFolder.isEmpty() || i < 0)
        return {};
    return DataFolders.workFolder + u"afmsg"_s + QString::number(i) + u".eml"_s;
}

bool CAutoFwdManeger::HasSourceTables()
{
    std::lock_guard lock(AutoForwardLock);
    return tablesMade_;
}

// The outputs are written only when the result is true.
bool CAutoFwdManeger::QueuedSource(int i, QString* folder, int* number, QString* messageId)
{
    std::lock_guard lock(AutoForwardLock);
    if (i < 0 || size_t(i) >= queued_.size() || queued_[size_t(i)].folder.isEmpty())
        return false;
    const QueuedEntry& entry = queued_[size_t(i)];
    *folder = entry.folder;
    *number = entry.number;
    *messageId = entry.messageId;
    return true;
}

// Empty both for an entry without its own address and for an index outside the queue.
QString CAutoFwdManeger::QueuedDestination(int i)
{
    std::lock_guard lock(AutoForwardLock);
    return i < 0 || size_t(i) >= queued_.size() ? QString() : queued_[size_t(i)].address;
}

QStringList CAutoFwdManeger::ForwardList()
{
    std::lock_guard lock(AutoForwardLock);
    return entries_;
}

void CAutoFwdManeger::SetForwardList(const QStringList& entries)
{
    std::lock_guard lock(AutoForwardLock);
    entries_ = entries.mid(0, kMaxAutoForwardEntries);
}

CAutoFwdManeger& TheAutoFwdManager()
{
    static CAutoFwdManeger manager;
    return manager;
}

void InstallAutoForward()
{
    // Static because the registered pointers are used after this function returns.
    static AutoForwardSection section;
    static AutoForwardMailRules rules;
    InstallDataFileSection(ForeignSection::AutoForward, &section);
    SetAutoForwardQueue(&TheAutoFwdManager());
    rules.Chain(SetMailRulesServices(&rules));
}
