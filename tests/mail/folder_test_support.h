#pragma once
// A mail folder in a temporary directory for one test, the byte form of expected texts, a fixed
// time zone, and a stand-in for the mail window's tree and list.

#include "foundation/paths.h"
#include "mail/folder_views.h"
#include "mail/mail_manager.h"
#include "support/scoped_time_zone.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

// A folder <tmp>/受信.ctx with its companion directory <tmp>/受信/.
class TestFolder {
public:
    TestFolder()
    {
        QDir().mkpath(dir_.path() + u"/受信"_s);
        folder_ = dir_.path() + u"/受信.ctx"_s;
    }
    const QString& folder() const { return folder_; }
    QString index() const { return dir_.path() + u"/受信/受信.hdx"_s; }
    QString mailbox() const { return dir_.path() + u"/受信/受信.mbx"_s; }
    QString info() const { return dir_.path() + u"/受信/受信.ifx"_s; }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString folder_;
};

// The eight lines of index record n of an index text.
inline QStringList IndexLines(const QString& indexText, int n)
{
    return indexText.split(u"\r\n"_s).mid(n * 8, 8);
}

// UTF-16 little-endian bytes, made here and not by the code under test.
inline QByteArray Utf16Le(QStringView text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The tree and list as the folder files see them; records what they were told.
class FakeFolderViews : public FolderViews {
public:
    FakeFolderViews() { previous_ = SetFolderViews(this); }
    ~FakeFolderViews() override { SetFolderViews(previous_); }

    bool TreeExists() const override { return treeExists; }
    bool ListExists() const override { return listExists; }
    QString ListFolderPath() const override { return listFolder; }
    bool IsOutboxOrDraftsPath(const QString& folder) const override { return folder == outboxFolder; }
    bool IsTrashFolderPath(const QString& folder) const override { return folder == trashFolder; }
    void UpdateFolderCountLabel(const QString& folder, int count) override
    {
        labels.append(folder + u'=' + QString::number(count));
    }
    void UpdateUnreadMark(const QString& folder) override { unreadMarks.append(folder); }
    void RefreshListItem(int n) override { refreshed.append(n); }
    void UpdateReplyMark(int kind, const QString& folder, int n, const QString& messageId) override
    {
        replyMarks.append(QString::number(kind) + u' ' + folder + u' ' + QString::number(n) + u' ' + messageId);
        if (!writeReplyMarks)
            return;
        // As the list does with a folder it holds no records of: the status file takes the mark.
        CMailManeger manager;
        if (!manager.MessageHasId(folder, n, messageId))
            return;
        QString status = manager.ReadFolderStatus(folder);
        manager.SetReplyKindChar(status, n, kind);
        manager.WriteFolderStatus(folder, status);
    }

    bool treeExists = true;
    bool listExists = true;
    QString listFolder;
    QString outboxFolder;
    QString trashFolder;
    QStringList labels;
    QStringList unreadMarks;
    QList<int> refreshed;
    QStringList replyMarks;
    // The marks handed over are written into the status files, as the list writes them.
    bool writeReplyMarks = true;

private:
    FolderViews* previous_ = nullptr;
};

// A tree of folders below an account folder; the parent of <dir>/<name>.ctx is <dir>.ctx, and
// the folders right in the account folder have none.
class PropertyTreeViews : public FakeFolderViews {
public:
    QString SelectedFolderPath() const override { return selected; }
    QString ParentFolderPath(const QString& folder) const override
    {
        const QString dir = RemoveTrailingBackslash(GetPathFolder(folder));
        return dir == RemoveTrailingBackslash(accountFolder) ? QString() : dir + QStringLiteral(".ctx");
    }

    QString accountFolder;
    QString selected;
};
