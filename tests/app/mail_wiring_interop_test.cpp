// The mail wiring of the started program against real servers on loopback: reading a message of
// an IMAP4 account sets its seen flag on Dovecot and marking it unread clears it, and selecting a
// message received as its header only fetches its body (checked with Dovecot's own tool); the
// selective receive of a POP3 account receives exactly the rows marked in its remote folder; a
// composition on a news account sent at once is on INN once, in its group.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/menu_bar.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/account_flags.h"
#include "mail/parsed_message_record.h"
#include "shell/main_frame.h"
#include "support/fake_clock.h"
#include "support/imap_dovecot_environment.h"
#include "support/inn_environment.h"
#include "transport/pop3_client.h"
#include "transport/worker_threads.h"
#include "views/tree/folder_tree.h"
#include "transport/com_info.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_monitor.h"
#include "platform/window_timers.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMap>

#include <atomic>
#include <thread>

namespace {

const QString kImapPassword = u"Wired-Imap-7"_s;

// A Message-ID without its angle brackets, however the list or the header holds it.
QString BareId(QString id)
{
    id = id.trimmed();
    if (id.startsWith(u'<') && id.endsWith(u'>'))
        id = id.mid(1, id.size() - 2);
    return id;
}

class MailWiringImapTest : public StartedApp {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRunImap(nullptr) || !peers::slashServer)
            GTEST_SKIP() << peers::imapDovecotError.toStdString();
        StartApp(true);
        // The start read the settings: the test's go in afterwards.
        EnImap4Online = 1;
        EnSetMflag = 1;
        EnImap4MflagBit = 1;
        ReadWaitingSec = 2;
        SpecialRWaitingMs = 0;
        static std::atomic<int> users{0};
        user = u"wiredimap%1"_s.arg(++users);
        ASSERT_TRUE(peers::slashServer->AddUser(user, kImapPassword));
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->receiveServer = u"127.0.0.1"_s;
        slot->receivePort = peers::slashServer->ImapPort();
        slot->userId = user;
        slot->password = kImapPassword;
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
        inbox = TheAccountManager().GetInboxFolderPath(0);
        // The folder list of the account makes its inbox the mirror of the server's INBOX.
        WriteImapFolderRemoteFlag(inbox, true);
        list = app->mailWindow->List();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        // The monitor's session is the process's: the next test logs on as another user.
        TheImapMonitor().ClearQueue(false);
        TheImapMonitor().StopAll();
        TheAccountManager().SetAccountFlag(0, false, kFlagImap4 | kFlagImapFetchBodies);
        StartedApp::TearDown();
    }

    // The server's messages received into the inbox by the frame, and the inbox shown.
    void ReceiveAndShow(int count, bool bodies)
    {
        for (int n = 1; n <= count; ++n) {
            const quint32 uid = peers::slashServer->AppendMessage(user, u"INBOX"_s, peers::MakeTestMessage(n, 1200));
            ASSERT_GT(uid, 0u);
            uidOfId[u"interop.%1@example.net"_s.arg(n)] = uid;
        }
        TheAccountManager().SetAccountFlag(0, bodies, kFlagImapFetchBodies);
        std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(app->mainFrame->ReceiveImapAccountInline(job.get(), 0, nullptr, nullptr), 1);
        list->LoadFolderList(inbox, true);
        ASSERT_EQ(list->GetRowCount(), count);
    }
    void SelectRow(int row)
    {
        list->setFocus();
        list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Settle();
    }
    // The list's timers that are due, then what they posted to the list and to the frame.
    void Advance(qint64 milliseconds)
    {
        clock.Advance(milliseconds);
        list->Timers().FireDueTimers();
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QString ServerFlags(quint32 uid) const { return peers::slashServer->MessageFlags(user, u"INBOX"_s, uid); }
    // The texts of the inbox's messages, those taken out (awaiting the purge) left out.
    QStringList InboxTexts() const
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(inbox);
        const QString status = manager.ReadFolderStatus(inbox);
        QStringList texts;
        for (int n = 0; n < manager.CountFolderMessages(inbox, nullptr); ++n) {
            if (status.mid(n * FolderStatusRecord::Length, 1) != u"0"_s)
                texts << manager.ReadMessageText(inbox, n, index);
        }
        return texts;
    }

    FakeClock clock;
    ModalRecorder boxes;
    const ScopedSetting<int> online_{EnImap4Online}, setFlags_{EnSetMflag}, flagBits_{EnImap4MflagBit},
        wait_{ReadWaitingSec}, specialWait_{SpecialRWaitingMs};
    QString user;
    QMap<QString, quint32> uidOfId;  // Message-ID without brackets -> UID
    QString inbox;
    CRegList* list = nullptr;
};

TEST_F(MailWiringImapTest, ReadingAMessageSetsItsSeenFlagOnTheServerAndMarkingItUnreadClearsIt)
{
    ReceiveAndShow(2, true);
    for (const quint32 uid : uidOfId)
        ASSERT_EQ(ServerFlags(uid), QString()) << "the receive itself leaves the messages unseen";

    // Read as a user reads it: selected, and still shown when the wait is over.
    SelectRow(0);
    const int item = list->RowToItem(0);
    Advance(2000);
    ASSERT_EQ(list->Items()[item].read, 1);
    const QString id = BareId(list->Items()[item].messageId);
    ASSERT_TRUE(uidOfId.contains(id)) << id.toStdString();
    const quint32 uid = uidOfId.value(id);
    EXPECT_EQ(ServerFlags(uid), u"\\Seen"_s);
    for (const quint32 other : uidOfId) {
        if (other != uid) {
            EXPECT_EQ(ServerFlags(other), QString()) << "only the message read";
        }
    }

    list->MarkSelectedUnread();
    Settle();
    EXPECT_EQ(ServerFlags(uid), QString());
}

TEST_F(MailWiringImapTest, SelectingAMessageReceivedAsItsHeaderFetchesItsBody)
{
    ReceiveAndShow(1, false);
    ASSERT_EQ(InboxTexts().size(), 1);
    ASSERT_FALSE(InboxTexts()[0].contains(u"Message 1."_s)) << "received as its header only";

    SelectRow(0);
    // The message with its body takes the place of the header.
    const QStringList texts = InboxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"Message 1."_s)) << texts[0].toStdString();
}

// ---- Selective receive

const QString kPopPassword = u"Wired-Pop-5"_s;

class MailWiringSelectiveTest : public StartedApp {
protected:
    void SetUp() override
    {
        if (!peers::dovecot)
            GTEST_SKIP() << peers::dovecotError.toStdString();
        StartApp(true);
        WarningForRemote = 0;
        static std::atomic<int> users{0};
        const QString user = u"wiredpop%1"_s.arg(++users);
        ASSERT_TRUE(peers::dovecot->AddUser(user, kPopPassword));
        QList<QByteArray> messages;
        for (int n = 1; n <= 4; ++n)
            messages << peers::MakeTestMessage(n, 900);
        ASSERT_TRUE(peers::dovecot->WriteMailbox(user, messages));
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->receivePort = peers::dovecot->Pop3Port();
        slot->userId = user;
        slot->password = kPopPassword;
    }
    void TearDown() override
    {
        ThePop3Manager().ClearSelection();
        StartedApp::TearDown();
    }

    // The Message-IDs of the folder's messages, without brackets.
    static QStringList StoredIds(const QString& folder)
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(folder);
        QStringList ids;
        for (int n = 0; n < manager.CountFolderMessages(folder, nullptr); ++n)
            ids << BareId(manager.GetHeaderValue(manager.ReadMessageText(folder, n, index), u"Message-ID: "_s));
        ids.sort();
        return ids;
    }

    const ScopedSetting<int> warning_{WarningForRemote};
};

TEST_F(MailWiringSelectiveTest, ExecuteReceivesExactlyTheRowsMarkedInTheRemoteFolder)
{
    ModalRecorder boxes;
    CMainFrame& frame = *app->mainFrame;
    frame.OnSelectiveReceive();
    ASSERT_EQ(Pop3SelectionCount(), 4) << boxes.texts().join(u'\n').toStdString();
    const QString remote = CFolderTree::MakeRemoteFolderPath();
    ASSERT_TRUE(app->mailWindow->Tree()->IsRemoteFolderPath(remote));

    // The user opens the remote folder and marks the second and the fourth message.
    CRegList* list = app->mailWindow->List();
    list->LoadFolderList(remote, true);
    ASSERT_EQ(list->GetRowCount(), 4);
    const QStringList wanted{u"interop.2@example.net"_s, u"interop.4@example.net"_s};
    list->selectionModel()->clearSelection();
    for (int row = 0; row < list->GetRowCount(); ++row) {
        if (wanted.contains(BareId(list->Items()[list->RowToItem(row)].messageId)))
            list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ASSERT_EQ(list->GetSelectedCount(), 2);
    ASSERT_TRUE(frame.OnSelectiveCommand(CMainFrame::ID_SELECTIVE_MARK_RECEIVE));
    ASSERT_TRUE(frame.OnSelectiveCommand(CMainFrame::ID_SELECTIVE_EXECUTE));

    EXPECT_EQ(StoredIds(TheAccountManager().GetInboxFolderPath(0)), wanted);
    EXPECT_EQ(Pop3SelectionCount(), 0);
}

// ---- The composer's news send

const QString kNewsPassword = u"Wired-News-3"_s;

// Waits for what another thread or a server does; the bound names what it waited for.
template <typename Done>
bool PumpUntil(Done done, int limitMs = 60000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return done();
}

class MailWiringNewsTest : public StartedApp {
protected:
    void SetUp() override
    {
        if (!peers::inn)
            GTEST_SKIP() << peers::innError.toStdString();
        StartApp(true);
        SendFromOpenedAccount = 1;
        ASSERT_TRUE(peers::inn->AddUser(u"wirednews"_s, kNewsPassword));
        AccountNewsRecord* news = TheAccountManager().NewsRecord(0);
        ASSERT_NE(news, nullptr);
        news->newsServer = u"127.0.0.1"_s;
        news->nntpPort = peers::inn->ReaderPort();
        news->newsUserId = u"wirednews"_s;
        news->newsPassword = kNewsPassword;
        news->newsDisplayName = u"山田 太郎"_s;
        news->newsMailAddress = u"taro@example.jp"_s;
        TheAccountManager().SetAccountFlag(0, true, kFlagNews);
    }
    void TearDown() override
    {
        TheAccountManager().SetAccountFlag(0, false, kFlagNews);
        StartedApp::TearDown();
    }

    const ScopedSetting<AccountNewsRecord> news_{*TheAccountManager().NewsRecord(0)};
    const ScopedSetting<int> fromOpened_{SendFromOpenedAccount};
};

TEST_F(MailWiringNewsTest, ACompositionSentAtOnceOnTheNewsAccountIsOnTheServerOnceInItsGroup)
{
    const QString group = u"korvi.test.wired"_s;
    QString error;
    ASSERT_TRUE(peers::inn->CreateGroup(group, true, &error)) << error.toStdString();
    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Dispatch(kFileNewCommand));
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    ASSERT_NE(doc, nullptr);
    doc->SetEditAccountIndex(0);
    ParsedMessageRecord& header = doc->HeaderSet();
    header.toCount = 1;
    header.to[0] = group;
    header.subject = u"配線の試験 wired-post"_s;
    const QString body = u"ニュースへの投稿です。\r\nwired-news-body\r\n"_s;
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(body.utf16()), std::uint32_t(body.size()),
                                  false);
    doc->SetModifiedFlag(true);

    ModalRecorder boxes;
    ASSERT_EQ(doc->SendNow(), 1) << boxes.texts().join(u'\n').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return SendJobFlag == 0 && !peers::inn->OverviewLines(group).isEmpty(); }))
        << "the article in " << group.toStdString() << "; boxes: " << boxes.texts().join(u'\n').toStdString();

    const QList<QByteArray> overview = peers::inn->OverviewLines(group);
    ASSERT_EQ(overview.size(), 1);
    const QByteArray article = peers::inn->ReadArticle(group, overview[0].split('\t').value(0));
    EXPECT_TRUE(article.contains("Newsgroups: " + group.toLatin1() + "\r\n")) << article.toStdString();
    EXPECT_TRUE(article.contains("wired-news-body")) << article.toStdString();
}

}  // namespace
