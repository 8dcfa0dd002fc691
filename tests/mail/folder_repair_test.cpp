// Rebuilding a folder's index and status files from its message file: damaged or lost index and
// status files give every message back once, in file order, unread and new; a message file that
// ends inside its last message keeps that message, completed by an append; empty, missing,
// unreadable and endless message files; a store racing the repair; a repair that stops between
// its writes. Each repaired folder passes the independent folder check (check_folder.py).

#include "folder_test_support.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "mail/folder_repair.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "platform/file.h"
#include "resources/string_table.h"
#include "support/folder_check.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <functional>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Stored texts as the store writes them: header, empty line, dot-stuffed body, end line.
const QStringList kMessages = {
    u"From: 山田太郎 <taro@example.jp>\r\nTo: hanako@example.jp\r\nSubject: 会議の件\r\n"
    u"Date: Mon, 14 Dec 2026 10:05:00 +0900\r\nMessage-Id: <a1@example.jp>\r\n\r\n"
    u"明日の会議は十時からです。\r\n..ドットで始まる行\r\n\r\n.\r\n"_s,
    u"From: Hanako Sato <hanako@example.jp>\r\nTo: taro@example.jp\r\nSubject: Re: 会議の件\r\n"
    u"Message-Id: <a2@example.jp>\r\nIn-Reply-To: <a1@example.jp>\r\n\r\n了解しました。\r\n.\r\n"_s,
    u"From: news@example.net\r\nSubject: Weekly\r\n\r\n\r\n.\r\n"_s,
    u"From: bob@example.org\r\nSubject: 最後の😀メッセージ\r\nDate: Tue, 15 Dec 2026 08:00:00 +0000\r\n\r\n"
    u"本文\r\n.\r\n"_s,
};

QString Subject(const QString& message)
{
    const qsizetype field = message.indexOf(u"\r\nSubject: "_s);
    if (field < 0)
        return {};
    const qsizetype at = field + 11;
    return message.mid(at, message.indexOf(u"\r\n"_s, at) - at);
}

// A folder whose files the store wrote, message by message.
void StoreMessages(const TestFolder& dir, const QStringList& messages)
{
    CMailManeger manager;
    for (const QString& message : messages) {
        const QString record = manager.BuildStatusRecord(nullptr, dir.folder(), 3, 0, 1, false);
        ASSERT_GE(manager.AppendMessageToFolder(nullptr, dir.folder(), message, QString(), record, 0), 0);
    }
    ASSERT_EQ(ReadAll(dir.mailbox()), Utf16Le(messages.join(QString())));
}

// The folder check's report shows exactly these texts in this order at offsets that follow one
// another from 0, unread and new with the new-mail flag raised.
void ExpectReportHolds(const QJsonObject& report, const QStringList& texts)
{
    const QJsonArray records = report[u"records"].toArray();
    ASSERT_EQ(records.size(), texts.size());
    qint64 offset = 0;
    for (qsizetype n = 0; n < texts.size(); ++n) {
        const QJsonObject record = records[n].toObject();
        EXPECT_EQ(record[u"offset"].toInteger(), offset) << n;
        EXPECT_EQ(record[u"length"].toInteger(), texts[n].size() * 2) << n;
        EXPECT_EQ(record[u"text"].toString(), texts[n]) << n;
        EXPECT_EQ(record[u"subject"].toString(), Subject(texts[n])) << n;
        EXPECT_EQ(record[u"status"].toString(), n == 0 ? u"10100\r\n"_s : u"10000\r\n"_s) << n;
        offset += texts[n].size() * 2;
    }
    EXPECT_EQ(report[u"mailboxBytes"].toInteger(), offset);
}

// A repaired folder and what it must hold.
struct Repaired {
    std::string name;
    std::unique_ptr<TestFolder> dir;
    QStringList texts;
};

// One run of the folder check over all of them: each passes and holds its texts.
void ExpectRepairedFoldersHold(const std::vector<Repaired>& repaired)
{
    QStringList folders;
    for (const Repaired& one : repaired)
        folders.append(one.dir->folder());
    QString errors;
    const QJsonArray reports = peers::CheckFoldersFiles(folders, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    for (size_t n = 0; n < repaired.size(); ++n) {
        SCOPED_TRACE(repaired[n].name);
        ExpectReportHolds(reports[qsizetype(n)].toObject(), repaired[n].texts);
        if (!repaired[n].texts.isEmpty()) {
            EXPECT_EQ(CMailManeger().CountNewMessages(repaired[n].dir->folder()), repaired[n].texts.size());
        }
    }
}

void ExpectRepairedFolderHolds(const TestFolder& dir, const QStringList& texts)
{
    QString errors;
    const QJsonObject report = peers::CheckFolderFiles(dir.folder(), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    ExpectReportHolds(report, texts);
}

// The index text with its time lines left out: a message without a usable Date gets the time of
// the repair.
QString IndexWithoutTimes(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    QStringList lines
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2).split(u"\r\n"_s);
    for (qsizetype n = FolderIndexRecord::Time; n < lines.size(); n += FolderIndexRecord::LineCount)
        lines[n].clear();
    return lines.join(u"\r\n"_s);
}

void Truncate(const QString& path, qint64 length)
{
    ASSERT_TRUE(QFile::resize(path, length));
}

// ---- Damaged index and status files ----

struct Damage {
    std::string name;
    std::function<void(const TestFolder&)> apply;
};

std::vector<Damage> Damages()
{
    std::vector<Damage> damages = {
        {"index deleted", [](const TestFolder& dir) { QFile::remove(dir.index()); }},
        {"index and status deleted",
         [](const TestFolder& dir) {
             QFile::remove(dir.index());
             QFile::remove(dir.folder());
         }},
        {"status deleted", [](const TestFolder& dir) { QFile::remove(dir.folder()); }},
        {"index records of seven lines",
         [](const TestFolder& dir) {
             const QByteArray bytes = ReadAll(dir.index());
             const QString index
                 = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
             QStringList lines = index.split(u"\r\n"_s);  // the last one empty
             const qsizetype records = (lines.size() - 1) / 8;
             for (qsizetype n = (records - 1) * 8 + 6; n >= 0; n -= 8)
                 lines.removeAt(n);  // the flags line of every record
             WriteAll(dir.index(), Utf16Le(lines.join(u"\r\n"_s)));
         }},
        {"status records of six characters",
         [](const TestFolder& dir) { WriteAll(dir.folder(), Utf16Le(u"1000\r\n1000\r\n1000\r\n1000\r\n"_s)); }},
        {"index of another folder",
         [](const TestFolder& dir) {
             WriteAll(dir.index(), Utf16Le(u"40\r\n9999\r\nx\r\ny\r\nz\r\n0\r\n00\r\n\x01\x01\r\n"_s));
         }},
    };
    // Cut at many offsets, odd ones among them (inside a character).
    for (const qint64 cut : {0, 1, 2, 13, 14, 15, 101, 400, 777}) {
        damages.push_back(
            {"index cut at byte " + std::to_string(cut), [cut](const TestFolder& dir) { Truncate(dir.index(), cut); }});
    }
    for (const qint64 cut : {0, 1, 7, 13, 14, 27, 41}) {
        damages.push_back({"status cut at byte " + std::to_string(cut),
                           [cut](const TestFolder& dir) { Truncate(dir.folder(), cut); }});
    }
    return damages;
}

TEST(FolderRepair, DamagedIndexAndStatusFilesAreRebuiltFromTheMessageFile)
{
    std::vector<Repaired> repaired;
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        auto dir = std::make_unique<TestFolder>();
        StoreMessages(*dir, kMessages);
        // The companions the repair drops: the thread index and the IMAP state.
        const QString threadIndex = GetThreadInfoPath(dir->folder());
        WriteAll(threadIndex, "thread");
        WriteAll(GetImapInfoPath(dir->folder()), "[Imap4]\r\nUidNext=42\r\n");
        damage.apply(*dir);

        CMailManeger manager;
        manager.RepairFolder(dir->folder());
        EXPECT_FALSE(QFileInfo::exists(threadIndex));
        EXPECT_FALSE(ReadAll(GetImapInfoPath(dir->folder())).contains("Imap4"));
        EXPECT_EQ(manager.GetFolderUnreadCount(dir->folder()), kMessages.size());
        // The store reads the repaired folder.
        const QString index = manager.ReadFolderIndex(dir->folder());
        for (int n = 0; n < kMessages.size(); ++n)
            EXPECT_EQ(manager.ReadMessageText(dir->folder(), n, index), kMessages[n]) << n;
        repaired.push_back({damage.name, std::move(dir), kMessages});
    }
    ExpectRepairedFoldersHold(repaired);
    // And appends to it.
    CMailManeger manager;
    const QString folder = repaired.front().dir->folder();
    const QString record = manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, false);
    EXPECT_EQ(manager.AppendMessageToFolder(nullptr, folder, kMessages[0], QString(), record, 0), kMessages.size());
}

// ---- A message file that ends inside its last message ----

struct CutCase {
    const char* name;
    QString kept;       // what the file keeps of the last message, in whole characters
    int extraByte;      // the first byte of a cut character after them; -1 for none
    QString completed;  // the message the repair makes of it
};

const QString kLast = u"From: bob@example.org\r\nSubject: 日本語の件名\r\n\r\n本文です。\r\n.\r\n"_s;

std::vector<CutCase> CutCases()
{
    return {
        {"inside the header", u"From: bob@exa"_s, -1, u"From: bob@exa\r\n\r\n.\r\n"_s},
        {"inside a header line end", u"From: bob@example.org\r"_s, -1, u"From: bob@example.org\r\n\r\n.\r\n"_s},
        {"after a header line", u"From: bob@example.org\r\n"_s, -1, u"From: bob@example.org\r\n\r\n.\r\n"_s},
        {"inside the empty line", u"From: bob@example.org\r\nSubject: 日本語の件名\r\n\r"_s, -1,
         u"From: bob@example.org\r\nSubject: 日本語の件名\r\n\r\n.\r\n"_s},
        {"inside the body", u"From: bob@example.org\r\nSubject: 日本語の件名\r\n\r\n本文"_s, -1,
         u"From: bob@example.org\r\nSubject: 日本語の件名\r\n\r\n本文\r\n.\r\n"_s},
        {"inside the end line after its dot", kLast.chopped(2), -1, kLast},
        {"inside the end line's last line end", kLast.chopped(1), -1, kLast},
        {"after the body's line end", kLast.chopped(3), -1, kLast.chopped(3) + u".\r\n"_s},
        // A character cut in two: 'b' (62 00) keeps its first byte, which comes back as 'b'; 'の'
        // (6E 30) keeps 6E, which becomes 'n'; the ideographic space (00 30) keeps 00, which
        // becomes it again rather than a NUL.
        {"inside an ASCII character", u"From: bo"_s, 0x62, u"From: bob\r\n\r\n.\r\n"_s},
        {"inside a Japanese character of the subject", u"From: bob@example.org\r\nSubject: 日本語"_s, 0x6E,
         u"From: bob@example.org\r\nSubject: 日本語n\r\n\r\n.\r\n"_s},
        {"inside an ideographic space of the body", u"From: a@example.org\r\n\r\n本文"_s, 0x00,
         u"From: a@example.org\r\n\r\n本文\u3000\r\n.\r\n"_s},
        {"inside its first character", QString(), 0x46, u"F\r\n\r\n.\r\n"_s},
    };
}

TEST(FolderRepair, AMessageFileCutInsideItsLastMessageKeepsThatMessage)
{
    std::vector<Repaired> repaired;
    // The same last message after other messages, and alone in a file without any end line.
    for (const bool alone : {false, true}) {
        for (const CutCase& cut : CutCases()) {
            const std::string name = std::string(cut.name) + (alone ? ", alone" : "");
            SCOPED_TRACE(name);
            auto dir = std::make_unique<TestFolder>();
            const QStringList before = alone ? QStringList() : kMessages;
            if (!before.isEmpty())
                StoreMessages(*dir, before);
            QByteArray written = Utf16Le(before.join(QString()) + cut.kept);
            if (cut.extraByte >= 0)
                written.append(char(cut.extraByte));
            WriteAll(dir->mailbox(), written);

            CMailManeger().RepairFolder(dir->folder());
            // Only appended to: what the file held stays as it was.
            const QByteArray mailbox = ReadAll(dir->mailbox());
            EXPECT_TRUE(mailbox.startsWith(written));
            // A second repair finds nothing to complete and builds the same index.
            const QString index = IndexWithoutTimes(dir->index());
            CMailManeger().RepairFolder(dir->folder());
            EXPECT_EQ(ReadAll(dir->mailbox()), mailbox);
            EXPECT_EQ(IndexWithoutTimes(dir->index()), index);
            repaired.push_back({name, std::move(dir), before + QStringList{cut.completed}});
        }
    }
    ExpectRepairedFoldersHold(repaired);
}

// ---- Empty, missing and unreadable message files ----

TEST(FolderRepair, EmptyAndMissingMessageFilesLeaveAnEmptyFolder)
{
    {
        SCOPED_TRACE("empty message file");
        TestFolder dir;
        StoreMessages(dir, kMessages);
        WriteAll(dir.mailbox(), QByteArray());
        CMailManeger().RepairFolder(dir.folder());
        EXPECT_FALSE(QFileInfo::exists(dir.index()));
        EXPECT_TRUE(QFileInfo::exists(dir.folder()));
        EXPECT_EQ(QFileInfo(dir.folder()).size(), 0);
        EXPECT_EQ(CMailManeger().CountFolderMessages(dir.folder(), nullptr), 0);
    }
    {
        SCOPED_TRACE("no message file and no folder directory");
        TestFolder dir;
        StoreMessages(dir, kMessages);
        ASSERT_TRUE(QDir(dir.dir() + u"/受信"_s).removeRecursively());
        WriteAll(dir.folder(), Utf16Le(u"10000\r\n"_s));
        CMailManeger().RepairFolder(dir.folder());
        EXPECT_TRUE(QFileInfo(dir.dir() + u"/受信"_s).isDir());
        EXPECT_FALSE(QFileInfo::exists(dir.index()));
        EXPECT_EQ(QFileInfo(dir.folder()).size(), 0);
        QString errors;
        peers::CheckFolderFiles(dir.folder(), &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
}

TEST(FolderRepair, AMessageFileThatCannotBeReadLeavesIndexAndStatusAsTheyWere)
{
    ModalRecorder modals;
    TestFolder dir;
    StoreMessages(dir, kMessages);
    const QByteArray index = ReadAll(dir.index());
    const QByteArray status = ReadAll(dir.folder());
    {
        SCOPED_TRACE("larger than the limit with too little memory free");
        const ScopedSetting<int> limit(MaxReceiveMailLen, 64);
        const AvailableMemoryProbe previous = SetAvailableMemoryProbe([]() -> quint64 { return 1024; });
        CMailManeger().RepairFolder(dir.folder());
        SetAvailableMemoryProbe(previous);
        ASSERT_EQ(modals.texts().size(), 1);
        EXPECT_EQ(modals.texts()[0], StringTableText(59766).replace(u"%1"_s, u"受信.mbx"_s));
        EXPECT_EQ(ReadAll(dir.index()), index);
        EXPECT_EQ(ReadAll(dir.folder()), status);
    }
    {
        SCOPED_TRACE("larger than the limit with memory enough");
        const ScopedSetting<int> limit(MaxReceiveMailLen, 64);
        TestFolder other;
        StoreMessages(other, kMessages);
        QFile::remove(other.index());
        CMailManeger().RepairFolder(other.folder());
        ExpectRepairedFolderHolds(other, kMessages);
    }
    {
        SCOPED_TRACE("more messages than a folder is read with");
        TestFolder many;
        StoreMessages(many, kMessages);
        const QByteArray manyIndex = ReadAll(many.index());
        const QByteArray manyStatus = ReadAll(many.folder());
        WriteAll(many.mailbox(), Utf16Le(kStoredTextEndLine.toString().repeated(kMaxMailboxFileMessages + 1)));
        CMailManeger().RepairFolder(many.folder());
        ASSERT_EQ(modals.texts().size(), 2);
        EXPECT_EQ(modals.texts()[1], StringTableText(59748));
        EXPECT_EQ(ReadAll(many.index()), manyIndex);
        EXPECT_EQ(ReadAll(many.folder()), manyStatus);
    }
}

TEST(FolderRepair, ReadMailboxMessagesDividesAtTheEndLine)
{
    TestFolder dir;
    int count = -1;
    WriteAll(dir.mailbox(), Utf16Le(kMessages.join(QString())));
    EXPECT_EQ(ReadMailboxMessages(dir.mailbox(), &count), kMessages);
    EXPECT_EQ(count, kMessages.size());
    // Without any end line the whole text is one message; a byte of a cut character is left out.
    WriteAll(dir.mailbox(), Utf16Le(u"From: a\r\n\r\nno end"_s) + "x");
    EXPECT_EQ(ReadMailboxMessages(dir.mailbox(), &count), QStringList{u"From: a\r\n\r\nno end"_s});
    EXPECT_EQ(count, 1);
    WriteAll(dir.mailbox(), QByteArray());
    EXPECT_TRUE(ReadMailboxMessages(dir.mailbox(), &count).isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(ReadMailboxMessages(dir.dir() + u"/none.mbx"_s, &count).isEmpty());
    EXPECT_EQ(count, 0);
}

// ---- A store racing the repair ----

QByteArray ReceivedMessage(int n)
{
    return "From: sender@example.jp\r\nSubject: race " + QByteArray::number(n) + "\r\nMessage-Id: <race."
           + QByteArray::number(n) + "@example.jp>\r\n\r\nbody " + QByteArray::number(n) + "\r\n.\r\n";
}

TEST(FolderRepairThreads, AStoreDuringTheRepairIsNeitherLostNorIndexedTwice)
{
    const CSetTheFlag workers(WorkerThreadSwitch, 1);
    TestFolder dir;
    StoreMessages(dir, kMessages);
    constexpr int kRepairs = 12;
    std::atomic<int> repairs{0};
    std::atomic<int> failures{0};
    std::atomic<int> storesDone{0};
    std::atomic<bool> finished{false};
    int stores = 0;
    // The receiver stores a message every millisecond or so for as long as repairs run.
    std::thread receiver([&] {
        while (!finished.load()) {
            if (!TheMailManager().StoreReceivedMessage(nullptr, ReceivedMessage(stores), dir.folder(), 0, nullptr,
                                                       nullptr, true, false))
                failures.fetch_add(1);
            storesDone.store(++stores);
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    });
    // A repair may be much quicker than a store: the repairs go on until stores fell among them.
    while (repairs.load() < kRepairs || storesDone.load() <= 2 * kRepairs) {
        TheMailManager().RepairFolder(dir.folder());
        repairs.fetch_add(1);
    }
    finished = true;
    receiver.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(stores, kRepairs);

    QString errors;
    const QJsonObject report = peers::CheckFolderFiles(dir.folder(), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    const QJsonArray records = report[u"records"].toArray();
    EXPECT_EQ(records.size(), kMessages.size() + stores);
    std::set<QString> subjects;
    for (const auto& record : records)
        EXPECT_TRUE(subjects.insert(record.toObject()[u"subject"].toString()).second)
            << "twice: " << record.toObject()[u"subject"].toString().toStdString();
    for (int n = 0; n < stores; ++n)
        EXPECT_EQ(subjects.count(u"race "_s + QString::number(n)), 1u) << n;
}

// ---- A repair that stops between its writes ----

TEST(FolderRepair, ARepairStoppedBetweenItsWritesIsMadeWholeByTheNext)
{
    const QString cutKept = u"From: bob@example.org\r\nSubject: 日本語"_s;
    const QString completed = u"From: bob@example.org\r\nSubject: 日本語n\r\n\r\n.\r\n"_s;
    // The write that fails, as on a full disk, and everything after it is not done.
    for (const char* failing : {"mbx", "hdx", "ctx"}) {
        SCOPED_TRACE(failing);
        TestFolder dir;
        StoreMessages(dir, kMessages);
        const QByteArray written = Utf16Le(kMessages.join(QString()) + cutKept) + "\x6E";
        WriteAll(dir.mailbox(), written);
        WriteAll(dir.index(), Utf16Le(u"0\r\n"_s));
        {
            const QString suffix = QString::fromLatin1(failing);
            const platform::FileFaultHook previous
                = platform::SetFileFaultHook([suffix](platform::FileOp op, const QString& path) {
                      return (op == platform::FileOp::Write || op == platform::FileOp::Rename) && path.endsWith(suffix);
                  });
            CMailManeger().RepairFolder(dir.folder());
            platform::SetFileFaultHook(previous);
        }
        EXPECT_TRUE(ReadAll(dir.mailbox()).startsWith(written));
        CMailManeger().RepairFolder(dir.folder());
        ExpectRepairedFolderHolds(dir, kMessages + QStringList{completed});
    }
}

}  // namespace
