// Auto-forward sending: the queued texts forwarded as they stand or the source messages divided
// into pieces, what a failed run leaves for the next one, and the list command.

#include "auto_forward_fakes.h"
#include "frame_fakes.h"
#include "mail/folder_test_support.h"

#include "foundation/data_folder.h"
#include "support/scoped_setting.h"
#include "transport/smtp_client.h"

using namespace Qt::StringLiterals;

namespace {

const QString DefaultAddress = u"keitai@example.jp"_s;

QString QueuedText(int n)
{
    return u"From: sender%1@example.org\r\nTo: taro@example.jp\r\nSubject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?= %1\r\n"
           u"Message-Id: <q%1@example.org>\r\n\r\nline of message %1\r\n..dotted\r\n.\r\n"_s.arg(n);
}

// A stored message in transfer form whose body is exactly body (CR LF line ends).
QString StoredMessage(const QString& id, const QString& subject, const QString& body)
{
    return u"From: Hanako <hanako@example.org>\r\nTo: taro@example.jp\r\nSubject: "_s + subject + u"\r\nMessage-Id: "_s
           + id + u"\r\nDate: Tue, 15 Dec 2026 09:00:00 +0900\r\n\r\n"_s + body + u"\r\n.\r\n"_s;
}

// 2,300 characters in lines of 46 (44 and CR LF), every line telling where it is.
QString LongBody()
{
    QString body;
    for (int line = 0; line < 50; ++line)
        body += u"%1行目:自動転送の分割テストの本文です。ABCDEFGHIJKLMNOPQRSTUVWXY"_s.arg(line, 2, 10, QChar(u'0'))
                    .left(44)
                + u"\r\n"_s;
    return body;
}

class AutoForward : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        job.accountIndex = 0;
        views.listFolder = folder.folder();
    }
    void TearDown() override { FrameFixture::TearDown(); }

    // Appends a source message to the folder (unread unless told); its number.
    int Store(const QString& text, const QString& status = u"10000\r\n"_s)
    {
        return TheMailManager().AppendMessageToFolder(nullptr, folder.folder(), text, QString(), status, 1);
    }
    // The reply kind of the folder's message n as its status file holds it.
    QChar ReplyKind(int n)
    {
        return TheMailManager().ReadFolderStatus(folder.folder()).at(n * 7 + FolderStatusRecord::ReplyKind);
    }
    QStringList Subjects()
    {
        QStringList subjects;
        for (const ForwardedMessage& m : smtp.sent)
            subjects << m.subject;
        return subjects;
    }
    QStringList Texts()
    {
        QStringList texts;
        for (const ForwardedMessage& m : smtp.sent)
            texts << m.text;
        return texts;
    }

    const ScopedSetting<QString> toAddress_{AutoFwdToAdr, DefaultAddress};
    const ScopedSetting<int> divided_{EnDivAfwd, 0}, unit_{DivAfwdUnit, 500}, maxCount_{DivAfwdMaxCount, 10},
        modifyIcon_{ModifyListIcon, 1};
    TestFolder folder;
    FakeFolderViews views;
    FakeAutoForwardQueue queue;
    FakeAutoForwardSmtp smtp;
    CComInfo job;
};

// ---- Forwarding the queued texts

// Every queued text goes out unchanged, to its own destination list when it has one and to the
// default address otherwise; each source is marked as forwarded and the queue is emptied.
TEST_F(AutoForward, QueuedTextsGoOutUnchangedToTheirDestinations)
{
    for (int n = 0; n < 3; ++n)
        Store(StoredMessage(u"<s%1@example.org>"_s.arg(n), u"source"_s, u"body"_s));
    queue.Queue(QueuedText(0), {folder.folder(), 0, u"<s0@example.org>"_s});
    queue.Queue(QueuedText(1), {folder.folder(), 1, u"<s1@example.org>"_s},
                u"jiro@example.jp, \"saburo@example.jp\" shiro@example.jp"_s);
    queue.Queue(QueuedText(2), {folder.folder(), 2, u"<s2@example.org>"_s});

    EXPECT_EQ(frame->AutoForwardBody(&job), 1);

    ASSERT_EQ(smtp.sent.size(), 3u);
    EXPECT_EQ(Texts(), (QStringList{QueuedText(0), QueuedText(1), QueuedText(2)}));
    EXPECT_EQ(smtp.sent[0].to, QStringList{DefaultAddress});
    EXPECT_EQ(smtp.sent[1].to, (QStringList{u"jiro@example.jp"_s, u"saburo@example.jp"_s, u"shiro@example.jp"_s}));
    EXPECT_EQ(smtp.sent[2].to, QStringList{DefaultAddress});
    EXPECT_EQ(smtp.opens, 1);
    EXPECT_EQ(smtp.closes, 1);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(ReplyKind(n), u'2') << n;
    EXPECT_EQ(queue.count, 0);
    EXPECT_TRUE(queue.Files().isEmpty()) << queue.Files().join(u' ').toStdString();
}

// A long queue: the message after the 200th is marked as forwarded like the first.
TEST_F(AutoForward, MessagesFarDownALongQueueAreMarkedAsForwarded)
{
    constexpr int kCount = 202;
    for (int n = 0; n < kCount; ++n) {
        Store(StoredMessage(u"<s%1@example.org>"_s.arg(n), u"source"_s, u"body"_s));
        queue.Queue(QueuedText(n), {folder.folder(), n, u"<s%1@example.org>"_s.arg(n)});
    }

    EXPECT_EQ(frame->AutoForwardBody(&job), 1);

    EXPECT_EQ(smtp.sent.size(), size_t(kCount));
    for (int n : {0, 199, 200, 201})
        EXPECT_EQ(ReplyKind(n), u'2') << n;
}

// A run that stops at a failure keeps every message it did not send, and the next run sends
// exactly those: nothing twice, nothing lost.
TEST_F(AutoForward, AFailedRunLeavesTheUnsentMessagesForTheNextRun)
{
    struct Case {
        const char* name;
        bool openFails;
        int failAttempt;
        QStringList firstRun;   // queued texts that went out in the failed run
        QStringList secondRun;  // and in the run after it
    };
    const Case cases[] = {
        {"the session does not open", true, 0, {}, {QueuedText(0), QueuedText(1), QueuedText(2)}},
        {"the first fails", false, 1, {}, {QueuedText(0), QueuedText(1), QueuedText(2)}},
        {"the second fails", false, 2, {QueuedText(0)}, {QueuedText(1), QueuedText(2)}},
        {"the third fails", false, 3, {QueuedText(0), QueuedText(1)}, {QueuedText(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAutoForwardQueue runQueue;
        for (int n = 0; n < 3; ++n)
            runQueue.Queue(QueuedText(n));
        smtp.NextRun();
        smtp.openOk = !c.openFails;
        smtp.failAttempt = c.failAttempt;

        EXPECT_EQ(frame->AutoForwardBody(&job), 0);
        EXPECT_EQ(Texts(), c.firstRun);
        EXPECT_EQ(runQueue.count, 3);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(runQueue.QueueFileExists(n), n >= c.firstRun.size()) << n;

        smtp.NextRun();
        smtp.openOk = true;
        EXPECT_EQ(frame->AutoForwardBody(&job), 1);
        EXPECT_EQ(Texts(), c.secondRun);
        EXPECT_EQ(runQueue.count, 0);
        EXPECT_TRUE(runQueue.Files().isEmpty());
    }
}

// ---- Divided forwarding

// A 2,300-character body in pieces of 500, at most 3 sent: three parts of five, each a resend
// of the source with its piece as body; the first keeps the source id, the others "<k." + id.
TEST_F(AutoForward, DividedForwardSendsTheFirstPiecesWithPartSubjectsAndIds)
{
    EnDivAfwd = 1;
    DivAfwdMaxCount = 3;
    const QString body = LongBody();
    ASSERT_EQ(body.size(), 2300);
    const int n = Store(StoredMessage(u"<long-1@example.org>"_s, u"長いお知らせ"_s, body));
    queue.Queue(QueuedText(0), {folder.folder(), n, u"<long-1@example.org>"_s});

    EXPECT_EQ(frame->SendAutoForwardMessages(&job), 1);

    ASSERT_EQ(smtp.sent.size(), 3u);
    EXPECT_EQ(Subjects(), (QStringList{u"長いお知らせ [1/5]"_s, u"長いお知らせ [2/5]"_s, u"長いお知らせ [3/5]"_s}));
    const QString ids[] = {u"<long-1@example.org>"_s, u"<1.long-1@example.org>"_s, u"<2.long-1@example.org>"_s};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(smtp.sent[k].messageId, ids[k]);
        EXPECT_EQ(smtp.sent[k].body, body.mid(k * 500, 500));
        EXPECT_EQ(smtp.sent[k].to, QStringList{DefaultAddress});
        EXPECT_TRUE(smtp.sent[k].text.isEmpty());  // built from the record
        EXPECT_EQ(smtp.sent[k].flags & ParsedMessageRecord::kStatusKindMask, 2);
    }
    EXPECT_EQ(ReplyKind(n), u'2');
    EXPECT_EQ(queue.count, 0);
    EXPECT_TRUE(queue.Files().isEmpty()) << queue.Files().join(u' ').toStdString();
}

// A piece that fails leaves the message queued with the pieces before it noted as sent: the
// next run sends only the pieces that did not go out, then the messages after it.
TEST_F(AutoForward, DividedForwardResumesAfterThePiecesAlreadySent)
{
    EnDivAfwd = 1;
    DivAfwdMaxCount = 4;
    const QString body = LongBody();
    const int first = Store(StoredMessage(u"<long-1@example.org>"_s, u"お知らせ"_s, body));
    const int second = Store(StoredMessage(u"<short-2@example.org>"_s, u"短信"_s, u"短い本文"_s));
    queue.Queue(QueuedText(0), {folder.folder(), first, u"<long-1@example.org>"_s});
    queue.Queue(QueuedText(1), {folder.folder(), second, u"<short-2@example.org>"_s});
    smtp.failAttempt = 3;  // the third piece of the first message

    EXPECT_EQ(frame->SendAutoForwardMessages(&job), 0);
    EXPECT_EQ(Subjects(), (QStringList{u"お知らせ [1/5]"_s, u"お知らせ [2/5]"_s}));
    EXPECT_EQ(ReplyKind(first), u'0');
    EXPECT_EQ(queue.count, 2);
    EXPECT_TRUE(queue.QueueFileExists(0));
    EXPECT_TRUE(queue.QueueFileExists(1));

    smtp.NextRun();
    EXPECT_EQ(frame->SendAutoForwardMessages(&job), 1);
    EXPECT_EQ(Subjects(), (QStringList{u"お知らせ [3/5]"_s, u"お知らせ [4/5]"_s, u"短信 [1/1]"_s}));
    ASSERT_EQ(smtp.sent.size(), 3u);
    EXPECT_EQ(smtp.sent[0].messageId, u"<2.long-1@example.org>"_s);
    EXPECT_EQ(smtp.sent[0].body, body.mid(1000, 500));
    EXPECT_EQ(ReplyKind(first), u'2');
    EXPECT_EQ(ReplyKind(second), u'2');
    EXPECT_EQ(queue.count, 0);
    EXPECT_TRUE(queue.Files().isEmpty()) << queue.Files().join(u' ').toStdString();
}

// Queued messages whose source is no longer as it was queued are skipped and dropped with the
// queue; without source tables nothing is sent at all.
TEST_F(AutoForward, DividedForwardSkipsSourcesThatChanged)
{
    EnDivAfwd = 1;
    const int unread = Store(StoredMessage(u"<a@example.org>"_s, u"A"_s, u"本文A"_s));
    const int read = Store(StoredMessage(u"<b@example.org>"_s, u"B"_s, u"本文B"_s), u"01000\r\n"_s);
    struct Case {
        const char* name;
        FakeAutoForwardQueue::Source source;
    };
    const Case cases[] = {
        {"another message at that number", {folder.folder(), unread, u"<other@example.org>"_s}},
        {"a number beyond the folder", {folder.folder(), 7, u"<a@example.org>"_s}},
        {"a message read since", {folder.folder(), read, u"<b@example.org>"_s}},
        {"a folder that is gone", {folder.dir() + u"/gone.ctx"_s, 0, u"<a@example.org>"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAutoForwardQueue runQueue;
        runQueue.Queue(QueuedText(0), c.source);
        smtp.NextRun();
        EXPECT_EQ(frame->SendAutoForwardMessages(&job), 1);
        EXPECT_TRUE(smtp.sent.empty());
        EXPECT_EQ(runQueue.count, 0);
        EXPECT_FALSE(runQueue.QueueFileExists(0));
    }

    queue.tables = false;
    queue.Queue(QueuedText(0), {folder.folder(), unread, u"<a@example.org>"_s});
    smtp.NextRun();
    EXPECT_EQ(frame->SendAutoForwardMessages(&job), 0);
    EXPECT_EQ(smtp.opens, 0);
    EXPECT_EQ(queue.count, 1);
    EXPECT_EQ(ReplyKind(unread), u'0');
}

// ---- The list command

class FakeListServices : public AutoForwardListServices {
public:
    FakeListServices() { previous_ = SetAutoForwardListServices(this); }
    ~FakeListServices() override { SetAutoForwardListServices(previous_); }
    QString ListFolderPath() override { return listFolder; }
    std::vector<int> TreeAccountIndexes() override { return {0, 1, 2, 3}; }
    bool RunAutoForwardDialog(AutoForwardDialogData& data) override
    {
        shown = data;
        ++runs;
        if (edit)
            edit(data);
        return ok;
    }
    void WriteProgramDataFile() override { ++writes; }

    QString listFolder;
    bool ok = false;
    std::function<void(AutoForwardDialogData&)> edit;
    AutoForwardDialogData shown;
    int runs = 0;
    int writes = 0;

private:
    AutoForwardListServices* previous_ = nullptr;
};

class AutoForwardList : public AutoForward {
protected:
    void SetUp() override
    {
        AutoForward::SetUp();
        DataFolders.accountFolder = u"/home/taro/korvi/"_s;
        windows.listFolder = u"/home/taro/korvi/Account1/受信.ctx"_s;
        queue.list = {u"1Account2/受信.ctx"_s, u"0Account1/受信.ctx\u0001boss@example.jp"_s};
    }
    const ScopedSetting<DataFolderPaths> dataFolders_{DataFolders};
    const ScopedSetting<int> enabled_{EnAutoFwd, 1}, from_{AutoFwdFromAindex, 1};
    FakeListServices windows;
};

// The folder the list shows is offered as a new unchecked entry, or its entry (with or without
// its own address) is preselected; with a full list the command beeps and selects the last.
TEST_F(AutoForwardList, OffersTheShownFolder)
{
    QStringList full;
    for (int e = 0; e < 50; ++e)
        full << u"0Account1/フォルダ%1.ctx"_s.arg(e);
    struct Case {
        const char* name;
        QString listFolder;
        QStringList entries;
        QStringList offered;
        int selected;
        int beeps;
    };
    const QStringList existing = {u"1Account2/受信.ctx"_s, u"0Account1/受信.ctx\u0001boss@example.jp"_s};
    const Case cases[] = {
        {"already in the list", u"/home/taro/korvi/Account1/受信.ctx"_s, existing, existing, 1, 0},
        {"a new folder", u"/home/taro/korvi/Account2/送信済み.ctx"_s, existing,
         existing + QStringList{u"0Account2/送信済み.ctx"_s}, 2, 0},
        {"no folder shown: the current account's folder", QString(), existing, existing + QStringList{u"0Account3/"_s},
         2, 0},
        {"a full list", u"/home/taro/korvi/Account2/送信済み.ctx"_s, full, full, 49, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.listFolder = c.listFolder;
        queue.list = c.entries;
        services.beeps = 0;
        frame->OnAutoForwardList();
        EXPECT_EQ(windows.shown.entries, c.offered);
        EXPECT_EQ(windows.shown.selected, c.selected);
        EXPECT_EQ(services.beeps, c.beeps);
        EXPECT_EQ(queue.list, c.entries);  // cancelled: nothing changes
    }
}

// The dialog gets the settings and the accounts that can send mail; OK stores what it returns,
// writes the data file and keeps the mail already queued; Cancel changes nothing.
TEST_F(AutoForwardList, OkStoresTheSettingsAndKeepsTheQueue)
{
    queue.Queue(QueuedText(0));
    queue.Queue(QueuedText(1));

    frame->OnAutoForwardList();
    EXPECT_EQ(windows.shown.toAddress, DefaultAddress);
    EXPECT_EQ(windows.shown.enabled, 1);
    EXPECT_EQ(windows.shown.fromAccountIndex, 1);
    EXPECT_EQ(windows.shown.pieceSize, 500);
    EXPECT_EQ(windows.shown.maxPieces, 10);
    EXPECT_EQ(windows.shown.accounts, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(windows.writes, 0);
    EXPECT_EQ(AutoFwdToAdr, DefaultAddress);

    windows.ok = true;
    windows.edit = [](AutoForwardDialogData& data) {
        data.toAddress = u"new@example.jp"_s;
        data.divided = 1;
        data.pieceSize = 300;
        data.maxPieces = 4;
        data.fromAccountIndex = 2;
        data.entries = QStringList{u"1Account1/受信.ctx"_s};
    };
    frame->OnAutoForwardList();
    EXPECT_EQ(AutoFwdToAdr, u"new@example.jp"_s);
    EXPECT_EQ(EnDivAfwd, 1);
    EXPECT_EQ(DivAfwdUnit, 300);
    EXPECT_EQ(DivAfwdMaxCount, 4);
    EXPECT_EQ(AutoFwdFromAindex, 2);
    EXPECT_EQ(queue.list, QStringList{u"1Account1/受信.ctx"_s});
    EXPECT_EQ(windows.writes, 1);
    EXPECT_EQ(queue.count, 2);
    EXPECT_TRUE(queue.QueueFileExists(0));
    EXPECT_TRUE(queue.QueueFileExists(1));
    EXPECT_EQ(FrameOperationFlag, 0);
}

// News and web-board accounts cannot forward mail; while a transfer or an auto-forward run goes
// on the dialog does not open.
TEST_F(AutoForwardList, OffersOnlyMailAccountsAndWaitsForTransfers)
{
    struct AccountFlagsServices : FakeFrameServices {
        int AccountFlags(int account) override
        {
            return account == 1 ? int(kFlagNews) : account == 3 ? int(kFlagWebBoard) : 0;
        }
    } kinds;
    SetFrameServices(&kinds);
    frame->OnAutoForwardList();
    EXPECT_EQ(windows.shown.accounts, (std::vector<int>{0, 2}));

    windows.runs = 0;
    {
        const ScopedSetting<std::atomic<int>> running(AutoForwardRunningFlag, 1);
        frame->OnAutoForwardList();
    }
    BeginBusy();
    frame->OnAutoForwardList();
    EndBusy(true);
    EXPECT_EQ(windows.runs, 0);
    SetFrameServices(&services);
}

}  // namespace
