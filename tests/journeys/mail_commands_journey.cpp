// Reply and forward from the mail window by key and menu: Ctrl+R on a Japanese message with an
// attachment, 全員へ返信 on an English one, 転送 and 元のメールをそのまま転送 on the first. Each
// composition opens titled with its subject, addressed, quoted and (but the one forwarded as it is)
// signed; each goes out once through Postfix, and Python's email reads the delivered copies: the
// quotes as the messages had them, the forwards' attachment byte for byte.
#include "journey.h"

#include "app/composition_template.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "support/child_process.h"

#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

const QString kJapaneseSubject = u"見積もりの件"_s;
const QString kEnglishSubject = u"Release notes draft"_s;
// The attachment's bytes: every byte value, so that a transfer that touched any shows.
QByteArray AttachmentBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i % 256));
    return bytes;
}

// Answers go to the team address, the account's own: they come back into the mailbox.
QByteArray JapaneseMail(const QString& team)
{
    return "From: " + peers::DemoEncodedWord(u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
           "Reply-To: " + team.toUtf8() + "\r\nTo: " + team.toUtf8() + "\r\n"
           "Subject: " + peers::DemoEncodedWord(kJapaneseSubject) + "\r\n"
           "Date: Tue, 15 Dec 2026 10:00:00 +0900\r\nMessage-ID: <estimate.1@example.jp>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
           + peers::DemoIso2022Jp(u"見積書を添付します。\r\nご確認ください。\r\n"_s)
           + "--b1\r\nContent-Type: application/octet-stream; name=\"estimate.bin\"\r\n"
             "Content-Disposition: attachment; filename=\"estimate.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + AttachmentBytes().toBase64() + "\r\n--b1--\r\n";
}

QByteArray EnglishMail(const QString& team)
{
    return "From: Alice Walker <alice@example.com>\r\nReply-To: " + team.toUtf8() + "\r\nTo: " + team.toUtf8()
           + "\r\nSubject: " + kEnglishSubject.toUtf8()
           + "\r\nDate: Tue, 15 Dec 2026 11:00:00 +0900\r\nMessage-ID: <notes.1@example.com>\r\n"
             "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
             "The draft is ready for review.\r\nPlease comment by Friday.\r\n";
}

// Python's email on a delivered copy: subject, To, each text line of the body, each attachment's
// file name and length and whether its bytes are the ones sent.
const char kReadBack[] = R"(
import email, email.policy, sys
with open(sys.argv[1], 'rb') as f:
    m = email.message_from_binary_file(f, policy=email.policy.default)
sent = bytes(i % 256 for i in range(512))
print('SUBJECT', m['Subject'])
print('TO', m['To'])
body = m.get_body(preferencelist=('plain',))
for line in (body.get_content() if body else '').splitlines():
    print('LINE', line)
for part in m.iter_attachments():
    data = part.get_payload(decode=True)
    print('FILE', part.get_filename(), len(data), 'same' if data == sent else 'changed')
)";

class MailCommands : public Journey {
protected:
    // The composition that opened last, waited for.
    QMdiSubWindow* NewComposition(int before)
    {
        QMdiSubWindow* composition = nullptr;
        EXPECT_TRUE(user.WaitFor(
            [&] {
                QList<QMdiSubWindow*> others;
                for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList())
                    if (!qobject_cast<CChildFrame*>(child))
                        others << child;
                if (others.size() <= before)
                    return false;
                composition = others.last();
                return true;
            },
            u"a composition to open"_s, 10000));
        return composition;
    }
    // The title the composition shows on its window and tab.
    static QString TitleOf(QMdiSubWindow* window)
    {
        const CTesmoDoc* doc = TheCompositionTemplate()->DocumentOf(window);
        return doc ? doc->Title() : QString();
    }
    static QString TextOf(QMdiSubWindow* window)
    {
        const CTesmoDoc* doc = TheCompositionTemplate()->DocumentOf(window);
        QString text;
        if (doc)
            doc->GetWholeText(text);
        return text;
    }
    // Sends the active composition at once and waits for Postfix to deliver it.
    void SendAndWaitForDelivery()
    {
        const int delivered = servers.servers.postfix->DeliveryCount();
        ASSERT_TRUE(user.RunCommand(SendNowCommandId));
        ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
        ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(delivered + 1)) << "Postfix delivered nothing";
    }
    // The delivered copies on the server whose subject line holds subject, read by Python.
    QStringList ReadDelivered(const QString& subject)
    {
        QStringList reads;
        const peers::DovecotServer& dovecot = servers.servers.dovecot;
        int n = 0;
        for (const quint32 uid : dovecot.MessageUids(servers.account.user, u"INBOX"_s)) {
            if (uid <= lastUidBeforeSending)
                continue;
            const QByteArray stored = dovecot.StoredMessage(servers.account.user, u"INBOX"_s, uid);
            const QString copy = home.path() + u"/delivered%1.eml"_s.arg(++n);
            QFile file(copy);
            if (!file.open(QIODevice::WriteOnly))
                continue;
            file.write(stored);
            file.close();
            QByteArray output;
            QByteArray errors;
            if (!peers::RunProgram(u"python3"_s, {u"-c"_s, QString::fromLatin1(kReadBack), copy}, QString(), &output,
                                   &errors, 60000)) {
                ADD_FAILURE() << errors.toStdString();
                continue;
            }
            const QString read = QString::fromUtf8(output);
            if (read.startsWith(u"SUBJECT "_s + subject + u'\n'))
                reads << read;
        }
        return reads;
    }
    quint32 lastUidBeforeSending = 0;
};

TEST_F(MailCommands, RepliesAndForwardsByKeyAndMenuGoOutOnceQuotedAndSigned)
{
    StartMailServers();
    const QString team = servers.account.address;
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, {JapaneseMail(team), EnglishMail(team)}));
    WriteMailAccount();
    EditAccount([](CAccountManeger&, AccountOptions& options) {
        ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"署名"_s, u"--\r\n営業部 佐藤\r\n"_s));
        options.signatureTitle = u"署名"_s;
    });
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({kJapaneseSubject, kEnglishSubject});
    // Only what the commands send counts below: the originals may still be on the server.
    for (const quint32 uid : servers.servers.dovecot.MessageUids(servers.account.user, u"INBOX"_s))
        lastUidBeforeSending = std::max(lastUidBeforeSending, uid);

    // Ctrl+R in the list: a reply to the sender.
    SelectRow(kJapaneseSubject);
    ASSERT_TRUE(user.PressKey(Qt::Key_R, Qt::ControlModifier));
    QMdiSubWindow* reply = NewComposition(0);
    ASSERT_NE(reply, nullptr);
    // Answers are titled by kind and a running number of their own, not by subject.
    EXPECT_TRUE(TitleOf(reply).startsWith(u"返信1 - From: "_s)) << TitleOf(reply).toStdString();
    QString text = TextOf(reply);
    EXPECT_TRUE(text.contains(u"> 見積書を添付します。"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"営業部 佐藤"_s)) << text.toStdString();
    user.Screenshot(u"mail_commands_reply_composer"_s);
    // With the reply in front a message being written has nothing to answer: 差出人へ返信 is
    // greyed, and neither Ctrl+R nor the command posted as a tool button posts it answers the
    // list's message a second time.
    {
        QAction* replyItem = user.Frame()->findChild<QAction*>(u"command-%1"_s.arg(CMainFrame::ID_REPLY));
        ASSERT_NE(replyItem, nullptr);
        for (QObject* owner : replyItem->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                emit menu->aboutToShow();
        QApplication::processEvents();
        EXPECT_FALSE(replyItem->isEnabled());
        ASSERT_TRUE(user.PressKey(Qt::Key_R, Qt::ControlModifier));
        platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_REPLY, 0);
        ASSERT_TRUE(user.WaitUntilIdle(u"the refused replies"_s));
        EXPECT_EQ(user.Frame()->MdiArea()->subWindowList().size(), 2);
        EXPECT_EQ(user.Frame()->MdiArea()->currentSubWindow(), reply);
    }
    SendAndWaitForDelivery();
    ASSERT_FALSE(HasFatalFailure());

    // 全員へ返信 from the menu on the English message.
    user.MailWindow()->setFocus();
    user.Frame()->MdiArea()->setActiveSubWindow(user.MailWindow());
    SelectRow(kEnglishSubject);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REPLY_ALL));
    QMdiSubWindow* replyAll = NewComposition(0);
    ASSERT_NE(replyAll, nullptr);
    EXPECT_TRUE(TitleOf(replyAll).startsWith(u"返信2 - From: "_s)) << TitleOf(replyAll).toStdString();
    text = TextOf(replyAll);
    EXPECT_TRUE(text.contains(u"> The draft is ready for review."_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"営業部 佐藤"_s)) << text.toStdString();
    SendAndWaitForDelivery();
    ASSERT_FALSE(HasFatalFailure());

    // 転送 and 元のメールをそのまま転送 of the Japanese message: the address typed in the bar.
    for (const int command : {CMainFrame::ID_FORWARD, CMainFrame::ID_FORWARD_AS_IT_IS}) {
        SCOPED_TRACE(command);
        user.Frame()->MdiArea()->setActiveSubWindow(user.MailWindow());
        SelectRow(kJapaneseSubject);
        ASSERT_TRUE(user.RunCommand(command));
        QMdiSubWindow* forward = NewComposition(0);
        ASSERT_NE(forward, nullptr);
        const bool asItIs = command == CMainFrame::ID_FORWARD_AS_IT_IS;
        EXPECT_TRUE(TitleOf(forward).startsWith(asItIs ? u"転送2 - From: "_s : u"転送1 - From: "_s))
            << TitleOf(forward).toStdString();
        text = TextOf(forward);
        EXPECT_TRUE(text.contains(u"見積書を添付します。"_s)) << text.toStdString();
        EXPECT_EQ(text.contains(u"営業部 佐藤"_s), !asItIs) << text.toStdString();
        auto* to = forward->findChild<QLineEdit*>(QString::number(kHeaderToField));
        ASSERT_TRUE(to && to->isVisible());
        QTest::mouseClick(to, Qt::LeftButton);
        ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
        ASSERT_TRUE(user.TypeText(team));
        SendAndWaitForDelivery();
        ASSERT_FALSE(HasFatalFailure());
    }

    // Each went out once, as another reader reads it.
    const QStringList replies = ReadDelivered(u"Re: "_s + kJapaneseSubject);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].contains(u"LINE > 見積書を添付します。\n"_s)) << replies[0].toStdString();
    EXPECT_TRUE(replies[0].contains(u"LINE 営業部 佐藤\n"_s)) << replies[0].toStdString();
    const QStringList repliesAll = ReadDelivered(u"Re: "_s + kEnglishSubject);
    ASSERT_EQ(repliesAll.size(), 1);
    EXPECT_TRUE(repliesAll[0].contains(u"LINE > Please comment by Friday.\n"_s)) << repliesAll[0].toStdString();
    const QStringList forwards = ReadDelivered(u"Fwd: "_s + kJapaneseSubject);
    ASSERT_EQ(forwards.size(), 1);
    EXPECT_TRUE(forwards[0].contains(u"FILE estimate.bin 512 same\n"_s)) << forwards[0].toStdString();
    // The one sent as it is keeps the original's subject.
    const QStringList asItIs = ReadDelivered(kJapaneseSubject);
    ASSERT_EQ(asItIs.size(), 1);
    EXPECT_TRUE(asItIs[0].contains(u"LINE 見積書を添付します。\n"_s)) << asItIs[0].toStdString();
    EXPECT_TRUE(asItIs[0].contains(u"FILE estimate.bin 512 same\n"_s)) << asItIs[0].toStdString();
}

}  // namespace
