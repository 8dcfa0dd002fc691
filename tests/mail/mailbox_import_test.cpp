#include "mail/mailbox_import.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "platform/file.h"
#include "resources/string_table.h"
#include "support/mailbox_corpus.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "foundation/text_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The stored messages of a folder, each cut to its body without the end line, as the store
// reads them back.
QStringList StoredBodies(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(folder);
    QStringList bodies;
    for (int n = 0; n < manager.CountFolderMessages(folder, nullptr); ++n)
        bodies.append(UndoDotStuffing(manager.GetBodyText(manager.ReadMessageText(folder, n, index)), true));
    return bodies;
}

QStringList StoredSubjects(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(folder);
    QStringList subjects;
    for (int n = 0; n < manager.CountFolderMessages(folder, nullptr); ++n)
        subjects.append(manager.GetHeaderValue(manager.ReadMessageText(folder, n, index), u"Subject: "_s));
    return subjects;
}

// n messages "Subject: m<i>" with a body line "body <i>", in a mailbox with LF line ends.
QByteArray SmallMailbox(int n)
{
    QByteArray mbox;
    for (int i = 0; i < n; ++i)
        mbox += "From a@example.jp Mon Dec 14 10:00:00 2026\nSubject: m" + QByteArray::number(i) + "\n\nbody "
                + QByteArray::number(i) + "\n\n";
    return mbox;
}

// A status file of count records, as a folder holding that many messages has.
QByteArray StatusRecords(int count)
{
    const QString records = u"00000\r\n"_s.repeated(count);
    return QByteArray(reinterpret_cast<const char*>(records.utf16()), records.size() * 2);
}

class MailboxImportTest : public ::testing::Test {
protected:
    bool Import(const QByteArray& file, const QString& folder, int kind = kImportUnixMailbox,
                const QString& separator = QString(), bool wholeMessage = false)
    {
        const QString path = env.WriteFile(u"import.mbx.txt"_s, file);
        return TheMailManager().ImportMessageFiles(path, kind, separator, folder, wholeMessage);
    }

    corpus::ImportEnvironment env;
    const ScopedSetting<int> caseSeparator_{CaseMboxSeparator, 1};
    const ScopedSetting<int> maxReceive_{MaxReceiveMailLen, 44040192};
};

struct SplitCase {
    const char* name;
    QByteArray file;
    QStringList bodies;  // as stored, CR LF line ends, without the end line
};

// How a mailbox is cut into messages and what of each message's text is kept.
TEST_F(MailboxImportTest, MailboxIsCutAtSeparatorsThatFollowAnEmptyLineOrHonourContentLength)
{
    const SplitCase cases[] = {
        {"a From line inside a paragraph is text",
         "From a\nSubject: 1\n\nfirst\nFrom the middle\n\nFrom b\nSubject: 2\n\nsecond\n\n",
         {u"first\r\nFrom the middle"_s, u"second"_s}},
        {"the empty line before a separator is not kept, the message's own empty lines are",
         "From a\nSubject: 1\n\nfirst\n\n\nFrom b\nSubject: 2\n\nsecond\n\n\n",
         {u"first\r\n"_s, u"second\r\n"_s}},
        {"a Content-Length that reaches the next separator keeps a From line after an empty line",
         "From a\nSubject: 1\nContent-Length: 27\n\nfirst\n\nFrom inside\n>From x\n\nFrom b\nSubject: 2\n\nsecond\n",
         {u"first\r\n\r\nFrom inside\r\n>From x"_s, u"second"_s}},
        {"a Content-Length counted in CR LF bytes",
         "From a\r\nSubject: 1\r\nContent-Length: 22\r\n\r\nfirst\r\n\r\nFrom inside\r\n\r\nFrom b\r\nSubject: "
         "2\r\n\r\nsecond\r\n",
         {u"first\r\n\r\nFrom inside"_s, u"second"_s}},
        {"a Content-Length of the last message",
         "From a\nSubject: 1\nContent-Length: 19\n\nfirst\n\nFrom inside\n\n",
         {u"first\r\n\r\nFrom inside"_s}},
        {"a Content-Length that does not reach a separator is ignored",
         "From a\nSubject: 1\nContent-Length: 9\n\nfirst\n>From quoted\n\nFrom b\nSubject: 2\n\nsecond\n",
         {u"first\r\nFrom quoted"_s, u"second"_s}},
        {"quoting is undone once, outside counted messages",
         "From a\nSubject: 1\n\n>From one\n>>From two\nx >From three\n>\n>>x\n\nFrom b\nSubject: 2\n\n>From kept\n",
         {u"From one\r\n>From two\r\nx >From three\r\n>\r\n>>x"_s, u"From kept"_s}},
        {"text before the first separator is a message",
         "Subject: 0\n\nzero\n\nFrom b\nSubject: 2\n\nsecond\n",
         {u"zero"_s, u"second"_s}},
        {"an IMAP server's folder-data message is not mail",
         "From MAILER_DAEMON x\nSubject: DON'T DELETE THIS MESSAGE -- FOLDER INTERNAL DATA\nX-IMAP: 1 2\n\n"
         "internal\n\nFrom b\nSubject: 2\nX-UID: 3\nStatus: RO\nContent-Length: 9\n\n.\nsecond\n\n",
         {u".\r\nsecond"_s}},
    };
    int n = 0;
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.MakeFolder(u"split%1"_s.arg(n++));
        EXPECT_TRUE(Import(c.file, folder));
        EXPECT_EQ(StoredBodies(folder), c.bodies);
    }
}

// Dovecot's own fields stay in the stored header, as every other field of the file does.
TEST_F(MailboxImportTest, WritersOwnFieldsStayInTheHeader)
{
    const QString folder = env.MakeFolder(u"fields"_s);
    ASSERT_TRUE(Import("From b\nSubject: s\nX-UID: 3\nStatus: RO\nContent-Length: 2\n\nx\n", folder));
    const QString text = TheMailManager().ReadMessageText(folder, 0, TheMailManager().ReadFolderIndex(folder));
    EXPECT_TRUE(text.startsWith(u"Subject: s\r\nX-UID: 3\r\nStatus: RO\r\nContent-Length: 2\r\n"_s))
        << text.toStdString();
}

TEST_F(MailboxImportTest, ProgressImportingFlagJobAndDefaultFolder)
{
    env.services.defaultFolder = env.MakeFolder(u"インポート"_s);
    QByteArray mbox = SmallMailbox(3);
    mbox += QByteArray(4000, 'x') + "\n";  // the third message grows past a KB
    ASSERT_TRUE(Import(mbox, QString()));
    EXPECT_EQ(StoredSubjects(env.services.defaultFolder), (QStringList{u"m0"_s, u"m1"_s, u"m2"_s}));
    EXPECT_EQ(env.services.progressTexts, (QStringList{u"インポート中 ..."_s, u"完了"_s}));
    // Kilobytes: the sum of the message lengths (line ends as CR LF) over 1024.
    EXPECT_EQ(env.services.progressTotal, 3);
    EXPECT_EQ(env.services.progressPositions, (QList<qint64>{0, 0, 3}));
    EXPECT_TRUE(env.services.importingSeen);
    EXPECT_EQ(ImportingFlag.load(), 0);
    EXPECT_EQ(env.services.jobFolders, QStringList{env.services.defaultFolder});
    EXPECT_EQ(env.services.releasedJobs, 1);
}

TEST_F(MailboxImportTest, FolderLimitRefusesTheWholeFile)
{
    const QString folder = env.MakeFolder(u"full"_s);
    WriteAll(folder, StatusRecords(51999));
    EXPECT_FALSE(Import(SmallMailbox(2), folder));
    ASSERT_EQ(env.boxes.texts().size(), 1);
    EXPECT_EQ(env.boxes.texts()[0], StringTableText(59748));
    EXPECT_EQ(TheMailManager().CountFolderMessages(folder, nullptr), 51999);
    EXPECT_TRUE(env.services.progressTexts.isEmpty());

    // One more message would just fit (its store fails here: the folder has no other files).
    Import(SmallMailbox(1), folder);
    EXPECT_EQ(env.boxes.texts().count(StringTableText(59748)), 1);
}

quint64 LittleMemory()
{
    return 3 * 1048576;
}

TEST_F(MailboxImportTest, LargeFileNeedsTwiceItsSizeInFreeMemory)
{
    const AvailableMemoryProbe previous = SetAvailableMemoryProbe(&LittleMemory);
    const QString folder = env.MakeFolder(u"memory"_s);
    QByteArray mbox = SmallMailbox(1);
    mbox.append(QByteArray(1048576, 'y')).append("\n");  // 2 × size + 1 MiB is above 3 MiB
    MaxReceiveMailLen = 1048576;
    EXPECT_FALSE(Import(mbox, folder));
    ASSERT_EQ(env.boxes.texts().size(), 1);
    EXPECT_TRUE(env.boxes.texts()[0].startsWith(u"import.mbx.txt のサイズが大きいため"_s));
    EXPECT_EQ(TheMailManager().CountFolderMessages(folder, nullptr), 0);

    // Within MaxReceiveMailLen free memory is not asked.
    MaxReceiveMailLen = 4 * 1048576;
    EXPECT_TRUE(Import(mbox, folder));
    EXPECT_EQ(TheMailManager().CountFolderMessages(folder, nullptr), 1);
    SetAvailableMemoryProbe(previous);
}

TEST_F(MailboxImportTest, EscStopsAfterTheCurrentMessageAndKeepsWhatWasStored)
{
    const QString folder = env.MakeFolder(u"esc"_s);
    env.services.escapeAfter = 2;
    EXPECT_TRUE(Import(SmallMailbox(5), folder));
    EXPECT_EQ(StoredSubjects(folder), (QStringList{u"m0"_s, u"m1"_s}));
    EXPECT_EQ(env.services.progressTexts.last(), u"完了"_s);
    EXPECT_EQ(ImportingFlag.load(), 0);
}

// A failed store (the message file full for the second message only) leaves the others stored;
// the import says how many were lost.
TEST_F(MailboxImportTest, FailedStoreKeepsTheOthersAndTellsHowManyWereNotStored)
{
    const QString folder = env.MakeFolder(u"disk"_s);
    int mailboxWrites = 0;
    const platform::FileFaultHook previous = platform::SetFileFaultHook([&](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Write && path.endsWith(u".mbx"_s) && ++mailboxWrites == 2;
    });
    const bool imported = Import(SmallMailbox(4), folder);
    platform::SetFileFaultHook(previous);
    EXPECT_FALSE(imported);
    EXPECT_EQ(StoredSubjects(folder), (QStringList{u"m0"_s, u"m2"_s, u"m3"_s}));
    ASSERT_EQ(env.boxes.texts().size(), 1);
    EXPECT_TRUE(env.boxes.texts()[0].startsWith(u"1 通"_s)) << env.boxes.texts()[0].toStdString();
}

// A message with one base64 attachment "data.bin" holding "attached".
QByteArray MailboxMessageWithAttachment()
{
    return "From a@example.jp Mon Dec 14 10:00:00 2026\nSubject: with file\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\ntext\n--b\n"
           "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"data.bin\"\n\nYXR0YWNoZWQ=\n--b--\n\n";
}

// The stored messages are put on the disk in batches: the folder's files once per
// kImportFlushEvery messages and once at the end, each attachment file before the import ends.
TEST_F(MailboxImportTest, StoredMessagesAndTheirFilesAreFlushedInBatchesBeforeTheImportEnds)
{
    const QString folder = env.MakeFolder(u"flush"_s);
    QStringList flushed;
    const platform::FileFaultHook previous = platform::SetFileFaultHook([&](platform::FileOp op, const QString& path) {
        if (op == platform::FileOp::Flush)
            flushed.append(path);
        return false;
    });
    const bool imported = Import(MailboxMessageWithAttachment() + SmallMailbox(kImportFlushEvery), folder);
    platform::SetFileFaultHook(previous);
    EXPECT_TRUE(imported);
    ASSERT_EQ(TheMailManager().CountFolderMessages(folder, nullptr), kImportFlushEvery + 1);
    const QStringList attachments = QDir(DataFolders.attachmentFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(attachments.size(), 1);
    const QString attachment = DataFolders.attachmentFolder + attachments[0] + u"/data.bin"_s;
    EXPECT_EQ(flushed.count(attachment), 1) << flushed.join(u' ').toStdString();
    QString index, mailbox;
    GetIndexAndMailboxPaths(folder, index, mailbox);
    EXPECT_TRUE(flushed.contains(mailbox));
    EXPECT_EQ(flushed.count(index), 2);
}

// When the disk refuses a batch, its messages count as not stored.
TEST_F(MailboxImportTest, FailedFlushTellsHowManyMessagesAreNotOnTheDisk)
{
    const QString folder = env.MakeFolder(u"flushfail"_s);
    const platform::FileFaultHook previous = platform::SetFileFaultHook([&](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Flush && path.endsWith(u"data.bin"_s);
    });
    const bool imported = Import(SmallMailbox(2) + MailboxMessageWithAttachment(), folder);
    platform::SetFileFaultHook(previous);
    EXPECT_FALSE(imported);
    ASSERT_EQ(env.boxes.texts().size(), 1);
    EXPECT_TRUE(env.boxes.texts()[0].startsWith(u"3 通"_s)) << env.boxes.texts()[0].toStdString();
}

TEST_F(MailboxImportTest, NulsAreBlankedInTheFirstKilobyteOrTheWholeMessage)
{
    QByteArray mbox = "From a\nSubject: n\n\nA";
    mbox += '\0';
    mbox += QByteArray(1100, 'z') + '\0' + "B\n";
    const QString head = u"A z"_s.replace(u'z', QString(1100, u'z'));
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        const QString folder = env.MakeFolder(whole ? u"nulWhole"_s : u"nulHead"_s);
        ASSERT_TRUE(Import(mbox, folder, kImportUnixMailbox, QString(), whole));
        const QString body = StoredBodies(folder).value(0);
        ASSERT_EQ(body.size(), head.size() + 2);
        EXPECT_TRUE(body.startsWith(head));
        EXPECT_EQ(body.at(head.size()), whole ? u' ' : QChar(u'\0'));
    }
}

TEST_F(MailboxImportTest, EmptyOrMissingFileIsRefusedWithoutStoring)
{
    const QString folder = env.MakeFolder(u"none"_s);
    EXPECT_FALSE(Import(QByteArray(), folder));
    EXPECT_FALSE(TheMailManager().ImportMessageFiles(env.dir.filePath(u"missing"_s), kImportUnixMailbox, QString(),
                                                     folder, false));
    EXPECT_FALSE(Import(SmallMailbox(1), QString()));  // no folder given and no import folder
    EXPECT_EQ(TheMailManager().CountFolderMessages(folder, nullptr), 0);
    EXPECT_TRUE(env.boxes.texts().isEmpty());
}

// Files cut at a separator: the program's own receive logs (UTF-16, the end line between
// messages) and byte files with a separator of the user's.
TEST_F(MailboxImportTest, SeparatorFilesAreCutAtTheSeparator)
{
    const QString log = u"Subject: w1\r\n\r\nこんにちは\r\n.\r\nSubject: w2\n\nsecond\r\n.\r\n"_s;
    QByteArray wide("\xff\xfe");
    wide.append(reinterpret_cast<const char*>(log.utf16()), log.size() * 2);
    const QString wideFolder = env.MakeFolder(u"wide"_s);
    EXPECT_TRUE(Import(wide, wideFolder, kImportWideText, kReceiveLogSeparator.toString()));
    EXPECT_EQ(StoredSubjects(wideFolder), (QStringList{u"w1"_s, u"w2"_s}));
    EXPECT_EQ(StoredBodies(wideFolder), (QStringList{u"こんにちは"_s, u"second"_s}));

    // Characters of the separator at a message's end go with it.
    const QString byteFolder = env.MakeFolder(u"bytes"_s);
    EXPECT_TRUE(Import("Subject: b1\r\n\r\none\r\n=====\r\nSubject: b2\r\n\r\ntwo\r\n", byteFolder, 3, u"====="_s));
    EXPECT_EQ(StoredSubjects(byteFolder), (QStringList{u"b1"_s, u"b2"_s}));
}

// Python's mailbox module writes the corpus; every message comes back once, in order, as
// Python's own reader sees it, apart from the ">From " lines that its quoting makes ambiguous.
TEST_F(MailboxImportTest, PythonWrittenMailboxImportsAsPythonReadsIt)
{
    QString error;
    ASSERT_TRUE(corpus::Write(env.dir.path(), 0, &error)) << error.toStdString();
    const QString folder = env.MakeFolder(u"python"_s);
    ASSERT_TRUE(TheMailManager().ImportMessageFiles(env.dir.filePath(u"python.mbox"_s), kImportUnixMailbox, QString(),
                                                    folder, false));
    corpus::ExpectFolderHolds(folder, corpus::Expected(env.dir.path()), true);
}

}  // namespace
