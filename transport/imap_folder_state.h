#pragma once
// The state of an IMAP4 account's folder between runs: section [Imap4] of the folder's ".ifx"
// file (whether it mirrors a server mailbox, whether that can be selected or have children, and
// up to which UID under which UIDVALIDITY its messages were fetched), and the tests other code
// asks about a folder. A folder without the file reads as a local folder with nothing fetched.

#include <QString>
#include <QtGlobal>

// Keys of the section.
inline constexpr char16_t kImapStateSection[] = u"Imap4";
inline constexpr char16_t kUidCurrentKey[] = u"UidCurrent";
inline constexpr char16_t kUidValidityKey[] = u"UidValidity";
inline constexpr char16_t kNoSelectKey[] = u"NoSelect";
inline constexpr char16_t kNoInferiorsKey[] = u"NoInferiors";
inline constexpr char16_t kRemoteKey[] = u"Remote";

// UIDs and UIDVALIDITY are unsigned 32-bit: written and read as such (0 when absent).
quint32 ReadImapFolderUidCurrent(const QString& folder);
void WriteImapFolderUidCurrent(const QString& folder, quint32 value);
quint32 ReadImapFolderUidValidity(const QString& folder);
void WriteImapFolderUidValidity(const QString& folder, quint32 value);
bool ReadImapFolderNoSelectFlag(const QString& folder);
void WriteImapFolderNoSelectFlag(const QString& folder, bool on);
void WriteImapFolderNoInferiorsFlag(const QString& folder, bool on);
bool ReadImapFolderRemoteFlag(const QString& folder);
void WriteImapFolderRemoteFlag(const QString& folder, bool on);
// What a server's list gives a folder, in one write of its state file: the two LIST flags, and the
// remote mark set.
void WriteImapFolderListFlags(const QString& folder, bool noInferiors, bool noSelect);
// The state file of a folder just made from a server's list, in one write: its unread count (0)
// and, for a folder the list named, the list's flags, as the unread count's write and the one above
// would leave it. It is replaced whole but not waited for on the disk: all it holds is what the next
// listing writes again, and a crash that loses it leaves a folder that reads as local until then;
// a listing of a thousand mailboxes would otherwise wait for the disk two thousand times. False
// when it could not be written.
struct ImapListedFlags {
    bool noInferiors = false;
    bool noSelect = false;
};
bool WriteNewImapFolderState(const QString& folder, const ImapListedFlags* listed);

bool IsSelectableRemoteImapFolder(const QString& folder);
bool IsRemoteFolderOfImapAccount(const QString& folder);
bool IsLocalFolder(const QString& folder);
bool IsImapAccountTrashFolder(const QString& folder);
// The local folder that mirrors the account's server trash mailbox.
QString ImapAccountTrashFolderPath(int accountIndex);
bool IsInboxFolder(const QString& folder);
bool IsLocalSendingFolder(const QString& folder);
// A folder path of fewer characters is never too long; from it on, too long when the path of its
// message file (".mbx") holds more than the second number.
constexpr qsizetype kLongFolderPathChars = 140;
constexpr qsizetype kMaxMailboxPathChars = 250;
bool IsFolderPathTooLong(const QString& folder);
