// Local folders and server mailbox names of the session's account, the hierarchy delimiter, and
// the services the folder operations ask of the windows.

#include "transport/imap_client.h"

#include "foundation/account_paths.h"
#include "foundation/account_records.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_mailbox_names.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "platform/seam.h"

using namespace Qt::StringLiterals;

namespace {

// Translates between local folder paths and the mailbox names the server uses, in both directions.
// Inbox, drafts, waiting and sent are matched first and follow the account's mapping; other
// folders are converted by their path. The conversions only look at the cached hierarchy
// delimiter, so ImapGetDelimiter must have succeeded before ImapServerNameOfFolder can give a
// name; ImapFolderToServerName does both in that order. Account and options come from the
// session's job, with shared defaults when it has none. The folder services sit behind a
// replaceable seam.
ImapFolderServices defaultFolderServices;
platform::Seam<ImapFolderServices> imapFolderServicesSeam{"ImapFolderServices", &defaultFolderServices};

// The mapped-name switches of the account's second option word, by ImapSpecialServerName kind.
constexpr quint32 kSpecialOptions[] = {kImapDraftsOption, kImapWaitingOption, kImapSentOption};

const AccountOptions& SessionOptions(const CImapManeger& client)
{
    return client.Job() != nullptr ? client.Job()->options : DefaultAccountOptions;
}

int SessionAccount(const CImapManeger& client)
{
    return client.Job() != nullptr ? client.Job()->accountIndex : CurrentAccountIndex;
}

// Kinds are 0 drafts, 1 waiting and otherwise sent. kSpecialOptions must keep the same order,
// because callers index it with the same kind.
const QString& SpecialMapping(const AccountOptions& options, int kind)
{
    switch (kind) {
    case 0:
        return options.imapDraftsFolder;
    case 1:
        return options.imapWaitingFolder;
    default:
        return options.imapSentFolder;
    }
}

// The single-character delimiter the session learned; none while it is not known.
bool KnownDelimiter(const CImapManeger& client, QChar& delimiter)
{
    // The "ini" marker of a session that has not asked yet is three characters long, so this one
    // test rejects it along with an empty cache.
    if (client.delimiterCache.size() != 1)
        return false;
    delimiter = client.delimiterCache[0];
    return true;
}

QString LocalFolderName(const AccountOptions& options, int index)
{
    const QString& name = options.folderNames[size_t(index)];
    return (name.isEmpty() ? kBuiltInFolderNames[size_t(index)].toString() : name) + kStatusFileExtension.toString();
}

// The delimiter token of a LIST reply (the first "* LIST " line): quoted, NIL or an atom.
bool ParseDelimiter(QByteArrayView reply, QString& delimiter)
{
    const QByteArray line = ImapLineAfterKey(reply, "* LIST ", true);
    const qsizetype close = line.indexOf(')');
    if (line.isEmpty() || !line.startsWith('(') || close < 0)
        return false;
    // The delimiter follows the flag list: for (\Noselect) "/" "" the token becomes a single
    // slash.
    qsizetype at = close + 1;
    while (at < line.size() && line[at] == ' ')
        ++at;
    QByteArray token;
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            // A backslash makes the next character literal, so "\\" yields one backslash and an
            // escaped quote does not end the token.
            if (line[at] == '\\' && at + 1 < line.size())
                ++at;
            token += line[at];
        }
    } else {
        while (at < line.size() && line[at] != ' ')
            token += line[at++];
        if (token.compare("NIL", Qt::CaseInsensitive) == 0)
            return false;
    }
    if (token.isEmpty())
        return false;
    // One character is kept, since KnownDelimiter accepts no other length.
    delimiter = QString(QChar::fromLatin1(token[0]));
    return true;
}

}  // namespace

ImapFolderServices* SetImapFolderServices(ImapFolderServices* services)
{
    return imapFolderServicesSeam.Set(services);
}

ImapFolderServices& ImapFolderHost()
{
    return *imapFolderServicesSeam.Get();
}

QString CImapManeger::ImapServerNameOf(const QString& name)
{
    QChar delimiter;
    // Without a delimiter the mail directory cannot be joined to the name, so the name passes
    // unchanged only when there is no such directory.
    if (!KnownDelimiter(*this, delimiter))
        return mailDirectory_.isEmpty() ? name : QString();
    // The leading :: is needed: the member of the same name would otherwise hide the free
    // function.
    return ::ImapServerNameOf(name, delimiter, mailDirectory_);
}

QByteArray CImapManeger::ImapSpecialServerName(int kind)
{
    // This must come before kind is used as an index into kSpecialOptions.
    if (kind < 0 || kind > 2)
        return {};
    const AccountOptions& options = SessionOptions(*this);
    const QString& name = SpecialMapping(options, kind);
    QChar delimiter;
    if (name.isEmpty() || !TheAccountManager().HasAccountOption(SessionAccount(*this), kSpecialOptions[kind])
        || !KnownDelimiter(*this, delimiter))
        return {};
    return EncodeMailboxName(ImapServerPathOfLocalName(name, delimiter, mailDirectory_, false)).toLatin1();
}

QByteArray CImapManeger::ImapServerNameOfFolder(const QString& folder, bool quote)
{
    const CAccountManeger& accounts = TheAccountManager();
    const int account = SessionAccount(*this);
    const QString relative = GetFolderPathInAccount(folder);
    QChar delimiter;
    AccountFolderSet set;
    // The comparisons below use paths relative to the account, which no longer tell whose folder
    // it is. A folder of another account is therefore turned away here.
    if (relative.isEmpty() || !KnownDelimiter(*this, delimiter) || !accounts.GetStandardFolderPaths(account, &set)
        || accounts.GetAccountIndexOfFolder(folder) != account)
        return {};
    auto is = [&relative](const QString& path) {
        return relative.compare(GetFolderPathInAccount(path), Qt::CaseInsensitive) == 0;
    };
    const AccountOptions& options = SessionOptions(*this);
    QByteArray name;
    // Standard folders are tested before the general branch because their server names come from
    // the mapping, not from their local path. A sent folder without a mapping thus gives an empty
    // name and is not converted by path.
    if (is(set.inbox)) {
        name = ImapServerNameOf(u"INBOX"_s).toLatin1();
    } else if (is(set.sent)) {
        name = ImapSpecialServerName(2);
    } else if (is(set.waiting)) {
        name = ImapSpecialServerName(1);
    } else if (is(set.drafts)) {
        name = ImapSpecialServerName(0);
    } else if (is(set.trash) || IsReserveBox(relative, true)
               || relative.compare(LocalFolderName(options, kRemoteFolderNameIndex), Qt::CaseInsensitive) == 0
               || relative.compare(LocalFolderName(options, kImportFolderNameIndex), Qt::CaseInsensitive) == 0) {
        return {};  // local only
    } else {
        // The extension exists on the local side only; ImapLocalNameOfServerName puts it back.
        const QString withoutExtension
            = relative.endsWith(kStatusFileExtension) ? relative.chopped(kStatusFileExtension.size()) : relative;
        name = EncodeMailboxName(ImapServerPathOfLocalName(withoutExtension, delimiter, mailDirectory_, false))
                   .toLatin1();
    }
    // An empty name stays unquoted, because a pair of quotes would no longer test as empty and
    // would look like a real name.
    if (name.isEmpty() || !quote)
        return name;
    return ImapQuote(name);
}

QString CImapManeger::ImapLocalNameOfServerName(const QString& serverName)
{
    AccountFolderSet set;
    const int account = SessionAccount(*this);
    if (!TheAccountManager().GetStandardFolderPaths(account, &set))
        return {};
    const AccountOptions& options = SessionOptions(*this);
    QChar delimiter;
    // An unknown delimiter is no failure in this direction: the mapped name is then compared as it
    // is set.
    const bool knownDelimiter = KnownDelimiter(*this, delimiter);
    // A mapping counts under the same two conditions as in ImapSpecialServerName, a name that is
    // set and its option switched on, so both directions agree.
    auto mapped = [&](int kind) {
        const QString& name = SpecialMapping(options, kind);
        if (name.isEmpty() || !TheAccountManager().HasAccountOption(account, kSpecialOptions[kind]))
            return false;
        // The mapped mailbox as the list shows it: the local form of the server name made of it.
        const QString listed
            = knownDelimiter ? ImapLocalPathOfServerPath(
                  ImapServerPathOfLocalName(name, delimiter, mailDirectory_, false), delimiter, mailDirectory_)
                             : name;
        return serverName.compare(listed, Qt::CaseInsensitive) == 0;
    };
    if (serverName.compare(u"INBOX", Qt::CaseInsensitive) == 0)
        return GetFolderPathInAccount(set.inbox);
    if (mapped(0))
        return GetFolderPathInAccount(set.drafts);
    if (mapped(1))
        return GetFolderPathInAccount(set.waiting);
    if (mapped(2))
        return GetFolderPathInAccount(set.sent);
    return serverName + kStatusFileExtension.toString();
}

// Replaces each of the first count names in place by a full local path, so the same entries must
// not be passed twice.
void CImapManeger::ImapFolderPathsOfServerNames(QList<ImapListEntry>& entries, int count, int account)
{
    const QString accountFolder = TheAccountManager().GetAccountFolderPath(account);
    const qsizetype n = std::min<qsizetype>(count, entries.size());
    for (qsizetype i = 0; i < n; ++i)
        entries[i].name = accountFolder + ImapLocalNameOfServerName(entries[i].name);
}

bool CImapManeger::ImapAskDelimiter(QString& delimiter)
{
    QByteArray reply;
    // LIST with two empty arguments asks for the delimiter without listing mailboxes. If the
    // command fails, delimiter is left untouched.
    return ImapList("", "", reply) && ParseDelimiter(reply, delimiter);
}

QString CImapManeger::ImapGetDelimiter()
{
    // Any value but "ini" is an answer already learned and costs no further command. A failed
    // request leaves the marker in place, so the next call asks again.
    if (delimiterCache != u"ini")
        return delimiterCache;
    QString delimiter;
    if (!ImapAskDelimiter(delimiter))
        return {};
    delimiterCache = delimiter;
    return delimiter;
}

QByteArray CImapManeger::ImapFolderToServerName(const QString& folder, bool quote)
{
    // This call also fills the cache that ImapServerNameOfFolder reads, so it has to come first.
    if (ImapGetDelimiter().isEmpty()) {
        ImapFrame().Beep();
        return {};
    }
    return ImapServerNameOfFolder(folder, quote);
}
