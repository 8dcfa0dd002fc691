// 添付ファイルとして転送: a received message is forwarded as an attachment, sent through Postfix
// and read back from Dovecot; Python's email finds the attached message/rfc822 part and it is the
// message Dovecot held at first: the same header fields and the same body.
#include "journey.h"

#include "editor/compose/header_bar_rules.h"
#include "editor/document/tesmo_doc.h"
#include "support/child_process.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <iostream>

namespace {

// One message is put straight into the account's INBOX on Dovecot, the program receives it and
// forwards it as an attachment to the account's own address, so the forward comes back to the same
// INBOX. The test saves both server copies as files and lets one Python run describe them in the
// same format. The verdict is a comparison of two printed lines, so header folding or transfer
// encoding may differ while the parsed fields and body may not.
const QString kSubject = u"会議の議事録"_s;

// The original as another program sent it: a Japanese subject in ISO-2022-JP, a body in UTF-8.
const QByteArray kOriginal
    = "From: =?UTF-8?B?5bGx55Sw?= <yamada@example.jp>\r\n"
      "To: someone@example.jp\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?=\r\n"
      "Date: Fri, 18 Dec 2026 10:00:00 +0900\r\n"
      "Message-ID: <minutes-1218@example.jp>\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: 8bit\r\n"
      "\r\n"
      "本日の会議の議事録です。\r\n"
      "Action items follow.\r\n";

// Python's email on the delivered forward and on the original as Dovecot held it: each
// message/rfc822 part's fields and body, then the original's, for the test to compare.
const char kCompare[] = R"(
import email, email.policy, sys
def load(path):
    with open(path, 'rb') as f:
        return email.message_from_binary_file(f, policy=email.policy.default)
def describe(m):
    body = m.get_body(preferencelist=('plain',))
    text = body.get_content() if body is not None else ''
    return '|'.join([str(m['Message-ID']), str(m['Subject']), str(m['From']), str(m['Date']),
                     text.replace('\r\n', '\n').strip().replace('\n', '\\n')])
forward = load(sys.argv[1])
original = load(sys.argv[2])
parts = [p for p in forward.walk() if p.get_content_type() == 'message/rfc822']
print('PARTS', len(parts))
for p in parts:
    inner = p.get_payload()[0] if p.is_multipart() else email.message_from_bytes(p.get_payload(decode=True), policy=email.policy.default)
    print('ATTACHED', describe(inner))
print('ORIGINAL', describe(original))
)";

using ForwardAttachment = Journey;

TEST_F(ForwardAttachment, TheAttachedMessageIsTheOneTheServerHeld)
{
    StartMailServers();
    WriteMailAccount();
    // A UID of 0 is taken as a failed append; the real one is needed later to tell the original
    // from the forward.
    const quint32 originalUid = servers.servers.dovecot.AppendMessage(servers.account.user, u"INBOX"_s, kOriginal);
    ASSERT_NE(originalUid, 0u);
    // Read back before the program starts, so the reference is what the server held before
    // receiving could change the mailbox.
    const QByteArray held = servers.servers.dovecot.StoredMessage(servers.account.user, u"INBOX"_s, originalUid);
    ASSERT_FALSE(held.isEmpty());
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({kSubject});
    SelectRow(kSubject);

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FORWARD_AS_ATTACHMENT));
    QMdiSubWindow* composition = WaitForComposition(u"the forward to open"_s);
    ASSERT_NE(composition, nullptr);
    // The field is looked up by its object name, which is the decimal text of kHeaderToField;
    // findChild gives null if no such child exists.
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    ASSERT_TRUE(to && to->isVisible()) << "the forward has no To field";
    QTest::mouseClick(to, Qt::LeftButton);
    QTest::keyClicks(to, servers.account.address);
    user.Screenshot(u"forward_attachment_composer"_s);

    // Counted before the send, so a quick delivery cannot slip into the starting count: from 0,
    // the wait below is for 1.
    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(SendNowCommandId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    const QList<quint32> uids = servers.servers.dovecot.MessageUids(servers.account.user, u"INBOX"_s);
    ASSERT_FALSE(uids.isEmpty());
    // IMAP gives later messages higher UIDs, so the last one is taken as the forward; if it is
    // still the original's, nothing new arrived here.
    ASSERT_NE(uids.last(), originalUid);
    const QByteArray delivered = servers.servers.dovecot.StoredMessage(servers.account.user, u"INBOX"_s, uids.last());
    ASSERT_FALSE(delivered.isEmpty());

    const QString forwardPath = home.path() + u"/forward.eml"_s;
    const QString originalPath = home.path() + u"/original.eml"_s;
    // Each QFile ends with its turn of the loop, which closes and flushes it before Python opens
    // the path.
    for (const auto& [path, bytes] : {std::pair{forwardPath, delivered}, std::pair{originalPath, held}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray output;
    QByteArray errors;
    // With -c, Python's sys.argv[0] is "-c" itself, so the forward is argv[1] and the original
    // argv[2]; swapping them would search the wrong message for attachments.
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, QString::fromLatin1(kCompare), forwardPath, originalPath},
                                  QString(), &output, &errors, 60000))
        << errors.toStdString();
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    // Exactly one part is required, since the loop below would keep just the last of several
    // ATTACHED lines.
    ASSERT_TRUE(lines.contains(u"PARTS 1"_s)) << output.toStdString();
    QString original;
    QString attached;
    for (const QString& line : lines) {
        // Both prefixes are 9 characters with their space, hence mid(9). The script writes line
        // breaks in a body as a literal \n, so each description stays on one line.
        if (line.startsWith(u"ORIGINAL "_s))
            original = line.mid(9);
        else if (line.startsWith(u"ATTACHED "_s))
            attached = line.mid(9);
    }
    // These two checks come first because equality alone would also hold if both messages were
    // misread in the same way, or both strings were empty.
    EXPECT_TRUE(original.contains(kSubject)) << original.toStdString();
    EXPECT_TRUE(original.contains(u"本日の会議の議事録です。"_s)) << original.toStdString();
    EXPECT_EQ(attached, original);
    std::cout << output.toStdString();
}

}  // namespace
