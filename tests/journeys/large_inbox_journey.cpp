// A large inbox: the program starts on a data folder whose inbox holds 100,000 messages. The
// large-folder warning comes as always; the first page of the list shows the newest messages; the
// user pages down and opens a message while the list is still filling; once filled, the list is
// the whole folder, newest first, as a full load shows it.
#include "journey.h"

#include "support/large_folder.h"
#include "views/list/reg_list.h"

namespace {

constexpr int kMessages = 100000;
// Long enough for the fill of the whole folder on a slow machine.
constexpr int kFillLimitMs = 120000;

class LargeInbox : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& path) {
            inbox = path;
            ASSERT_TRUE(large_folder::Write(inbox, kMessages));
        }));
    }

    QString inbox;
};

TEST_F(LargeInbox, TheNewestPageShowsAtOnceAndAMessageOpensWhileTheRestFills)
{
    user.AnswerNextModal(u"OK"_s);
    StartProgram();
    ASSERT_TRUE(user.ModalAnswered(u"the large-folder warning"_s));
    ASSERT_TRUE(user.WaitFor([&] { return !user.ShownSubjects().isEmpty(); }, u"the list to show its first page"_s));
    QStringList page = user.ShownSubjects();
    EXPECT_EQ(page.value(0), large_folder::Subject(kMessages - 1));
    EXPECT_EQ(page.value(1), large_folder::Subject(kMessages - 2));

    // Down three pages from the top, and the middle row of that page opened.
    ASSERT_TRUE(user.ClickShownRow(page.value(0)));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(user.PressKey(Qt::Key_PageDown));
    page = user.ShownSubjects();
    ASSERT_GE(page.size(), 3);
    const QString opened = page.value(page.size() / 2);
    ASSERT_NE(opened, large_folder::Subject(kMessages - 1)) << "the list did not scroll";
    ASSERT_TRUE(user.ClickShownRow(opened));
    const int number = opened.section(u'第', 1).chopped(1).toInt();
    ExpectShown(large_folder::BodyLine(number));
    user.Screenshot(u"large_inbox_opened"_s);

    CRegList* list = TheRegList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(user.WaitFor([&] { return !list->IndexFillPending(); }, u"the list to fill"_s, kFillLimitMs));
    // The whole folder, newest first, every record as a full load of the files reads it.
    ASSERT_EQ(list->GetRowCount(), kMessages);
    const QStringList subjects = user.ListSubjects();
    ASSERT_EQ(subjects.size(), kMessages);
    for (int row = 0; row < kMessages; ++row)
        ASSERT_EQ(subjects[row], large_folder::Subject(kMessages - 1 - row)) << "row " << row;
    std::vector<MessageListRecord> whole(size_t(CRegList::kMaxItems));
    CRegList reader;
    ASSERT_EQ(reader.ReadFolderItems(inbox, whole.data(), CRegList::kMaxItems), kMessages);
    const MessageListRecord* items = list->Items();
    for (int item = 0; item < kMessages; ++item) {
        MessageListRecord shown = items[item];
        // Opening the message marked it read; the file gets that at the next flush.
        shown.read = whole[size_t(item)].read;
        ASSERT_EQ(shown, whole[size_t(item)]) << "item " << item;
    }
}

}  // namespace
