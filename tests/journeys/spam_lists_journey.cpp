// A user puts the sender of a selected message on the spam list ("受信してごみ箱へ") and on the
// reject list ("受信せずに削除") from the mail window: the list dialog opens with the add dialog
// over it, offering the message's sender; the entry is saved. With ToTrashCurrentSelected the
// message goes to the trash at once, and the sender's next mail is received into the trash; a
// rejected sender's next mail is deleted on the server without being received.
#include "journey.h"

#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "rules/reject/spam_add_dialog.h"
#include "rules/reject/spam_list_dialog.h"
#include "rules/reject/spam_manager.h"
#include "rules/reject/reject_manager.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kMessageIdsReader = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py"));
const QString kSender = u"alice.baker@example.org"_s;

using SpamLists = Journey;

QStringList FolderIds(const QString& folder)
{
    QProcess python;
    python.start(u"python3"_s, {kMessageIdsReader, u"ids"_s, folder});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {u"(reader failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u')'};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Answers the list dialog the command opens: once the add dialog is over it, its item is set to
// From (whose text the dialog offers from the message) and it is closed with OK; then the list
// dialog is closed with OK. Counts what it answered.
class ListDialogAnswer {
public:
    explicit ListDialogAnswer(int addTemplateId)
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this, addTemplateId] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (modal->objectName() == QString::number(addTemplateId)) {
                auto* item = modal->findChild<QComboBox*>(QString::fromUtf16(SpamAddDialogBase::ItemName));
                auto* text = modal->findChild<QComboBox*>(QString::fromUtf16(SpamAddDialogBase::TextName));
                // As the user chooses the item: the dialog puts the message's text for it.
                if (item) {
                    item->setCurrentIndex(SpamItemFrom);
                    emit item->activated(SpamItemFrom);
                }
                offered = text ? text->currentText() : QString();
                ClickOk(modal);
                ++added;
            } else if (added > 0 && dynamic_cast<SpamListDialogBase*>(modal)) {
                ClickOk(modal);
                closed = true;
                poll_.stop();
            }
        });
        poll_.start();
    }

    int added = 0;
    bool closed = false;
    QString offered;

private:
    static void ClickOk(QWidget* modal)
    {
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->text() == u"OK"_s) {
                QTimer::singleShot(0, button, &QPushButton::click);
                return;
            }
        }
    }
    QTimer poll_;
};

// The sender's next message, delivered into the account's server mailbox as the mail system
// appends it.
void DeliverNextMailOfSender(const peers::DemoServers& servers, const QByteArray& messageId)
{
    QFile mbox(servers.servers.dovecot.MailboxPath(servers.account.user));
    ASSERT_TRUE(mbox.open(QIODevice::Append));
    mbox.write("From alice.baker@example.org Tue Dec 15 09:00:00 2026\n"
               "From: Alice Baker <alice.baker@example.org>\n"
               "To: " + servers.account.address.toUtf8() + "\n"
               "Subject: Once more\n"
               "Date: Tue, 15 Dec 2026 09:00:00 +0900\n"
               "Message-ID: " + messageId + "\n"
               "\n"
               "Another offer.\n\n");
}

TEST_F(SpamLists, TheSendersMailGoesToTheTrashNowAndWhenItComesAgain)
{
    StartMailServers();
    WriteMailAccount();
    WriteProfile(u"Mailer"_s, u"ToTrashCurrentSelected"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"SpamNotJa"_s, u"0"_s);
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s});
    SelectRow(u"Welcome aboard"_s);

    ListDialogAnswer answer(CSpamAddDialog::TemplateId);
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_ADD_SELECTED_TO_SPAM_LIST, 0));
    ASSERT_TRUE(user.WaitFor([&] { return answer.closed; }, u"the spam list's dialogs to be answered"_s));
    EXPECT_TRUE(answer.offered.contains(kSender)) << answer.offered.toStdString();

    QFile list(TheSpamManager().ListPath());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << list.fileName().toStdString();
    const QByteArray stored = list.readAll();
    EXPECT_TRUE(stored.contains(kSender.toUtf8())
                || QString::fromUtf16(reinterpret_cast<const char16_t*>(stored.constData()), stored.size() / 2)
                       .contains(kSender))
        << "spam.lst does not hold the sender";
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"Welcome aboard"_s); },
                             u"the message to leave the inbox"_s));
    EXPECT_EQ(FolderIds(CurrentFolderSet.trash), QStringList{u"<demo.2@example.org>"_s});

    DeliverNextMailOfSender(servers, "<demo.again@example.org>");
    Receive();
    EXPECT_TRUE(FolderIds(CurrentFolderSet.trash).contains(u"<demo.again@example.org>"_s));
    EXPECT_FALSE(FolderIds(CurrentFolderSet.inbox).contains(u"<demo.again@example.org>"_s));
}

TEST_F(SpamLists, ARejectedSendersNextMailIsDeletedOnTheServerUnreceived)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s});
    SelectRow(u"Welcome aboard"_s);

    ListDialogAnswer answer(CRmaddDialog::TemplateId);
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_ADD_SELECTED_TO_REJECT_LIST, 0));
    ASSERT_TRUE(user.WaitFor([&] { return answer.closed; }, u"the reject list's dialogs to be answered"_s));
    EXPECT_TRUE(answer.offered.contains(kSender)) << answer.offered.toStdString();
    // The reject list takes nothing out of the folders.
    EXPECT_TRUE(user.ListSubjects().contains(u"Welcome aboard"_s));

    DeliverNextMailOfSender(servers, "<demo.refused@example.org>");
    // The server's own search says whether the mail is there, before and after the receive.
    const auto serverHolds = [&](QString* error) {
        QList<quint32> uids;
        if (!servers.servers.dovecot.SearchUids(servers.account.user, u"INBOX"_s,
                                                {u"header"_s, u"message-id"_s, u"<demo.refused@example.org>"_s}, &uids,
                                                error))
            return -1;
        return int(uids.size());
    };
    QString error;
    ASSERT_EQ(serverHolds(&error), 1) << error.toStdString();
    Receive();
    EXPECT_EQ(serverHolds(&error), 0) << "the rejected mail is still on the server " << error.toStdString();
    QDirIterator it(CurrentFolderSet.account, {u"*.ctx"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        EXPECT_FALSE(FolderIds(folder).contains(u"<demo.refused@example.org>"_s)) << folder.toStdString();
    }
}

}  // namespace
