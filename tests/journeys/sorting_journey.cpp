// Sorting on receive: a rule of the account (subject contains 打ち合わせ, into the folder 会議)
// moves the matching mail into that folder as it is received; the tree shows the folder's unread
// count. Sorting the list: the column headers clicked over an inbox of 2,000 messages give the
// orders Python computed for the same mailbox, and the folder keeps its order over a restart.
#include "journey.h"

#include "rules/sorting/dist_maneger.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "support/list_corpus.h"
#include "views/list/pry_manager.h"

#include <QAction>
#include <QMenu>
#include "views/list/reg_list.h"

namespace {

class Sorting : public Journey {
protected:
    // Subject contains 打ち合わせ: into the folder 会議 of the account.
    void WriteMeetingRule() { WriteSubjectRule(u"会議"_s, u"打ち合わせ"_s); }
};

TEST_F(Sorting, ARuleMovesMatchingMailIntoItsFolderOnReceive)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(WriteMeetingRule());
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s, u"資料を送ります"_s});
    EXPECT_FALSE(user.ListSubjects().contains(u"来週の打ち合わせについて"_s))
        << user.ListRows().join(u'\n').toStdString();

    OpenFolder(u"会議"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Re: 来週の打ち合わせについて"_s});
    EXPECT_EQ(user.ListRows().size(), 2) << user.ListRows().join(u'\n').toStdString();
    user.Screenshot(u"sorting_into_folder"_s);
}

TEST_F(Sorting, TheTreeShowsTheUnreadCountOfTheSortedFolder)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(WriteMeetingRule());
    StartProgram();
    Receive();
    ASSERT_TRUE(user.WaitFor([this] { return user.FolderCountLabel(u"会議"_s) == u"(2)"_s; },
                             u"the tree to show 会議 with its two unread messages"_s, 10000))
        << user.FolderCountLabel(u"会議"_s).toStdString();
}

// The inbox holds the list's corpus, stored before the program starts as a receive stores it.
class SortingTheList : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& inbox) {
            ASSERT_EQ(list_corpus::Store(kData + u"list-corpus.mbox"_s, inbox), kMessages);
            orders = list_corpus::ReadOrders(kData + u"list-corpus-sorted.tsv"_s);

            // A folder of subjects that differ only in case, stored in this order (hours of one day).
            const QString cases = TheAccountManager().GetAccountFolderPath(0) + u"大小.ctx"_s;
            ASSERT_TRUE(QDir().mkpath(cases.chopped(4)));
            const struct {
                const char* subject;
                int hour;
            } letters[] = {{"abc", 12}, {"Abd", 11}, {"ABC", 9}, {"abb", 10}};
            int n = 0;
            for (const auto& letter : letters) {
                const QByteArray message
                    = "From: taro@example.jp\nTo: hanako@example.jp\nSubject: " + QByteArray(letter.subject)
                      + "\nDate: Mon, 01 Jan 2024 " + QByteArray::number(letter.hour)
                      + ":00:00 +0900\nMessage-ID: <case" + QByteArray::number(++n) + "@example.jp>\n\nbody\n";
                int ruleHit = -1;
                ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), cases, 2,
                                                                  nullptr, &ruleHit, true, false));
            }
            ASSERT_EQ(orders.value(u"file-order"_s).size(), kMessages);
        }));
    }

    // The Message-IDs of the list's rows, top to bottom.
    static QStringList RowIds()
    {
        QStringList ids;
        const CRegList* list = TheRegList();
        for (int row = 0; list != nullptr && row < list->GetRowCount(); ++row)
            ids << list->Items()[list->RowToItem(row)].messageId;
        return ids;
    }

    // The list shows the order: the rows' messages, and the subjects the user reads in them.
    void ExpectOrder(const QString& name)
    {
        const QStringList want = orders.value(name);
        const QStringList ids = RowIds();
        ASSERT_EQ(ids.size(), want.size()) << name.toStdString();
        for (qsizetype row = 0; row < want.size(); ++row)
            ASSERT_EQ(ids[row], want[row]) << name.toStdString() << ", row " << row;
    }

    static constexpr int kMessages = 2000;
    // The list's corpus is the views tests' (the journeys' own data folder need not exist).
    inline static const QString kData = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../views/data")) + u'/';
    QHash<QString, QStringList> orders;
};

TEST_F(SortingTheList, ColumnClicksGiveThePythonOrdersAndTheFolderKeepsItsOrder)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.WaitFor([] { return RowIds().size() == kMessages; }, u"the inbox's 2,000 rows"_s));
    ExpectOrder(u"file-order"_s);

    // 日付 three times: oldest first, newest first, and the file order again.
    ASSERT_TRUE(user.ClickListHeader(u"日付"_s));
    ExpectOrder(u"date-ascending"_s);
    EXPECT_TRUE(user.ListHeaderTitles().contains(u"日付"_s)) << "the triangle is the header's, not the title's";
    ASSERT_TRUE(user.ClickListHeader(u"日付"_s));
    ExpectOrder(u"date-descending"_s);
    ASSERT_TRUE(user.ClickListHeader(u"日付"_s));
    ExpectOrder(u"file-order"_s);

    // 件名: subjects that differ only in case stand together.
    ASSERT_TRUE(user.ClickListHeader(u"件名"_s));
    ExpectOrder(u"subject-ascending"_s);
    const QStringList subjects = user.ListSubjects();
    QHash<QString, QList<qsizetype>> rowsOfSubject;
    for (qsizetype row = 0; row < subjects.size(); ++row)
        rowsOfSubject[subjects[row].toCaseFolded()].append(row);
    for (auto it = rowsOfSubject.cbegin(); it != rowsOfSubject.cend(); ++it)
        EXPECT_EQ(it->last() - it->first() + 1, it->size()) << "the rows of " << it.key().toStdString() << " apart";
    user.Screenshot(u"list_sorted_by_subject"_s);
    ASSERT_TRUE(user.ClickListHeader(u"件名"_s));
    ExpectOrder(u"subject-descending"_s);

    // "abc" and "ABC" stand together, the older first; the folder's order is its own.
    OpenFolder(u"大小"_s);
    ASSERT_TRUE(user.ClickListHeader(u"件名"_s));
    EXPECT_EQ(user.ListSubjects(), (QStringList{u"abb"_s, u"ABC"_s, u"abc"_s, u"Abd"_s}));
    ASSERT_TRUE(user.ClickListHeader(u"件名"_s));
    EXPECT_EQ(user.ListSubjects(), (QStringList{u"Abd"_s, u"abc"_s, u"ABC"_s, u"abb"_s}));
    OpenFolder(u"受信"_s);
    ExpectOrder(u"subject-descending"_s);

    // 差出人 ascending is remembered for the folder and comes back after a restart.
    ASSERT_TRUE(user.ClickListHeader(u"差出人"_s));
    ExpectOrder(u"sender-ascending"_s);
    CloseProgram();
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.WaitFor([] { return RowIds().size() == kMessages; }, u"the inbox's rows after the restart"_s));
    ExpectOrder(u"sender-ascending"_s);

    // The header's menu over the icon column: unread first.
    user.ChooseInNextMenu(u"未読順"_s);
    ASSERT_TRUE(user.ClickListHeader(QString(), Qt::RightButton));
    ASSERT_TRUE(user.MenuChosen(u"未読順 in the header's menu"_s));
    EXPECT_EQ(CurrentSortKey, int(kSortByUnreadKey));
    // And the same orders from the menu bar: 表示 > ソート > マーク順.
    ASSERT_TRUE(user.RunCommand(CRegList::ID_SORT_BY_MARK));
    EXPECT_EQ(CurrentSortKey, int(kSortByMarkKey));
}

int sortBeeps = 0;
void CountSortBeep()
{
    ++sortBeeps;
}

// The frame's menu item of the command, its check mark brought up to date as opening its menu does.
bool FrameMenuChecked(QWidget* frame, int id)
{
    auto* action = frame->findChild<QAction*>(u"command-"_s + QString::number(id));
    if (action == nullptr)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(action->parent()))
        emit menu->aboutToShow();
    return action->isChecked();
}

TEST_F(SortingTheList, UnreadFirstIsKeptForTheFolderAndTheThreadOrdersNeedTheirSwitch)
{
    StartProgram();
    OpenFolder(u"大小"_s);
    // Read Abd (11 o'clock): the others stay unread.
    SelectRow(u"Abd"_s);
    ASSERT_TRUE(user.WaitFor([&] { return !user.UnreadSubjects().contains(u"Abd"_s); }, u"Abd to be read"_s, 10000));

    user.ChooseInNextMenu(u"未読順"_s);
    ASSERT_TRUE(user.ClickListHeader(QString(), Qt::RightButton));
    ASSERT_TRUE(user.MenuChosen(u"未読順 in the header's menu"_s));
    // Unread first, each part newest first.
    const QStringList unreadFirst{u"abc"_s, u"abb"_s, u"ABC"_s, u"Abd"_s};
    EXPECT_EQ(user.ListSubjects(), unreadFirst);

    // Away and back: the folder shows unread first again, and the menu says so.
    OpenFolder(u"受信"_s);
    OpenFolder(u"大小"_s);
    EXPECT_EQ(user.ListSubjects(), unreadFirst);
    EXPECT_EQ(CurrentSortKey, int(kSortByUnreadKey));
    EXPECT_TRUE(FrameMenuChecked(user.Frame(), CRegList::ID_SORT_BY_UNREAD));
    EXPECT_FALSE(FrameMenuChecked(user.Frame(), CRegList::ID_SORT_BY_MARK));
    FolderDisplayProps record;
    CPryManeger::LoadRecord(TheAccountManager().GetAccountFolderPath(0) + u"大小.ctx"_s, &record);
    EXPECT_EQ(record.SortKey, quint32(kSortByUnreadKey));

    // The watched-thread order with thread properties off: a beep, and nothing changes.
    const ScopedSetting<int> properties(EnThreadProperty, 0);
    sortBeeps = 0;
    const platform::RefusalBeepFunction previous = platform::SetRefusalBeep(CountSortBeep);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_SORT_BY_WATCHED_THREAD));
    platform::SetRefusalBeep(previous);
    EXPECT_EQ(sortBeeps, 1);
    EXPECT_EQ(CurrentSortKey, int(kSortByUnreadKey));
    EXPECT_EQ(user.ListSubjects(), unreadFirst);

    // Two selected rows show their count in the status bar; one row takes it away.
    SelectRow(u"abc"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_TRUE(user.WaitFor([&] { return user.Frame()->StatusText() == u"選択中のメッセージ数 : 2"_s; },
                             u"the count of two selected rows"_s, 5000))
        << TheRegList()->GetSelectedCount() << " selected, focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    EXPECT_TRUE(user.WaitFor([&] { return user.Frame()->StatusText().isEmpty(); },
                             u"one selected row to take the count away"_s, 5000))
        << user.Frame()->StatusText().toStdString();
}

}  // namespace
