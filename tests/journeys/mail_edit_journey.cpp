// Mail editing in the reading view: messages received by POP3 from Dovecot, one of them edited with
// 「メール編集」 on. Selecting another row writes the change back into the message that was shown;
// with 「ヘッダ書換え許可」 the header is rewritten too and the folder's thread index goes. Python's
// email package reads the folder's files back: the edited message carries the change, every other
// message keeps its bytes.
#include "journey.h"

#include "app/menu_bar.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Prints one line per message of the folder, in the index's order: its Message-ID, a digest of
// its stored bytes, its X-Korvi-Note field and its last body line.
constexpr char kMessageReader[] = R"(
import email, hashlib, os, sys
base = sys.argv[1][:-len(".ctx")]
name = os.path.basename(base)
lines = open(os.path.join(base, name + ".hdx"), "rb").read().decode("utf-16-le").split("\r\n")
mailbox = open(os.path.join(base, name + ".mbx"), "rb").read()
for n in range(len(lines) // 8):
    offset, length = int(lines[n * 8]), int(lines[n * 8 + 1])
    stored = mailbox[offset:offset + length]
    message = email.message_from_string(stored.decode("utf-16-le"))
    body = [line for line in message.get_payload(decode=False).replace("\r\n", "\n").split("\n") if line and line != "."]
    print("\t".join([(message.get("Message-ID") or "").strip(), hashlib.sha1(stored).hexdigest(),
                     (message.get("X-Korvi-Note") or "").strip(), body[-1] if body else ""]))
)";

struct StoredMessage {
    QString digest;
    QString note;
    QString lastLine;
};

class MailEdit : public Journey {
protected:
    // The folder's messages by Message-ID, as Python reads them.
    std::map<QString, StoredMessage> ReadStored(const QString& folderPath) const
    {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromLatin1(kMessageReader), folderPath});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::map<QString, StoredMessage> messages;
        for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            messages[fields.value(0)] = {fields.value(1), fields.value(2), fields.value(3)};
        }
        return messages;
    }

    // Every message but the one with the id keeps its stored bytes.
    static void ExpectOthersUnchanged(const std::map<QString, StoredMessage>& before,
                                      const std::map<QString, StoredMessage>& after, const QString& edited)
    {
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [id, message] : before) {
            if (id == edited)
                continue;
            ASSERT_TRUE(after.contains(id)) << id.toStdString();
            EXPECT_EQ(after.at(id).digest, message.digest) << id.toStdString() << " was rewritten";
        }
    }

    // The demo mailbox received from Dovecot by POP3, its inbox shown.
    void ReceiveIntoInbox()
    {
        StartMailServers();
        WriteMailAccount();
        StartProgram();
        Receive();
        OpenFolder(u"受信"_s);
        ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    }

    // The reading view takes the keys: the caret to the end of the text (or its top) and the text typed.
    void TypeInView(const QString& text, bool atTop)
    {
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FOCUS_VIEW));
        ASSERT_TRUE(user.PressKey(atTop ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier));
        if (!text.isEmpty()) {
            ASSERT_TRUE(user.TypeText(text));
        }
    }

    ScopedSetting<int> headerEdit{EnableHeaderEdit};
};

TEST_F(MailEdit, AnEditedMessageIsWrittenBackWhenAnotherRowIsSelected)
{
    ASSERT_NO_FATAL_FAILURE(ReceiveIntoInbox());
    const QString inbox = CurrentFolderSet.inbox;
    const auto received = ReadStored(inbox);
    ASSERT_TRUE(received.contains(u"<demo.2@example.org>"_s)) << received.size();

    // メール編集 on, a line typed at the end of the message, another row chosen.
    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));
    ASSERT_TRUE(TheRegList() && MailMessageView() && MailMessageView()->IsMailEditMode());
    ASSERT_NO_FATAL_FAILURE(TypeInView({}, false));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.TypeText(u"確認しました"_s));
    user.Screenshot(u"mail_edit_mode"_s);
    SelectRow(u"資料を送ります"_s);

    const auto edited = ReadStored(inbox);
    ASSERT_TRUE(edited.contains(u"<demo.2@example.org>"_s));
    EXPECT_EQ(edited.at(u"<demo.2@example.org>"_s).lastLine, u"確認しました"_s);
    ExpectOthersUnchanged(received, edited, u"<demo.2@example.org>"_s);
    SelectRow(u"Welcome aboard"_s);
    ExpectShown(u"確認しました"_s);

    // メール編集 off writes the shown text back as it stands: the edit stays, nothing else moves.
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));
    EXPECT_FALSE(MailMessageView()->IsMailEditMode());
    const auto closed = ReadStored(inbox);
    EXPECT_EQ(closed.at(u"<demo.2@example.org>"_s).lastLine, u"確認しました"_s);
    ExpectOthersUnchanged(received, closed, u"<demo.2@example.org>"_s);
}

// ヘッダ書換え許可 while editing: the message comes back header and all; a field typed at its top
// is stored, and the thread index, built from the old headers, goes.
TEST_F(MailEdit, HeaderEditingRewritesTheHeaderAndDropsTheThreadIndex)
{
    ASSERT_NO_FATAL_FAILURE(ReceiveIntoInbox());
    const QString inbox = CurrentFolderSet.inbox;
    const auto received = ReadStored(inbox);
    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));

    const QString threadIndex = GetThreadInfoPath(inbox);
    {
        QFile stale(threadIndex);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_HEADER_EDIT));
    ASSERT_EQ(EnableHeaderEdit, 1);
    ExpectShown(u"Message-ID: <demo.2@example.org>"_s);
    ASSERT_NO_FATAL_FAILURE(TypeInView(u"X-Korvi-Note: checked"_s, true));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    SelectRow(u"資料を送ります"_s);
    const auto rewritten = ReadStored(inbox);
    EXPECT_EQ(rewritten.at(u"<demo.2@example.org>"_s).note, u"checked"_s);
    ExpectOthersUnchanged(received, rewritten, u"<demo.2@example.org>"_s);
    EXPECT_FALSE(QFile::exists(threadIndex));
}

// A message deleted from the folder while it is shown and edited is never overwritten: the
// edited text has no message of its own any more and stays in the view.
TEST_F(MailEdit, AMessageDeletedWhileEditedIsNotOverwritten)
{
    ASSERT_NO_FATAL_FAILURE(ReceiveIntoInbox());
    const QString inbox = CurrentFolderSet.inbox;

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));
    ASSERT_NO_FATAL_FAILURE(TypeInView({}, false));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.TypeText(u"消えたはずのメール"_s));
    // The list deletes the shown message; the edit goes into no other message, whichever row
    // is shown and left afterwards.
    const auto before = ReadStored(inbox);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_DELETE_MESSAGES));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"Welcome aboard"_s); },
                             u"the deleted row to leave the inbox"_s));
    SelectRow(u"資料を送ります"_s);
    SelectRow(u"来週の打ち合わせについて"_s);
    const auto after = ReadStored(inbox);
    for (const auto& [id, message] : after) {
        EXPECT_NE(message.lastLine, u"消えたはずのメール"_s) << id.toStdString() << " took the edit";
        if (id != u"<demo.2@example.org>"_s && before.contains(id)) {
            EXPECT_EQ(message.digest, before.at(id).digest) << id.toStdString() << " was rewritten";
        }
    }
}

// The mail window's panes taking turns: a click in the tree, the list or the reading view gives
// the main frame's insert, read-only and macro panes back to the list's counts, whatever a
// composition left in them. The reading view left in mail-edit mode writes its edit back.
TEST_F(MailEdit, ActivatingThePanesSetsTheStatusBarAndLeavingTheEditedViewWritesItBack)
{
    ASSERT_NO_FATAL_FAILURE(ReceiveIntoInbox());
    const QString inbox = CurrentFolderSet.inbox;
    const auto received = ReadStored(inbox);
    CMainFrame* frame = TheMainFrame();
    ASSERT_NE(frame, nullptr);
    const auto markPanes = [&] {
        for (const int pane : {59145, 59146, 59149})
            frame->SetPaneTextNow(pane, u" 上書"_s);
    };
    // In the mail window the three panes are the list's: marked and unread counts, the position
    // of the focused row ("4/5").
    const auto panesShowTheList = [&] {
        bool marked = false, unread = false;
        frame->PaneText(59145).trimmed().toInt(&marked);
        frame->PaneText(59146).trimmed().toInt(&unread);
        const QStringList position = frame->PaneText(59149).trimmed().split(u'/');
        return marked && unread && position.size() == 2 && position[1].toInt() == user.ListSubjects().size();
    };
    const auto panes = [&] {
        return (frame->PaneText(59145) + u'|' + frame->PaneText(59146) + u'|' + frame->PaneText(59149)).toStdString();
    };
    const auto clickView = [&] {
        CTesmoView* view = MailMessageView();
        auto* text = view && view->Editor() ? qobject_cast<QAbstractScrollArea*>(view->Editor()->Widget()) : nullptr;
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        ASSERT_TRUE(user.WaitFor([&] { return view->isAncestorOf(QApplication::focusWidget()); },
                                 u"the reading view to take the focus"_s, 5000));
    };

    SelectRow(u"Welcome aboard"_s);
    markPanes();
    ASSERT_TRUE(user.OpenFolder(u"受信"_s));
    ASSERT_TRUE(user.WaitFor(panesShowTheList, u"the tree's activation to give the panes to the list"_s, 5000))
        << panes();
    markPanes();
    ASSERT_NO_FATAL_FAILURE(clickView());
    ASSERT_TRUE(user.WaitFor(panesShowTheList, u"the view's activation to give the panes to the list"_s, 5000))
        << panes();
    markPanes();
    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.WaitFor(panesShowTheList, u"the list's activation to give the panes to the list"_s, 5000))
        << panes();

    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));
    ASSERT_NO_FATAL_FAILURE(TypeInView({}, false));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.TypeText(u"画面を離れる前に"_s));
    // The same row clicked: no other message is shown, the view is only left.
    SelectRow(u"Welcome aboard"_s);
    const auto left = ReadStored(inbox);
    EXPECT_EQ(left.at(u"<demo.2@example.org>"_s).lastLine, u"画面を離れる前に"_s);
    ExpectOthersUnchanged(received, left, u"<demo.2@example.org>"_s);
}

}  // namespace
