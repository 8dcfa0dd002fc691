// Reading positions of the message list and the accessors of the single selected message, on a
// small folder of three messages: what the account history, the navigation history and the
// tab-bar list get, the texts other parts read, and the sender column's title.

#include "reg_list_reload_fixture.h"

#include "foundation/frame_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/atab_manager.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"
#include "views/dialogs/history_manager.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

struct PositionMail {
    QString id;
    QString subject;
    QString text;
};

// A message whose header has the quoted fields and one that is not quoted; the body begins with a
// dot, stuffed in the ".mbx".
QString MailText(const QString& subject, const QString& id)
{
    return u"Subject: "_s + subject + u"\r\nFrom: 差出人 <sender@example.jp>\r\nTo: reader@example.jp\r\n"
                                      u"Date: Mon, 08 Jan 2024 09:21:00 +0900\r\nMessage-Id: "_s
           + id + u"\r\nX-Other: not quoted\r\n\r\n..dot line\r\n本文です。\r\n"_s;
}

class PositionsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->inUse = 1;
        NewItemOnTop = 0;
        inbox = Folder(u"受信"_s);
        for (int i = 0; i < 3; ++i) {
            const QString id = u"<p%1@example.jp>"_s.arg(i);
            const QString subject = u"件名%1"_s.arg(i);
            mails.push_back({id, subject, MailText(subject, id)});
        }
        QString mailbox;
        QString status;
        QString index;
        for (size_t i = 0; i < mails.size(); ++i) {
            index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(mails[i].text.size() * 2)
                     + u"\r\n差出人 <sender@example.jp>\r\nreader@example.jp\x01"_s + u"appendix\r\n"_s
                     + mails[i].subject + u"\r\n"_s + QString::number(1700000000 + qint64(i) * 0x100000000)
                     + u"\r\n00\r\n"_s + mails[i].id + u"\x01\x01\r\n"_s;
            status += u"10000\r\n"_s;
            mailbox += mails[i].text;
        }
        ASSERT_TRUE(WriteBytes(GetMailboxPath(inbox), Utf16(mailbox)));
        WriteFolder(inbox, status, index);
        list->Reload(inbox, true);
        ASSERT_EQ(list->GetRowCount(), 3);
    }

    void Select(int row, QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect)
    {
        list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                how | QItemSelectionModel::Rows);
    }
    AccountFolderRef& Slot() { return TheAccountHistoryManager().records[0]; }

    const ScopedSetting<AccountTableSlot> slot_{*TheAccountManager().Slot(0)};
    const ScopedSetting<int> current_{CurrentAccountIndex, 0};
    const ScopedSetting<int> tabBar_{DisplayTabBar, 1};
    const ScopedSetting<AccountFolderRef> remembered_{TheAccountHistoryManager().records[0]};
    const ScopedSetting<int> tabCount_{TheAtabManager().count, 0};
    const ScopedSetting<std::array<QString, kMaxTabEntries>> tabPaths_{TheAtabManager().path};
    const ScopedSetting<std::array<AccountFolderRef, kMaxTabEntries>> tabPositions_{TheAtabManager().position};
    QString inbox;
    std::vector<PositionMail> mails;
};

TEST_F(PositionsTest, SavingRemembersTheFolderAndTheSelectedMessageOfItsAccount)
{
    TheAtabManager().count = 1;
    TheAtabManager().path[0] = u"Account1/受信.ctx"_s;

    // A folder shown, no row selected: the folder with no message.
    Slot().itemIndex = 9;
    Slot().secondText = u"left over"_s;
    list->SaveReadingPosition(false);
    EXPECT_EQ(Slot().folder, inbox);
    EXPECT_EQ(Slot().itemIndex, -1);
    EXPECT_TRUE(Slot().itemId.isEmpty());
    EXPECT_TRUE(Slot().secondText.isEmpty());
    EXPECT_EQ(TheAtabManager().position[0].itemIndex, -1);  // without the flag the tab stays

    // One row selected: its item and own id, and with the flag the tab's entry too.
    Select(1);
    list->SaveReadingPosition(true);
    EXPECT_EQ(Slot().folder, inbox);
    EXPECT_EQ(Slot().itemIndex, 1);
    EXPECT_EQ(Slot().itemId, mails[1].id);
    EXPECT_EQ(Slot().viewPosition, (std::array<qint32, 3>{}));
    EXPECT_EQ(TheAtabManager().position[0].itemIndex, 1);
    EXPECT_EQ(TheAtabManager().position[0].itemId, mails[1].id);

    // Two rows selected: the focused one.
    Select(2, QItemSelectionModel::Select);
    list->SaveReadingPosition(false);
    EXPECT_EQ(Slot().itemIndex, 2);

    // With the tab bar switched off nothing is saved.
    DisplayTabBar = 0;
    list->selectionModel()->clearSelection();
    list->SaveReadingPosition(true);
    EXPECT_EQ(Slot().itemIndex, 2);
}

TEST_F(PositionsTest, SavingWithoutAFolderClearsTheCurrentAccountsSlot)
{
    auto empty = std::make_unique<CRegList>();
    Slot().folder = inbox;
    Slot().itemIndex = 2;
    Slot().itemId = mails[2].id;
    Slot().viewPosition = {1, 2, 3};
    empty->SaveReadingPosition(true);
    EXPECT_TRUE(Slot().folder.isEmpty());
    EXPECT_EQ(Slot().itemIndex, -1);
    EXPECT_TRUE(Slot().itemId.isEmpty());
    EXPECT_EQ(Slot().viewPosition, (std::array<qint32, 3>{}));
}

TEST_F(PositionsTest, LeavingARowRecordsItsPositionInTheHistoryAndTheTab)
{
    TheAtabManager().count = 1;
    TheAtabManager().path[0] = u"Account1/受信.ctx"_s;
    CHistoryManeger& history = TheHistoryManager();
    Select(0);
    const int before = history.Cursor();
    Select(2);  // row 0 loses the focus and its selection
    ASSERT_EQ(history.Cursor(), std::min(before + 1, kMaxHistoryEntries));
    const AccountFolderRef& entry = history.Entry(history.Cursor() - 1);
    EXPECT_EQ(entry.folder, inbox);
    EXPECT_EQ(entry.itemIndex, 0);
    EXPECT_EQ(entry.itemId, mails[0].id);
    EXPECT_EQ(entry.secondText, mails[0].subject);
    EXPECT_EQ(entry.number1, 1700000000);
    EXPECT_EQ(entry.number2, 0);
    EXPECT_EQ(TheAtabManager().position[0].itemId, mails[0].id);

    // The time's high word: item 2 was indexed at 1700000000 + 2 * 2^32.
    list->RememberRowPosition(-1);
    const AccountFolderRef& second = history.Entry(history.Cursor() - 1);
    EXPECT_EQ(second.itemIndex, 2);
    EXPECT_EQ(second.number1, 1700000000);
    EXPECT_EQ(second.number2, 2);

    // While skipped nothing is recorded; a row outside the list records nothing either.
    const int cursor = history.Cursor();
    {
        const CHistorySkip skip;
        Select(1);
    }
    list->RememberRowPosition(7);
    EXPECT_EQ(history.Cursor(), cursor);
}

TEST_F(PositionsTest, TheSingleSelectedMessagesTexts)
{
    QString subject, sender, recipients, text;
    list->GetSelectedHeaderTexts(&subject, &sender, &recipients);
    list->ReadSingleSelectedMessage(&text, true);
    EXPECT_TRUE(subject.isEmpty() && sender.isEmpty() && recipients.isEmpty() && text.isEmpty());

    Select(1);
    list->GetSelectedHeaderTexts(&subject, &sender, &recipients);
    EXPECT_EQ(subject, mails[1].subject);
    EXPECT_EQ(sender, u"差出人 <sender@example.jp>"_s);
    EXPECT_EQ(recipients, u"reader@example.jp"_s);
    list->ReadSingleSelectedMessage(&text, false);
    EXPECT_EQ(text, mails[1].text);
    list->ReadSingleSelectedMessage(&text, true);
    EXPECT_TRUE(text.contains(u"\r\n.dot line\r\n"_s)) << text.toStdString();

    // Two selected: nothing.
    Select(2, QItemSelectionModel::Select);
    list->GetSelectedHeaderTexts(&subject, &sender, &recipients);
    list->ReadSingleSelectedMessage(&text, true);
    EXPECT_TRUE(subject.isEmpty() && sender.isEmpty() && recipients.isEmpty() && text.isEmpty());
}

TEST_F(PositionsTest, TheQuoteHeaderOfTheSelectedOrFocusedMessage)
{
    QString quote, subject, sender;
    EXPECT_FALSE(list->GetSelectedQuoteHeader(&quote, &subject, &sender));
    EXPECT_TRUE(quote.isEmpty() && subject.isEmpty() && sender.isEmpty());

    Select(2);
    ASSERT_TRUE(list->GetSelectedQuoteHeader(&quote, &subject, &sender));
    EXPECT_EQ(subject, mails[2].subject);
    EXPECT_EQ(sender, u"差出人 <sender@example.jp>"_s);
    // Each field of the header behind the quote mark, in the order of the quotation block.
    const QStringList lines = quote.split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << quote.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(u"> "_s)) << line.toStdString();
    EXPECT_EQ(lines[0].mid(2).trimmed(), u"Subject: 件名2"_s);
    EXPECT_EQ(lines[2].mid(2).trimmed(), u"From: 差出人 <sender@example.jp>"_s);
    EXPECT_EQ(lines[4].mid(2).trimmed(), u"Message-Id: <p2@example.jp>"_s);
    EXPECT_FALSE(quote.contains(u"X-Other"_s));
    EXPECT_FALSE(quote.contains(u"本文"_s));

    // Focused without a selection counts too.
    list->selectionModel()->clearSelection();
    ASSERT_TRUE(list->GetSelectedQuoteHeader(&quote, &subject, &sender));
    EXPECT_EQ(subject, mails[2].subject);
}

TEST_F(PositionsTest, TheSenderColumnTitleFollowsTheFolder)
{
    struct Case {
        const char* name;
        const char16_t* folder;
        int showRecipient;
        int english;
        int title;
    };
    const Case cases[] = {
        {"inbox", u"受信", 0, 0, SenderColumnStringId},
        {"inbox in English", u"受信", 0, 1, EnglishSenderColumnStringId},
        {"inbox showing recipients", u"受信", 1, 0, RecipientColumnStringId},
        {"recipients in English", u"受信", 1, 1, EnglishRecipientColumnStringId},
        // The sent folder keeps the title its reload gave it, whatever the properties say now.
        {"sent", u"送信", 0, 0, RecipientColumnStringId},
    };
    for (const Case& c : cases) {
        EngHeaderName = 0;
        const QString folder = Folder(QString::fromUtf16(c.folder));
        WriteFolderProperties(folder, {});
        list->Reload(folder, true);
        EngHeaderName = c.english;
        WriteFolderProperties(folder, {.showRecipient = c.showRecipient});
        list->UpdateSenderColumnHeader();
        EXPECT_EQ(list->ListModel()->ColumnTitle(CRegList::kSenderColumn), StringTableText(c.title)) << c.name;
    }
}

TEST_F(PositionsTest, TheUserCannotChangeTheSelectionWhileTheListRewritesAFolder)
{
    list->resize(600, 300);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    Select(0);
    const QRect row2 = list->visualRect(list->ListModel()->index(2, CRegList::kSubjectColumn));
    {
        const ScopedSetting<std::atomic<int>> busy(ListOperationFlag, 1);
        EXPECT_EQ(list->OnItemChanging(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2.center());
        EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    }
    EXPECT_EQ(list->OnItemChanging(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(list->GetNextSelectedRow(-1), 2);
}

}  // namespace

namespace {

// A click moves the focus before the selection: the row left is remembered once its selection
// has gone too, and only once.
TEST_F(PositionsTest, ClickingAnotherRowRecordsTheRowLeft)
{
    list->resize(600, 300);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    const auto click = [this](int row) {
        const QRect cell = list->visualRect(list->ListModel()->index(row, CRegList::kSubjectColumn));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    };
    CHistoryManeger& history = TheHistoryManager();
    click(0);
    const int before = history.Cursor();
    click(1);
    ASSERT_EQ(history.Cursor(), std::min(before + 1, kMaxHistoryEntries));
    EXPECT_EQ(history.Entry(history.Cursor() - 1).itemId, mails[0].id);
    // Ctrl+click keeps row 1 selected while the focus moves on: nothing until it is deselected.
    click(1);
    const int cursor = history.Cursor();
    const QRect third = list->visualRect(list->ListModel()->index(2, CRegList::kSubjectColumn));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    EXPECT_EQ(history.Cursor(), cursor);
    click(0);
    EXPECT_EQ(history.Entry(history.Cursor() - 1).itemId, mails[2].id);
}

}  // namespace
