// Attachments: a message received from Dovecot (POP3) with three attached files; one of them is
// deleted in the attachment pane. Its file is gone, the stored message keeps the other two
// references and one record of the removed file, and Python's email package reads the stored
// header as a mail header.
#include "journey.h"

#include "foundation/account_paths.h"
#include "mail/mail_manager.h"
#include "views/message/attachment_panes.h"

#include <QProcess>
#include <QTest>

namespace {

// Builds raw MIME messages as byte strings, puts them in the server's mailbox and lets the program
// receive them. The outcome is then checked from several sides: what the panes show, which files
// exist on disk and the text kept in the folder. StoredText finds that text by Message-Id, and
// PythonReads passes it through a separate interpreter. Mailbox, account and settings must be
// written before StartProgram and Receive, and a row must be selected before the panes have
// anything to show.
const QByteArray AttachmentBoundary = "----=_three_files";

// One part of the multipart body. The last CRLF matters: the next delimiter is only recognised at
// the start of a line. The base64 text is one unbroken line, so the content should stay short;
// "agenda\r\n" is 8 bytes and becomes 12 characters.
QByteArray AttachedFile(const QByteArray& name, const QByteArray& content)
{
    return "--" + AttachmentBoundary + "\r\n"
           "Content-Type: text/plain; name=\"" + name + "\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n"
           + content.toBase64() + "\r\n";
}

// The text part ends with its own CRLF so that the first AttachedFile delimiter starts a line. The
// closing delimiter carries "--" on both sides of the boundary.
QByteArray ThreeFilesMessage(const QByteArray& to)
{
    return "From: Hanako Sato <hanako.sato@example.jp>\r\n"
           "To: " + to + "\r\n"
           "Subject: Three files\r\n"
           "Date: Tue, 15 Dec 2026 08:45:00 +0900\r\n"
           "Message-ID: <three.files@example.jp>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"" + AttachmentBoundary + "\"\r\n\r\n"
           "--" + AttachmentBoundary + "\r\n"
           "Content-Type: text/plain; charset=us-ascii\r\n\r\n"
           "The minutes, the agenda and the budget.\r\n"
           + AttachedFile("minutes.txt", "minutes\r\n") + AttachedFile("agenda.txt", "agenda\r\n")
           + AttachedFile("budget.txt", "budget\r\n") + "--" + AttachmentBoundary + "--\r\n";
}

// What Python's email package finds in a message header: the attachment references, one a
// line, then the records of removed ones after a line "--".
const char* const ReadOwnFields = R"(
import email, email.policy, sys
message = email.message_from_file(open(sys.argv[1], encoding='utf-8'), policy=email.policy.compat32)
references = ''.join(message.get('X-Korvi-Attachment-File', '').split())
for reference in references.split(','):
    if reference:
        print(reference)
print('--')
for removed in message.get_all('X-Korvi-DeletedAttachment', []):
    print(removed.strip())
)";

class Attachments : public Journey {
protected:
    // The stored text of the message with the Message-Id in the folder.
    static QString StoredText(const QString& folder, const QString& messageId)
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(folder);
        for (int n = 0; n < manager.CountFolderMessages(folder, nullptr); ++n) {
            const QString text = manager.ReadMessageText(folder, n, index);
            // Matches anywhere in the text, and the first hit wins, so each test needs its own id.
            // Callers include the angle brackets, which keeps an id from matching inside a longer
            // one. Without a match the result is a null string.
            if (text.contains(messageId))
                return text;
        }
        return {};
    }
    // Failures come back as a one-element list holding the reason, so the caller's comparison
    // fails and prints it.
    QStringList PythonReads(const QString& text) const
    {
        const QString path = home.path() + u"/stored.eml"_s;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {u"(not written)"_s};
        file.write(text.toUtf8());
        // Closing flushes the text to disk before the child process opens the file.
        file.close();
        QProcess python;
        // With -c, Python puts the path that follows the script in sys.argv[1].
        python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(ReadOwnFields), path});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {u"(python failed) "_s + QString::fromUtf8(python.readAllStandardError())};
        // Drops the empty piece after the last newline. The "--" line is printed even when there
        // are no references and no records.
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(Attachments, AFileDeletedInThePaneLeavesTwoReferencesAndOneRecord)
{
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user,
                                                     {ThreeFilesMessage(servers.account.address.toUtf8())}));
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    SelectRow(u"Three files"_s);
    ASSERT_TRUE(user.WaitFor([this] { return user.AttachmentLabels().size() == 3; },
                             u"the attachment pane to list three files"_s, 10000))
        << user.AttachmentLabels().join(u", "_s).toStdString();
    const QString inbox = CurrentFolderSet.inbox;
    QStringList references;
    // Taken before the deletion, because the checks at the end need the paths as they were.
    TheMailManager().GetAttachmentFileList(StoredText(inbox, u"<three.files@example.jp>"_s), &references);
    ASSERT_EQ(references.size(), 3) << references.join(u", "_s).toStdString();
    // value(0) gives a null string when nothing matches, so the next check fails instead of
    // reading past the list.
    const QString agenda = references.filter(u"agenda.txt"_s).value(0);
    // Without this, the later check that the file is gone could pass for a file that was never
    // written.
    ASSERT_TRUE(QFile::exists(agenda)) << agenda.toStdString();

    // The agenda's row clicked in the pane, Delete pressed, はい to the question.
    AttachmentPane* pane = user.MailWindow()->Attachments();
    int agendaRow = -1;
    for (int row = 0; row < pane->model()->rowCount(); ++row) {
        if (pane->model()->index(row, 0).data(Qt::DisplayRole).toString().contains(u"agenda.txt"_s))
            agendaRow = row;
    }
    ASSERT_GE(agendaRow, 0);
    // Mouse events of an item view go to its viewport, and visualRect is in viewport coordinates.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pane->visualRect(pane->model()->index(agendaRow, 0)).center());
    // Set up before the key press: the question is modal, so PressKey may not return until it has
    // been answered.
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.ModalAnswered(u"the question before the attachment is deleted"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().last().contains(u"agenda.txt"_s));
    ASSERT_TRUE(user.WaitFor([this] { return user.AttachmentLabels().size() == 2; },
                             u"the pane to list the two files left"_s, 10000))
        << user.AttachmentLabels().join(u", "_s).toStdString();
    user.Screenshot(u"attachments_one_deleted"_s);

    EXPECT_FALSE(QFile::exists(agenda));
    const QString stored = StoredText(inbox, u"<three.files@example.jp>"_s);
    const QStringList read = PythonReads(stored);
    // The header holds references relative to the attachment folder. A stripped path
    // "abc/agenda.txt" gives "abc", the subfolder the three files share.
    const QString folder = StripAttachmentFolderPrefix(agenda).section(u'/', 0, 0);
    // Order counts here: the two references left keep their original order, then the separator,
    // then the record of the removed file.
    EXPECT_EQ(read,
              (QStringList{folder + u"/minutes.txt"_s, folder + u"/budget.txt"_s, u"--"_s, folder + u"/agenda.txt"_s}))
        << stored.toStdString();
    EXPECT_EQ(stored.count(u"X-Korvi-DeletedAttachment: "_s), 1);
    for (const QString& kept : {u"minutes.txt"_s, u"budget.txt"_s})
        EXPECT_TRUE(QFile::exists(references.filter(kept).value(0))) << kept.toStdString();
}

}  // namespace

namespace {

// A single text/html part with no plain alternative, so plain text in the view must have been made
// by the program. The <b> tags split the Japanese sentence on purpose: without tags it does not
// occur in the source, so finding it proves the rendition.
QByteArray HtmlMessage(const QByteArray& to)
{
    return "From: Ichiro Suzuki <ichiro.suzuki@example.jp>\r\n"
           "To: " + to + "\r\n"
           "Subject: =?UTF-8?B?" + u"来週の予定表"_s.toUtf8().toBase64() + "?=\r\n"
           "Date: Wed, 16 Dec 2026 11:20:00 +0900\r\n"
           "Message-ID: <html.rendition@example.jp>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/html; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\n"
           + u"<html><body><h1>来週の予定</h1><p>月曜は<b>定例会議</b>、水曜は大阪出張です。</p>"
             "<p>Agenda: budget review</p></body></html>\r\n"_s.toUtf8();
}

// With AddTagRemovedPart on, an HTML message is read with the plain text of its HTML in front of
// the HTML itself; the stored message stays as it came.
TEST_F(Attachments, AnHtmlMessageIsShownWithItsPlainTextInFront)
{
    StartMailServers();
    ASSERT_TRUE(
        servers.servers.dovecot.WriteMailbox(servers.account.user, {HtmlMessage(servers.account.address.toUtf8())}));
    WriteMailAccount();
    WriteProfile(u"Mailer"_s, u"AddTagRemovedPart"_s, u"1"_s);
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    SelectRow(u"来週の予定表"_s);
    ExpectShown(u"[HTML Tag Removed Part by Korvi]"_s);
    const QString shown = user.ViewText();
    const qsizetype rendition = shown.indexOf(u"月曜は定例会議、水曜は大阪出張です。"_s);
    const qsizetype html = shown.indexOf(u"[HTML Part]"_s);
    EXPECT_GE(rendition, 0) << shown.toStdString();
    // indexOf gives -1 for a missing text. As the rendition must be at 0 or later, a missing
    // "[HTML Part]" fails here too.
    EXPECT_LT(rendition, html) << shown.toStdString();
    // The sentence with its tags intact must come after the marker, which shows the HTML itself
    // was kept.
    EXPECT_GT(shown.indexOf(u"<b>定例会議</b>"_s), html) << shown.toStdString();
    user.Screenshot(u"html_rendition"_s);
    // The shared start "[HTML" covers both markers, so neither may have been written to the
    // folder.
    EXPECT_FALSE(StoredText(CurrentFolderSet.inbox, u"<html.rendition@example.jp>"_s).contains(u"[HTML"_s));
}

}  // namespace
