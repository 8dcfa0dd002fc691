// A user keeps the folders tidy from the edit menu: deletes duplicate messages (kept once, the
// other copies in the trash), compacts the folder after a deletion, empties the trash. An
// independent reader of the folder files (tools/message_ids.py) checks each step.
#include "journey.h"

#include "app/menu_bar.h"
#include "mail/folder_paths.h"
#include "foundation/mailer_settings.h"
#include "shell/mode_switches.h"
#include "shell/tesmo_status_bar.h"
#include "support/list_corpus.h"
#include "views/tree/folder_tree.h"

#include <QChildEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Cleaned before use: the test data folder named on the way need not exist.
const QString kMessageIdsReader = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/message_ids.py"));

class Maintenance : public Journey {
protected:
    bool NeedsServers() const override { return false; }
};

// The reader's output for the folder: the valid messages' ids, or the purge written to prefix.
QStringList RunReader(const QStringList& arguments)
{
    QProcess python;
    python.start(u"python3"_s, QStringList{kMessageIdsReader} + arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {u"(reader failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u')'};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The texts the status bar's first pane showed as it was drawn.
class PaneTextWatch : public QObject {
public:
    explicit PaneTextWatch(CTesmoStatusBar* bar) : bar_(bar)
    {
        for (QWidget* pane : bar->findChildren<QWidget*>())
            pane->installEventFilter(this);
    }
    QStringList drawn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (drawn.isEmpty() || drawn.last() != bar_->GetPaneText(0)))
            drawn.append(bar_->GetPaneText(0));
        return QObject::eventFilter(watched, event);
    }

private:
    CTesmoStatusBar* bar_;
};

QStringList FolderIds(const QString& folder)
{
    return RunReader({u"ids"_s, folder});
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kDuplicate = "From: =?UTF-8?B?" + u"山田"_s.toUtf8().toBase64()
                              + "?= <yamada@example.jp>\nTo: demo@example.test\nSubject: =?UTF-8?B?"
                              + u"会議のお知らせ"_s.toUtf8().toBase64()
                              + "?=\nDate: Mon, 01 Jan 2024 09:00:00 +0900\nMessage-ID: <dup@example.jp>\n"
                                "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                                "Content-Transfer-Encoding: 8bit\n\n"
                              + u"三通届いた同じ知らせ\n"_s.toUtf8();

TEST_F(Maintenance, DuplicatesCompactionAndTheTrash)
{
    WriteDemoAccountWithInbox([](const QString& inbox) {
        for (int copy = 0; copy < 3; ++copy) {
            int ruleHit = -1;
            ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(kDuplicate), inbox, 2,
                                                              nullptr, &ruleHit, true, false));
        }
        StoreTextMail(inbox, u"議事録"_s, 10, u"議事録です。\n"_s, "minutes.");
        StoreTextMail(inbox, u"予定"_s, 11, u"来週の予定です。\n"_s, "plan.");
    });
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議のお知らせ"_s, u"議事録"_s, u"予定"_s});
    const QString inbox = CurrentFolderSet.inbox;
    const QString trash = CurrentFolderSet.trash;
    ASSERT_EQ(FolderIds(inbox).count(u"<dup@example.jp>"_s), 3);

    // 重複メッセージの削除: the dialog's OK with the shown folder and sizes compared.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_DELETE_DUPLICATES));
    ASSERT_TRUE(user.ModalAnswered(u"the duplicate deletion's dialog"_s));
    ASSERT_TRUE(user.WaitFor([&] { return FolderIds(inbox).count(u"<dup@example.jp>"_s) == 1; },
                             u"two copies to leave the inbox"_s));
    EXPECT_EQ(FolderIds(inbox).size(), 3);
    EXPECT_EQ(FolderIds(trash), QStringList(2, u"<dup@example.jp>"_s));

    // A deletion leaves the text in the folder's file until the compaction rewrites it as the
    // reader's purge does.
    SelectRow(u"予定"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.WaitFor([&] { return !user.ListSubjects().contains(u"予定"_s); }, u"the row to go"_s));
    const QString expected = home.path() + u"/expected"_s;
    ASSERT_TRUE(RunReader({u"purge"_s, inbox, expected}).isEmpty());
    const qint64 before = QFileInfo(GetMailboxPath(inbox)).size();
    // The first pane tells how far the copy of the kept mail has come, up to all of it.
    ASSERT_NE(user.Frame()->StatusBar(), nullptr);
    PaneTextWatch pane(user.Frame()->StatusBar());
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_COMPACT_CURRENT_FOLDER));
    ASSERT_TRUE(user.WaitFor([&] { return Bytes(GetMailboxPath(inbox)) == Bytes(expected + u".mbx"_s); },
                             u"the compaction to rewrite the folder"_s));
    const QStringList percentages = pane.drawn.filter(QRegularExpression(u"\\d+%$"_s));
    ASSERT_FALSE(percentages.isEmpty()) << pane.drawn.join(u'\n').toStdString();
    EXPECT_TRUE(percentages.last().endsWith(u" 100%"_s)) << percentages.join(u'\n').toStdString();
    EXPECT_LE(QFileInfo(GetMailboxPath(inbox)).size(), before);
    EXPECT_EQ(Bytes(GetIndexPath(inbox)), Bytes(expected + u".hdx"_s));
    ExpectListed({u"会議のお知らせ"_s, u"議事録"_s});
    user.Screenshot(u"maintenance_compacted"_s);

    // ごみ箱を空にする: asked first.
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_EMPTY_TRASH));
    ASSERT_TRUE(user.ModalAnswered(u"the question before the trash is emptied"_s));
    EXPECT_TRUE(FolderIds(trash).isEmpty()) << FolderIds(trash).join(u'\n').toStdString();
    EXPECT_EQ(FolderIds(inbox).size(), 2);
}

// Counts the progress bars that came up in the watched status bar.
class ProgressBarWatch : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polished, not added: a child is added before it is wholly made.
        if (event->type() == QEvent::ChildPolished
            && qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(event)->child()))
            ++shown;
        return QObject::eventFilter(watched, event);
    }
};

// A Unix mailbox written by Python's mailbox module, imported from the file menu: each message
// lands once in the import folder.
const char kPythonMbox[] = R"(
import mailbox, sys
from email.message import EmailMessage
box = mailbox.mbox(sys.argv[1])
for n, subject in enumerate(['見積書の送付', 'From the office']):
    m = EmailMessage()
    m['From'] = 'sato@example.jp'
    m['To'] = 'demo@example.test'
    m['Subject'] = subject
    m['Message-ID'] = '<imported.%d@example.jp>' % n
    m.set_content('From here on the body of %s\n' % subject)
    box.add(m)
box.flush()
)";

TEST_F(Maintenance, AMailboxFromAnotherProgramIsImportedOnce)
{
    WriteDemoAccountWithInbox([](const QString&) {});
    // The Unix mailbox filter, as a user who chose it last time finds it.
    WriteProfile(u"Mailer"_s, u"InitialImportIndex"_s, u"4"_s);
    const QString mbox = home.path() + u"/archive.mbox"_s;
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kPythonMbox), mbox});
    ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();
    StartProgram();
    // The status bar's progress bar comes up while the import runs, and goes at its end.
    ProgressBarWatch progress;
    user.Frame()->StatusBar()->installEventFilter(&progress);
    user.AnswerNextFileDialog(mbox);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_IMPORT));
    ASSERT_TRUE(user.ModalAnswered(u"the import's file dialog"_s));
    const QString folder = CFolderTree::MakeImportFolderPath();
    ASSERT_TRUE(user.WaitFor([&] { return FolderIds(folder).size() == 2; }, u"both messages in the import folder"_s));
    EXPECT_GT(progress.shown, 0) << "the import showed no progress bar";
    EXPECT_EQ(user.Frame()->StatusBar()->findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(FolderIds(folder), (QStringList{u"<imported.0@example.jp>"_s, u"<imported.1@example.jp>"_s}));
    OpenFolder(QFileInfo(folder).completeBaseName());
    ExpectListed({u"見積書の送付"_s, u"From the office"_s});
    user.Screenshot(u"maintenance_imported"_s);
}

// ログをとる on the send menu switches the protocol logs on and off, its item checked while on.
TEST_F(Maintenance, TheProtocolLogSwitchOnTheSendMenu)
{
    WriteDemoAccountWithInbox([](const QString&) {});
    StartProgram();
    const int before = CollectLog;
    ASSERT_TRUE(user.RunCommand(ID_TOGGLE_COLLECT_LOG));
    EXPECT_EQ(CollectLog, before != 0 ? 0 : 1);
    MenuBar* bar = user.Frame()->findChild<MenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->CommandState(ID_TOGGLE_COLLECT_LOG).checked, CollectLog != 0);
    ASSERT_TRUE(user.RunCommand(ID_TOGGLE_COLLECT_LOG));
    EXPECT_EQ(CollectLog, before);
}

// Esc pressed as 現在のフォルダをコンパクション starts stops it cleanly: the folder's files stay
// as they were and its messages listed; chosen again without Esc it compacts.
TEST_F(Maintenance, EscapeStopsTheCompactionOfTheCurrentFolderCleanly)
{
    WriteDemoAccountWithInbox([](const QString& inbox) {
        StoreTextMail(inbox, u"議事録"_s, 10, u"議事録です。\n"_s, "minutes.");
        StoreTextMail(inbox, u"予定"_s, 11, u"来週の予定です。\n"_s, "plan.");
    });
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"議事録"_s, u"予定"_s});
    const QString inbox = CurrentFolderSet.inbox;
    SelectRow(u"予定"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.WaitFor([&] { return !user.ListSubjects().contains(u"予定"_s); }, u"the row to go"_s));
    const QByteArray mailbox = Bytes(GetMailboxPath(inbox));
    const QByteArray index = Bytes(GetIndexPath(inbox));

    // The item's state as its menu shows it, then Esc waiting as the command starts.
    QAction* compact
        = user.Frame()->findChild<QAction*>(u"command-"_s + QString::number(MenuBar::ID_COMPACT_CURRENT_FOLDER));
    ASSERT_NE(compact, nullptr);
    for (QObject* owner : compact->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            emit menu->aboutToShow();
    ASSERT_TRUE(compact->isEnabled());
    QApplication::postEvent(user.Frame(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    compact->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Bytes(GetMailboxPath(inbox)), mailbox);
    EXPECT_EQ(Bytes(GetIndexPath(inbox)), index);
    ExpectListed({u"議事録"_s});
    EXPECT_EQ(FolderIds(inbox).size(), 1);

    ASSERT_TRUE(user.RunCommand(MenuBar::ID_COMPACT_CURRENT_FOLDER));
    ASSERT_TRUE(user.WaitFor([&] { return QFileInfo(GetMailboxPath(inbox)).size() < mailbox.size(); },
                             u"the compaction to shrink the folder"_s));
    ExpectListed({u"議事録"_s});
    EXPECT_EQ(FolderIds(inbox).size(), 1);
}

}  // namespace
