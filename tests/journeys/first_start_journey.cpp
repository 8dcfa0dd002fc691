// A newcomer's first start: an empty data folder, an account made by keyboard through the
// program's own new-account path, one receive from Dovecot (POP3), and each message read: Japanese
// mail in ISO-2022-JP, Shift_JIS and UTF-8, English mail, and an attachment saved byte for byte.
#include "journey.h"

#include "platform/iconv_codec.h"
#include "settings/account/account_page.h"
#include "support/folder_check.h"
#include "views/message/attachment_panes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Converts from UTF-8 into the named charset; the target comes first in the codec's constructor.
// An unknown charset or a character it cannot hold gives an empty array, never a partial text.
QByteArray Encode(const char* charset, const QString& text)
{
    platform::IconvCodec codec(charset, "UTF-8");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    int errorCode = 0;
    // convert returns how many source bytes it consumed, so anything short of the whole length
    // means it stopped early.
    if (!codec.isValid()
        || codec.convert(utf8.constData(), size_t(utf8.size()), out, &errorCode) != size_t(utf8.size()))
        return {};
    // ISO-2022-JP switches character sets by escape sequences, and a text ending in Japanese must
    // switch back to ASCII. Without this step an encoded name would end in the wrong state.
    codec.finish(out);
    return out;
}

// Builds a MIME encoded word for a header, which may hold only ASCII: "A" in UTF-8 becomes
// =?UTF-8?B?QQ==?=. The text stays in one word and is not folded, so it suits short names and
// subjects.
QByteArray EncodedWord(const char* charset, const QString& text)
{
    return "=?" + QByteArray(charset) + "?B?" + Encode(charset, text).toBase64() + "?=";
}

// Both the mail and the final comparison use this constant. Its CRLF line ends would show any
// newline conversion on the way.
const QByteArray ScheduleCsv = "date,time,topic\r\n2026-12-22,14:00,kick-off\r\n2026-12-24,10:00,review\r\n";

// One message in each of the charsets a Japanese mailbox meets, and one English; the Shift_JIS one
// carries the attachment.
QList<QByteArray> FirstMailbox(const QByteArray& to)
{
    QList<QByteArray> messages;
    // + binds tighter than <<, so the whole concatenation is appended as one message. The blank
    // line after the last header, \r\n\r\n, is where the body starts.
    messages << "From: " + EncodedWord("ISO-2022-JP", u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
                "To: " + to + "\r\n"
                "Subject: " + EncodedWord("ISO-2022-JP", u"会議の件"_s) + "\r\n"
                "Date: Mon, 14 Dec 2026 09:12:00 +0900\r\n"
                "Message-ID: <first.1@example.jp>\r\n"
                "MIME-Version: 1.0\r\n"
                "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
                "Content-Transfer-Encoding: 7bit\r\n\r\n"
                + Encode("ISO-2022-JP", u"来週の会議は火曜日の午後二時からです。\r\n"_s);
    // The header names the boundary bare; in the body each part opens with "--" before it, and the
    // last one also has "--" after it. The line break just before a boundary belongs to the
    // boundary, not to the part.
    const QByteArray boundary = "----=_first_boundary";
    messages << "From: " + EncodedWord("SHIFT_JIS", u"佐藤 花子"_s) + " <hanako.sato@example.jp>\r\n"
                "To: " + to + "\r\n"
                "Subject: " + EncodedWord("SHIFT_JIS", u"日程表を送ります"_s) + "\r\n"
                "Date: Tue, 15 Dec 2026 08:45:00 +0900\r\n"
                "Message-ID: <first.2@example.jp>\r\n"
                "MIME-Version: 1.0\r\n"
                "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n"
                "--" + boundary + "\r\n"
                "Content-Type: text/plain; charset=Shift_JIS\r\n"
                "Content-Transfer-Encoding: 8bit\r\n\r\n"
                + Encode("SHIFT_JIS", u"表計算ソフトで開ける日程表を添付します。\r\n"_s) + "\r\n"
                "--" + boundary + "\r\n"
                "Content-Type: text/csv; name=\"schedule.csv\"\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"schedule.csv\"\r\n\r\n"
                + ScheduleCsv.toBase64() + "\r\n"
                "--" + boundary + "--\r\n";
    // The body goes out as raw UTF-8 bytes, which is why it is declared 8bit; only the headers
    // need encoded words.
    messages << "From: " + EncodedWord("UTF-8", u"鈴木 一郎"_s) + " <ichiro.suzuki@example.jp>\r\n"
                "To: " + to + "\r\n"
                "Subject: " + EncodedWord("UTF-8", u"出張報告"_s) + "\r\n"
                "Date: Wed, 16 Dec 2026 11:20:00 +0900\r\n"
                "Message-ID: <first.3@example.jp>\r\n"
                "MIME-Version: 1.0\r\n"
                "Content-Type: text/plain; charset=UTF-8\r\n"
                "Content-Transfer-Encoding: 8bit\r\n\r\n"
                + u"大阪出張の報告です。商談は順調でした。\r\n"_s.toUtf8();
    // No transfer encoding is named here, which in MIME means 7bit, and that fits plain ASCII.
    messages << "From: Alice Baker <alice.baker@example.org>\r\n"
                "To: " + to + "\r\n"
                "Subject: Welcome aboard\r\n"
                "Date: Thu, 17 Dec 2026 10:30:00 +0900\r\n"
                "Message-ID: <first.4@example.org>\r\n"
                "MIME-Version: 1.0\r\n"
                "Content-Type: text/plain; charset=us-ascii\r\n\r\n"
                "Hello, and welcome to the team.\r\n";
    return messages;
}

// Fixture that fills the account sheet as a keyboard user would. A failed ASSERT in these helpers
// leaves only the helper, so the remaining fields are still tried and the test itself must ask for
// failures afterwards.
class FirstStart : public Journey {
protected:
    // Alt and the mnemonic, then the text typed into the field it focuses.
    void FillByMnemonic(QWidget* sheet, Qt::Key mnemonic, const QString& text, int expectedId)
    {
        QTest::keyClick(sheet, mnemonic, Qt::AltModifier);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Each field's object name is its control number. Checking it before typing keeps the text
        // out of a wrong field when a mnemonic is missing or taken twice. Qt's letter keys equal
        // their ASCII codes, so the message shows "Alt+N".
        ASSERT_EQ(focused->objectName(), QString::number(expectedId)) << "Alt+" << char(mnemonic);
        ASSERT_TRUE(user.TypeText(text));
    }

    // The basic page of the new account, by keyboard: the servers, the user and the address.
    void FillBasicPage(QWidget* sheet)
    {
        // The same account the mail servers were started with, so the typed user, password and
        // ports match theirs.
        const peers::DemoAccount& account = servers.account;
        FillByMnemonic(sheet, Qt::Key_N, u"仕事"_s, CAccountPage::kAccountNameId);
        FillByMnemonic(sheet, Qt::Key_S, u"127.0.0.1"_s, CAccountPage::kSmtpServerId);
        FillByMnemonic(sheet, Qt::Key_P, u"127.0.0.1"_s, CAccountPage::kReceiveServerId);
        FillByMnemonic(sheet, Qt::Key_E, account.user, CAccountPage::kUserIdId);
        FillByMnemonic(sheet, Qt::Key_W, account.password, CAccountPage::kPasswordId);
        FillByMnemonic(sheet, Qt::Key_Y, account.displayName, CAccountPage::kNameId);
        FillByMnemonic(sheet, Qt::Key_M, account.address, CAccountPage::kMailAddressId);
        FillByMnemonic(sheet, Qt::Key_R, QString::number(account.smtpPort), CAccountPage::kSmtpPortId);
        FillByMnemonic(sheet, Qt::Key_O, QString::number(account.pop3Port), CAccountPage::kReceivePortId);
    }
};

TEST_F(FirstStart, AnAccountMadeByKeyboardReceivesEachMessageOnceAndShowsItDecoded)
{
    StartMailServers();
    // The mail is in place before the program starts, so a single receive can fetch all four
    // messages.
    ASSERT_TRUE(
        servers.servers.dovecot.WriteMailbox(servers.account.user, FirstMailbox(servers.account.address.toUtf8())));
    StartProgram();
    user.Screenshot(u"first_start_empty"_s);

    // The answer is queued first, because the command below does not return while the sheet is
    // open.
    user.AnswerNextModal(u"OK"_s, [this](QWidget* sheet) {
        // QApplication::focusWidget() knows only the active window's focus; without this
        // FillByMnemonic could find no focused field.
        QApplication::setActiveWindow(sheet);
        FillBasicPage(sheet);
    });
    ASSERT_TRUE(user.RunCommand(33110));
    ASSERT_TRUE(user.ModalAnswered(u"the new account's settings"_s));
    // Stops here if any field went wrong, instead of receiving with a half-filled account.
    ASSERT_FALSE(HasFailure());

    Receive();
    // The account part of the path is the name typed into the sheet by FillBasicPage.
    OpenFolder(u"仕事/受信"_s);
    ExpectListed({u"会議の件"_s, u"日程表を送ります"_s, u"出張報告"_s, u"Welcome aboard"_s});
    const QStringList rows = user.ListRows();
    // The count rules out duplicates, which finding each subject in the list would not.
    EXPECT_EQ(rows.size(), 4) << rows.join(u'\n').toStdString();
    user.Screenshot(u"first_start_received"_s);

    struct Shown {
        QString subject;
        QString sender;
        QString date;
        QString text;
    };
    // The values as the list shows them: "Mon, 14 Dec 2026 09:12:00 +0900" becomes 26/12/14 09:12.
    const Shown shown[] = {
        {u"会議の件"_s, u"山田 太郎"_s, u"26/12/14 09:12"_s, u"来週の会議は火曜日の午後二時からです。"_s},
        {u"日程表を送ります"_s, u"佐藤 花子"_s, u"26/12/15 08:45"_s, u"表計算ソフトで開ける日程表を添付します。"_s},
        {u"出張報告"_s, u"鈴木 一郎"_s, u"26/12/16 11:20"_s, u"大阪出張の報告です。商談は順調でした。"_s},
        {u"Welcome aboard"_s, u"Alice Baker"_s, u"26/12/17 10:30"_s, u"Hello, and welcome to the team."_s},
    };
    for (const Shown& message : shown) {
        SCOPED_TRACE(message.subject.toStdString());
        // With no matching row, value(0) is an empty string, so the checks below fail with a
        // message rather than crash. A row's columns are separated by tabs; 1 is the sender and 2
        // the date.
        const QString row = rows.filter(message.subject).value(0);
        EXPECT_TRUE(row.section(u'\t', 1, 1).contains(message.sender)) << row.toStdString();
        EXPECT_TRUE(row.section(u'\t', 2, 2).contains(message.date)) << row.toStdString();
        SelectRow(message.subject);
        ExpectShown(message.text);
    }

    SelectRow(u"日程表を送ります"_s);
    ASSERT_TRUE(user.WaitFor([this] { return user.AttachmentLabels().join(u' ').contains(u"schedule.csv"_s); },
                             u"the attachment pane to list schedule.csv"_s, 10000))
        << user.AttachmentLabels().join(u", "_s).toStdString();
    user.Screenshot(u"first_start_attachment"_s);
}

TEST_F(FirstStart, AnAttachmentSavedFromThePaneIsByteIdentical)
{
    StartMailServers();
    ASSERT_TRUE(
        servers.servers.dovecot.WriteMailbox(servers.account.user, FirstMailbox(servers.account.address.toUtf8())));
    // The account is written straight to disk here, before the start, since the sheet is the other
    // test's subject.
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    SelectRow(u"日程表を送ります"_s);
    // The pane has to have its row before the row's rectangle can be asked for below.
    ASSERT_TRUE(
        user.WaitFor([this] { return !user.AttachmentLabels().isEmpty(); }, u"the attachment pane's row"_s, 10000));

    // Saved through the pane's menu and the file dialog: the bytes that were sent.
    const QString saved = home.path() + u"/saved-schedule.csv"_s;
    AttachmentPane* pane = user.MailWindow()->Attachments();
    const QRect row = pane->visualRect(pane->model()->index(0, 0));
    // The click selects the attachment and gives the pane the focus, so the menu key opens its
    // menu.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    // All three answers are queued before the key is pressed, in the order they are needed: the
    // menu's entry, the question, the file dialog.
    user.ChooseInNextMenu(u"名前を付けて保存..."_s);
    user.AnswerNextModal(u"はい"_s);
    user.AnswerNextFileDialog(saved);
    ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
    ASSERT_TRUE(user.MenuChosen(u"the attachment pane"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the question before an attachment is saved"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the file dialog of the attachment's save"_s));
    QFile file(saved);
    // Opened without text mode, so the bytes are compared exactly as they lie on disk.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing saved at " << saved.toStdString();
    EXPECT_EQ(file.readAll(), ScheduleCsv);
}

}  // namespace
