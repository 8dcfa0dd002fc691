#pragma once
// Stored messages rebuilt into standard mail: the mailbox export of the selected messages (as
// one text or as a Unix mailbox) and their reconstruction for a copy to a server. A stored
// message has lost its attachments to files and its text parts to one body; the outgoing
// assembly puts it together again, as a re-send, so that its Date and From stay. The loops
// themselves are members of CMailManeger (mail_manager.h).

#include <QString>
#include <QtGlobal>

// The export buffer grows in steps of this many characters (about 2 MiB), since a selection may
// hold thousands of messages.
inline constexpr qsizetype kExportBufferStep = 2097162;
// The note a rebuild leaves in the X-Mailer line, followed by the version and ")".
inline constexpr char16_t kRebuiltByNote[] = u" (rebuilt by Korvi Ver";
// Status texts of the two loops.
inline constexpr char16_t kExportFirstStatus[] = u"保存中 ... (Escｷｰで中断可)";
inline constexpr char16_t kExportNextStatus[] = u"保存中 ...(Escｷｰで中断可)";
inline constexpr char16_t kExportDoneStatus[] = u"完了";
inline constexpr char16_t kReconstructStatus[] = u"再構成中 ... (Escキーで中断可)";
// A kept source whose body is shorter than this and empty once unstuffed counts as none.
inline constexpr qsizetype kMinimalSourceBody = 10;
// The separator line of a Unix mailbox entry is cut to this many characters.
inline constexpr qsizetype kMboxFromLineMax = 150;
// Row state flags of a reconstructed message: read, and marked with the mark the server keeps.
inline constexpr int kRowReadFlag = 1;
inline constexpr int kRowServerMarkFlag = 4;

// What the rebuild loops need of the windows above the mail manager: the message list's selected
// rows, the status bar of the main window and the state of the Esc key. Installed by the shell;
// tests install fakes. Called on the interface thread.
class MessageExportServices {
public:
    virtual ~MessageExportServices() = default;
    // The number of selected rows of the message list; 0 when the list is empty.
    virtual int SelectedCount() = 0;
    // The first selected row after position (-1: from the start), with the stored text of its
    // message; -1 when there is none.
    virtual int ReadNextSelectedMessage(int position, QString* text) = 0;
    // 1 when the row's read byte is set, plus 4 when a mark is kept in step with the server and
    // the row carries it; 0 for an invalid row.
    virtual int RowServerFlags(int row) = 0;
    // The status bar's progress bar from 0 to total, its position, and its removal.
    virtual void BeginProgress(qint64 total) = 0;
    virtual void SetProgressPosition(qint64 position) = 0;
    virtual void EndProgress() = 0;
    // The text of pane 0 of the status bar.
    virtual void SetStatusText(const QString& text) = 0;
    // True while the user holds Esc down.
    virtual bool EscapeHeld() = 0;
};

// Returns the previous one; null while there is no main window (the loops then find nothing
// selected).
MessageExportServices* SetMessageExportServices(MessageExportServices* services);
