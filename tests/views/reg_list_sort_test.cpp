// Sorting the shown list as a user does: the column header clicked (ascending, descending, file
// order), the header's markers, the icon column's base orders, the sort commands, and the order
// remembered in the folder's ".pry" and applied when the folder is shown again.
#include "views/list/reg_list.h"

#include "addressbook/header_sort_arrow_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "support/beep_counter.h"
#include "support/scoped_setting.h"
#include "views/list/message_list_model.h"
#include "views/list/pry_manager.h"
#include "views/reg_list_reload_fixture.h"
#include "views/reg_list_test_access.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

namespace {

constexpr qint64 kBaseTime = 1704067200;

// Items in file order with these times (minutes) and subjects.
std::vector<MessageListRecord> Dated(const std::vector<int>& minutes)
{
    std::vector<MessageListRecord> records;
    for (size_t i = 0; i < minutes.size(); ++i) {
        MessageListRecord record;
        record.valid = 1;
        record.read = 1;
        record.time = kBaseTime + 60 * minutes[i];
        record.subject = u"件名%1"_s.arg(minutes[i]);
        record.from = u"someone@example.jp"_s;
        record.recipients = u"to@example.jp\x01\x01"_s;
        record.length = quint32(100 + i);
        records.push_back(record);
    }
    return records;
}

class RegListSort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(u"受信"_s);
        folder_ = dir_.filePath(u"受信.ctx"_s);
        list_.resize(900, 300);
        ASSERT_EQ(list_.OnCreate(), 0);
        list_.show();
    }

    void Fill(std::vector<MessageListRecord> records)
    {
        records_ = std::move(records);
        RegListTestAccess::SetItems(list_, records_);
        RegListTestAccess::SetFolder(list_, folder_);
    }

    // The rows' items, top to bottom.
    std::vector<int> RowItems() const
    {
        std::vector<int> items;
        for (int row = 0; row < list_.GetRowCount(); ++row)
            items.push_back(list_.RowToItem(row));
        return items;
    }

    void ClickHeader(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView* header = list_.header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    FolderDisplayProps Remembered() const
    {
        FolderDisplayProps record;
        CPryManeger::LoadRecord(folder_, &record);
        return record;
    }

    const ScopedSetting<int> newItemOnTop_{NewItemOnTop, 1}, newItemOnTopSaved_{NewItemOnTopToSave, 1};
    const ScopedSetting<int> threadViewing_{ThreadViewing, 0}, threadViewingSaved_{ThreadViewingToSave, 0};
    const ScopedSetting<int> threadFlag_{ThreadViewFlag, 0}, topFlag_{NewItemOnTopFlag, 1};
    const ScopedSetting<int> sortKey_{CurrentSortKey, 0}, saveSort_{SaveListSortType, 1};
    const ScopedSetting<int> triangles_{UseTriangleImage, 1}, property_{EnThreadProperty, 1};
    const ScopedSetting<int> onlyNames_{DisplayOnlyNameOnList, 0}, nameSort_{EnNameOnlySort, 1};
    QTemporaryDir dir_;
    QString folder_;
    CRegList list_;
    std::vector<MessageListRecord> records_;
};

TEST_F(RegListSort, TheDateColumnClickedThreeTimesGivesAscendingDescendingAndFileOrder)
{
    Fill(Dated({30, 10, 50, 20, 40}));
    QHeaderView* header = list_.header();

    ClickHeader(CRegList::kDateColumn);
    EXPECT_EQ(RowItems(), (std::vector<int>{1, 3, 0, 4, 2}));
    EXPECT_EQ(CurrentSortKey, kSortDateUp);
    EXPECT_EQ(HeaderSortArrow(header, CRegList::kDateColumn), kSortArrowAscending);
    EXPECT_EQ(Remembered().SortKey, quint32(kSortDateUp));

    ClickHeader(CRegList::kDateColumn);
    EXPECT_EQ(RowItems(), (std::vector<int>{2, 4, 0, 3, 1}));
    EXPECT_EQ(HeaderSortArrow(header, CRegList::kDateColumn), kSortArrowDescending);
    EXPECT_EQ(Remembered().SortKey, quint32(kSortDateDown));

    // No key: the file order, newest (last stored) first; the folder forgets its order, and a
    // record with nothing else set is no file at all.
    ClickHeader(CRegList::kDateColumn);
    EXPECT_EQ(RowItems(), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(CurrentSortKey, kSortFileOrder);
    EXPECT_EQ(HeaderSortArrow(header, CRegList::kDateColumn), kSortArrowNone);
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_FALSE(QFile::exists(GetDisplayPropPath(folder_)));

    // Another column starts at its ascending key.
    ClickHeader(CRegList::kDateColumn);
    ClickHeader(CRegList::kSizeColumn);
    EXPECT_EQ(CurrentSortKey, kSortSizeUp);
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(HeaderSortArrow(header, CRegList::kSizeColumn), kSortArrowAscending);
    EXPECT_EQ(HeaderSortArrow(header, CRegList::kDateColumn), kSortArrowNone);
}

TEST_F(RegListSort, TheSelectionAndFocusFollowTheirMessages)
{
    Fill(Dated({30, 10, 50, 20, 40}));
    QItemSelectionModel* selection = list_.selectionModel();
    // Rows 1 and 3 (items 1 and 3) selected, row 3 current.
    selection->select(list_.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(list_.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(list_.RowToItem(1), 1);
    ASSERT_EQ(list_.RowToItem(3), 3);

    ClickHeader(CRegList::kDateColumn);
    // Ascending: items 1, 3, 0, 4, 2.
    EXPECT_EQ(list_.RowToItem(selection->currentIndex().row()), 3);
    EXPECT_EQ(list_.GetSelectedCount(), 2);
    EXPECT_TRUE(selection->isRowSelected(0, {}));
    EXPECT_TRUE(selection->isRowSelected(1, {}));
}

TEST_F(RegListSort, TextMarkersFollowTheKey)
{
    const ScopedSetting<int> text(UseTriangleImage, 0);
    Fill(Dated({1, 2}));
    const QString subjectTitle = list_.GetColumnText(CRegList::kSubjectColumn);
    ClickHeader(CRegList::kSubjectColumn);
    EXPECT_EQ(list_.GetColumnText(CRegList::kSubjectColumn), subjectTitle + u" △"_s);
    ClickHeader(CRegList::kSubjectColumn);
    EXPECT_EQ(list_.GetColumnText(CRegList::kSubjectColumn), subjectTitle + u" ▽"_s);
    ClickHeader(CRegList::kSubjectColumn);
    EXPECT_EQ(list_.GetColumnText(CRegList::kSubjectColumn), subjectTitle);
    // Newest first shows no marker for the file order; oldest first shows "v".
    EXPECT_EQ(list_.GetColumnText(CRegList::kIconColumn), QString());
    NewItemOnTopFlag = 0;
    list_.SetSortMarkers(kSortFileOrder);
    EXPECT_EQ(list_.GetColumnText(CRegList::kIconColumn), u"v"_s);
    list_.SortByUnread();
    EXPECT_EQ(list_.GetColumnText(CRegList::kIconColumn), u"m"_s);
    list_.SetSortMarkers(kSortThreadOrder);
    EXPECT_EQ(list_.GetColumnText(CRegList::kIconColumn), u"-"_s);
}

TEST_F(RegListSort, ImageMarkersShowTheHeaderBitmapOfTheStateKeys)
{
    Fill(Dated({1, 2}));
    const MessageListModel* model = list_.ListModel();
    list_.SortByMark();
    EXPECT_FALSE(model->ColumnImage(CRegList::kIconColumn).isNull());
    EXPECT_EQ(list_.GetColumnText(CRegList::kIconColumn), u" "_s);
    EXPECT_FALSE(list_.header()->isSortIndicatorShown());
    list_.SetSortMarkers(kSortSubjectDown);
    EXPECT_TRUE(model->ColumnImage(CRegList::kIconColumn).isNull());
    EXPECT_EQ(HeaderSortArrow(list_.header(), CRegList::kSubjectColumn), kSortArrowDescending);
}

TEST_F(RegListSort, SortCommandsAndTheirMenuState)
{
    std::vector<MessageListRecord> records = Dated({1, 2, 3, 4});
    records[0].mark = 2;
    records[1].mark = 1;
    records[3].mark = 2;
    Fill(records);
    list_.SortByMark();
    EXPECT_EQ(RowItems(), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_TRUE(CRegList::UpdateSortCommand(CRegList::ID_SORT_BY_MARK));
    EXPECT_FALSE(CRegList::UpdateSortCommand(CRegList::ID_SORT_BY_UNREAD));
    EXPECT_EQ(Remembered().SortKey, quint32(kSortByMarkKey));

    // Watched threads while thread properties are off: a beep, and nothing changes.
    const ScopedSetting<int> noProperties(EnThreadProperty, 0);
    const BeepCounter counter;
    list_.SortByWatchedThread();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(CurrentSortKey, kSortByMarkKey);
    EXPECT_EQ(RowItems(), (std::vector<int>{1, 3, 0, 2}));

    // Remembering off: the key is in force but the folder keeps what it had.
    const ScopedSetting<int> forget(SaveListSortType, 0);
    list_.SortByRead();
    EXPECT_EQ(CurrentSortKey, kSortByReadKey);
    EXPECT_EQ(Remembered().SortKey, quint32(kSortByMarkKey));
}

TEST_F(RegListSort, TheIconColumnStepsThroughTheBaseOrders)
{
    Fill(Dated({1, 2, 3}));
    ClickHeader(CRegList::kSubjectColumn);
    ASSERT_EQ(Remembered().SortKey, quint32(kSortSubjectUp));

    // Newest first → oldest first, kept in the settings; the folder's key is forgotten.
    ClickHeader(CRegList::kIconColumn);
    EXPECT_EQ(NewItemOnTopFlag, 0);
    EXPECT_EQ(NewItemOnTop, 0);
    EXPECT_EQ(NewItemOnTopToSave, 0);
    EXPECT_EQ(CurrentSortKey, kSortFileOrder);
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(QFile::exists(GetDisplayPropPath(folder_)));

    // With Ctrl: this folder's base order only, the settings untouched.
    ClickHeader(CRegList::kIconColumn, Qt::ControlModifier);
    EXPECT_EQ(ThreadViewFlag, 1);
    EXPECT_EQ(ThreadViewing, 0);
    EXPECT_EQ(Remembered().BaseOrder, kBaseOrderThreads);
    // Ctrl and Shift: the folder's base order is "leave".
    ClickHeader(CRegList::kIconColumn, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ThreadViewFlag, 0);
    EXPECT_EQ(NewItemOnTopFlag, 1);
    EXPECT_EQ(Remembered().BaseOrder, kBaseOrderLeave);
    EXPECT_EQ(RowItems(), (std::vector<int>{2, 1, 0}));
}

TEST_F(RegListSort, SubjectSortKeepsCaseVariantsTogetherAndOlderFirst)
{
    std::vector<MessageListRecord> records = Dated({5, 1, 3, 2, 4});
    const QStringList subjects = {u"abc"_s, u"Zoo"_s, u"ABC"_s, u"abd"_s, u"Abc"_s};
    for (size_t i = 0; i < records.size(); ++i)
        records[i].subject = subjects[qsizetype(i)];
    Fill(records);
    ClickHeader(CRegList::kSubjectColumn);
    // abc (5), ABC (3), Abc (4) tie: the older first: ABC, Abc, abc; then abd, Zoo.
    EXPECT_EQ(RowItems(), (std::vector<int>{2, 4, 0, 3, 1}));
    ClickHeader(CRegList::kSubjectColumn);
    EXPECT_EQ(RowItems(), (std::vector<int>{1, 3, 0, 4, 2}));
}

// The remembered key is applied when the folder is shown again.
class RegListSortReload : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The folders' own ".pry" files, not the fixture's fixed properties.
        SetListNeighbours(nullptr);
    }
};

TEST_F(RegListSortReload, AFolderShowsAgainInItsRememberedOrder)
{
    const QString inbox = Folder(u"受信"_s);
    std::vector<TestMessage> messages = Messages(4);
    messages[0].read = true;
    messages[2].read = true;
    WriteFolder(inbox, messages);
    WriteFolder(Folder(u"送信"_s), Messages(1));
    list->Reload(inbox, true);
    ASSERT_EQ(list->GetRowCount(), 4);
    list->SortByUnread();
    EXPECT_TRUE(CRegList::UpdateSortCommand(CRegList::ID_SORT_BY_UNREAD));

    list->Reload(Folder(u"送信"_s), true);
    EXPECT_EQ(CurrentSortKey, kSortFileOrder);
    list->Reload(inbox, true);
    EXPECT_EQ(CurrentSortKey, kSortByUnreadKey);
    EXPECT_EQ(list->SortMarkerKey(), kSortByUnreadKey);
    // Unread first; equal times keep the file order.
    EXPECT_EQ(RowSubject(0), u"件名1"_s);
    EXPECT_EQ(RowSubject(1), u"件名3"_s);
    EXPECT_EQ(RowSubject(2), u"件名0"_s);
    EXPECT_EQ(RowSubject(3), u"件名2"_s);
}

}  // namespace
