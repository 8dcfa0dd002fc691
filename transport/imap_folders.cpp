// Mailboxes on the server for the local folders of an IMAP4 account: the folder list, the
// special mailboxes, create, delete, rename, existence and selection; and the bracket of the
// operations that run their own session.

#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_mailbox_names.h"
#include "transport/imap_own_session.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "transport/transfer_progress.h"

using namespace Qt::StringLiterals;

namespace {

bool HasInbox(const QList<ImapListEntry>& entries)
{
    // IMAP treats INBOX without regard to case. The entries must still hold server names here, so
    // this has to run before they are turned into local paths.
    return std::any_of(entries.cbegin(), entries.cend(), [](const ImapListEntry& entry) {
        return entry.name.compare(u"INBOX", Qt::CaseInsensitive) == 0;
    });
}

// The raw entries of a LIST for one name or pattern; false when the LIST failed.
bool ListRaw(CImapManeger& client, QByteArrayView pattern, QList<ImapListEntry>& entries, bool* overflow = nullptr)
{
    QByteArray reply;
    if (!client.ImapList("", pattern, reply))
        return false;
    int count = 0;
    bool cut = false;
    entries = ImapParseListResponse(reply, count, cut, true, QString());
    if (overflow)
        *overflow = cut;
    // A LIST that succeeds but matches nothing returns true with no entries, which lets callers
    // tell a missing mailbox from a failed command.
    return true;
}

}  // namespace

// ---- The bracket of an operation with its own session ----

ImapOwnSession::ImapOwnSession(CImapManeger& client, CComInfo* job, const QString& host, int port, const QString& user,
                               const QString& password)
    : client_(client), account_(job != nullptr ? job->accountIndex : -1)
{
    // The result is kept because the destructor may only end a session that was really opened.
    loggedOn_ = client_.ImapConnectAndLogin(job, host, port, user, password, nullptr);
}

ImapOwnSession::~ImapOwnSession()
{
    // After Finish(true) the connection stays logged on for the next operation to reuse; after
    // Finish(false) it is logged out and dropped.
    if (loggedOn_)
        client_.ImapDisconnect(!succeeded_, false);
}

void ImapOwnSession::ShowWorking() const
{
    client_.ImapShowWorking(account_, false);
}

void ImapOwnSession::ShowStatus(const QString& text) const
{
    ShowStatusMessage(text, 0, account_);
}

// Records the outcome for the destructor and hands it back unchanged, so an operation can end with
// a single return of this call.
bool ImapOwnSession::Finish(bool ok)
{
    succeeded_ = ok;
    if (ok)
        client_.ImapShowDone(account_);
    else
        client_.ImapShowError(ImapOnlineErrorStringId, QString(), CommunicatingFlag == 0,
                              ImapFrame().DisconnectRequested());
    return ok;
}

// ---- The folder list ----

bool CImapManeger::ImapEnsureInboxListed(QList<ImapListEntry>& entries)
{
    QByteArray reply;
    // INBOX is asked for without the mail directory in front, since it lies outside it. An empty
    // answer still returns true and adds nothing; the caller checks for an empty list afterwards.
    if (!ImapList("", "INBOX", reply))
        return false;
    int count = 0;
    bool overflow = false;
    const QList<ImapListEntry> inbox = ImapParseListResponse(reply, count, overflow, false, mailDirectory_);
    if (!inbox.isEmpty())
        entries.append(inbox.first());
    return true;
}

bool CImapManeger::ImapRefreshFolderList(CComInfo* job)
{
    const QString delimiter = ImapGetDelimiter();
    if (delimiter.isEmpty())
        return false;
    QString pattern = u"*"_s;
    if (!mailDirectory_.isEmpty())
        pattern = (mailDirectory_.endsWith(delimiter) ? mailDirectory_ : mailDirectory_ + delimiter) + pattern;
    QByteArray reply;
    if (!ImapList("", EncodeMailboxName(pattern).toLatin1(), reply))
        return false;
    int count = 0;
    bool overflow = false;
    QStringList refused;
    QList<ImapListEntry> entries = ImapParseListResponse(reply, count, overflow, false, mailDirectory_, &refused);
    ImapLogRefusedNames(refused);
    // Below a mail directory the INBOX is asked for on its own, so an empty directory is no
    // failure: the account still has its INBOX.
    if (entries.isEmpty() && mailDirectory_.isEmpty())
        return false;
    if (overflow) {
        // Rounded down to a full hundred for the question: a limit of 1234 is shown as 1200.
        const int shown = MaxImap4FolderCount / 100 * 100;
        // Any answer but Yes leaves the local tree as it is, and that counts as success, not as a
        // failed refresh.
        if (MessageBoxByStringId(ImapTooManyFoldersStringId, MB_YESNO | MB_ICONQUESTION, QString::number(shown))
            != IDYES)
            return true;
        ImapForceInbox(entries, count);
    } else if (!mailDirectory_.isEmpty() && EnUnderInbox == 0 && !HasInbox(entries)) {
        // Asked only for a complete list below a mail directory that lacks INBOX. If this LIST
        // fails, the refresh ends before the tree is touched.
        if (!ImapEnsureInboxListed(entries))
            return false;
    }
    // Reached with no entries when the mail directory is empty and INBOX was not found either. An
    // empty list must not go on, as it would be passed on as a complete one and say that the
    // server has no folders.
    if (entries.isEmpty())
        return false;
    // Without a job of its own the call uses the account of the last log-on, and -1 when there is
    // none.
    const int account = job != nullptr ? job->accountIndex : (job_ != nullptr ? job_->accountIndex : -1);
    // Turns the server names into local paths within the same list, so nothing after this may
    // compare entries with server names.
    ImapFolderPathsOfServerNames(entries, int(entries.size()), account);
    ImapFolderHost().UpdateRemoteFolders(account, entries, !overflow);
    return true;
}

bool CImapManeger::ImapEnsureRemoteFolder(CComInfo* job, const QString& folder)
{
    Q_UNUSED(job);
    if (ImapGetDelimiter().isEmpty())
        return false;
    const QByteArray name = ImapServerNameOfFolder(folder, false);
    if (name.isEmpty())
        return false;
    bool exists = false;
    // A failed LIST ends here and is not taken for a missing mailbox; otherwise a CREATE would be
    // sent for one that may exist.
    if (!ImapNameIsListed(name, exists))
        return false;
    return exists || ImapCreateMailbox(folder, false);
}

bool CImapManeger::ImapEnsureSpecialFolders(CComInfo* job)
{
    if (job == nullptr)
        return false;
    const CAccountManeger& accounts = TheAccountManager();
    // An empty trash name means that no trash mailbox is wanted, and the step is skipped.
    if (!job->options.imapTrashFolder.isEmpty()
        && !ImapEnsureRemoteFolder(job,
                                   accounts.MakeAccountMailboxPath(job->accountIndex, job->options.imapTrashFolder)))
        return false;
    AccountFolderSet set;
    if (!accounts.GetStandardFolderPaths(job->accountIndex, &set))
        return false;
    // The position is the kind given to ImapSpecialServerName: 0 drafts, 1 waiting, 2 sent.
    // Reordering this array would create the wrong mailboxes. A kind with an empty server name is
    // skipped.
    const QString* folders[] = {&set.drafts, &set.waiting, &set.sent};
    for (int kind = 0; kind < 3; ++kind) {
        if (!ImapSpecialServerName(kind).isEmpty() && !ImapEnsureRemoteFolder(job, *folders[kind]))
            return false;
    }
    return true;
}

// ---- Existence and attributes ----

bool CImapManeger::ImapNameIsListed(QByteArrayView name, bool& exists)
{
    QList<ImapListEntry> entries;
    // On failure exists is not set, so callers must test the return value first.
    if (!ListRaw(*this, name, entries))
        return false;
    exists = !entries.isEmpty();
    return true;
}

bool CImapManeger::ImapRemoteMailboxExists(const QString& folder, bool& exists)
{
    if (ImapGetDelimiter().isEmpty())
        return false;
    const QByteArray name = ImapServerNameOfFolder(folder, false);
    // A folder without a server name is no failure: the result is true and exists keeps the value
    // the caller gave it.
    return name.isEmpty() || ImapNameIsListed(name, exists);
}

bool CImapManeger::ImapGetMailboxFlags(const QString& folder, int& flags)
{
    if (ImapGetDelimiter().isEmpty())
        return false;
    const QByteArray name = ImapServerNameOfFolder(folder, false);
    QList<ImapListEntry> entries;
    // Exactly one entry must match, because the attributes of several could not be told apart. In
    // every failing case flags stays unchanged.
    if (name.isEmpty() || !ListRaw(*this, name, entries) || entries.size() != 1)
        return false;
    flags = entries.first().attributes;
    return true;
}

// ---- Create, delete, rename, select ----

bool CImapManeger::ImapCreateMailbox(const QString& folder, bool asParent)
{
    const QString delimiter = ImapGetDelimiter();
    if (delimiter.isEmpty())
        return false;
    QByteArray name = ImapServerNameOfFolder(folder, false);
    if (name.isEmpty())
        return false;
    // A trailing delimiter tells the server that mailboxes will be made below this one: "Work" is
    // sent as "Work/".
    if (asParent)
        name += delimiter.toLatin1();
    return ImapCreate(ImapQuote(name));
}

// Deletes from the bottom up, because a server may refuse to delete or may keep a mailbox that has
// children. For "A" with "/" it lists "A/%", which matches one level, finds "A/B", goes through
// "A/B/%" first, then deletes "A/B" and last "A". The first failure stops the walk, and what was
// deleted before it stays deleted.
bool CImapManeger::ImapDeleteMailboxTree(const QByteArray& name, const QString& delimiter)
{
    // With an empty name the pattern below would become "/%" and reach mailboxes at the top of the
    // server.
    if (name.isEmpty())
        return false;
    const QByteArray below = name + delimiter.toLatin1();
    QList<ImapListEntry> children;
    bool overflow = false;
    if (!ListRaw(*this, below + '%', children, &overflow))
        return false;
    if (overflow)
        ImapFrame().Beep();
    for (const ImapListEntry& child : children) {
        const QByteArray childName = child.name.toLatin1();
        // Only names below this one: whatever else a server lists is never deleted with it.
        if (childName.size() <= below.size() || !childName.startsWith(below))
            continue;
        if (!ImapDeleteMailboxTree(childName, delimiter))
            return false;
    }
    return ImapDeleteMailbox(ImapQuote(name));
}

bool CImapManeger::ImapDeleteFolderMailbox(const QString& folder)
{
    const QString delimiter = ImapGetDelimiter();
    if (delimiter.isEmpty())
        return false;
    return ImapDeleteMailboxTree(ImapServerNameOfFolder(folder, false), delimiter);
}

bool CImapManeger::ImapRenameFolderMailbox(const QString& oldFolder, const QString& newFolder)
{
    // Compared exactly, so a change of case alone still goes to the server.
    if (oldFolder == newFolder)
        return true;
    if (ImapGetDelimiter().isEmpty())
        return false;
    const QByteArray oldName = ImapServerNameOfFolder(oldFolder, false);
    const QByteArray newName = ImapServerNameOfFolder(newFolder, false);
    if (oldName.isEmpty() || newName.isEmpty())
        return false;
    bool exists = false;
    if (!ImapNameIsListed(oldName, exists))
        return false;
    // With no mailbox of the old name there is nothing to rename on the server, and the operation
    // counts as done.
    if (!exists)
        return true;
    // The open mailbox is closed first, whichever it is, as the rename may concern that very one.
    if (selected_)
        ImapClose();
    return ImapRename(ImapQuote(oldName), ImapQuote(newName));
}

bool CImapManeger::ImapSelectFolder(const QString& folder)
{
    if (ImapGetDelimiter().isEmpty()) {
        ImapFrame().Beep();
        return false;
    }
    // This name goes to ImapSelect as it is, so it is asked for with true; the names asked for
    // with false pass through ImapQuote before they are used in a command.
    const QByteArray name = ImapServerNameOfFolder(folder, true);
    QByteArray reply;
    return !name.isEmpty() && ImapSelect(name, reply, nullptr);
}

// ---- With their own session ----

bool CImapManeger::ImapCreateRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user,
                                          const QString& password, const QString& folder, bool asParent, int& result)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    session.ShowWorking();
    const bool ok = ImapCreateMailbox(folder, asParent);
    // The attributes are read back from the server. If that fails the creation still counts, and
    // result is assumed: no-select for a parent, no-inferiors for a plain mailbox. When the
    // creation fails, result is not set.
    if (ok && !ImapGetMailboxFlags(folder, result))
        result = asParent ? ImapListNoSelect : ImapListNoInferiors;
    return session.Finish(ok);
}

bool CImapManeger::ImapDeleteRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user,
                                          const QString& password, const QString& folder)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    session.ShowWorking();
    // A tree deleted only in part reports failure here, and the session is then logged out.
    return session.Finish(ImapDeleteFolderMailbox(folder));
}

bool CImapManeger::ImapRenameRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user,
                                          const QString& password, const QString& oldFolder, const QString& newFolder)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    session.ShowWorking();
    return session.Finish(ImapRenameFolderMailbox(oldFolder, newFolder));
}

bool CImapManeger::ImapRefreshRemoteFolderList(CComInfo* job, const QString& host, int port, const QString& user,
                                               const QString& password)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    session.ShowWorking();
    // The special mailboxes come first so that newly created ones already appear in the list. If
    // one cannot be made, the list is not read.
    return session.Finish(ImapEnsureSpecialFolders(job) && ImapRefreshFolderList(job));
}
