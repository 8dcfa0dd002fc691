// Auto-forwarding through a real Postfix on 127.0.0.1 that delivers into the mboxes of a
// throw-away Dovecot; Python's email package reads the delivered messages back.

#include "auto_forward_fakes.h"
#include "frame_fakes.h"
#include "mail/folder_test_support.h"

#include "support/child_process.h"
#include "support/scoped_setting.h"
#include "support/send_test_account.h"
#include "transport/account_table.h"
#include "transport/protocol_logs.h"
#include "transport/smtp_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
const QString Taro = u"taro@example.test"_s;
const QString Hanako = u"hanako@example.test"_s;
const QString Reader = QString::fromUtf8(KORVI_TEST_DATA "/read_forwarded_messages.py");

using Servers = peers::DeliveringServers;
Servers* servers = nullptr;

void IgnoreComError(const ComErrorReport&) {}

// The messages of the user's mbox whose header holds the text, as Python reads them.
QJsonArray Delivered(const QString& user, const QByteArray& headerText)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const QByteArray& message : servers->dovecot.ReadMailbox(user)) {
        if (!message.left(message.indexOf("\n\n")).contains(headerText))
            continue;
        paths << dir.path() + u"/m%1.eml"_s.arg(paths.size());
        WriteAll(paths.back(), message);
    }
    if (paths.isEmpty())
        return {};
    QByteArray output;
    QByteArray errors;
    if (!peers::RunProgram(u"python3"_s, QStringList{Reader} + paths, QString(), &output, &errors)) {
        ADD_FAILURE() << "reader failed: " << errors.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(output).array();
}

QStringList Field(const QJsonArray& messages, const char* name)
{
    QStringList values;
    for (const QJsonValue& message : messages)
        values << message.toObject().value(QLatin1StringView(name)).toString();
    return values;
}

// Text as the reader gives it back: LF line ends, none at the very end.
QString Normalised(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

class AutoForwardPostfix : public FrameFixture {
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        servers = new Servers;
        QString error;
        ASSERT_TRUE(servers->Start({{u"taro"_s, u"Kagi-1"_s, Taro}, {u"hanako"_s, u"Kagi-2"_s, Hanako}}, &error))
            << error.toStdString();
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
        ASSERT_NE(servers->postfix, nullptr);
        FrameFixture::SetUp();
        ASSERT_TRUE(servers->postfix->WaitForIdle());
        deliveriesBefore_ = servers->postfix->DeliveryCount();
        SetComErrorDialog(IgnoreComError);
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->inUse = 1;
        slot->smtpServer = u"127.0.0.1"_s;
        slot->smtpPort = servers->postfix->SmtpPort();
        slot->mailAddress = u"forwarder@example.org"_s;
        for (quint32 flag : {quint32(kFlagPopBeforeSmtp), quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5)})
            TheAccountManager().SetAccountFlag(0, false, flag);
        job.accountIndex = 0;
        job.options.smtpSecurity = 0;
        views.listFolder = folder.folder();
        tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override
    {
        if (::geteuid() != 0)
            return;
        SetComErrorDialog(nullptr);
        FrameFixture::TearDown();
    }

    // A queued text in transfer form, with a line that needs its dot-stuffing undone.
    QString QueuedText(int n) const
    {
        return u"From: Hanako <hanako@example.org>\r\nTo: someone@example.org\r\nSubject: queued %1 %2\r\n"
               u"Message-Id: <q%1.%2@example.org>\r\n\r\nline of message %1\r\n..dotted\r\n.\r\n"_s.arg(n)
                   .arg(tag);
    }
    QStringList QueuedSubjects(std::initializer_list<int> numbers) const
    {
        QStringList subjects;
        for (int n : numbers)
            subjects << u"queued %1 %2"_s.arg(n).arg(tag);
        return subjects;
    }
    QByteArray TagHeader() const { return tag.toLatin1(); }
    bool WaitForDeliveries(int added) const { return servers->postfix->WaitForDeliveries(deliveriesBefore_ + added); }
    QChar ReplyKind(int n) const
    {
        return TheMailManager().ReadFolderStatus(folder.folder()).at(n * 7 + FolderStatusRecord::ReplyKind);
    }

    const ScopedSetting<QString> toAddress_{AutoFwdToAdr, Taro};
    const ScopedSetting<int> divided_{EnDivAfwd, 0}, unit_{DivAfwdUnit, 500}, maxCount_{DivAfwdMaxCount, 10},
        modifyIcon_{ModifyListIcon, 1}, quietErrors_{DoNotOpenErrorBoxForTR, 1};
    const ScopedSetting<std::atomic<int>> running_{AutoForwardRunningFlag, 1};
    TestFolder folder;
    FakeFolderViews views;
    FakeAutoForwardQueue queue;
    CComInfo job;
    QString tag;
    int deliveriesBefore_ = 0;
};

// Each queued text arrives unchanged (its dot-stuffing undone by the transfer) in the mailbox of
// its own destination, else of the default forward address; the sources are marked forwarded.
TEST_F(AutoForwardPostfix, QueuedTextsArriveAtTheirDestinations)
{
    for (int n = 0; n < 2; ++n)
        TheMailManager().AppendMessageToFolder(nullptr, folder.folder(), QueuedText(n), QString(), u"10000\r\n"_s, 1);
    queue.Queue(QueuedText(0), {folder.folder(), 0, u"<q0.%1@example.org>"_s.arg(tag)});
    queue.Queue(QueuedText(1), {folder.folder(), 1, u"<q1.%1@example.org>"_s.arg(tag)}, Hanako);

    EXPECT_EQ(frame->AutoForwardBody(&job), 1);
    ASSERT_TRUE(WaitForDeliveries(2)) << servers->postfix->LogText().toStdString();

    const QJsonArray toTaro = Delivered(u"taro"_s, TagHeader());
    const QJsonArray toHanako = Delivered(u"hanako"_s, TagHeader());
    EXPECT_EQ(Field(toTaro, "subject"), QueuedSubjects({0}));
    EXPECT_EQ(Field(toHanako, "subject"), QueuedSubjects({1}));
    EXPECT_EQ(Field(toHanako, "to"), QStringList{u"someone@example.org"_s});  // the header is not rewritten
    EXPECT_EQ(Field(toHanako, "body"), QStringList{u"line of message 1\n.dotted\n"_s});
    EXPECT_EQ(ReplyKind(0), u'2');
    EXPECT_EQ(ReplyKind(1), u'2');
    EXPECT_EQ(queue.count, 0);
}

// A refused message in the middle of the queue: the run stops with the first delivered; the
// next run (the refusal gone) delivers the other two, and the first is not delivered again.
TEST_F(AutoForwardPostfix, ARunAfterAFailureDeliversTheRestOnce)
{
    for (int n = 0; n < 3; ++n)
        queue.Queue(QueuedText(n), {}, n == 1 ? u"nobody@elsewhere.test"_s : QString());

    EXPECT_EQ(frame->AutoForwardBody(&job), 0);
    ASSERT_TRUE(WaitForDeliveries(1));
    EXPECT_EQ(queue.count, 3);

    queue.destinations[1] = Hanako;
    EXPECT_EQ(frame->AutoForwardBody(&job), 1);
    ASSERT_TRUE(WaitForDeliveries(3));
    ASSERT_TRUE(servers->postfix->WaitForIdle());
    EXPECT_EQ(servers->postfix->DeliveryCount(), deliveriesBefore_ + 3);
    QStringList taro = Field(Delivered(u"taro"_s, TagHeader()), "subject");
    taro.sort();
    EXPECT_EQ(taro, QueuedSubjects({0, 2}));
    EXPECT_EQ(Field(Delivered(u"hanako"_s, TagHeader()), "subject"), QueuedSubjects({1}));
    EXPECT_EQ(queue.count, 0);
}

// A 2,300-character Japanese body in pieces of 500, at most 3: three messages arrive whose
// subjects show parts 1 to 3 of 5, whose ids are the source id and "<1." / "<2." + it, each a
// resend of the source carrying its piece of the body.
TEST_F(AutoForwardPostfix, DividedForwardArrivesAsNumberedParts)
{
    EnDivAfwd = 1;
    DivAfwdMaxCount = 3;
    QString body;
    for (int line = 0; line < 50; ++line)
        body += u"%1行目:自動転送の分割テストの本文です。ABCDEFGHIJKLMNOPQRSTUVWXY"_s.arg(line, 2, 10, QChar(u'0'))
                    .left(44)
                + u"\r\n"_s;
    ASSERT_EQ(body.size(), 2300);
    const QString sourceId = u"<long.%1@example.org>"_s.arg(tag);
    const QString subject = u"長いお知らせ "_s + tag;
    const QString source = u"From: Hanako <hanako@example.org>\r\nTo: taro@example.jp\r\nSubject: "_s + subject
                           + u"\r\nMessage-Id: "_s + sourceId + u"\r\nDate: Tue, 15 Dec 2026 09:00:00 +0900\r\n\r\n"_s
                           + body + u"\r\n.\r\n"_s;
    TheMailManager().AppendMessageToFolder(nullptr, folder.folder(), source, QString(), u"10000\r\n"_s, 1);
    queue.Queue(QueuedText(0), {folder.folder(), 0, sourceId});

    EXPECT_EQ(frame->SendAutoForwardMessages(&job), 1);
    ASSERT_TRUE(WaitForDeliveries(3)) << servers->postfix->LogText().toStdString();

    // The parts are separate messages: the server may deliver them in any order, so they are
    // taken in the order of their numbers.
    const QJsonArray parts = Delivered(u"taro"_s, QByteArray());
    QList<QJsonValue> numbered;
    for (const QJsonValue& part : parts) {
        if (part.toObject().value(u"subject"_s).toString().contains(tag))
            numbered.append(part);
    }
    std::sort(numbered.begin(), numbered.end(), [](const QJsonValue& a, const QJsonValue& b) {
        return a.toObject().value(u"subject"_s).toString() < b.toObject().value(u"subject"_s).toString();
    });
    QJsonArray ours;
    for (const QJsonValue& part : numbered)
        ours.append(part);
    ASSERT_EQ(ours.size(), 3);
    const QString bareId = sourceId.mid(1);
    QStringList subjects = Field(ours, "subject");
    QStringList ids = Field(ours, "message_id");
    EXPECT_EQ(subjects, (QStringList{subject + u" [1/5]"_s, subject + u" [2/5]"_s, subject + u" [3/5]"_s}));
    EXPECT_EQ(ids, (QStringList{sourceId, u"<1."_s + bareId, u"<2."_s + bareId}));
    const QStringList bodies = Field(ours, "body");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Normalised(bodies[k]), Normalised(body.mid(k * 500, 500)));
        EXPECT_FALSE(Field(ours, "resent_from")[k].isEmpty());
        EXPECT_TRUE(Field(ours, "from")[k].contains(u"hanako@example.org"_s));
    }
    EXPECT_EQ(ReplyKind(0), u'2');
    EXPECT_EQ(queue.count, 0);
}

}  // namespace
