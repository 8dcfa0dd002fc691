// Received-source files named by a header, temporary attachment files, the thread index, the
// number list and the read-ahead cache of the search. A name taken from a message never makes
// the program read or delete a file outside its own folder.

#include "mail/message_sources.h"

#include "folder_test_support.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"
#include "mail/message_list_records.h"
#include "mail/query_cache.h"
#include "mail/temp_files.h"
#include "mail/thread_index.h"
#include "support/mailbox_corpus.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A data folder with its Source and Attachment folders, and a file beside them that no message
// may reach.
class DataFolderTest : public ::testing::Test {
protected:
    // The setting members are constructed before this runs, so source_ and attachments_ take the
    // global folder paths before they are replaced here. Every path lies below root, which keeps
    // the tests away from real mail data.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The closing slash is part of the value: Source() and Attachment() append a name by plain
        // concatenation, and without it they would name files beside the folder instead of in it.
        DataFolders.sourceFolder = root.filePath(u"data/Source/"_s);
        DataFolders.attachmentFolder = root.filePath(u"data/Attachment/"_s);
        QDir().mkpath(DataFolders.sourceFolder);
        QDir().mkpath(DataFolders.attachmentFolder);
        victim = root.filePath(u"victim.txt"_s);
        WriteAll(victim, "the user's own file");
    }
    QString Source(const QString& name) const { return DataFolders.sourceFolder + name; }
    QString Attachment(const QString& name) const { return DataFolders.attachmentFolder + name; }
    // The value goes into the header unescaped, so spaces, NULs and path separators reach the
    // parser as a sender could have written them. The body must end in a line break, or the
    // closing dot would not stand on a line of its own.
    static QString WithSourceField(const QString& value, const QString& body = u"body\r\n"_s)
    {
        return u"From: a@example.jp\r\nSubject: s\r\nX-Korvi-Source: "_s + value + u"\r\n\r\n"_s + body + u".\r\n"_s;
    }

    // Declared first and so destroyed last: the folder still exists while the members below are
    // torn down.
    QTemporaryDir root;
    QString victim;
    const ScopedSetting<QString> source_{DataFolders.sourceFolder};
    const ScopedSetting<QString> attachments_{DataFolders.attachmentFolder};
    // Deletion is switched on for the whole fixture, so a file that survives was refused for its
    // name or range. DeletionRulesOfLengthRangeAndSetting overrides this for each case.
    const ScopedSetting<int> deleteSources_{DeleteMSFilesAtCompaction, 1};
    const ScopedSetting<int> maxReceive_{MaxReceiveMailLen, 44040192};
};

using MessageSources = DataFolderTest;

// Each way a header could name a file outside the Source folder: nothing is read, nothing
// outside is deleted, by either deleter.
TEST_F(MessageSources, HostileFieldValuesReachNothingOutside)
{
    // A name the deleters would accept from a header, at 26 characters. One case repeats it in a
    // body line, so its survival shows that body text is not taken for a field.
    const QString kept = u"20261215_101010_abcdef.txt"_s;
    WriteAll(Source(kept), "a kept source");
    // Both links have names inside Source but targets outside it, so comparing path text alone
    // would let them through. The assertions matter: without the links, their cases would pass for
    // want of a file.
    ASSERT_TRUE(QFile::link(victim, Source(u"leads-out-link.txt"_s)));
    QDir().mkpath(Source(u"sub"_s));
    ASSERT_TRUE(QFile::link(root.path(), Source(u"sub/outside-dir"_s)));

    struct Case {
        const char* name;
        QString message;
    };
    // This gives ../../victim.txt: one level from Source to data, one from data to root. At 16
    // characters it is above the minimum of ten, so its length is not what gets it refused.
    const QString relativeUp = QDir(DataFolders.sourceFolder).relativeFilePath(victim);
    // The lengths are chosen with care. The NUL case has ten characters before the NUL, enough to
    // count as a name if the value were cut there. The over-long one has 300 characters before the
    // climb begins, past the limit of 200. The folder itself is spelled with eleven characters,
    // because a single dot would already fail the minimum.
    const Case cases[] = {
        {"parent levels", WithSourceField(relativeUp)},
        {"parent levels behind a folder", WithSourceField(u"sub/../"_s + relativeUp)},
        {"backslash levels", WithSourceField(QString(relativeUp).replace(u'/', u'\\'))},
        {"absolute path", WithSourceField(victim)},
        {"a link leading out", WithSourceField(u"leads-out-link.txt"_s)},
        {"a linked folder leading out", WithSourceField(u"sub/outside-dir/victim.txt"_s)},
        {"a NUL before parent levels", WithSourceField(u"abcdefghij"_s + QChar(0) + u"/"_s + relativeUp)},
        {"an over-long name", WithSourceField(u"a/"_s.repeated(150) + relativeUp)},
        {"the field in the body", u"From: a@example.jp\r\nSubject: s\r\n\r\nX-Korvi-Source: "_s + relativeUp
                                      + u"\r\nX-Korvi-Source: "_s + kept + u"\r\n.\r\n"_s},
        {"the folder itself", WithSourceField(u"./././././."_s)},
    };
    CMailManeger& manager = TheMailManager();
    const QString mailbox = root.filePath(u"one.mbx"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(manager.ReadSourceText(c.message).isEmpty());
        // This deleter takes its offset and length in characters of the text, the one below in
        // bytes of the mailbox file. Mailboxes are UTF-16, hence the factor of two there.
        DeleteSourceFileOfText(0, c.message.size(), c.message);
        WriteAll(mailbox, Utf16Le(c.message));
        manager.DeleteSourceFileOfMessage(mailbox, 0, c.message.size() * 2);
        EXPECT_EQ(ReadAll(victim), "the user's own file");
        EXPECT_TRUE(QFileInfo::exists(Source(kept)));
        // exists() would follow the link and report on the victim; isSymLink() shows that the link
        // itself was left in place.
        EXPECT_TRUE(QFileInfo(Source(u"leads-out-link.txt"_s)).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(DataFolders.sourceFolder));
    }
}

TEST_F(MessageSources, KeptSourceIsReadAndDeletedWithItsEmptyFolder)
{
    CMailManeger& manager = TheMailManager();
    // The byte 0xE9 has to come back as the single character U+00E9, since the expected text maps
    // each byte to one character.
    const QByteArray bytes("From: x\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\ncaf\xe9\r\n");
    WriteAll(Source(u"20261215_101010_abcdef.txt"_s), bytes);
    // The spaces around the name have to be trimmed by GetSourceFieldValue, otherwise no file of
    // that name would be found.
    const QString message = WithSourceField(u" 20261215_101010_abcdef.txt "_s);
    EXPECT_EQ(manager.GetSourceFieldValue(message), u"20261215_101010_abcdef.txt"_s);
    EXPECT_EQ(manager.ReadSourceText(message), QString::fromLatin1(bytes));

    // From a message file, the message found at its offset.
    const QString padding = WithSourceField(u"other_name_0000.txt"_s);
    const QString mailbox = root.filePath(u"two.mbx"_s);
    WriteAll(mailbox, Utf16Le(padding + message));
    // The first message names a file that does not exist. Had the offset been ignored, the field
    // of that message would have been used and the kept source would still be there.
    manager.DeleteSourceFileOfMessage(mailbox, padding.size() * 2, message.size() * 2);
    EXPECT_FALSE(QFileInfo::exists(Source(u"20261215_101010_abcdef.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(DataFolders.sourceFolder)) << "the Source folder itself stays";

    // A file in a folder of its own: the folder goes when it is left empty.
    QDir().mkpath(Source(u"2026/12"_s));
    // Only the folder that held the file is removed. Its parent 2026 is empty afterwards too and
    // still stays, so the clean-up goes up one level and no further.
    WriteAll(Source(u"2026/12/one-source.txt"_s), "x");
    const QString nested = WithSourceField(u"2026/12/one-source.txt"_s);
    DeleteSourceFileOfText(0, nested.size(), nested);
    EXPECT_FALSE(QFileInfo::exists(Source(u"2026/12"_s)));
    EXPECT_TRUE(QFileInfo::exists(Source(u"2026"_s)));
}

TEST_F(MessageSources, DeletionRulesOfLengthRangeAndSetting)
{
    struct Case {
        const char* name;
        QString fileName;
        qsizetype offset, length;  // -1: the whole message
        int setting;
        bool deleted;
    };
    // The accepted names run from 10 to 200 characters, extension included: abcdef.txt is 6 + 4 =
    // 10, and 196 + 4 = 200 is the last that passes. A range reaching past the text is refused,
    // not shortened to fit. In the last case the field begins at character 32, after lines of 20
    // and 12 characters, so a length of 30 ends before it.
    const Case cases[] = {
        {"ten characters", u"abcdef.txt"_s, 0, -1, 1, true},
        {"nine characters", u"abcde.txt"_s, 0, -1, 1, false},
        {"two hundred characters", u"x"_s.repeated(196) + u".txt"_s, 0, -1, 1, true},
        {"two hundred and one characters", u"x"_s.repeated(197) + u".txt"_s, 0, -1, 1, false},
        {"deletion switched off", u"abcdef.txt"_s, 0, -1, 0, false},
        {"a range beyond the text", u"abcdef.txt"_s, 0, 100000, 1, false},
        {"a negative offset", u"abcdef.txt"_s, -1, -1, 1, false},
        {"a message too short for the field", u"abcdef.txt"_s, 0, 30, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> setting{DeleteMSFilesAtCompaction, c.setting};
        WriteAll(Source(c.fileName), "x");
        const QString message = WithSourceField(c.fileName);
        // The message grows with the file name, so a whole-message length can only be worked out
        // here; the table marks it with -1.
        DeleteSourceFileOfText(c.offset, c.length < 0 ? message.size() : c.length, message);
        EXPECT_EQ(!QFileInfo::exists(Source(c.fileName)), c.deleted);
        // Several cases share abcdef.txt, and a file kept by one of them must not be carried into
        // the next.
        QFile::remove(Source(c.fileName));
    }
}

// A sender's own "X-Korvi-Source: " field is renamed when the message is stored, so it can name
// no kept source, not even one of another message.
TEST_F(MessageSources, SendersOwnSourceFieldNamesNothing)
{
    corpus::ImportEnvironment env;
    const QString folder = env.MakeFolder(u"受信"_s);
    const QString other = u"20261215_101010_other0.txt"_s;
    // The file has to exist under the very name the sender gives, or the final check could not
    // tell a refusal from a missing file.
    WriteAll(Source(other), "another message's source");
    CMailManeger& manager = TheMailManager();
    ASSERT_TRUE(manager.StoreReceivedMessage(nullptr, WithSourceField(other).toLatin1(), folder, 0, nullptr, nullptr,
                                             true, false));
    const QString stored = manager.ReadMessageText(folder, 0, manager.ReadFolderIndex(folder));
    // The name is still somewhere in the stored text, so the empty results below come from the
    // renamed field and not from a lost value.
    ASSERT_TRUE(stored.contains(other));
    EXPECT_TRUE(manager.GetSourceFieldValue(stored).isEmpty());
    EXPECT_TRUE(manager.ReadSourceText(stored).isEmpty());
    DeleteSourceFileOfText(0, stored.size(), stored);
    // Offset 0 with the file's size in bytes covers everything in the mailbox, so the second
    // deleter gets the same chance to find the field.
    manager.DeleteSourceFileOfMessage(GetMailboxPath(folder), 0, QFileInfo(GetMailboxPath(folder)).size());
    EXPECT_TRUE(QFileInfo::exists(Source(other)));
}

using TempFiles = DataFolderTest;

// Kept at namespace scope so that the lambda given to InstallComposerFolderOpenTest can read it
// without a capture. The test has to set it back to false before it expects any deletion.
bool composerOpen = false;

TEST_F(TempFiles, OnlyFilesInsideTheAttachmentFolderAreDeleted)
{
    QDir().mkpath(Attachment(u"20261215_101010_tmp001"_s));
    const QString first = Attachment(u"20261215_101010_tmp001/a.txt"_s);
    const QString sig = Attachment(u"20261215_101010_tmp001/b.sig"_s);
    // This name is never listed for deletion. It goes together with b.sig, so listing the
    // signature file is enough to remove both.
    const QString sigText = Attachment(u"20261215_101010_tmp001/b_$org$_.txt"_s);
    const QString link = Attachment(u"20261215_101010_tmp001/link.txt"_s);
    const QString after = Attachment(u"20261215_101010_tmp001/after.txt"_s);
    for (const QString& path : {first, sig, sigText, after})
        WriteAll(path, "x");
    // The link lies inside the folder but points at the victim. It must be neither followed nor
    // removed, and while it is there the folder is not empty.
    ASSERT_TRUE(QFile::link(victim, link));

    // Refused paths inside are skipped; a path outside stops the deletion and keeps the folder.
    DeleteTempFiles({first, sig, Attachment(u"20261215_101010_tmp001/../../../victim.txt"_s), link, victim, after});
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(sig));
    EXPECT_FALSE(QFileInfo::exists(sigText));
    // Nothing is wrong with this file, as its deletion further down shows. It survives because it
    // is listed behind the outside path, where processing has already stopped.
    EXPECT_TRUE(QFileInfo::exists(after));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(victim), "the user's own file");

    // Every path processed: the folder goes with its last file.
    QFile::remove(link);
    // Setting the list only records the paths; the files go when DeleteTempFileList runs or when
    // another list takes its place.
    SetTempFileList({after});
    EXPECT_TRUE(QFileInfo::exists(after));
    DeleteTempFileList();
    EXPECT_FALSE(QFileInfo::exists(Attachment(u"20261215_101010_tmp001"_s)));
    EXPECT_TRUE(QFileInfo::exists(DataFolders.attachmentFolder));

    // A list of files in the Attachment folder itself never removes that folder.
    WriteAll(Attachment(u"top.txt"_s), "x");
    DeleteTempFiles({Attachment(u"top.txt"_s)});
    EXPECT_TRUE(QFileInfo::exists(DataFolders.attachmentFolder));
}

TEST_F(TempFiles, NothingIsDeletedWhileAComposerHasTheFolderOpen)
{
    QDir().mkpath(Attachment(u"20261215_101010_tmp002"_s));
    const QString file = Attachment(u"20261215_101010_tmp002/a.txt"_s);
    WriteAll(file, "x");
    composerOpen = true;
    // The folder is passed with its closing slash, and the lambda relies on that: without the
    // slash endsWith would fail and the file would be deleted. The hook installed before is
    // returned and has to be put back at the end.
    const ComposerFolderOpenTest previous = InstallComposerFolderOpenTest(
        [](const QString& folder) { return composerOpen && folder.endsWith(u"20261215_101010_tmp002/"); });
    SetTempFileList({file});
    DeleteTempFileList();
    EXPECT_TRUE(QFileInfo::exists(file));
    composerOpen = false;
    // A new list deletes the files of the one before.
    SetTempFileList({file});
    // The file named here was never written. Replacing the list is by itself enough to delete the
    // file of the previous one.
    SetTempFileList({Attachment(u"20261215_101010_tmp002/other.txt"_s)});
    EXPECT_FALSE(QFileInfo::exists(file));
    // Clears the remaining list, so that no path of this test's folder is left for a later test to
    // act on.
    DeleteTempFileList();
    InstallComposerFolderOpenTest(previous);
}

TEST(ThreadIndex, LinesAreReadAndFilledUpToTheMinimum)
{
    TestFolder dir;
    // Starts at a value no read can give, so a call that forgot to set the count would be noticed.
    int count = -1;
    EXPECT_FALSE(ThreadIndexExists(dir.folder()));
    EXPECT_FALSE(ThreadIndexExists(QString()));
    // Without an index file the minimum of 5 is not applied: the list stays empty and is not
    // filled with blank lines.
    EXPECT_TRUE(ReadThreadIndex(dir.folder(), &count, 5).isEmpty());
    EXPECT_EQ(count, 0);

    const QString thx = GetThreadInfoPath(dir.folder());
    WriteAll(thx, Utf16Le(u"1 2\r\n\r\n3\r\n"));
    EXPECT_TRUE(ThreadIndexExists(dir.folder()));
    // The file holds three lines, the second of them empty, and the final line break starts no
    // fourth. Two empty entries fill the list up to the minimum of 5, while count still reports
    // the 3 lines that were read.
    EXPECT_EQ(ReadThreadIndex(dir.folder(), &count, 5), (QStringList{u"1 2"_s, u""_s, u"3"_s, u""_s, u""_s}));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ReadThreadIndex(dir.folder(), &count, 0).size(), 3);

    WriteAll(thx, QByteArray());
    // An empty file gives the same result as a missing one, again with no filling.
    EXPECT_TRUE(ReadThreadIndex(dir.folder(), &count, 5).isEmpty());
    EXPECT_EQ(count, 0);
}

TEST(NumberList, NumbersAreAddedOnceAsWholeNumbers)
{
    struct Case {
        const char* name;
        QString list;
        int number;
        QString result;
    };
    // Entries are separated by one space and compared as whole numbers. For 12, the list "112 5"
    // contains the digits but not the entry, so it becomes "112 5 12", while "5 12" stays as it
    // is. 99999 is the largest number accepted; from 100000 on the list is left unchanged.
    const Case cases[] = {
        {"an empty list", u""_s, 7, u"7"_s},
        {"the list is the number", u"7"_s, 7, u"7"_s},
        {"appended", u"3 5"_s, 7, u"3 5 7"_s},
        {"already first", u"12 5"_s, 12, u"12 5"_s},
        {"already last", u"5 12"_s, 12, u"5 12"_s},
        {"inside a longer number", u"112 5"_s, 12, u"112 5 12"_s},
        {"at the end of a longer number", u"5 112"_s, 12, u"5 112 12"_s},
        {"at the start of a longer number", u"123"_s, 12, u"123 12"_s},
        {"five digits", u"1"_s, 99999, u"1 99999"_s},
        {"six digits are not added", u"1"_s, 100000, u"1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString list = c.list;
        AddNumberToList(list, c.number);
        EXPECT_EQ(list, c.result);
    }
}

// Messages of a folder, appended the way the store does it; their records for the list.
class QueryCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMailManeger& manager = TheMailManager();
        // The bodies have 200, 400 and 600 characters, so a read with the wrong offset or length
        // cannot match by chance. Message 1 gets a status starting with 0 and counts as read; the
        // other two are unread.
        for (int i = 0; i < 3; ++i)
            texts.append(u"Subject: m"_s + QString::number(i) + u"\r\nX-Korvi-MessageId: own"_s + QString::number(i)
                         + u"\r\n\r\n"_s + u"本文"_s.repeated(100 * (i + 1)) + u"\r\n.\r\n"_s);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(manager.AppendMessageToFolder(nullptr, dir.folder(), texts[i], QString(),
                                                    i == 1 ? u"00000\r\n"_s : u"10000\r\n"_s, 0),
                      i);
        // The caller sizes the vector and FillListRecords fills it, returning the number of
        // records. The offsets and lengths found here are what the later reads use.
        items.resize(3);
        ASSERT_EQ(FillListRecords(items, manager.ReadFolderIndex(dir.folder()), manager.ReadFolderStatus(dir.folder())),
                  3);
    }
    // The cache is shared by the whole process and a second load is refused while one is held, so
    // a cache left behind would make the next test's load fail.
    void TearDown() override { FreeQueryMailboxCache(); }
    // The record count is fixed at 3. Tests that append more messages have to call the manager
    // directly with their own count.
    QString Read(int n) { return TheMailManager().ReadMessageForQuery(dir.folder(), n, items.data(), 3); }
    // Overwrites the message's bytes in the file, so that a read that still gives the old text
    // came from the cache.
    void SpoilInFile(int n)
    {
        QFile file(dir.mailbox());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Offset and length are in bytes, not characters. Exactly the message's own bytes are
        // overwritten, so the file size and the offsets of its neighbours remain valid.
        ASSERT_TRUE(file.seek(items[n].offset));
        file.write(QByteArray(items[n].length, 'Z'));
    }

    TestFolder dir;
    QStringList texts;
    std::vector<MessageListRecord> items;
    const ScopedSetting<int> size_{QueryBufLenMb, 4};
};

TEST_F(QueryCacheTest, MessagesComeFromTheWindowOnceLoaded)
{
    ASSERT_TRUE(LoadQueryMailboxCache(dir.folder()));
    EXPECT_FALSE(LoadQueryMailboxCache(dir.folder())) << "one cache at a time";
    // Spoiled after the load: message 1 can match its original text below only if it comes from
    // memory.
    SpoilInFile(1);
    EXPECT_EQ(Read(0), texts[0]);
    EXPECT_EQ(Read(1), texts[1]);
    qsizetype length = 0;
    const char16_t* text = TheMailManager().GetQueryCacheText(dir.folder(), 2, items.data(), 3, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(QStringView(text, length), texts[2]);
    // Number 3 is one past the last of the three records and has to give null, not a read beyond
    // the array.
    EXPECT_EQ(TheMailManager().GetQueryCacheText(dir.folder(), 3, items.data(), 3, &length), nullptr);

    // Another folder is read from its own file, never from this folder's window.
    TestFolder other;
    const QString otherText = u"Subject: other\r\n\r\nx\r\n.\r\n"_s;
    ASSERT_EQ(TheMailManager().AppendMessageToFolder(nullptr, other.folder(), otherText, QString(), u"10000\r\n"_s, 0),
              0);
    // Both messages are the first in their mailbox, so the offset can be taken over and only the
    // length differs. If the folder were not compared, this offset would hit message 0 in the
    // loaded window.
    MessageListRecord otherItem = items[0];
    otherItem.length = quint32(otherText.size() * 2);
    EXPECT_EQ(TheMailManager().ReadMessageForQuery(other.folder(), 0, &otherItem, 1), otherText);

    FreeQueryMailboxCache();
    EXPECT_NE(Read(1), texts[1]) << "without the cache the file is read";
}

TEST_F(QueryCacheTest, WindowMovesToAMessageBeyondIt)
{
    const ScopedSetting<int> size{QueryBufLenMb, 1};
    // A message past the first MiB of the file.
    const QString far = u"Subject: far\r\n\r\n"_s + u"x"_s.repeated(300000) + u"\r\n.\r\n"_s;
    // Each far message takes 300,021 characters, or 600,042 bytes. The first ends within the first
    // MiB; the second begins there and ends beyond it, though it would fit into a window of its
    // own.
    CMailManeger& manager = TheMailManager();
    ASSERT_EQ(manager.AppendMessageToFolder(nullptr, dir.folder(), far, QString(), u"10000\r\n"_s, 0), 3);
    ASSERT_EQ(manager.AppendMessageToFolder(nullptr, dir.folder(), far, QString(), u"10000\r\n"_s, 0), 4);
    items.resize(5);
    ASSERT_EQ(FillListRecords(items, manager.ReadFolderIndex(dir.folder()), manager.ReadFolderStatus(dir.folder())), 5);
    ASSERT_GT(items[4].offset + items[4].length, 1048576u);
    ASSERT_TRUE(LoadQueryMailboxCache(dir.folder()));
    EXPECT_EQ(manager.ReadMessageForQuery(dir.folder(), 4, items.data(), 5), far);
    SpoilInFile(0);
    // Two 'Z' bytes, 0x5A each, read as one UTF-16 unit give U+5A5A. Seeing it means the bytes
    // were read after the spoiling; a window still holding the start of the file would have
    // returned the old text.
    EXPECT_TRUE(manager.ReadMessageForQuery(dir.folder(), 0, items.data(), 5).startsWith(u"\u5a5a"_s))
        << "the window moved back and read the file again";
}

TEST_F(QueryCacheTest, FileIsReadWhenTheCacheIsOffOrTheMessageTooLong)
{
    {
        // The inner block limits this to the first half, so the load further down uses the
        // fixture's window of 4 MiB again.
        const ScopedSetting<int> off{QueryBufLenMb, 0};
        EXPECT_FALSE(LoadQueryMailboxCache(dir.folder()));
        SpoilInFile(0);
        EXPECT_NE(Read(0), texts[0]);
    }
    // A message of 5 MiB does not fit the default window of 4 MiB.
    const QString huge = u"Subject: huge\r\n\r\n"_s + u"y"_s.repeated(5 * 524288) + u"\r\n.\r\n"_s;
    // A character takes two bytes in the file, so 524,288 of them make one MiB and five times as
    // many exceed the 4,194,304 bytes of the window.
    CMailManeger& manager = TheMailManager();
    ASSERT_EQ(manager.AppendMessageToFolder(nullptr, dir.folder(), huge, QString(), u"10000\r\n"_s, 0), 3);
    items.resize(4);
    ASSERT_EQ(FillListRecords(items, manager.ReadFolderIndex(dir.folder()), manager.ReadFolderStatus(dir.folder())), 4);
    ASSERT_TRUE(LoadQueryMailboxCache(dir.folder()));
    EXPECT_EQ(manager.ReadMessageForQuery(dir.folder(), 3, items.data(), 4), huge);
    qsizetype length = 0;
    // ReadMessageForQuery can fall back to the file, as above. This call hands out a pointer to
    // cached text, so for a message that does not fit it has nothing to give.
    EXPECT_EQ(manager.GetQueryCacheText(dir.folder(), 3, items.data(), 4, &length), nullptr);
    MessageListRecord empty = items[0];
    // A record of length zero gives an empty text, although its offset still points at a real
    // message.
    empty.length = 0;
    EXPECT_TRUE(manager.ReadMessageForQuery(dir.folder(), 0, &empty, 1).isEmpty());
}

TEST_F(QueryCacheTest, UnreadMessageWithOwnIdIsFound)
{
    CMailManeger& manager = TheMailManager();
    EXPECT_TRUE(manager.HasUnreadMessageWithOwnId(dir.folder(), u"own2"_s));
    EXPECT_TRUE(manager.HasUnreadMessageWithOwnId(dir.folder(), u"own"_s)) << "the value starts with the id";
    EXPECT_FALSE(manager.HasUnreadMessageWithOwnId(dir.folder(), u"own1"_s)) << "message 1 is read";
    EXPECT_FALSE(manager.HasUnreadMessageWithOwnId(dir.folder(), u"own3"_s));
    // Ids are matched as prefixes, and an empty id is a prefix of every value. It needs its own
    // refusal, or any unread message with the field would match.
    EXPECT_FALSE(manager.HasUnreadMessageWithOwnId(dir.folder(), QString()));
    // An index that does not reach the last message: nothing is believed.
    const QString index = manager.ReadFolderIndex(dir.folder());
    qsizetype cut = 0;
    for (int line = 0; line < 16; ++line)
        cut = index.indexOf(u"\r\n"_s, cut) + 2;
    // Only the index is shortened, to its first 16 lines; mailbox and status stay complete.
    // Message 0 is unread and does carry own0, so the refusal comes from the index alone.
    WriteAll(dir.index(), Utf16Le(QStringView(index).left(cut)));
    EXPECT_FALSE(manager.HasUnreadMessageWithOwnId(dir.folder(), u"own0"_s));
}

TEST(FirstPartText, FirstPartOrBody)
{
    CMailManeger& manager = TheMailManager();
    // The four bytes are 日本 in Shift_JIS, with no charset given for them. Both calls below have to
    // decode them, whether they stand in a part or in a plain body.
    const QByteArray multipart
        = "Content-Type: multipart/signed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
          "\x93\xfa\x96\x7b\r\n--b\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--b--\r\n";
    // With true, the first part comes with its own header. The line break before the next
    // delimiter belongs to that delimiter, so the text ends right after 日本.
    EXPECT_EQ(manager.GetFirstPartText(multipart, true), u"Content-Type: text/plain\r\n\r\n日本"_s);
    // With false, the header is left out and the body is returned up to its end, final line break
    // included.
    EXPECT_EQ(manager.GetFirstPartText("Subject: s\r\n\r\n\x93\xfa\x96\x7b\r\n", false), u"日本\r\n"_s);
    // This first part has no header lines, only the empty line and its text, and the result is
    // empty.
    EXPECT_TRUE(
        manager.GetFirstPartText("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n", true)
            .isEmpty());
}

}  // namespace
