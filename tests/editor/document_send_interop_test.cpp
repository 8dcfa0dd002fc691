// A composition sent through a real Postfix on 127.0.0.1 that delivers into a throw-away Dovecot
// user's mbox, by the composer-send thread's SMTP body: the delivered message is read back through
// Python's email package; the sent copy and the drafts are read through the store. The draft of a
// message leaves the drafts only once its sent copy is stored; a failed store anywhere keeps what
// the user had.

#include "editor/document/tesmo_doc.h"
#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/job_state.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "support/child_process.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/send_test_account.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/rsv_manager.h"
#include "transport/worker_threads.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
const QString User = peers::SendTestRecipient.name;
const QString Recipient = u"Taro <taro@example.test>"_s;
// Postfix takes mail only for its test mailboxes: this recipient is refused at RCPT TO.
const QString RefusedRecipient = u"nobody@example.com"_s;
const QString Subject = u"来週の打ち合わせについて"_s;
const QString Body = u"山田です。\r\n資料を添付します。\r\nsend-test-1\r\n"_s;
const QString AttachmentName = u"資料 一覧.bin"_s;

peers::DeliveringServers* servers = nullptr;

// Prints the decoded subject, From and To, the text part and, per attachment, its name and the
// hex of its bytes.
const QString PythonReader
    = uR"(import sys, email
from email.header import decode_header, make_header
m = email.message_from_binary_file(open(sys.argv[1], 'rb'))
for name in ('Subject', 'From', 'To'):
    print(str(make_header(decode_header(m[name]))))
for part in m.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        name = str(make_header(decode_header(part.get_filename())))
        print('ATTACHMENT ' + name + ' ' + part.get_payload(decode=True).hex())
    else:
        sys.stdout.write(part.get_payload(decode=True).decode(part.get_content_charset()).replace('\r\n', '\n'))
)"_s;

// Prints the decoded X-Project value and, per field name, how often the message has it.
const QString HeaderReader
    = uR"(import sys, email, collections
from email.header import decode_header, make_header
m = email.message_from_binary_file(open(sys.argv[1], 'rb'))
print('X-PROJECT ' + str(make_header(decode_header(m['X-Project']))))
print('X-TEAM ' + str(make_header(decode_header(m['X-Team']))))
counts = collections.Counter(k.lower() for k in m.keys())
print('COUNTS ' + ','.join(k + '=' + str(counts[k]) for k in sorted(counts)))
print('DEFECTS ' + str(len(m.defects)))
)"_s;

// An extra header as a hostile template file holds it: two fields of its own, a blind copy and a
// sender behind line ends, one behind a lone CR, and a name with a blank before its colon.
const QString HostileExtraHeader
    = u"X-Project: 新製品\r\nBcc: spy@example.net\r\nFrom: evil@example.net\r\n"
      u"X-Note: a\rBcc: spy2@example.net\r\nTo : spy3@example.net\r\nX-Team: 開発\r\n"_s;

QString ReadHeadersWithPython(const QString& path, const QByteArray& message)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(message);
    file.close();
    QByteArray output;
    if (!peers::RunProgram(u"python3"_s, {u"-c"_s, HeaderReader, path}, QString(), &output, nullptr))
        return {};
    return QString::fromUtf8(output);
}

// What the header bar gives as its chosen extra header.
class ChosenExtraHeader : public CompositionSendNeighbours {
public:
    explicit ChosenExtraHeader(const QString& text) : text_(text) { previous_ = SetCompositionSendNeighbours(this); }
    ~ChosenExtraHeader() override { SetCompositionSendNeighbours(previous_); }
    QString SelectedExtraHeaderText(CTesmoDoc&) override { return text_; }

private:
    QString text_;
    CompositionSendNeighbours* previous_ = nullptr;
};

template <typename Done>
bool PumpUntil(Done done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// The composer's send bodies, as the application installs them.
class ComposerBodies : public JobBodies {
public:
    int AccountFlags(int accountIndex) override { return int(TheAccountManager().AccountFlags(accountIndex)); }
    int ReceiveAccount(CComInfo*, int, int*, int*) override { return 0; }
    int SendComposedPlugin(CComInfo*, int* handled) override
    {
        *handled = 0;
        return 0;
    }
    int PostComposedNntp(CComInfo*) override { return 0; }
    int PostComposedBoard(CComInfo*) override { return 0; }
    int SendComposedSmtp(CComInfo* job) override { return CTesmoDoc::SendComposedSmtp(job); }
    int SendQueuePlugin(CComInfo*, int*) override { return 0; }
    int PostQueueNntp(CComInfo*) override { return 0; }
    int PostQueueBoard(CComInfo*) override { return 0; }
    int SendQueueSmtp(CComInfo*) override { return 0; }
    int AutoForwardBody(CComInfo*) override { return 0; }
    int ReservedSendBody(CComInfo*) override { return 0; }
};

// The main frame's share: deletes the drafts' copies (sent), and takes the finished job.
class FrameStandIn : public QObject {
public:
    int closeComposer = -1;
    bool event(QEvent* e) override
    {
        if (e->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(e);
        auto* m = static_cast<platform::FrameMessageEvent*>(e);
        if (m->message() == WM_DELETE_STORED_COPIES)
            TheMailManager().DeleteStoredCopies(*reinterpret_cast<const QString*>(m->lParam()),
                                                *reinterpret_cast<const QString*>(m->wParam()), 1);
        if (m->message() == WM_SEND_COMPOSED_DONE) {
            std::unique_ptr<CComInfo> job(reinterpret_cast<CComInfo*>(m->TakeLParam()));
            closeComposer = job->closeComposer;
        }
        return true;
    }
};

// The message list's deletion, without a list on the screen.
class FileListServices : public MailListServices {
public:
    void FolderChanged(const QString&) override {}
    void RefreshMessageCount(const QString&) override {}
    bool IsItemRead(int) override { return false; }
    void DeleteMessages(const QString& folder, const QList<int>& numbers, int) override
    {
        TheMailManager().DeleteMessagesByIndex(folder, numbers);
    }
};

int beeps = 0;
void CountBeep()
{
    ++beeps;
}

QStringList FolderTexts(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    const int count = manager.CountFolderMessages(folder, nullptr);
    const QString index = manager.ReadFolderIndex(folder);
    const QString status = manager.ReadFolderStatus(folder);
    QStringList texts;
    for (int n = 0; n < count; ++n) {
        // Taken out, waiting for the purge.
        if (status.mid(n * FolderStatusRecord::Length, 1) == u"0"_s)
            continue;
        texts << manager.ReadMessageText(folder, n, index);
    }
    return texts;
}

// The stores of one account in a data folder of its own, a composition in it, and the frame's
// share of the send.
class ComposerStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(peers::PrepareSendAccount(data_.path(), port_));
        job_ = peers::MakeSendJob();
        ASSERT_NE(job_, nullptr);
        previousReceiver_ = platform::SetMainFrameReceiver(&frame_);
        previousList_ = SetMailListServices(&list_);
        previousBodies_ = SetJobBodies(&bodies_);
        previousBeep_ = platform::SetRefusalBeep(&CountBeep);
        beeps = 0;

        doc_ = CTesmoDoc::Create();
        ASSERT_TRUE(doc_);
        doc_->SetEditAccountIndex(0);
        ParsedMessageRecord& header = doc_->HeaderSet();
        header.sender = peers::SendTestSender;
        header.toCount = 1;
        header.to[0] = Recipient;
        header.subject = Subject;
        attachment_ = data_.filePath(AttachmentName);
        QFile file(attachment_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int b = 0; b < 256; ++b)
            file.putChar(char(b));
        file.close();
        header.attachmentCount = 1;
        header.attachmentPaths[0] = attachment_;
        SetText(Body);
    }
    void TearDown() override
    {
        WaitForJobThreads();
        QCoreApplication::processEvents();
        platform::SetFileFaultHook({});
        platform::SetRefusalBeep(previousBeep_);
        SetJobBodies(previousBodies_);
        SetMailListServices(previousList_);
        platform::SetMainFrameReceiver(previousReceiver_);
        SendJobFlag = 0;
    }

    void SetText(const QString& text)
    {
        doc_->BufferEdits().DeleteText(0, doc_->TextLength(), false);
        doc_->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                       false);
        doc_->SetModifiedFlag(true);
    }
    // Storing a message into the folder fails from now on: its mailbox file takes no writes. The
    // status file stays writable, so that a deletion there would still go through.
    static void FailWritesInto(const QString& folder)
    {
        QString index;
        QString mailbox;
        GetIndexAndMailboxPaths(folder, index, mailbox);
        platform::SetFileFaultHook([mailbox](platform::FileOp op, const QString& path) {
            return op == platform::FileOp::Write && path == mailbox;
        });
    }
    QStringList Drafts() const { return FolderTexts(job_->draftsFolder); }
    QStringList SentCopies() const { return FolderTexts(job_->sentFolder); }

    int port_ = 25;
    QTemporaryDir data_;
    std::unique_ptr<CComInfo> job_;
    std::unique_ptr<CTesmoDoc> doc_;
    QString attachment_;
    FrameStandIn frame_;
    FileListServices list_;
    ComposerBodies bodies_;
    ModalRecorder boxes_;
    const ScopedSetting<int> fromOpened_{SendFromOpenedAccount, 1};
    const ScopedSetting<int> longLines_{DsLongLineWarning, 1};
    const ScopedSetting<int> division_{EnDivPat, 0};
    QObject* previousReceiver_ = nullptr;
    MailListServices* previousList_ = nullptr;
    JobBodies* previousBodies_ = nullptr;
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

// ---- Drafts (no server needed)

TEST_F(ComposerStoreTest, SavingADraftTwiceLeavesOneCarryingTheSameId)
{
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    const QString id = doc_->storedCopyId;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(doc_->IsModified());
    SetText(Body + u"追記。\r\n"_s);
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    EXPECT_EQ(doc_->storedCopyId, id);
    const QStringList drafts = Drafts();
    ASSERT_EQ(drafts.size(), 1) << drafts.join(u"\n=====\n"_s).left(3000).toStdString();
    EXPECT_TRUE(drafts[0].contains(QStringView(kOwnMessageIdHeader).toString() + id + u"\r\n"_s));
}

TEST_F(ComposerStoreTest, FailedSecondDraftStoreKeepsTheFirstCopy)
{
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    const QStringList first = Drafts();
    ASSERT_EQ(first.size(), 1);
    SetText(Body + u"追記。\r\n"_s);
    FailWritesInto(job_->draftsFolder);
    EXPECT_EQ(doc_->SaveToDraftsFolder(), 0);
    platform::SetFileFaultHook({});
    EXPECT_EQ(Drafts(), first);
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(ComposerStoreTest, QueuedMessageReplacesItsDraft)
{
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    ASSERT_EQ(doc_->QueueForSending(true), 1);
    EXPECT_TRUE(Drafts().isEmpty());
    const QStringList waiting = FolderTexts(job_->outboxFolder);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_TRUE(waiting[0].contains(u"send-test-1"_s));
    EXPECT_FALSE(waiting[0].contains(QStringView(kOwnMessageIdHeader).toString()));
    EXPECT_FALSE(doc_->IsModified());
}

// The memo pad is the inbox of the account marked as memo pad: the message goes there, its draft
// goes, and the composition closes.
class ClosingNeighbours : public CompositionSendNeighbours {
public:
    ClosingNeighbours() { previous_ = SetCompositionSendNeighbours(this); }
    ~ClosingNeighbours() override { SetCompositionSendNeighbours(previous_); }
    void CloseDocument(CTesmoDoc&) override { ++closed; }
    int closed = 0;

private:
    CompositionSendNeighbours* previous_ = nullptr;
};

TEST_F(ComposerStoreTest, MemoPadTakesTheMessageAndItsDraftGoes)
{
    ClosingNeighbours closing;
    TheAccountManager().SetAccountFlag(0, true, kFlagMemoPad);
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    const qsizetype before = FolderTexts(inbox).size();
    ASSERT_EQ(doc_->SaveToMemoPad(), 1);
    TheAccountManager().SetAccountFlag(0, false, kFlagMemoPad);
    const QStringList memo = FolderTexts(inbox).mid(before);
    ASSERT_EQ(memo.size(), 1);
    EXPECT_TRUE(memo[0].contains(u"send-test-1"_s));
    EXPECT_TRUE(Drafts().isEmpty());
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(closing.closed, 1);
}

// A memo made from a selected text goes to the memo pad's inbox with its own sender and subject.
TEST_F(ComposerStoreTest, MemoOfASelectionGoesToTheMemoPadInbox)
{
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    const qsizetype before = FolderTexts(inbox).size();
    ASSERT_TRUE(StoreMemoPadMessage(0, u"Taro Yamada <taro@example.jp>"_s, u"Meeting memo"_s,
                                    u"Meeting at three in room two.\r\n"_s));
    const QStringList memo = FolderTexts(inbox).mid(before);
    ASSERT_EQ(memo.size(), 1);
    EXPECT_TRUE(memo[0].contains(u"Subject: Meeting memo"_s)) << memo[0].toStdString();
    EXPECT_TRUE(memo[0].contains(u"From: Taro Yamada <taro@example.jp>"_s)) << memo[0].toStdString();
    EXPECT_TRUE(memo[0].contains(u"Meeting at three in room two."_s));
}

// The outbox keeps the chosen extra header's own fields once, as the user wrote them (a stored
// copy is kept decoded), and nothing that hid behind its line ends; the later send rebuilds the
// message from what the outbox holds and writes the fields in 7 bits again.
TEST_F(ComposerStoreTest, QueuedMessageKeepsOnlyTheExtraHeadersOwnFieldsForTheLaterSend)
{
    const ChosenExtraHeader chosen(HostileExtraHeader);
    ASSERT_EQ(doc_->QueueForSending(true), 1);
    const QStringList waiting = FolderTexts(job_->outboxFolder);
    ASSERT_EQ(waiting.size(), 1);
    for (const char* hidden : {"spy", "evil", "X-Note"})
        EXPECT_FALSE(waiting[0].contains(QLatin1String(hidden))) << hidden;
    EXPECT_EQ(waiting[0].count(u"\r\nX-Project: 新製品\r\n"_s), 1);
    EXPECT_EQ(waiting[0].count(u"\r\nX-Team: 開発\r\n"_s), 1);

    // What the later send builds with: the outbox copy's own extra lines.
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(job_->outboxFolder);
    ParsedMessageRecord record;
    QString extra;
    ASSERT_TRUE(manager.LoadMessageRecord(job_->outboxFolder, index, 0, record, &extra));
    EXPECT_EQ(extra, u"X-Project: 新製品\r\nX-Team: 開発\r\n"_s);
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job_.get());
    const QString later = TheSmtpManager().BuildOutgoingMessage(&settings, record, extra, QString());
    const QString header = later.left(later.indexOf(u"\r\n\r\n"_s));
    for (const QChar c : header)
        ASSERT_LT(c.unicode(), 128) << header.toStdString();
    const QString read = ReadHeadersWithPython(data_.filePath(u"later.eml"_s), later.toLatin1());
    EXPECT_TRUE(read.contains(u"X-PROJECT 新製品\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"X-TEAM 開発\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"from=1,"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u",to=1,"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"x-project=1,"_s)) << read.toStdString();
    EXPECT_FALSE(read.contains(u"bcc="_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"DEFECTS 0\n"_s)) << read.toStdString();
}

// A draft keeps the chosen extra header as the user registered it, so that the text read back
// from the draft is the registered content again, character for character.
TEST_F(ComposerStoreTest, DraftReadsBackTheExtraHeaderAsRegistered)
{
    const QString registered = u"X-Project: 新製品 (第2期)\r\nX-Team: dev\r\n"_s;
    const ChosenExtraHeader chosen(registered);
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    CMailManeger& manager = TheMailManager();
    ParsedMessageRecord record;
    QString extra;
    ASSERT_TRUE(
        manager.LoadMessageRecord(job_->draftsFolder, manager.ReadFolderIndex(job_->draftsFolder), 0, record, &extra));
    EXPECT_EQ(extra, registered);
}

TEST_F(ComposerStoreTest, ExtraHeaderStaysOutWhenSwitchedOffButACancelsControlLineGoes)
{
    const ScopedSetting<int> off(EnableExheader, 0);
    const ChosenExtraHeader chosen(u"X-Project: Alpha\r\n"_s);
    doc_->fixedHeaderLines = u"Control: cancel <a1@example.jp>\r\n"_s;
    ASSERT_EQ(doc_->QueueForSending(true), 1);
    const QStringList waiting = FolderTexts(job_->outboxFolder);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_FALSE(waiting[0].contains(u"X-Project"_s));
    EXPECT_TRUE(waiting[0].contains(u"\r\nControl: cancel <a1@example.jp>\r\n"_s));
}

// The account divides messages over 1 KiB: the job's options as the administrator's template
// would fix them.
class DividingAccount : public AccountTableServices {
public:
    DividingAccount() { previous_ = SetAccountTableServices(this); }
    ~DividingAccount() override { SetAccountTableServices(previous_); }
    void ApplyAdminTemplate(int, int mode, CComInfo* job) override
    {
        if (mode == 2 && job) {
            job->options.splitLargeMessages = 1;
            job->options.splitSizeKb = 1;
        }
    }

private:
    AccountTableServices* previous_ = nullptr;
};

// A queued message over the division size goes into the outbox as message/partial parts only
// with MakePartialAtSendLater; otherwise whole, for the send to divide.
TEST_F(ComposerStoreTest, QueuedMessageIsStoredInPartsOnlyWhenAsked)
{
    DividingAccount dividing;
    const ScopedSetting<int> shorter(ShorterDividing, 0);
    QString longBody;
    for (int i = 0; i < 60; ++i)
        longBody += u"分割して送る本文の行です。 line "_s + QString::number(i) + u"\r\n"_s;
    for (const int partial : {0, 1}) {
        SCOPED_TRACE(partial);
        const ScopedSetting<int> makePartial(MakePartialAtSendLater, partial);
        const int before = int(FolderTexts(job_->outboxFolder).size());
        SetText(longBody);
        ASSERT_EQ(doc_->QueueForSending(true), 1);
        const QStringList stored = FolderTexts(job_->outboxFolder).mid(before);
        if (partial == 0) {
            ASSERT_EQ(stored.size(), 1);
            EXPECT_FALSE(stored[0].contains(u"message/partial"_s));
        } else {
            ASSERT_GE(stored.size(), 3);
            for (qsizetype i = 0; i < stored.size(); ++i) {
                EXPECT_TRUE(stored[i].contains(u"message/partial"_s)) << i;
                EXPECT_TRUE(stored[i].contains(u"number="_s + QString::number(i + 1))) << i;
            }
        }
        EXPECT_FALSE(doc_->IsModified());
    }
}

// A part that cannot be stored fails the queueing: the document keeps the message, modified, and
// no part of it is left waiting in the outbox.
TEST_F(ComposerStoreTest, QueuedPartsThatFailToStoreKeepTheDocumentModified)
{
    DividingAccount dividing;
    const ScopedSetting<int> shorter(ShorterDividing, 0);
    const ScopedSetting<int> makePartial(MakePartialAtSendLater, 1);
    QString longBody;
    for (int i = 0; i < 60; ++i)
        longBody += u"分割して送る本文の行です。 line "_s + QString::number(i) + u"\r\n"_s;
    SetText(longBody);
    // The first part goes in; every later write into the outbox's mailbox fails.
    QString index;
    QString mailbox;
    GetIndexAndMailboxPaths(job_->outboxFolder, index, mailbox);
    int writes = 0;
    platform::SetFileFaultHook([mailbox, &writes](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Write && path == mailbox && ++writes > 1;
    });
    const qsizetype before = FolderTexts(job_->outboxFolder).size();
    EXPECT_EQ(doc_->QueueForSending(true), 0);
    platform::SetFileFaultHook({});
    EXPECT_EQ(writes, 2) << "the first part went in before the failure";
    EXPECT_EQ(FolderTexts(job_->outboxFolder).size(), before);
    EXPECT_TRUE(doc_->IsModified());
}

// The reservation dialog's answer: a fixed time.
class ReservingNeighbours : public CompositionSendNeighbours {
public:
    ReservingNeighbours() { previous_ = SetCompositionSendNeighbours(this); }
    ~ReservingNeighbours() override { SetCompositionSendNeighbours(previous_); }
    int ChooseReservation(CTesmoDoc&, int, ReservationChoice* choice) override
    {
        choice->atTime = true;
        choice->time = time;
        return platform::IDOK;
    }
    qint64 time = 1734567890;

private:
    CompositionSendNeighbours* previous_ = nullptr;
};

TEST_F(ComposerStoreTest, ReservedMessageCarriesItsTimeAndReplacesItsDraft)
{
    ReservingNeighbours neighbours;
    const QString box = GetAccountReserveBoxPath(0);
    ASSERT_TRUE(box.startsWith(data_.path())) << box.toStdString();
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    SetText(Body + u"予約前の追記。\r\n"_s);

    // News accounts have no reserved sending.
    TheAccountManager().SetAccountFlag(0, true, kFlagNews);
    EXPECT_EQ(doc_->ReserveSending(), 0);
    TheAccountManager().SetAccountFlag(0, false, kFlagNews);
    EXPECT_TRUE(boxes_.texts().contains(StringTableText(ReservationUnsupportedStringId)));
    // Without the box: refused, the draft kept.
    EXPECT_EQ(doc_->ReserveSending(), 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Drafts().size(), 1);

    ASSERT_TRUE(QDir().mkpath(box.chopped(4)));
    TheRsvManager().SetDue(0, -1);
    ASSERT_EQ(doc_->ReserveSending(), 1);
    const QStringList reserved = FolderTexts(box);
    ASSERT_EQ(reserved.size(), 1);
    EXPECT_TRUE(reserved[0].contains(u"X-Korvi-SendReserved: 2 00000000001734567890\r\n"_s));
    EXPECT_TRUE(reserved[0].contains(u"予約前の追記。"_s));
    EXPECT_EQ(TheRsvManager().DueTime(0), neighbours.time);
    EXPECT_TRUE(Drafts().isEmpty());
    EXPECT_FALSE(doc_->IsModified());
    TheRsvManager().SetDue(0, -1);
}

// ---- Sending through the real servers

class ComposerSendInterop : public ComposerStoreTest {
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        QString error;
        servers = peers::StartSendTestServers(&error);
        ASSERT_NE(servers, nullptr) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << NeedsRoot;
        ASSERT_NE(servers, nullptr);
        ASSERT_TRUE(servers->postfix->WaitForIdle());
        port_ = servers->postfix->SmtpPort();
        deliveriesBefore_ = servers->postfix->DeliveryCount();
        mailboxBefore_ = servers->dovecot.MailboxMessageCount(User);
        ComposerStoreTest::SetUp();
    }
    void TearDown() override
    {
        if (::geteuid() != 0)
            return;
        ComposerStoreTest::TearDown();
    }

    bool WaitForSendEnd()
    {
        return PumpUntil([] { return SendJobFlag == 0; });
    }
    QList<QByteArray> Delivered(int expected)
    {
        servers->postfix->WaitForDeliveries(deliveriesBefore_ + expected, 20000);
        servers->postfix->WaitForIdle();
        return servers->dovecot.ReadMailbox(User).mid(mailboxBefore_);
    }
    QString ReadBack(const QByteArray& message)
    {
        const QString path = data_.filePath(u"delivered.eml"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(message);
        file.close();
        QByteArray output;
        EXPECT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, PythonReader, path}, QString(), &output, nullptr));
        return QString::fromUtf8(output);
    }

    int deliveriesBefore_ = 0;
    qsizetype mailboxBefore_ = 0;
};

TEST_F(ComposerSendInterop, SentDraftIsDeliveredWholeStoredAndLeavesTheDrafts)
{
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    ASSERT_EQ(Drafts().size(), 1);

    ASSERT_EQ(doc_->SendNow(), 1);
    // A second send while the first one runs is refused.
    EXPECT_EQ(doc_->SendNow(), 0);
    EXPECT_EQ(beeps, 1);
    ASSERT_TRUE(WaitForSendEnd());

    const QList<QByteArray> delivered = Delivered(1);
    ASSERT_EQ(delivered.size(), 1);
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    const QString expected = Subject + u'\n' + peers::SendTestSender + u'\n' + Recipient + u'\n'
                             + QString(Body).replace(u"\r\n"_s, u"\n"_s) + u"ATTACHMENT "_s + AttachmentName + u' '
                             + QString::fromLatin1(bytes.toHex()) + u'\n';
    EXPECT_EQ(ReadBack(delivered[0]).toStdString(), expected.toStdString());
    // Nothing of the program's own fields or of the local folders reaches the server.
    EXPECT_FALSE(delivered[0].contains("X-Korvi-"));
    EXPECT_FALSE(delivered[0].contains(data_.path().toUtf8()));

    const QStringList sent = SentCopies();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(u"send-test-1"_s));
    EXPECT_TRUE(Drafts().isEmpty());
    EXPECT_TRUE(doc_->sentFlag);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(frame_.closeComposer, 1);
}

// The extra header chosen when the send starts reaches the delivered message; a choice changed while
// the thread runs does not, and nothing hidden behind line ends does.
TEST_F(ComposerSendInterop, ChosenExtraHeaderIsDeliveredAndNothingHiddenInIt)
{
    auto chosen = std::make_unique<ChosenExtraHeader>(HostileExtraHeader);
    ASSERT_EQ(doc_->SendNow(), 1);
    chosen.reset();
    const ChosenExtraHeader later(u"X-Project: changed\r\n"_s);
    ASSERT_TRUE(WaitForSendEnd());

    const QList<QByteArray> delivered = Delivered(1);
    ASSERT_EQ(delivered.size(), 1);
    for (const char* hidden : {"spy", "evil", "X-Note", "changed"})
        EXPECT_FALSE(delivered[0].contains(hidden)) << hidden;
    const QString read = ReadHeadersWithPython(data_.filePath(u"delivered.eml"_s), delivered[0]);
    EXPECT_TRUE(read.contains(u"X-PROJECT 新製品\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"X-TEAM 開発\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"from=1,"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"x-project=1,"_s)) << read.toStdString();
    EXPECT_FALSE(read.contains(u"bcc="_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"DEFECTS 0\n"_s)) << read.toStdString();
    // The sent copy is the message that went out, kept decoded as every stored copy is.
    const QStringList sent = SentCopies();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].count(u"\r\nX-Project: 新製品\r\n"_s), 1);
    EXPECT_FALSE(sent[0].contains(u"spy"_s));
}

// A From the extra-header dialog was given with a line break and a blind copy behind it goes out
// as one From line: no Bcc field, no second sender.
TEST_F(ComposerSendInterop, FromWithALineBreakAddsNoHeaderLine)
{
    doc_->SetEditFromAddress(u"Hanako <hanako@example.org>\r\nBcc: spy@example.net"_s);
    const ChosenExtraHeader chosen(u"X-Project: 新製品\r\nX-Team: 開発\r\n"_s);
    ASSERT_EQ(doc_->SendNow(), 1);
    ASSERT_TRUE(WaitForSendEnd());
    const QList<QByteArray> delivered = Delivered(1);
    ASSERT_EQ(delivered.size(), 1);
    const QString read = ReadHeadersWithPython(data_.filePath(u"from.eml"_s), delivered[0]);
    EXPECT_TRUE(read.contains(u"from=1,"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"x-project=1,"_s)) << read.toStdString();
    EXPECT_FALSE(read.contains(u"bcc="_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"DEFECTS 0\n"_s)) << read.toStdString();
}

TEST_F(ComposerSendInterop, FailedSentCopyKeepsTheDraftAndTheDocument)
{
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    SetText(Body + u"送信前の追記。\r\n"_s);
    FailWritesInto(job_->sentFolder);

    ASSERT_EQ(doc_->SendNow(), 1);
    ASSERT_TRUE(WaitForSendEnd());
    platform::SetFileFaultHook({});

    EXPECT_EQ(Delivered(1).size(), 1);
    EXPECT_TRUE(SentCopies().isEmpty());
    EXPECT_EQ(Drafts().size(), 1);
    EXPECT_TRUE(doc_->sentFlag);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(frame_.closeComposer, 0);
}

TEST_F(ComposerSendInterop, RefusedRecipientKeepsEverything)
{
    doc_->HeaderSet().to[0] = RefusedRecipient;
    ASSERT_EQ(doc_->SaveToDraftsFolder(), 1);
    SetText(Body + u"送信前の追記。\r\n"_s);
    ASSERT_EQ(doc_->SendNow(), 1);
    ASSERT_TRUE(WaitForSendEnd());

    EXPECT_TRUE(SentCopies().isEmpty());
    EXPECT_EQ(Drafts().size(), 1);
    EXPECT_FALSE(doc_->sentFlag);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(frame_.closeComposer, 0);
}

}  // namespace
