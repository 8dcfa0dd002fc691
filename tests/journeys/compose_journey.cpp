// Write a new message from scratch: the user opens 新規メッセージ, fills To in the header bar, goes
// on with Tab to the subject, which an input method commits, writes a Japanese and English text,
// adds a picture and a PDF with a blank in its name through 添付(&A), and sends with 直ぐ送信
// through Postfix. The message comes back from Dovecot and reads whole; Python's email reads the
// received copy: the same subject, To alone, no header the user did not write, both files as they were.
// The user registers an extra header in the 拡張 dialog, then chooses another of the template
// store in the bar's list; only that one goes out, once.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_dialog.h"
#include "editor/template/template_store.h"
#include "support/child_process.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <iostream>

namespace {

const QString kSubject = u"テスト送信 日本語の件名"_s;
const QString kExtraHeaderTitle = u"新製品プロジェクト"_s;
const QString kCustomerTitle = u"顧客"_s;

// Python's email on the received copy: the subject, the recipients, the header names and, for
// each attachment, its file name and the MD5 of its content.
const char kReadBack[] = R"(
import email, email.policy, hashlib, sys
with open(sys.argv[1], 'rb') as f:
    m = email.message_from_binary_file(f, policy=email.policy.default)
print('SUBJECT', m['Subject'])
print('TO', m['To'])
print('CC', m['Cc'])
print('BCC', m['Bcc'])
print('NAMES', ','.join(sorted(set(k.lower() for k in m.keys()))))
print('PROJECT', m['X-Project'], len(m.get_all('X-Project') or []))
print('FROM', len(m.get_all('From') or []), m['From'])
for part in m.iter_attachments():
    print('FILE', part.get_filename(), hashlib.md5(part.get_payload(decode=True)).hexdigest())
)";

QString Md5Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

using Compose = Journey;

TEST_F(Compose, ANewMessageWrittenInTheHeaderBarGoesOutAndComesBackWhole)
{
    StartMailServers();
    WriteMailAccount();
    // An extra header of the template store as a hand-edited file may hold it: its own field, and
    // a blind copy and a sender hidden behind line ends.
    EditAccount([](CAccountManeger&, AccountOptions&) {
        ASSERT_TRUE(CTemplateManeger::WriteExtraHeaderContent(
            kExtraHeaderTitle,
            u"X-Project: 新製品\r\nBcc: spy@example.net\r\nX-Note: a\rFrom: evil@example.net\r\n"_s));
        CTemplateManeger& store = TheTemplateManager();
        store.extraHeaders.count = 1;
        store.extraHeaders.titles[0] = kExtraHeaderTitle;
        ASSERT_TRUE(store.SaveExtraHeaderIndex());
    });
    StartProgram();

    // The two files the user attaches.
    const QString picture = home.path() + u"/site.png"_s;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    ASSERT_TRUE(image.save(picture));
    const QString pdf = home.path() + u"/報告 書.pdf"_s;
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n% 報告書\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
    }

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
    ASSERT_TRUE(to && to->isVisible()) << "the composition has no To field";
    ASSERT_TRUE(subject && subject->isVisible()) << "the composition has no subject field";

    // To: clicked, typed, then Tab to the subject.
    QTest::mouseClick(to, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(servers.account.address));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return subject->hasFocus(); }, u"Tab to reach the subject"_s, 5000));
    // The subject as an input method commits it.
    QInputMethodEvent commit;
    commit.setCommitString(kSubject);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(subject->text(), kSubject);

    // Tab goes on into the text.
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return !qobject_cast<QLineEdit*>(QApplication::focusWidget()); },
                             u"Tab to reach the text"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"お世話になっております。"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.TypeText(u"This is the English line of the report."_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    // Shift+Tab from the text goes back to the subject, Tab into the text again.
    ASSERT_TRUE(user.PressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    ASSERT_TRUE(user.WaitFor([&] { return subject->hasFocus(); }, u"Shift+Tab to reach the subject"_s, 5000));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return !qobject_cast<QLineEdit*>(QApplication::focusWidget()); },
                             u"Tab to reach the text again"_s, 5000));

    // 拡張(&E): the user registers a header for a customer in the dialog; the bar lists and
    // chooses it.
    auto* extra = composition->findChild<QComboBox*>(QString::number(HeaderExtraListId));
    ASSERT_TRUE(extra && extra->isVisible()) << "the composition has no extra-header list";
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        auto* title = dialog->findChild<QLineEdit*>(QString::number(kTemplateTitleEditId));
        ASSERT_TRUE(title);
        title->setFocus();
        // Japanese as an input method commits it.
        QInputMethodEvent titleCommit;
        titleCommit.setCommitString(kCustomerTitle);
        QApplication::sendEvent(title, &titleCommit);
        QTest::keyClick(title, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"X-Customer: "_s);
        QInputMethodEvent valueCommit;
        valueCommit.setCommitString(u"山田商事"_s);
        QApplication::sendEvent(QApplication::focusWidget(), &valueCommit);
        dialog->findChild<QPushButton*>(QString::number(kTemplateAddButtonId))->click();
    });
    ASSERT_TRUE(user.PressKey(Qt::Key_E, Qt::AltModifier));
    ASSERT_TRUE(user.ModalAnswered(u"the extra-header dialog"_s));
    ASSERT_TRUE(user.WaitFor([&] { return extra->currentText() == kCustomerTitle; },
                             u"the registered header to be chosen"_s, 5000));
    EXPECT_EQ(CTemplateManeger::ReadExtraHeaderContent(kCustomerTitle), u"X-Customer: 山田商事\r\n"_s);

    // The one for the project instead: the 拡張 list, one step up (the list is sorted).
    extra->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(user.PressKey(Qt::Key_Up));
    ASSERT_TRUE(user.WaitFor([&] { return extra->currentText() == kExtraHeaderTitle; },
                             u"the extra header to be chosen"_s, 5000));

    // 添付(&A): the list, Add for each file, OK.
    user.AnswerNextModalOpeningBox(u"追加..."_s);
    user.AnswerNextFileDialog(picture);
    user.AnswerNextModalOpeningBox(u"追加..."_s);
    user.AnswerNextFileDialog(pdf);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_A, Qt::AltModifier));
    ASSERT_TRUE(user.ModalAnswered(u"the attachment list, first Add"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the file dialog of the picture"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the attachment list, second Add"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the file dialog of the PDF"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the attachment list's OK"_s));
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTexts().join(u'\n').contains(u"English line"_s); },
                             u"the text to be in the composition"_s, 5000));
    user.Screenshot(u"compose_before_send"_s);

    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(SendNowCommandId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); }, u"the composition to close"_s, 10000));
    // The delivered copy as the server holds it, before the receive takes it.
    const QList<quint32> uids = servers.servers.dovecot.MessageUids(servers.account.user, u"INBOX"_s);
    ASSERT_FALSE(uids.isEmpty());
    const QByteArray delivered = servers.servers.dovecot.StoredMessage(servers.account.user, u"INBOX"_s, uids.last());
    ASSERT_FALSE(delivered.isEmpty());

    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({kSubject});
    SelectRow(kSubject);
    ExpectShown(u"お世話になっております。"_s);
    ExpectShown(u"This is the English line of the report."_s);
    ExpectShown(servers.account.address);
    const QString labels = user.AttachmentLabels().join(u'\n');
    EXPECT_TRUE(labels.contains(u"site.png"_s)) << labels.toStdString();
    EXPECT_TRUE(labels.contains(u"報告 書.pdf"_s)) << labels.toStdString();
    user.Screenshot(u"compose_received"_s);

    // The attachments the receive saved are the files that were sent.
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    CMailManeger store;
    const QString index = store.ReadFolderIndex(inbox);
    QStringList saved;
    for (int n = 0; n < store.CountFolderMessages(inbox, nullptr); ++n) {
        const QString text = store.ReadMessageText(inbox, n, index);
        if (!text.contains(kSubject))
            continue;
        QStringList paths;
        store.GetAttachmentFileList(text, &paths);
        for (const QString& path : paths)
            saved.append(Md5Of(path));
    }
    EXPECT_TRUE(saved.contains(Md5Of(picture))) << saved.join(u' ').toStdString();
    EXPECT_TRUE(saved.contains(Md5Of(pdf))) << saved.join(u' ').toStdString();

    // The delivered copy as another reader sees it.
    const QString copy = home.path() + u"/delivered.eml"_s;
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(delivered);
    }
    QByteArray output;
    QByteArray errors;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, QString::fromLatin1(kReadBack), copy}, QString(), &output,
                                  &errors, 60000))
        << errors.toStdString();
    const QString read = QString::fromUtf8(output);
    EXPECT_TRUE(read.contains(u"SUBJECT "_s + kSubject + u'\n')) << read.toStdString();
    EXPECT_TRUE(read.contains(u"TO "_s + servers.account.address + u'\n')) << read.toStdString();
    EXPECT_TRUE(read.contains(u"CC None\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"BCC None\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"PROJECT 新製品 1\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"FILE site.png "_s + Md5Of(picture))) << read.toStdString();
    EXPECT_TRUE(read.contains(u"FILE 報告 書.pdf "_s + Md5Of(pdf))) << read.toStdString();
    EXPECT_TRUE(read.contains(u"FROM 1 "_s)) << read.toStdString();
    EXPECT_FALSE(read.contains(u"evil"_s) || read.contains(u"spy"_s)) << read.toStdString();
    // No header line the user did not write: nothing names a blind copy.
    EXPECT_FALSE(read.contains(u",bcc"_s) || read.contains(u"NAMES bcc"_s)) << read.toStdString();
    EXPECT_FALSE(read.contains(u"x-note"_s) || read.contains(u"x-customer"_s)) << read.toStdString();
    std::cout << read.toStdString();
}

}  // namespace
