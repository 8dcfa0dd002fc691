#pragma once
// A message list over folders of a throw-away data folder, beside a frame whose status bar gets
// the list's counters. Folder files are written here byte by byte (UTF-16LE, CRLF), not by the
// code under test; records for the list cache are made here too.

#include "foundation/account_paths.h"
#include "foundation/busy_state.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "mail/list_cache.h"
#include "shell/main_frame.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "foundation/paths.h"
#include "views/list/list_neighbours.h"
#include "views/list/pry_manager.h"
#include "views/list/reg_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Each test file gets its own copy; the loading tests have helpers of the same names.
namespace {

// A tree that records its unread marks; everything else as the defaults.
class FixedFolderProperties : public ListNeighbours {
public:
    QStringList treeMarks;
    bool TreeExists() const override { return true; }
    void UpdateUnreadMark(const QString& folder) override { treeMarks.append(folder); }
};

// The folder's display properties, as its ".pry" file holds them for the list to read.
inline void WriteFolderProperties(const QString& folder, const ListFolderProperties& properties)
{
    FolderDisplayProps record;
    record.ShowRecipient = quint32(properties.showRecipient);
    record.BaseOrder = quint32(properties.baseOrder);
    record.SortKey = quint32(properties.sortKey);
    record.Flags = quint32(properties.flags);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetDisplayPropPath(folder)).path()));
    ASSERT_EQ(CPryManeger().Save(folder, &record), 1);
}

// One message as the folder files hold it.
struct TestMessage {
    QString id;
    QString subject;
    bool read = false;
    int mark = 0;
    quint32 offset = 0;
};

inline QString StatusLine(const TestMessage& m)
{
    return u"1"_s + (m.read ? u'1' : u'0') + u'0' + QString::number(m.mark) + u"0\r\n"_s;
}

inline QString IndexRecord(const TestMessage& m)
{
    return QString::number(m.offset) + u"\r\n100\r\nfrom@example.jp\r\nto@example.jp\r\n"_s + m.subject
           + u"\r\n1700000000\r\n00\r\n"_s + m.id + u'\x01' + u'\x01' + u"\r\n"_s;
}

inline QString StatusText(const std::vector<TestMessage>& messages)
{
    QString text;
    for (const TestMessage& m : messages)
        text += StatusLine(m);
    return text;
}

inline QString IndexText(const std::vector<TestMessage>& messages)
{
    QString text;
    for (const TestMessage& m : messages)
        text += IndexRecord(m);
    return text;
}

// n messages with ids "<m<i>@example.jp>" and subjects "件名<i>".
inline std::vector<TestMessage> Messages(int n, int first = 0)
{
    std::vector<TestMessage> messages;
    for (int i = first; i < first + n; ++i)
        messages.push_back({u"<m%1@example.jp>"_s.arg(i), u"件名%1"_s.arg(i), false, 0, quint32(i) * 100});
    return messages;
}

// The same as list records, for the list cache.
inline std::vector<MessageListRecord> Records(const std::vector<TestMessage>& messages)
{
    std::vector<MessageListRecord> records;
    for (const TestMessage& m : messages) {
        MessageListRecord r;
        r.valid = 1;
        r.offset = m.offset;
        r.length = 100;
        r.subject = m.subject;
        r.messageId = m.id;
        r.read = m.read ? 1 : 0;
        r.mark = quint8(m.mark);
        records.push_back(r);
    }
    return records;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QString ReadUtf16Le(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFolders.accountFolder = dir_.path() + u"/Account/"_s;
        QDir().mkpath(DataFolders.accountFolder + u"Account1/受信"_s);
        previousNeighbours_ = SetListNeighbours(&neighbours);
        frame = std::make_unique<CMainFrame>();
        ASSERT_EQ(frame->OnCreate(), 0);
        list = std::make_unique<CRegList>();
    }
    void TearDown() override
    {
        list.reset();
        frame.reset();
        SetListNeighbours(previousNeighbours_);
    }

    // "<account 1>/<name>.ctx"
    QString Folder(const QString& name) const { return DataFolders.accountFolder + u"Account1/"_s + name + u".ctx"_s; }

    static void WriteFolder(const QString& folder, const QString& status, const QString& index)
    {
        ASSERT_TRUE(WriteBytes(folder, Utf16(status)));
        ASSERT_TRUE(WriteBytes(GetIndexPath(folder), Utf16(index)));
    }
    static void WriteFolder(const QString& folder, const std::vector<TestMessage>& messages)
    {
        WriteFolder(folder, StatusText(messages), IndexText(messages));
    }
    // Puts the records in the list cache under the folder.
    void Cache(const QString& folder, const std::vector<TestMessage>& messages)
    {
        const std::vector<MessageListRecord> records = Records(messages);
        ASSERT_NE(list->ListCache(), nullptr);
        list->ListCache()->Put(folder, int(records.size()), records, 0, {});
        ASSERT_EQ(list->ListCache()->GetCachedItemCount(folder), int(records.size()));
    }
    QString Pane(int id) const { return frame->PaneText(id); }
    QString RowSubject(int row) const
    {
        const int item = list->RowToItem(row);
        return item >= 0 ? list->Items()[item].subject : QString();
    }

    // Declared first: put back last, after the list and frame are gone.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> activeAccount_{ActiveAccountIndex, 0};
    const ScopedSetting<int> delta_{MlDeltaCount, 2000};
    const ScopedSetting<int> cacheCount_{ListCacheCount, 200000};
    const ScopedSetting<int> leastCache_{LeastCacheCount, 1};
    const ScopedSetting<int> newItemOnTop_{NewItemOnTop, 1};
    const ScopedSetting<int> threadViewing_{ThreadViewing, 0};
    const ScopedSetting<int> saveSort_{SaveListSortType, 1};
    const ScopedSetting<int> warningPercent_{WarningPercentForFolder, 20};
    const ScopedSetting<int> markCount_{DispMarkCount, 1};
    const ScopedSetting<int> englishTitles_{EngHeaderName, 0};
    const ScopedSetting<int> moreErrors_{MoreErrorInfo, 0};
    const ScopedSetting<int> quickReader_{EnQuickHdxGet, 1};
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch, 0};
    const ScopedSetting<std::atomic<int>> communicating_{CommunicatingFlag, 0};
    const ScopedSetting<int> threadFlag_{ThreadViewFlag};
    const ScopedSetting<int> topFlag_{NewItemOnTopFlag};
    const ScopedSetting<int> sortKey_{CurrentSortKey};
    QTemporaryDir dir_;
    ModalRecorder modal;
    FixedFolderProperties neighbours;
    ListNeighbours* previousNeighbours_ = nullptr;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CRegList> list;
};

}  // namespace
