#pragma once
// A POP3 account in a data folder of its own, for the interop tests, the kill probe and the
// receive benchmark: the data folder's paths, account 1 of the table pointed at a server, its
// job, and the test messages read back through the store's own reading.
//
// Header only: it uses the transport library, which the peer support library does not link.

#include "foundation/data_folder.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <memory>

using namespace Qt::StringLiterals;

namespace peers {

struct Pop3AccountSettings {
    QString host = u"127.0.0.1"_s;
    int port = 110;
    QString user;
    QString password;
    bool apop = false;
    bool keepOnServer = true;  // the account's "do not take received mail" box, delete-after-receive off
    int tlsMode = 0;           // 0 none, 1 TLS from the connect, 2 STLS
};

// Lays the data folder out under base (which must exist) and fills account slot 0.
inline bool PreparePop3Account(const QString& base, const Pop3AccountSettings& settings)
{
    DataFolderInput.multiUserDataFolder = QDir(base).absolutePath() + u'/';
    if (!SetUpDataFolders())
        return false;
    CAccountManeger& accounts = TheAccountManager();
    AccountTableSlot* slot = accounts.Slot(0);
    slot->inUse = 1;
    slot->accountName = u"Interop"_s;
    slot->receiveServer = settings.host;
    slot->receivePort = settings.port;
    slot->userId = settings.user;
    slot->password = settings.password;
    slot->mailAddress = settings.user + u"@example.jp"_s;
    accounts.SetAccountFlag(0, settings.apop, kFlagApop);
    accounts.SetAccountFlag(0, settings.keepOnServer, kFlagSkipReceived);
    CurrentAccountIndex = 0;
    return true;
}

// The job's standard folders as a new account has them: each ".ctx" beside its folder of the same name.
inline bool MakeJobFolders(const CComInfo& job)
{
    for (const QString* folder :
         {&job.inboxFolder, &job.sentFolder, &job.outboxFolder, &job.draftsFolder, &job.trashFolder}) {
        if (folder->endsWith(u".ctx"_s) && !QDir().mkpath(folder->chopped(4)))
            return false;
    }
    return true;
}

// The job of a receive of account 1 (owned by the caller); null when its folders cannot be made.
inline std::unique_ptr<CComInfo> MakePop3Job(const Pop3AccountSettings& settings)
{
    std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
    if (!job || !MakeJobFolders(*job))
        return nullptr;
    job->options.deleteAfterReceive = settings.keepOnServer ? 0 : 1;
    job->options.receiveSecurity = settings.tlsMode;
    job->options.verifyCertificate = 1;
    job->options.useClientCertificate = 0;
    return job;
}

// How often each test message (by the number in "<interop.N@example.net>") stands in the folder,
// read through the store's own index and message reading; messages of another form count under 0.
inline QMap<int, int> CountStoredTestMessages(const QString& folder)
{
    CMailManeger manager;
    QMap<int, int> counts;
    const int stored = manager.CountFolderMessages(folder, nullptr);
    const QString index = manager.ReadFolderIndex(folder);
    static const QRegularExpression messageId(u"\\nMessage-ID: <interop\\.(\\d+)@example\\.net>"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    for (int n = 0; n < stored; ++n) {
        const QRegularExpressionMatch match = messageId.match(manager.ReadMessageText(folder, n, index));
        ++counts[match.hasMatch() ? match.captured(1).toInt() : 0];
    }
    return counts;
}

}  // namespace peers
