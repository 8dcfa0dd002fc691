#pragma once
// POP3 accounts with sorting rules for the receive tests: a data folder of its own, accounts whose
// settings file holds their rules (so the job reads them as the program does), the received-mail
// fixtures of data/, and what a folder and a Dovecot mailbox hold, read back through the store's
// own reading.
//
// The fixtures are made by data/make_receive_mailbox.py; message N has the Message-ID
// <rules.N@example.jp>.

#include "rules/sorting/dist_maneger.h"
#include "support/dovecot_environment.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "support/test_files.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/pop3_client.h"

#include <QDir>
#include <QTemporaryDir>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace receive_rules {

using namespace Qt::StringLiterals;

inline QByteArray Fixture(int number)
{
    return ReadAll(QStringLiteral(KORVI_TEST_DATA "/receive-%1.eml").arg(number));
}

inline QList<QByteArray> Fixtures(const QList<int>& numbers)
{
    QList<QByteArray> messages;
    for (const int n : numbers)
        messages.append(Fixture(n));
    return messages;
}

// One rule of the receive set (or another set) with one condition and no option bits: the
// pattern is looked for in the item, ASCII letters without case.
inline DistRule Rule(int item, const QString& pattern, int action, const QString& target = QString(),
                     int set = DistSetReceive, bool enabled = true)
{
    DistRule rule;
    rule.StateWord = (set << 16) | (enabled ? 1 : 0);
    rule.TargetFolder = target;
    rule.Item1 = item;
    rule.Pattern1 = pattern;
    rule.Action = action;
    return rule;
}

struct AccountSetup {
    int slot = 0;
    QString user;
    QString password;
    int port = 110;
    bool keepOnServer = false;  // keep received mail on the server (and skip it next time)
    bool sortReceived = true;   // the account's sorting switch
    std::vector<DistRule> rules;
    // Server filter: the account's filter section, empty for the default (inactive) one.
    QByteArray serverFilter;
};

// Points the data folder at base (once per test; it must exist).
inline bool UseDataFolder(const QString& base)
{
    DataFolderInput.multiUserDataFolder = QDir(base).absolutePath() + u'/';
    return SetUpDataFolders();
}

// A fresh data folder in data and a new Dovecot user (userPrefix and a running number) for the
// account of setup, with its password. Fails the calling test (check HasFatalFailure) when either
// cannot be had; the caller has skipped already when Dovecot cannot run.
inline void PrepareReceiveAccount(const QTemporaryDir& data, const QString& userPrefix, const QString& password,
                                  AccountSetup* setup)
{
    ASSERT_NE(peers::dovecot, nullptr) << peers::dovecotError.toStdString();
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(UseDataFolder(data.path()));
    static int users = 0;
    setup->user = userPrefix + QString::number(++users);
    setup->password = password;
    setup->port = peers::dovecot->Pop3Port();
    ASSERT_TRUE(peers::dovecot->AddUser(setup->user, setup->password));
}

// A folder of the account (".ctx" path) that exists, empty: a rule's target must exist.
inline QString MakeAccountFolder(int slot, const QString& name)
{
    const QString account = TheAccountManager().GetAccountFolderPath(slot);
    QDir().mkpath(account + name);
    const QString path = account + name + u".ctx"_s;
    QFile file(path);
    if (!file.exists())
        file.open(QIODevice::WriteOnly);
    return path;
}

// Fills the account's slot and writes its settings file with the rules; then the job of a receive
// as the program makes it (null on failure).
inline std::unique_ptr<CComInfo> MakeAccountJob(const AccountSetup& setup)
{
    CAccountManeger& accounts = TheAccountManager();
    AccountTableSlot* slot = accounts.Slot(setup.slot);
    *slot = AccountTableSlot();
    slot->inUse = 1;
    slot->accountName = u"Sorting %1"_s.arg(setup.slot + 1);
    slot->receiveServer = u"127.0.0.1"_s;
    slot->receivePort = setup.port;
    slot->userId = setup.user;
    slot->password = setup.password;
    slot->mailAddress = setup.user + u"@example.jp"_s;
    accounts.SetAccountFlag(setup.slot, false, kFlagApop);
    accounts.SetAccountFlag(setup.slot, setup.keepOnServer, kFlagSkipReceived);

    const QString folder = accounts.GetAccountFolderPath(setup.slot);
    if (!QDir().mkpath(folder))
        return nullptr;
    AccountOptions options;
    options.deleteAfterReceive = setup.keepOnServer ? 0 : 1;
    options.sortReceived = setup.sortReceived ? 1 : 0;
    AccountRuleBlocks blocks;
    blocks.sortingRules = CDistManeger::WriteRuleArray(int(setup.rules.size()), setup.rules.data());
    // Server filter
    if (!setup.serverFilter.isEmpty())
        blocks.serverFilter = setup.serverFilter;
    CDataFile dataFile;
    if (WriteAccountSettingsFile(folder + AccountFileName, {options, blocks, dataFile}) != 1)
        return nullptr;
    std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(setup.slot));
    if (!job || !peers::MakeJobFolders(*job))
        return nullptr;
    return job;
}

// One receive of all new mail, as the receive body runs it, by a job made from the account's
// settings file: the client's answer (-1 when no job could be made), the job's inbox and trash and
// the session's protocol log.
struct ReceiveRun {
    int result = -1;
    QString inbox;
    QString trash;
    QString protocolLog;
};

inline ReceiveRun ReceiveOnce(const AccountSetup& setup)
{
    ReceiveRun run;
    std::unique_ptr<CComInfo> job = MakeAccountJob(setup);
    if (!job)
        return run;
    run.inbox = job->inboxFolder;
    run.trash = job->trashFolder;
    CPop3Maneger client;
    run.result = client.ReceiveAllMail(job.get(), u"127.0.0.1"_s, setup.port, setup.user, setup.password);
    run.protocolLog = client.SessionProtocolLog();
    return run;
}

inline int ReceiveAll(const AccountSetup& setup, QString* inbox, QString* protocolLog)
{
    const ReceiveRun run = ReceiveOnce(setup);
    *inbox = run.inbox;
    *protocolLog = run.protocolLog;
    return run.result;
}

// The same after the user's mailbox on the server was filled with the messages.
inline ReceiveRun ReceiveMailbox(peers::DovecotServer& dovecot, const AccountSetup& setup,
                                 const QList<QByteArray>& mailbox)
{
    if (!dovecot.WriteMailbox(setup.user, mailbox))
        return ReceiveRun();
    return ReceiveOnce(setup);
}

// One stored message as the folder files hold it.
struct Stored {
    QString subject;  // the index's Subject line
    int seen = 0;     // the status record: 1 read
    int mark = 0;     // the status record: 0 none, 1..8
    bool operator==(const Stored&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Stored& s)
{
    return out << "{" << s.subject.toStdString() << ", seen " << s.seen << ", mark " << s.mark << "}";
}

// The fixtures in a folder by their number, read through the store's index and status records.
inline QMap<int, Stored> FolderContents(const QString& folder)
{
    CMailManeger manager;
    QMap<int, Stored> contents;
    const QString index = manager.ReadFolderIndex(folder);
    const QString status = manager.ReadFolderStatus(folder);
    const int count = manager.CountFolderMessages(folder, nullptr);
    static const QRegularExpression id(u"rules\\.(\\d+)@example\\.jp"_s);
    for (int n = 0; n < count; ++n) {
        FolderIndexRecord record;
        manager.ReadMessageText(folder, n, index, &record);
        const QRegularExpressionMatch match = id.match(record.lines[FolderIndexRecord::Ids]);
        const qsizetype at = qsizetype(n) * FolderStatusRecord::Length;
        Stored stored;
        stored.subject = record.lines[FolderIndexRecord::Subject];
        if (at + FolderStatusRecord::Mark < status.size()) {
            stored.seen = status[at + FolderStatusRecord::SeenState] == u'1' ? 1 : 0;
            stored.mark = status[at + FolderStatusRecord::Mark].unicode() - u'0';
        }
        contents.insert(match.hasMatch() ? match.captured(1).toInt() : 0, stored);
    }
    return contents;
}

// The fixture numbers left in the user's Dovecot mailbox.
inline QList<int> OnServer(const peers::DovecotServer& dovecot, const QString& user)
{
    QList<int> numbers;
    static const QRegularExpression id(u"<rules\\.(\\d+)@example\\.jp>"_s);
    for (const QByteArray& message : dovecot.ReadMailbox(user)) {
        const QRegularExpressionMatch match = id.match(QString::fromLatin1(message));
        numbers.append(match.hasMatch() ? match.captured(1).toInt() : 0);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace receive_rules
