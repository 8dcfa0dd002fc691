// The message list shown again after a receive into its folder: the messages read meanwhile,
// whose flags the list had not yet written, stay read in the list and in the folder's files.

#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "shell/frame_services.h"
#include "started_app.h"
#include "support/event_pump.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <thread>

namespace {

class ListRefreshAfterReceive : public StartedApp {
protected:
    // Shows the row as the user would by clicking it; the list marks it read at once.
    static void ReadRow(CRegList* list, int row)
    {
        list->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn));
        EXPECT_TRUE(PumpEventsUntil([&] { return list->IsRowRead(row); }, 5000)) << "row " << row;
    }

    static QByteArray ReceivedMessage()
    {
        return "From: Sato Hanako <hanako@example.jp>\r\n"
               "To: demo@example.jp\r\n"
               "Subject: =?UTF-8?B?5paw552A44Gu44Oh44O844Or?=\r\n"
               "Date: Thu, 17 Dec 2026 09:30:00 +0900\r\n"
               "Message-ID: <after-receive@example.jp>\r\n"
               "\r\n"
               "Arrived while the list was shown.\r\n"
               ".\r\n";
    }

    const ScopedSetting<int> readAtOnce_{ReadWaitingSec, 0};
    const ScopedSetting<int> noReadPause_{SpecialRWaitingMs, 0};
};

TEST_F(ListRefreshAfterReceive, MessagesReadBeforeTheReceiveStayRead)
{
    StartApp(true);
    const QString inbox = StoreDemoMail();
    CRegList* list = app->mailWindow->List();
    ASSERT_EQ(app->mailWindow->Tree()->SelectFolderByPath(inbox, true), 1);
    ASSERT_TRUE(PumpEventsUntil([&] { return list->GetRowCount() >= 3; }, 5000));
    const int unreadBefore = list->UnreadCount();
    ASSERT_GE(unreadBefore, 3);

    ReadRow(list, 0);
    ReadRow(list, 1);
    const QList<int> readItems{list->RowToItem(0), list->RowToItem(1)};
    ASSERT_TRUE(list->StatusDirty()) << "the read flags wait in the list";
    ASSERT_EQ(list->UnreadCount(), unreadBefore - 2);

    // A receive stores into the shown folder from its worker; the frame then shows the list again.
    std::thread worker([&] {
        EXPECT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, ReceivedMessage(), inbox, 0, nullptr, nullptr, false,
                                                          false));
    });
    worker.join();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->RefreshNeeded());
    FrameServices* services = InstalledFrameServices();
    ASSERT_NE(services, nullptr);
    services->RefreshMessageListIfSet();

    EXPECT_EQ(list->UnreadCount(), unreadBefore - 2 + 1);
    const QString status = TheMailManager().ReadFolderStatus(inbox);
    for (const int item : readItems) {
        ASSERT_TRUE(list->IsValidItem(item));
        EXPECT_NE(list->Items()[item].read, 0) << "item " << item << " in the list";
        const qsizetype at = item * FolderStatusRecord::Length + FolderStatusRecord::SeenState;
        ASSERT_LT(at, status.size());
        EXPECT_EQ(status[at], u'1') << "item " << item << " in the status file";
    }
}

}  // namespace
