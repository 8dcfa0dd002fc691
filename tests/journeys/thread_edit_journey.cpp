// Thread editing with 「スレッド編集」 on and threads shown: a message written at 10:00 dragged onto
// one of 10:05 asks whether its date may change and then answers it, dated 10:05:10; a head dropped
// on its own reply is refused; 「スレッドを切断」 makes a reply stand alone. Python's email package
// reads the rewritten messages back from the folder's files.
#include "journey.h"

#include "app/menu_bar.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "support/list_corpus.h"
#include "views/list/reg_list.h"

#include <QFile>
#include <QProcess>

namespace {

// Reads the messages the folder's index points at with the email package. With a Message-ID:
// prints In-Reply-To, References and Date of that message, one per line. Without: prints the body
// lines of every message, "|" between them, one message to a line, in the index's order (a
// rewritten message's neighbours must still read as they were).
constexpr char kMessageReader[] = R"(
import email, os, sys
ctx, wanted = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else None)
base = ctx[:-len(".ctx")]
name = os.path.basename(base)
lines = open(os.path.join(base, name + ".hdx"), "rb").read().decode("utf-16-le").split("\r\n")
mailbox = open(os.path.join(base, name + ".mbx"), "rb").read()
for n in range(len(lines) // 8):
    offset, length = int(lines[n * 8]), int(lines[n * 8 + 1])
    message = email.message_from_string(mailbox[offset:offset + length].decode("utf-16-le"))
    if wanted is None:
        body = message.get_payload().replace("\r\n", "\n").strip().split("\n")
        # The stored form ends with the line of one dot.
        if body and body[-1] == ".":
            body.pop()
        print("|".join(line for line in body if line))
    elif (message.get("Message-ID") or "").strip() == wanted:
        for field in ("In-Reply-To", "References", "Date"):
            print((message.get(field) or "").strip())
)";

class ThreadEditing : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& path) {
            inbox = path;
            const struct {
                const char* subject;
                const char* time;
                const char* id;
                const char* parent;
            } mails[] = {{"会議の件", "10:05:00", "head", nullptr},
                         {"Re: 会議の件", "10:20:00", "reply", "head"},
                         {"別件の連絡", "10:00:00", "stray", nullptr}};
            for (const auto& mail : mails) {
                // The subject as a mailer sends it: an encoded word.
                QByteArray message = "From: taro@example.jp\nTo: hanako@example.jp\nSubject: =?UTF-8?B?"
                                     + QByteArray(mail.subject).toBase64() + "?=\nDate: Tue, 14 Nov 2023 "
                                     + QByteArray(mail.time) + " +0900\nMessage-ID: <" + mail.id + "@example.jp>\n";
                if (mail.parent != nullptr)
                    message += "In-Reply-To: <" + QByteArray(mail.parent) + "@example.jp>\nReferences: <"
                               + QByteArray(mail.parent) + "@example.jp>\n";
                message += "\nbody\n";
                int ruleHit = -1;
                ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), inbox, 2,
                                                                  nullptr, &ruleHit, true, false));
            }
            WriteProfile(u"Mailer"_s, u"ThreadViewing"_s, u"1"_s);
            WriteProfile(u"Mailer"_s, u"EnableThreadChange"_s, u"1"_s);
        }));
    }

    // What the reader prints for the folder (and the Message-ID, when given), line by line.
    QStringList ReadStored(const QString& id = {}) const
    {
        QStringList arguments{u"-c"_s, QString::fromLatin1(kMessageReader), inbox};
        if (!id.isEmpty())
            arguments << id;
        QProcess python;
        python.start(u"python3"_s, arguments);
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    }
    // In-Reply-To, References and Date of the stored message, as Python reads them.
    QStringList StoredFields(const QString& id) const { return ReadStored(id); }
    // The bodies of the stored messages in index order, as Python reads them.
    QStringList StoredBodies() const
    {
        QStringList bodies = ReadStored();
        bodies.removeAll(QString());
        return bodies;
    }

    // The thread depth of the row that shows the subject; -1 when none does.
    static int DepthOf(const QString& subject)
    {
        const CRegList* list = TheRegList();
        for (int row = 0; list != nullptr && row < list->GetRowCount(); ++row) {
            const int item = list->RowToItem(row);
            if (item >= 0 && list->Items()[item].subject == subject)
                return list->Items()[item].threadDepth;
        }
        return -1;
    }

    QString inbox;
};

TEST_F(ThreadEditing, AStrayMessageDroppedOnAnEarlierOneAnswersItAndACutReplyStandsAlone)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議の件"_s, u"Re: 会議の件"_s, u"別件の連絡"_s});
    ASSERT_EQ(DepthOf(u"Re: 会議の件"_s), 1) << user.ListRows().join(u'\n').toStdString();

    // Held over the head: the head shows the drop highlight; Escape lets go of it.
    ASSERT_TRUE(user.DragListRow(u"別件の連絡"_s, u"会議の件"_s, true));
    ASSERT_TRUE(TheRegList()->IsThreadDragging());
    user.Screenshot(u"thread_drop_highlight"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Escape));
    EXPECT_FALSE(TheRegList()->IsThreadDragging());

    // Dropped: the older message asks before its date moves, then answers the head.
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.DragListRow(u"別件の連絡"_s, u"会議の件"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the question about the older date"_s));
    EXPECT_EQ(user.AnsweredModalTexts().value(0), StringTableText(59678));
    const QStringList attached = StoredFields(u"<stray@example.jp>"_s);
    EXPECT_EQ(attached.value(0), u"<head@example.jp>"_s);
    EXPECT_EQ(attached.value(2), u"Tue, 14 Nov 2023 10:05:10 +0900"_s);
    ASSERT_TRUE(user.WaitFor([] { return DepthOf(u"別件の連絡"_s) == 1; }, u"the stray message under the head"_s))
        << user.ListRows().join(u'\n').toStdString();

    // A head cannot go under its own reply.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.DragListRow(u"会議の件"_s, u"Re: 会議の件"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal of a head under its own reply"_s));
    EXPECT_EQ(user.AnsweredModalTexts().value(1), StringTableText(59677));
    EXPECT_EQ(DepthOf(u"会議の件"_s), 0);

    // スレッドを切断: the reply answers nothing any more and heads a thread of its own.
    SelectRow(u"Re: 会議の件"_s);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_CUT_FROM_THREAD));
    const QStringList cut = StoredFields(u"<reply@example.jp>"_s);
    EXPECT_EQ(cut.value(0), QString());
    EXPECT_EQ(cut.value(1), QString());
    ASSERT_TRUE(user.WaitFor([] { return DepthOf(u"Re: 会議の件"_s) == 0; }, u"the cut reply as a head"_s))
        << user.ListRows().join(u'\n').toStdString();
}

TEST_F(ThreadEditing, AMessageEditedInTheReadingViewIsWrittenBackIntoTheFolder)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(u"別件の連絡"_s);
    ASSERT_EQ(StoredBodies(), (QStringList{u"body"_s, u"body"_s, u"body"_s}));

    // メール編集 on, the caret to the end of the shown message, a line typed, メール編集 off.
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FOCUS_VIEW));
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ControlModifier));
    ASSERT_TRUE(user.TypeText(u"追記しました"_s));
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));

    // The stray message carries the line; the messages stored before and after it read as before.
    const QStringList bodies = StoredBodies();
    ASSERT_EQ(bodies.size(), 3) << bodies.join(u'\n').toStdString();
    EXPECT_EQ(bodies[0], u"body"_s);
    EXPECT_EQ(bodies[1], u"body"_s);
    EXPECT_TRUE(bodies[2].startsWith(u"body"_s) && bodies[2].endsWith(u"追記しました"_s)) << bodies[2].toStdString();
    EXPECT_EQ(StoredFields(u"<stray@example.jp>"_s).value(2), u"Tue, 14 Nov 2023 10:00:00 +0900"_s);
    SelectRow(u"会議の件"_s);
    SelectRow(u"別件の連絡"_s);
    ExpectShown(u"追記しました"_s);
}

TEST_F(ThreadEditing, AClosedThreadSavedToAFileTakesItsHiddenReply)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_EQ(DepthOf(u"Re: 会議の件"_s), 1) << user.ListRows().join(u'\n').toStdString();
    ASSERT_TRUE(user.RunCommand(CRegList::ID_CLOSE_ALL_THREADS));
    ASSERT_EQ(user.ListSubjects().size(), 2) << user.ListRows().join(u'\n').toStdString();

    // The closed head alone is selected and saved: the file holds the head and then its reply.
    SelectRow(u"会議の件"_s);
    const QString saved = home.path() + u"/thread.txt"_s;
    user.AnswerNextFileDialog(saved);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_EXPORT));
    ASSERT_TRUE(user.ModalAnswered(u"the file dialog of the save"_s));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing saved at " << saved.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype head = text.indexOf(u"Message-ID: <head@example.jp>"_s);
    const qsizetype reply = text.indexOf(u"Message-ID: <reply@example.jp>"_s);
    EXPECT_GE(head, 0) << text.toStdString();
    EXPECT_GT(reply, head) << text.toStdString();
    EXPECT_FALSE(text.contains(u"<stray@example.jp>"_s)) << "only the selected thread";
}

}  // namespace
