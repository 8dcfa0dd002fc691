// Split: a long report arrives in three message/partial parts, sent through Postfix and received
// from Dovecot. Selecting part 2 asks whether to reassemble; はい stores the whole message once,
// equal to the original (Python's email compares them), and the parts go to the trash. Three
// plain parts joined with 分割メッセージの再構成 come out in the order the user put them in.
#include "journey.h"

#include "mail/dot_stuffing.h"
#include "mail/reasm_dialog.h"
#include "support/child_process.h"
#include "views/list/reg_list.h"

#include <QListWidget>
#include <QPushButton>
#include <QThread>

namespace {

// Sends the parts through the SMTP server: a long base64 report cut at line ends into three
// message/partial parts (sent in the order 2, 1, 3), and three plain parts of a text split by
// hand. The original goes to the file named last, for the comparison.
const char kSendParts[] = R"(
import base64, smtplib, sys
port, to, original_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def enc(s):
    return '=?ISO-2022-JP?B?' + base64.b64encode(s.encode('iso2022_jp')).decode() + '?='
body = base64.encodebytes(''.join('第%d節 四半期の売上と今後の見通しについての報告です。\n' % i for i in range(300)).encode())
original = ('Subject: ' + enc('四半期報告書') + '\r\nMessage-ID: <report@example.jp>\r\nMIME-Version: 1.0\r\n'
            'Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n').encode() \
           + body.replace(b'\n', b'\r\n')
open(original_path, 'wb').write(original)
lines = original.split(b'\r\n')[:-1]
third = len(lines) // 3
pieces = [lines[:third], lines[third:2 * third], lines[2 * third:]]
def envelope(subject, number, extra):
    return ('From: sender@example.jp\r\nTo: ' + to + '\r\nSubject: ' + enc(subject)
            + '\r\nMessage-ID: <part' + str(number) + '-' + subject[:2].encode().hex() + '@example.jp>\r\n' + extra + '\r\n').encode()
smtp = smtplib.SMTP('127.0.0.1', port)
for n in (2, 1, 3):
    part = envelope('四半期報告書 (%d/3)' % n, n, 'MIME-Version: 1.0\r\nContent-Type: message/partial; id="report@example.jp"; number=%d; total=3\r\n' % n)
    smtp.sendmail('sender@example.jp', [to], part + b'\r\n'.join(pieces[n - 1]) + b'\r\n')
for n in (1, 2, 3):
    plain = envelope('手で分けた文書 %d' % n, n, 'Content-Type: text/plain; charset=US-ASCII\r\n')
    smtp.sendmail('sender@example.jp', [to], plain + ('Body of part %d\r\n' % n).encode())
smtp.quit()
)";

// Python's email reads the original as sent: its subject, id and decoded text, which the joined
// message as the program stores it (header words and body decoded) must show unchanged.
const char kReadOriginal[] = R"(
import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
sys.stdout.buffer.write(('SUBJECT ' + m['Subject'] + '\nID ' + m['Message-ID'] + '\n\n' + m.get_content()).encode())
)";

class Split : public Journey {
protected:
    CRegList* List() const { return user.MailWindow() ? user.MailWindow()->List() : nullptr; }

    // The parts sent and delivered, the program started, received and the inbox open.
    void ReceiveParts()
    {
        StartMailServers();
        WriteMailAccount();
        const int before = servers.servers.dovecot.MailboxMessageCount(servers.account.user);
        QByteArray output, errors;
        ASSERT_TRUE(peers::RunProgram(u"python3"_s,
                                      {u"-c"_s, QString::fromUtf8(kSendParts),
                                       QString::number(servers.account.smtpPort), servers.account.address, original()},
                                      QString(), &output, &errors))
            << errors.toStdString();
        // Postfix delivers on its own time.
        for (int waited = 0;
             waited < 300 && servers.servers.dovecot.MailboxMessageCount(servers.account.user) < before + 6; ++waited)
            QThread::msleep(100);
        ASSERT_EQ(servers.servers.dovecot.MailboxMessageCount(servers.account.user), before + 6);
        StartProgram();
        Receive();
        OpenFolder(u"受信"_s);
        ExpectListed(
            {u"四半期報告書 (1/3)"_s, u"四半期報告書 (2/3)"_s, u"四半期報告書 (3/3)"_s, u"手で分けた文書 1"_s});
    }
    QString original() const { return home.path() + u"/original.eml"_s; }
    // The stored text of the listed messages with the subject, dot-stuffing undone.
    QStringList StoredTexts(const QString& subject) const
    {
        QStringList texts;
        CRegList* list = List();
        for (int item = 0; list && item < list->ItemCount(); ++item) {
            if (!list->IsValidItem(item) || list->Items()[item].subject != subject)
                continue;
            QString text;
            list->ReadItemMessageText(&text, item, true);
            texts.append(text);
        }
        return texts;
    }
};

TEST_F(Split, APartAsksAndTheWholeReportComesBackOnceAsItWasSent)
{
    WriteProfile(u"Mailer"_s, u"DeletePartsAfterReAssembling"_s, u"1"_s);
    ReceiveParts();

    user.AnswerNextModal(u"はい"_s, [this](QWidget*) { user.Screenshot(u"split_question"_s); });
    SelectRow(u"四半期報告書 (2/3)"_s);
    ASSERT_TRUE(user.ModalAnswered(u"the question whether to reassemble (59644)"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(u"本メールは分割メッセージメールです。再構成しますか？"_s));
    ASSERT_TRUE(user.WaitFor([this] { return StoredTexts(u"四半期報告書"_s).size() == 1; },
                             u"the joined report in the inbox"_s, 20000));
    // The parts went to the trash.
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"四半期報告書 (2/3)"_s); },
                             u"the parts to leave the inbox"_s, 20000))
        << user.ListRows().join(u'\n').toStdString();
    EXPECT_FALSE(user.ListSubjects().contains(u"四半期報告書 (1/3)"_s));
    EXPECT_FALSE(user.ListSubjects().contains(u"四半期報告書 (3/3)"_s));
    EXPECT_EQ(StoredTexts(u"四半期報告書"_s).size(), 1);
    user.Screenshot(u"split_joined"_s);

    QByteArray output, errors;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, QString::fromLatin1(kReadOriginal), original()}, QString(),
                                  &output, &errors))
        << errors.toStdString();
    const QString sent = QString::fromUtf8(output);
    const QString joined = StoredTexts(u"四半期報告書"_s).value(0);
    const qsizetype headerEnd = joined.indexOf(u"\r\n\r\n"_s);
    ASSERT_GT(headerEnd, 0);
    const QString header = joined.left(headerEnd + 2);
    EXPECT_TRUE(header.contains(u"\r\nSubject: "_s + sent.section(u'\n', 0, 0).mid(8) + u"\r\n"_s))
        << header.toStdString();
    EXPECT_TRUE(header.contains(u"\r\nMessage-ID: "_s + sent.section(u'\n', 1, 1).mid(3) + u"\r\n"_s));
    // The envelope's own fields stay; the parts' subjects and ids do not.
    EXPECT_TRUE(header.contains(u"\r\nFrom: sender@example.jp\r\n"_s));
    EXPECT_FALSE(header.contains(u"(1/3)"_s));
    EXPECT_EQ(header.count(u"\r\nMessage-ID:"_s, Qt::CaseInsensitive), 1);
    QString body = joined.mid(headerEnd + 4);
    body.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(body, sent.section(u"\n\n"_s, 1));
}

TEST_F(Split, PlainPartsJoinInTheOrderTheUserChose)
{
    ReceiveParts();
    CRegList* list = List();
    ASSERT_NE(list, nullptr);
    // Rows 1, 2, 3 selected, in the list's order.
    SelectRow(u"手で分けた文書 1"_s);
    for (int row = 0; row < list->GetRowCount(); ++row) {
        if (list->Items()[list->RowToItem(row)].subject.startsWith(u"手で分けた文書"_s))
            list->selectionModel()->select(list->model()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ASSERT_EQ(list->GetSelectedCount(), 3);

    // The parts put in the order 2, 1, 3.
    user.AnswerNextModal(u"OK"_s, [this](QWidget* dialog) {
        auto* parts = dialog->findChild<QListWidget*>(QString::number(CReasmDialog::PartListId));
        ASSERT_NE(parts, nullptr);
        const QString order[] = {u"手で分けた文書 2"_s, u"手で分けた文書 1"_s, u"手で分けた文書 3"_s};
        for (int place = 0; place < 3; ++place) {
            const QList<QListWidgetItem*> found = parts->findItems(order[place], Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << order[place].toStdString();
            parts->setCurrentItem(found[0]);
            while (parts->row(found[0]) > place)
                dialog->findChild<QPushButton*>(QString::number(CReasmDialog::UpId))->click();
        }
        user.Screenshot(u"split_plain_order"_s);
    });
    ASSERT_TRUE(user.RunCommand(CRegList::ID_REASSEMBLE_SELECTED));
    ASSERT_TRUE(user.ModalAnswered(u"the reassembly dialog"_s));
    ASSERT_TRUE(user.WaitFor([this] { return StoredTexts(u"手で分けた文書 2"_s).size() == 2; },
                             u"the joined message in the inbox"_s, 20000));
    // The joined one is the longer: part 2's header, then the bodies of 2, 1 and 3.
    QStringList texts = StoredTexts(u"手で分けた文書 2"_s);
    const QString joined = texts[0].size() > texts[1].size() ? texts[0] : texts[1];
    const qsizetype two = joined.indexOf(u"Body of part 2"_s);
    const qsizetype one = joined.indexOf(u"Body of part 1"_s);
    const qsizetype three = joined.indexOf(u"Body of part 3"_s);
    EXPECT_TRUE(two >= 0 && two < one && one < three) << joined.toStdString();
    EXPECT_EQ(joined.count(u"Subject:"_s), 1);
}

}  // namespace
