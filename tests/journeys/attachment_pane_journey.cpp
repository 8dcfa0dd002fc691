// The attachment pane of the mail window: a message that came with a forwarded message (".eml")
// and a stray ".eml" without a sender. 再読込み stores the forwarded message into 受信 once and
// beeps at the one without "From:"; Korviで開く opens a message in a composition; the program
// chosen for アプリケーションで開く is offered again after the program was quit and started again.
// No servers: the mail is stored before the program starts, as a receive stores it.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "support/beep_counter.h"
#include "views/list/reg_list.h"
#include "views/message/app_path_chooser.h"
#include "views/message/attachment_panes.h"

#include <QListWidget>
#include <QTest>

namespace {

const QString kCarrier = u"転送します"_s;
// Both the subject written into the attached message and the one looked for in the list, so a
// stored copy is found by it.
const QString kForwarded = u"先週の議事録"_s;

QByteArray ForwardedMessage()
{
    return "From: " + peers::DemoEncodedWord(u"佐藤 花子"_s) + " <hanako.sato@example.jp>\r\n"
           "To: demo@example.test\r\nSubject: " + peers::DemoEncodedWord(kForwarded) + "\r\n"
           "Date: Mon, 14 Dec 2026 09:00:00 +0900\r\nMessage-ID: <minutes.1@example.jp>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nThe minutes.\r\n";
}

// Three parts: a text and two attachments. Both attachments are sent as application/octet-stream,
// so only their file names mark them as messages.
QByteArray CarrierMessage()
{
    // Has a recipient and a subject but no "From:", the one header whose absence the beep test
    // depends on.
    const QByteArray stray = "To: demo@example.test\r\nSubject: no sender\r\n\r\nWho sent this?\r\n";
    return "From: " + peers::DemoEncodedWord(u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
           "To: demo@example.test\r\nSubject: " + peers::DemoEncodedWord(kCarrier) + "\r\n"
           "Date: Tue, 15 Dec 2026 10:00:00 +0900\r\nMessage-ID: <carrier.1@example.jp>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nPlease see the attached.\r\n"
           "--b1\r\nContent-Type: application/octet-stream; name=\"minutes.eml\"\r\n"
           "Content-Disposition: attachment; filename=\"minutes.eml\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + ForwardedMessage().toBase64() + "\r\n"
           "--b1\r\nContent-Type: application/octet-stream; name=\"stray.eml\"\r\n"
           "Content-Disposition: attachment; filename=\"stray.eml\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + stray.toBase64() + "\r\n--b1--\r\n";
}

// Each test starts with the carrier already in the inbox folder and starts the program itself, so
// SetUp must finish storing before StartProgram runs.
class AttachmentFiles : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function, so it is
        // asked for here before anything is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            int ruleHit = -1;
            // CarrierMessage ends its lines with CRLF; they are turned into LF before Pop3Transfer
            // gets them. An ASSERT in this lambda leaves only the lambda, and the
            // ASSERT_NO_FATAL_FAILURE around it ends SetUp.
            ASSERT_TRUE(TheMailManager().StoreReceivedMessage(
                nullptr, list_corpus::Pop3Transfer(CarrierMessage().replace("\r\n", "\n")), inbox, 2, nullptr, &ruleHit,
                true, false));
        }));
    }

    // Null while there is no mail window; SelectAttachment takes the pane only after its labels
    // have been seen.
    AttachmentPane* Pane() const { return user.MailWindow() ? user.MailWindow()->Attachments() : nullptr; }

    // The carrier shown, its pane's row with the label clicked.
    void SelectAttachment(const QString& label)
    {
        OpenFolder(u"受信"_s);
        SelectRow(kCarrier);
        // The pane may fill some time after the row is selected, so the label is waited for, up to
        // 10000 ms. It is matched as a part of the text, since a row may show more than the file
        // name.
        ASSERT_TRUE(user.WaitFor([&] { return user.AttachmentLabels().join(u' ').contains(label); },
                                 u"the pane to list "_s + label, 10000))
            << user.AttachmentLabels().join(u", "_s).toStdString();
        AttachmentPane* pane = Pane();
        const QStringList labels = user.AttachmentLabels();
        for (int row = 0; row < labels.size(); ++row) {
            if (!labels[row].contains(label))
                continue;
            // visualRect answers in the viewport's coordinates, so the click goes to the viewport
            // and not to the pane itself.
            const QRect cell = pane->visualRect(pane->model()->index(row, 0));
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QApplication::processEvents();
        }
        // The menu commands work on the selection, so a click that selected nothing stops the test
        // here.
        ASSERT_EQ(pane->GetSelectedPaths().size(), 1);
    }

    // The pane's context menu by its key, the item chosen.
    void ChooseInPaneMenu(const QString& item)
    {
        // Arranged before the key is pressed, because it applies to the next menu that opens. The
        // tests call SelectAttachment first, so the menu belongs to the row it clicked.
        user.ChooseInNextMenu(item);
        ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
        ASSERT_TRUE(user.MenuChosen(u"the pane's "_s + item));
    }

    // Counts equal subjects, so a message stored twice gives 2 where a mere search would still
    // succeed.
    int RowsWithSubject(const QString& subject) const { return int(user.ListSubjects().count(subject)); }
};

TEST_F(AttachmentFiles, AForwardedMessageIsRereadOnceAndOneWithoutSenderBeeps)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(SelectAttachment(u"minutes.eml"_s));
    user.Screenshot(u"attachment_pane_menu_row"_s);
    {
        // The block ends this counter before the second one is made, which keeps the silent
        // command apart from the one that beeps.
        const BeepCounter quiet;
        ASSERT_NO_FATAL_FAILURE(ChooseInPaneMenu(u"再読込み"_s));
        EXPECT_EQ(beeps, 0);
    }
    OpenFolder(u"受信"_s);
    ExpectListed({kForwarded});
    EXPECT_EQ(RowsWithSubject(kForwarded), 1);

    // Taken after the forwarded message was stored, so the same number later means that the stray
    // one added no row.
    const int rows = user.ListRows().size();
    ASSERT_NO_FATAL_FAILURE(SelectAttachment(u"stray.eml"_s));
    const BeepCounter counter;
    ASSERT_NO_FATAL_FAILURE(ChooseInPaneMenu(u"再読込み"_s));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(user.ListRows().size(), rows);
    // Still 1: the second command has not stored the earlier attachment again.
    EXPECT_EQ(RowsWithSubject(kForwarded), 1);
}

TEST_F(AttachmentFiles, KorviOpensAForwardedMessageInAComposition)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(SelectAttachment(u"minutes.eml"_s));
    ASSERT_NO_FATAL_FAILURE(ChooseInPaneMenu(u"Korviで開く"_s));
    // The command shows its result in a window of its own, so the test waits for a composition and
    // looks at nothing in the pane.
    ASSERT_NE(WaitForComposition(u"the forwarded message in a composition"_s), nullptr);
}

TEST_F(AttachmentFiles, TheChosenProgramIsOfferedAfterARestart)
{
    StartProgram();
    // アプリケーションで開く: a program added to the dialog's list and run on the file.
    const QString program = u"/usr/bin/true"_s;
    ASSERT_NO_FATAL_FAILURE(SelectAttachment(u"minutes.eml"_s));
    // With a nonzero setting a question comes before the program dialog. Its answer is arranged
    // first, so that the dialog's answer is left for the dialog.
    if (WarningSecurity4 != 0)
        user.AnswerNextModal(u"はい"_s);
    // The program is added before 実行 is pressed, so the dialog has something to run; /usr/bin/true
    // ends at once and does nothing with the file.
    user.AnswerNextModal(u"実行"_s, [&](QWidget* dialog) {
        auto* chooser = qobject_cast<CAppPathDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->AddProgram(program));
    });
    ASSERT_NO_FATAL_FAILURE(ChooseInPaneMenu(u"アプリケーションで開く..."_s));
    ASSERT_TRUE(user.ModalAnswered(u"the program dialog"_s));
    // Quitting between the two dialogs means the second can know the program only from what was
    // saved.
    CloseProgram();

    StartProgram();
    ASSERT_NO_FATAL_FAILURE(SelectAttachment(u"minutes.eml"_s));
    QStringList offered;
    if (WarningSecurity4 != 0)
        user.AnswerNextModal(u"はい"_s);
    // This time nothing is added or run: the list is read while the dialog is open, then 閉じる
    // dismisses it.
    user.AnswerNextModal(u"閉じる"_s, [&](QWidget* dialog) {
        // The list carries its control number, written as text, as its object name.
        auto* list = dialog->findChild<QListWidget*>(QString::number(CAppPathDialog::kProgramListId));
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row)
            offered << list->item(row)->text();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseInPaneMenu(u"アプリケーションで開く..."_s));
    ASSERT_TRUE(user.ModalAnswered(u"the program dialog after the restart"_s));
    // The whole list is compared, so a program offered twice or an additional entry fails as well
    // as a lost one.
    EXPECT_EQ(offered, QStringList{program});
}

}  // namespace
