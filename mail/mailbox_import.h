#pragma once
// Importing a file that holds many messages (a Unix mailbox written by another program, or one of
// the program's own receive logs) into a folder: the file is cut into messages and each one is
// stored as a received message is (CMailManeger::StoreReceivedMessage and its UTF-16 twin). The
// import operations themselves are members of CMailManeger (mail_manager.h).

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <vector>

class CComInfo;

// Import kinds: a UTF-16 file cut at a separator, a Unix mailbox in bytes; any other kind is a
// byte file cut at a separator.
inline constexpr int kImportWideText = 0;
inline constexpr int kImportUnixMailbox = 1;
// The kind of a byte file cut at a separator, as the rereading of a received source imports it.
inline constexpr int kImportSeparatedBytes = 2;

// A folder holds at most this many messages after an import.
inline constexpr int kImportFolderMessageLimit = 52000;
// The stored messages (their folder files and attachment files) are put on the disk every this
// many messages and at the end of the import, as a receiver does, not one by one.
inline constexpr int kImportFlushEvery = 1000;
// A file above MaxReceiveMailLen is read only while free memory exceeds twice its size plus this.
inline constexpr qint64 kImportMemoryReserve = 1048576;
// The read limit of such a file is its size plus this.
inline constexpr qint64 kImportReadSlack = 10240;
// Without the whole-message flag, NUL characters are blanked in this many leading characters.
inline constexpr qsizetype kImportNulScanLength = 1024;
// The separator of the program's receive logs: the end line of the transfer form.
inline constexpr QStringView kReceiveLogSeparator = u"\r\n.\r\n";

// Raised while an import runs, so that the rest of the program knows one is in progress.
extern std::atomic<int> ImportingFlag;

// What the import needs of the subsystems above the mail manager: the folder tree's import
// folder, the accounts' job for a folder, the main window's status-bar progress and the state
// of the Esc key. Installed by the shell; tests install fakes. Called on the interface thread.
class MailboxImportServices {
public:
    virtual ~MailboxImportServices() = default;
    // The current account's import folder, made when missing; its inbox when that cannot be made.
    virtual QString DefaultImportFolder() = 0;
    // The job of the account that owns the folder (null: the current account's), handed back to
    // ReleaseFolderJob when the import ends.
    virtual CComInfo* MakeFolderJob(const QString& folder) = 0;
    virtual void ReleaseFolderJob(CComInfo* job) = 0;
    // The status bar's progress: the text with a bar from 0 to total, its position, and the
    // closing text once the bar is gone.
    virtual void BeginProgress(const QString& text, qint64 total) = 0;
    virtual void SetProgressPosition(qint64 position) = 0;
    virtual void EndProgress(const QString& text) = 0;
    // True while the user holds Esc down.
    virtual bool EscapeHeld() = 0;
};

// Returns the previous one; null while there is no main window.
MailboxImportServices* SetMailboxImportServices(MailboxImportServices* services);

// The bytes that could still be committed (GetAvailablePageFile); tests put in their own.
using AvailableMemoryProbe = quint64 (*)();
// Returns the previous probe; null puts the system's back.
AvailableMemoryProbe SetAvailableMemoryProbe(AvailableMemoryProbe probe);
// How many bytes of a file of that size are read whole: MaxReceiveMailLen, or for a larger file
// its size plus kImportReadSlack; 0 when free memory is short of twice its size plus
// kImportMemoryReserve (the file is too large to read).
qint64 MailboxFileReadLimit(qint64 fileSize);

// One message found in a Unix mailbox: where its text begins (after its "From " line), its
// length (up to and without the line end of its last line and the empty line before the next
// separator) and whether its writer quoted body lines that begin "From " as ">From ".
struct MboxMessageSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    bool quoted = false;
};

// The messages of a Unix mailbox with CR LF line ends. A message begins at a "From " line (case
// rule of CaseMboxSeparator) that starts the file or follows an empty line. A message whose
// Content-Length field counts its body up to the next separator (or the end of the file) ends
// there, whatever its body holds; it counts the bytes of the file as written, so with
// lfWritten a CR LF of the text counts as one byte (the file had LF line ends). Text before the
// first separator is a message of its own; a first message with an "X-IMAP:" field holds an
// IMAP server's folder data, not mail, and is left out.
std::vector<MboxMessageSpan> FindMboxMessages(QByteArrayView text, bool lfWritten);
