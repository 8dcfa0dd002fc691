#pragma once
// The corpus of the mailbox import tests: Japanese messages in ISO-2022-JP, Shift_JIS and UTF-8,
// with attachments and the body lines that need care in a mailbox (lines that begin "From " and
// ">From ", a line of one "."), made by Python's email package (make_mailbox_corpus.py), and
// the check that a folder holds them as Python's reader finds them.

#include "foundation/data_folder.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/own_header_fields.h"
#include "mail/mailbox_import.h"
#include "mail/store_received.h"
#include "support/child_process.h"
#include "support/fake_store_rules.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include "foundation/scope_guards.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace corpus {

// The window's side of an import: it records the progress and answers Esc as told.
class FakeImportServices : public MailboxImportServices, public StoreViewUpdates {
public:
    QString DefaultImportFolder() override { return defaultFolder; }
    CComInfo* MakeFolderJob(const QString& folder) override
    {
        jobFolders.append(folder);
        return nullptr;
    }
    void ReleaseFolderJob(CComInfo*) override { ++releasedJobs; }
    void BeginProgress(const QString& text, qint64 total) override
    {
        progressTexts.append(text);
        progressTotal = total;
    }
    void SetProgressPosition(qint64 position) override
    {
        progressPositions.append(position);
        importingSeen = importingSeen && ImportingFlag.load() != 0;
    }
    void EndProgress(const QString& text) override { progressTexts.append(text); }
    bool EscapeHeld() override { return escapeAfter >= 0 && progressPositions.size() >= escapeAfter; }

    void AppendStoredMessage(const QString&, const QString&, const QString&, int, const QString&, const QString&,
                             int) override
    {}
    void NoteFolderModified(const QString&, bool) override {}
    void WarningBeep() override {}

    QString defaultFolder;
    QStringList jobFolders;
    int releasedJobs = 0;
    QStringList progressTexts;
    qint64 progressTotal = -1;
    QList<qint64> progressPositions;
    bool importingSeen = true;  // the importing flag was up at every step
    int escapeAfter = -1;       // Esc is held from this many stored messages on; -1 never
};

// What an import test stands on: a temporary data folder with an attachment folder, the rules
// step, the window's side and the message boxes answered, stores on the interface thread.
class ImportEnvironment {
public:
    ImportEnvironment()
    {
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEPDIR"));
        DataFolders.attachmentFolder = dir.filePath(QStringLiteral("Attachment/"));
        QDir().mkpath(DataFolders.attachmentFolder);
        previousRules_ = SetStoreRulesStep(&rules);
        previousViews_ = SetStoreViewUpdates(&services);
        previousServices_ = SetMailboxImportServices(&services);
        WorkerThreadSwitch = 0;
        TheMailManager().ResetAccountLastStore(-1);
    }
    ~ImportEnvironment()
    {
        SetStoreRulesStep(previousRules_);
        SetStoreViewUpdates(previousViews_);
        SetMailboxImportServices(previousServices_);
    }
    ImportEnvironment(const ImportEnvironment&) = delete;
    ImportEnvironment& operator=(const ImportEnvironment&) = delete;

    // A folder as the folder tree makes it: its ".ctx" path and the directory of its other files.
    QString MakeFolder(const QString& name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name + QStringLiteral(".ctx"));
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        WriteAll(path, bytes);
        return path;
    }

    QTemporaryDir dir;
    FakeStoreRules rules;
    FakeImportServices services;
    ModalRecorder boxes;

private:
    const ScopedSetting<QString> attachments_{DataFolders.attachmentFolder};
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch};
    StoreRulesStep* previousRules_ = nullptr;
    StoreViewUpdates* previousViews_ = nullptr;
    MailboxImportServices* previousServices_ = nullptr;
};

inline QString ScriptPath()
{
    // Lexically: a subsystem without test data has no data folder to step out of.
    return QDir::cleanPath(QString::fromUtf8(KORVI_TEST_DATA "/../../support/make_mailbox_corpus.py"));
}

// Writes the corpus into the folder (message-N.eml, python.mbox, expected.json); with copies,
// python.mbox holds that many copies of it and nothing else is written. Empty on failure.
inline bool Write(const QString& folder, int copies = 0, QString* error = nullptr)
{
    QByteArray output, errors;
    QStringList arguments{ScriptPath(), folder};
    if (copies > 0)
        arguments.append(QString::number(copies));
    const bool ok = peers::RunProgram(QStringLiteral("python3"), arguments, QString(), &output, &errors, 600000);
    if (!ok && error)
        *error = QString::fromUtf8(errors);
    return ok;
}

inline QJsonArray Expected(const QString& folder)
{
    return QJsonDocument::fromJson(ReadAll(folder + QStringLiteral("/expected.json"))).array();
}

// How the reader's text is kept in a folder: CR LF line ends.
inline QString WithCrLf(QString text)
{
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// A writer that quotes "From " lines as ">From " and leaves quoted lines as they are gives a
// "From " line and a ">From " line the same look; the import takes one ">" off every line of
// ">" and "From ", so such a file reads back with one ">" fewer on each of them.
inline QString AsQuotingLeavesIt(QString text)
{
    static const QRegularExpression quotedLine(QStringLiteral("(^|\n)>(>*From )"));
    return text.replace(quotedLine, QStringLiteral("\\1\\2"));
}

// The folder holds the corpus's messages in order, one each: subject, body text and attachment
// files (name and bytes) as the store reads them back equal what Python's reader found. headers
// (when given) gets each stored message's header.
inline void ExpectFolderHolds(const QString& folder, const QJsonArray& expected, bool quotingWriter,
                              QStringList* headers = nullptr)
{
    CMailManeger& manager = TheMailManager();
    ASSERT_EQ(manager.CountFolderMessages(folder, nullptr), expected.size());
    const QString index = manager.ReadFolderIndex(folder);
    for (qsizetype n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        const QJsonObject want = expected[n].toObject();
        const QString text = manager.ReadMessageText(folder, int(n), index);
        if (headers)
            headers->append(manager.GetHeaderPart(text, false));
        EXPECT_EQ(manager.GetHeaderValue(text, QStringLiteral("Subject: ")).toStdString(),
                  want[u"subject"].toString().toStdString());
        // Trailing empty lines are left out: the store keeps one more behind a quoted-printable
        // body than the reader finds.
        QString body = WithCrLf(want[u"body"].toString());
        if (quotingWriter)
            body = AsQuotingLeavesIt(body);
        QString stored = UndoDotStuffing(manager.GetBodyText(text), true);
        while (body.endsWith(QStringLiteral("\r\n")))
            body.chop(2);
        while (stored.endsWith(QStringLiteral("\r\n")))
            stored.chop(2);
        EXPECT_EQ(stored.toStdString(), body.toStdString());

        const QJsonArray attachments = want[u"attachments"].toArray();
        const QStringList files
            = manager.GetHeaderValue(text, kAttachmentFileField.toString()).split(u',', Qt::SkipEmptyParts);
        ASSERT_EQ(files.size(), attachments.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QJsonObject file = attachments[i].toObject();
            const QString path = DataFolders.attachmentFolder + files[i].trimmed();
            EXPECT_EQ(QFileInfo(path).fileName(), file[u"name"].toString());
            EXPECT_EQ(ReadAll(path).toHex(), file[u"hex"].toString().toLatin1());
        }
    }
}

}  // namespace corpus
