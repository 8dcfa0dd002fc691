// Rereading the selected message: from its received source (the receive log names the mailbox
// that holds it), or by storing its text again as received, so that the receiving rules act on it
// once more.

#include "views/list/reg_list.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "shell/import_message_files.h"
#include "transport/imap_folder_state.h"
#include "transport/pop3_client.h"
#include "views/list/reread_chooser.h"

using namespace Qt::StringLiterals;

int RereadingFlag = 0;
int RestoringFlag = 0;

namespace {

// The byte form the receive path takes: one byte per character when every character fits in
// one, else UTF-8.
QByteArray RereadMessageBytes(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    return text.toLatin1();
}

}  // namespace

bool ListNeighbours::RunRereadDialog(int* scope, int* charset)
{
    CRereadDialog dialog(*charset, *scope, TheRegList());
    if (platform::RunModalDialog(u"CRereadDialog"_s, [&dialog] { return dialog.exec(); }) != QDialog::Accepted)
        return false;
    *scope = dialog.Scope();
    *charset = dialog.Charset();
    return true;
}

bool ListNeighbours::StoreAsReceived(const QString& text, const QString& folder)
{
    return ThePop3Manager().StoreMessageIntoFolderPath(RereadMessageBytes(text), folder);
}

bool ListNeighbours::StoreIntoFolder(const QString& text, const QString& folder)
{
    return ThePop3Manager().StoreMessageFileIntoFolderW(QString(), &text, folder, false);
}

bool ListNeighbours::ImportSourceFile(const QString& path, const QString& folder, int charset)
{
    return ImportMessageFilesToFolder({path}, kImportKindSource, folder, u"\r\n.\r\n"_s, charset);
}

void CRegList::OnReread()
{
    int scope = RereadType;
    int charset = RereadAcs;
    if (!Neighbours().RunRereadDialog(&scope, &charset))
        return;
    RereadType = scope;
    RereadAcs = charset;
    if (scope == CRereadDialog::kScopeSource)
        RereadFromSource();
    else
        RereadAsReceived();
}

void CRegList::RereadFromSource()
{
    // A remote folder's messages come from the server; a transfer may be storing into the folder.
    if (IsRemoteFolderOfImapAccount(folderPath_) || CommunicatingFlag.load() != 0 || GetSelectedCount() != 1) {
        platform::RefusalBeep();
        return;
    }
    CSetTheFlag rereading(RereadingFlag, 1);
    QString text;
    ReadNextSelectedMessage(-1, &text, true, nullptr, false);
    if (text.isEmpty())
        return;
    const QString source = TheMailManager().ReadMessageSource(text, true);
    if (source.isEmpty())
        return;
    Neighbours().ImportSourceFile(source, folderPath_, RereadAcs);
}

void CRegList::RereadAsReceived()
{
    if (GetSelectedCount() != 1)
        return;
    CSetTheFlag restoring(RestoringFlag, 1);
    QString text;
    ReadNextSelectedMessage(-1, &text, true, nullptr, false);
    // A text without a header is no message the receive path can take.
    if (text.isEmpty() || TheMailManager().SplitHeaderBody(text) <= 0) {
        platform::RefusalBeep();
        return;
    }
    if (!Neighbours().StoreAsReceived(text, folderPath_))
        platform::RefusalBeep();
}
