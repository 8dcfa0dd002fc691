// Start-up from the folder-list cache: a close leaves "korvi.fst" listing every folder with its
// icon class; the next start reads it, deletes it at once and shows the same tree. A run that ends
// without closing its tree (a kill) leaves no cache behind, and the start after it lists the disk.
// A folder made while the program was away tells the two apart: the cache does not know it.
#include "journey.h"

#include "views/tree/folder_list_cache.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

class FolderListCacheStart : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteDemoAccountWithInbox([this](const QString& inbox) {
            account = QFileInfo(inbox).absolutePath() + u'/';
            accounts = QFileInfo(account.chopped(1)).absolutePath() + u'/';
            ASSERT_TRUE(QDir().mkpath(account + u"仕事"_s));
            QStringList names = {u"仕事.ctx"_s, u"仕事/案件.ctx"_s};
            // Enough folders for a cache the next start trusts (1024 characters or more).
            for (int i = 1; i <= 60; ++i)
                names << u"整理%1.ctx"_s.arg(i, 2, 10, QChar(u'0'));
            for (const QString& name : names)
                ASSERT_TRUE(QFile(account + name).open(QIODevice::WriteOnly));
        });
        // Listings as well as icon classes come from the cache.
        WriteProfile(u"Mailer"_s, u"ListUpFromFst"_s, u"1"_s);
    }

    // The tree's labels with the work folder opened, so that its sub-folder is listed too.
    QStringList Tree()
    {
        EXPECT_TRUE(user.ExpandFolder(u"仕事"_s));
        return user.FolderLabels();
    }

    QString CacheFile() const { return accounts + u"korvi.fst"_s; }

    QString account;
    QString accounts;
};

TEST_F(FolderListCacheStart, ACloseWritesTheCacheTheNextStartReadsItAndAKillLeavesTheDisk)
{
    StartProgram();
    const QStringList first = Tree();
    ASSERT_TRUE(first.join(u'\n').contains(u"案件"_s)) << first.join(u'\n').toStdString();
    CloseProgram();

    // Every folder of the tree with its icon class, in UTF-16LE lines.
    QFile cache(CacheFile());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly)) << "no cache after the close";
    const QByteArray bytes = cache.readAll();
    cache.close();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const QRegularExpression line(u"^Account1/[^\t\r\n]+\\.ctx\t[0-3]$"_s);
    const QStringList lines = text.split(u"\r\n"_s);
    ASSERT_TRUE(text.endsWith(u"\r\n"_s));
    for (const QString& entry : lines.mid(0, lines.size() - 1))
        EXPECT_TRUE(line.match(entry).hasMatch()) << entry.toStdString();
    for (const QString& folder : {u"受信"_s, u"送信"_s, u"ごみ箱"_s, u"仕事"_s, u"仕事/案件"_s})
        EXPECT_TRUE(text.contains(u"Account1/"_s + folder + u".ctx\t"_s)) << folder.toStdString();

    // The next start reads it and deletes it at once: a kill from now on leaves no cache. A
    // folder made while the program was away is not in the cache, so the tree does not list it.
    ASSERT_TRUE(QFile(account + u"後から.ctx"_s).open(QIODevice::WriteOnly));
    StartProgram();
    EXPECT_FALSE(QFile::exists(CacheFile()));
    EXPECT_EQ(Tree(), first);
    user.Screenshot(u"folder_tree_from_cache"_s);
    CloseProgram();
    ASSERT_TRUE(QFile::exists(CacheFile()));

    // What a killed run leaves: no cache. The disk is listed, with the folder made meanwhile.
    ASSERT_TRUE(QFile::remove(CacheFile()));
    StartProgram();
    QStringList third = Tree();
    EXPECT_EQ(third.removeIf([](const QString& label) { return label.trimmed() == u"後から"_s; }), 1)
        << third.join(u'\n').toStdString();
    EXPECT_EQ(third, first);
    CloseProgram();
}

}  // namespace
