// A purge, a part-by-part compaction or the rewrite of one message killed between its renames
// leaves backups and new files beside the folder's files; the next read of the folder puts them
// right, so that each message reads once and whole. And a compaction that the disk refuses stops
// with its message and the ".mbx" as it was.

#include "reg_list_reload_fixture.h"
#include "reg_list_test_access.h"

#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/folder_file_swap.h"

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray LeftoverBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class FolderLeftoversTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        folder = Folder(u"受信"_s);
        mailbox = GetMailboxPath(folder);
        index = GetIndexPath(folder);
    }
    // Old and new contents of the three files, each named for what it is.
    void Put(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(WriteBytes(path, bytes)); }
    QString folder, mailbox, index;
};

TEST_F(FolderLeftoversTest, EachInterruptedStateReadsAsOneWholeVersion)
{
    // Which files exist after the kill, as suffix -> contents; and which version must remain.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files;  // ".mbx", ".hdx", ".ctx" and a suffix
        QByteArray mailboxAfter, indexAfter, statusAfter;
    } cases[] = {
        {"purge: new files written, none placed",
         {{u".mbx"_s, "old-m"},
          {u".hdx"_s, "old-h"},
          {u".ctx"_s, "old-c"},
          {u".mbx_new"_s, "new-m"},
          {u".hdx_new"_s, "new-h"},
          {u".ctx_new"_s, "new-c"}},
         "old-m",
         "old-h",
         "old-c"},
        {"purge: old files moved aside, none placed",
         {{u".mbx_bak"_s, "old-m"},
          {u".hdx_bak"_s, "old-h"},
          {u".ctx"_s, "old-c"},
          {u".mbx_new"_s, "new-m"},
          {u".hdx_new"_s, "new-h"},
          {u".ctx_new"_s, "new-c"}},
         "old-m",
         "old-h",
         "old-c"},
        {"purge: the new .mbx placed, the index not",
         {{u".mbx"_s, "new-m"},
          {u".mbx_bak"_s, "old-m"},
          {u".hdx_bak"_s, "old-h"},
          {u".ctx_bak"_s, "old-c"},
          {u".hdx_new"_s, "new-h"},
          {u".ctx_new"_s, "new-c"}},
         "old-m",
         "old-h",
         "old-c"},
        {"purge: every new file placed, the backups still there",
         {{u".mbx"_s, "new-m"},
          {u".hdx"_s, "new-h"},
          {u".ctx"_s, "new-c"},
          {u".mbx_bak"_s, "old-m"},
          {u".hdx_bak"_s, "old-h"},
          {u".ctx_bak"_s, "old-c"}},
         "new-m",
         "new-h",
         "new-c"},
        {"rewrite: the new .mbx placed, the new index waiting",
         {{u".mbx"_s, "new-m"},
          {u".mbx_old"_s, "old-m"},
          {u".hdx_old"_s, "old-h"},
          {u".hdx_edit"_s, "new-h"},
          {u".ctx"_s, "c"}},
         "old-m",
         "old-h",
         "c"},
        {"compaction: the .mbx moved aside, the work file not yet renamed",
         {{u".mbx_tmp"_s, "old-m"}, {u".hdx"_s, "h"}, {u".ctx"_s, "c"}},
         "old-m",
         "h",
         "c"},
        {"compaction: the new .mbx placed, its backup left",
         {{u".mbx"_s, "new-m"}, {u".mbx_tmp"_s, "old-m"}, {u".hdx"_s, "h"}, {u".ctx"_s, "c"}},
         "new-m",
         "h",
         "c"},
    };
    // ".mbx_new" names the mailbox's staged file, wherever the folder keeps its companions.
    const auto pathOf = [this](const QString& name) {
        const QString file = name.startsWith(u".mbx"_s) ? mailbox : name.startsWith(u".hdx"_s) ? index : folder;
        return file + name.mid(4);
    };
    for (const auto& c : cases) {
        for (const QString& kind : {u".mbx"_s, u".hdx"_s, u".ctx"_s}) {
            for (const QString& extra : {QString(), u"_new"_s, u"_bak"_s, u"_old"_s, u"_edit"_s, u"_tmp"_s})
                QFile::remove(pathOf(kind + extra));
        }
        for (const auto& [name, bytes] : c.files)
            Put(pathOf(name), bytes);
        CRegList::ResolveFolderLeftovers(folder);
        EXPECT_EQ(LeftoverBytes(mailbox), c.mailboxAfter) << c.name;
        EXPECT_EQ(LeftoverBytes(index), c.indexAfter) << c.name;
        EXPECT_EQ(LeftoverBytes(folder), c.statusAfter) << c.name;
        QStringList left;
        for (const QString& dir : {QFileInfo(folder).absolutePath(), QFileInfo(mailbox).absolutePath()})
            left += QDir(dir).entryList({u"*_new"_s, u"*_bak"_s, u"*_old"_s, u"*_edit"_s, u"*_tmp"_s});
        EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(u' ').toStdString();
    }
}

// The soft file-size limit lowered for the scope (a write past it fails instead of killing the
// process), put back on every exit path.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(FolderLeftoversTest, ACompactionTheDiskRefusesShowsItsMessageAndChangesNothing)
{
    DataFolders.workFolder = QFileInfo(folder).absolutePath() + u"/Work/"_s;
    QDir().mkpath(DataFolders.workFolder);
    // Eight messages of 512 KiB; every other one deleted.
    QString mailboxText, indexText, statusText;
    for (int i = 0; i < 8; ++i) {
        const QString text = u"Subject: 大きな "_s + QString::number(i) + u"\r\n\r\n"_s
                             + QString(256 * 1024 - 20, QChar(u'a' + i)) + u"\r\n.\r\n"_s;
        indexText += QString::number(mailboxText.size() * 2) + u"\r\n"_s + QString::number(text.size() * 2)
                     + u"\r\na@example.jp\r\nb@example.jp\r\n件名\r\n1700000000\r\n00\r\n<m"_s + QString::number(i)
                     + u"@example.jp>\x01\x01\r\n"_s;
        statusText += (i % 2 == 0 ? u"11000\r\n"_s : u"01000\r\n"_s);
        mailboxText += text;
    }
    Put(folder, Utf16(statusText));
    Put(index, Utf16(indexText));
    Put(mailbox, Utf16(mailboxText));
    const QByteArray before = LeftoverBytes(mailbox);
    ASSERT_EQ(RegListTestAccess::Show(*list, folder), 8);
    std::vector<qint64> offsets;
    {
        const FileSizeLimit limit(1024 * 1024);
        EXPECT_FALSE(list->CompactMailboxByParts(folder, list->Items(), 8, &offsets));
    }
    ASSERT_EQ(modal.count(), 1);
    EXPECT_TRUE(modal.texts()[0].startsWith(StringTableText(CompactionFailedStringId).section(u'%', 0, 0)))
        << modal.texts()[0].toStdString();
    EXPECT_EQ(LeftoverBytes(mailbox), before);
    EXPECT_TRUE(QDir(DataFolders.workFolder).isEmpty());

    // With room, the kept messages follow each other, byte for byte.
    ASSERT_TRUE(list->CompactMailboxByParts(folder, list->Items(), 8, &offsets));
    QByteArray kept;
    for (int i = 0; i < 8; i += 2)
        kept += before.mid(list->Items()[i].offset, list->Items()[i].length);
    EXPECT_EQ(LeftoverBytes(mailbox), kept);
    EXPECT_EQ(offsets[2], qint64(list->Items()[0].length));
    EXPECT_EQ(offsets[1], -1);
}

}  // namespace
