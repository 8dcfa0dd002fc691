/*
 * Lets mail manager code run in a test with no real transport, window, list or rules behind it.
 * Creating an InstalledMailServices registers its four fakes through the Set...Services functions
 * and keeps the pointers those return; its destructor registers the old ones again. In between, a
 * test fills the answering fields before it calls the mail manager and reads the recording fields
 * afterwards. The fakes share no state, so each one has to be prepared separately.
 */
#pragma once
// Fakes of the services that the mail manager's job state asks of transport, the main window,
// the message list and the rules: each records what it was told and answers from its fields.

#include "mail/job_state.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// Only its address matters to the mail manager.
class CComInfo {};

namespace mail_fakes {

// AddReceivedMessageRecord fills this from a braced list, so the order of the fields matters:
// sender, subject and folder are all strings and would swap without a compile error.
struct RecordedRingEntry {
    QString sender, subject, folder;
    int number = -1;
    QString messageId;
};

class FakeTransport : public MailTransportServices {
public:
    QString MakeFromAddress() override { return fromText; }
    // The list holds the exceptions: while it is empty every index counts as in use, and adding 2
    // makes account 2 the only free one.
    bool IsAccountSlotInUse(int accountIndex) override { return !unusedSlots.contains(accountIndex); }
    void AddReceivedMessageRecord(const QString& sender, const QString& subject, const QString& folder, int number,
                                  const QString& messageId) override
    {
        ring.append({sender, subject, folder, number, messageId});
    }
    // The ring is emptied whichever way clearStrings is set; the flag is just kept for checking.
    // resetClearedStrings starts as true, so it means something only once resets is above 0.
    void ResetReceivedMessageRecords(bool clearStrings) override
    {
        ++resets;
        resetClearedStrings = clearStrings;
        ring.clear();
    }
    // A folder missing from the map gives -1; without that default it would give 0, the same as a
    // folder mapped to account 0.
    int AccountIndexOfFolder(const QString& folder) override { return folderAccounts.value(folder, -1); }
    bool IsImapAccount(int accountIndex) override { return imapAccounts.contains(accountIndex); }
    int AccountFlags(int accountIndex) override { return accountFlags.value(accountIndex, 0); }
    bool IsRemoteImapFolder(const QString& folder) override { return remoteFolders.contains(folder); }
    bool IsSelectableImapFolder(const QString& folder) override { return !unselectableFolders.contains(folder); }
    // Recorded as "folder|text"; the result is 7 for every upload.
    int UploadMessageToImapFolder(CComInfo*, const QString& text, const QString& folder) override
    {
        uploads.append(folder + u'|' + text);
        return 7;
    }
    // This and the job methods below ignore the job pointer, so all jobs get the same answer and
    // null is accepted.
    bool IsNewsOrBoardJob(const CComInfo*) override { return newsOrBoardJob; }
    bool IsImapJob(const CComInfo*) override { return imapJob; }
    int ImapServerFlags(const CComInfo*) override { return serverFlags; }
    void SetImapFlagChanges(CComInfo*, int changeWord) override { flagChanges = changeWord; }
    int JobMarkNumber(const CComInfo*) override { return jobMark; }
    QString JobReceiveFolder(const CComInfo*) override { return receiveFolder; }
    bool ServerMoveOn(const CComInfo*) override { return serverMove; }
    void SetServerMoveFolder(CComInfo*, const QString& folder) override { serverMoveFolder = folder; }
    bool SpamSwitchOn(const CComInfo*) override { return spamSwitch; }
    QString SpamMarkText(const CComInfo*) override { return spamMark; }

    QString fromText = u"Taro <taro@example.jp>"_s;
    QList<int> unusedSlots;
    QList<RecordedRingEntry> ring;
    int resets = 0;
    bool resetClearedStrings = true;
    QMap<QString, int> folderAccounts;
    QList<int> imapAccounts;
    QMap<int, int> accountFlags;
    QStringList remoteFolders, unselectableFolders, uploads;
    bool newsOrBoardJob = false, imapJob = false, serverMove = false, spamSwitch = false;
    // flagChanges stays -1 until SetImapFlagChanges is called, which tells a change word of 0 from
    // no call.
    int serverFlags = 0, flagChanges = -1, jobMark = 0;
    QString receiveFolder, serverMoveFolder, spamMark = u"[SPAM]"_s;
};

class FakeFrame : public MailFrameServices {
public:
    bool TimedReceiveRunning() override { return timedReceive; }
    bool AutoForwardSending() override { return autoForwardSending; }
    // The outcome goes back through the request, whose result becomes 5, so request must not be
    // null.
    void SaveMessageToRemoteFolder(RemoteFolderSaveRequest* request) override
    {
        remoteSaves.append(request->folder);
        request->result = 5;
    }
    void DeleteRemoteCopiesById(const QString& folder, const QString& compositionId) override
    {
        remoteDeletes.append(folder + u'|' + compositionId);
    }

    bool timedReceive = false, autoForwardSending = false;
    QStringList remoteSaves, remoteDeletes;
};

class FakeList : public MailListServices {
public:
    void FolderChanged(const QString& folder) override { changed.append(folder); }
    void RefreshMessageCount(const QString& folder) override { countRefreshed.append(folder); }
    bool IsItemRead(int n) override { return readItems.contains(n); }
    // Each call overwrites the one before: after two calls only the second's folder, numbers and
    // flag are left.
    void DeleteMessages(const QString& folder, const QList<int>& numbers, int listFlag) override
    {
        deletedFolder = folder;
        deleted = numbers;
        deleteFlag = listFlag;
    }

    QStringList changed, countRefreshed;
    QList<int> readItems, deleted;
    QString deletedFolder;
    int deleteFlag = -1;
};

class FakeRules : public MailRulesServices {
public:
    bool IsSpamActive() override { return active; }
    // The match is case-sensitive: "buy viagra" is spam, "Viagra" is not. The active field has no
    // influence here.
    bool IsSpamMessage(CComInfo*, QStringView text) override { return text.contains(u"viagra"); }
    // Message 3 of folder "F" with id "abc" is kept as "F|3|abc"; the text is dropped.
    void QueueAutoForward(QStringView, const QString& folder, int number, const QString& messageId) override
    {
        forwards.append(folder + u'|' + QString::number(number) + u'|' + messageId);
    }

    bool active = true;
    QStringList forwards;
};

// Installs the fakes for one test and puts back what was there.
class InstalledMailServices {
public:
    // Members are initialised in declaration order, so the fakes must stay declared above the
    // saved pointers to be fully built when they are registered. Nested objects must end in
    // reverse order of creation, or the later one puts back pointers to fakes that are gone.
    InstalledMailServices()
        : savedTransport(SetMailTransportServices(&transport)),
          savedFrame(SetMailFrameServices(&frame)),
          savedList(SetMailListServices(&list)),
          savedRules(SetMailRulesServices(&rules))
    {}
    // This body runs before the members are destroyed, so the fakes are unregistered while they
    // still exist.
    ~InstalledMailServices()
    {
        SetMailTransportServices(savedTransport);
        SetMailFrameServices(savedFrame);
        SetMailListServices(savedList);
        SetMailRulesServices(savedRules);
    }

    FakeTransport transport;
    FakeFrame frame;
    FakeList list;
    FakeRules rules;

private:
    MailTransportServices* savedTransport;
    MailFrameServices* savedFrame;
    MailListServices* savedList;
    MailRulesServices* savedRules;
};

}  // namespace mail_fakes
