// Counts in the folder tree: the unread count painted after a folder's name in its colour, going
// down as mail is read; the mark of unread mail below a folder; bold names; the trash counting
// what it keeps.
#include "journey.h"

#include "mail/mail_manager.h"
#include "views/tree/folder_tree.h"
#include "support/list_corpus.h"

#include <QDir>

namespace {

// Fixture that lays out the whole account on disk before the test starts the program, so the
// counts come from stored folder files and no mail server takes part.
class Counts : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    static void StoreInto(const QString& folder, const QString& subject, int n)
    {
        const QByteArray message = "From: =?UTF-8?B?" + u"山田太郎"_s.toUtf8().toBase64()
                                   + "?= <taro@example.jp>\nTo: hanako@example.jp\nSubject: =?UTF-8?B?"
                                   + subject.toUtf8().toBase64() + "?=\nDate: Mon, 01 Jan 2024 1"
                                   + QByteArray::number(n) + ":00:00 +0900\nMessage-ID: <count" + QByteArray::number(n)
                                   + "@example.jp>\n\n本文です。\n";
        int ruleHit = -1;
        // A failed assertion returns from this helper only; the ASSERT_NO_FATAL_FAILURE around the
        // account's set-up is what stops SetUp.
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), folder, 2,
                                                          nullptr, &ruleHit, true, false));
    }

    void SetUp() override
    {
        Journey::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from there, so without this
        // check the code below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            StoreInto(inbox, u"会議の資料"_s, 1);
            StoreInto(inbox, u"来週の予定"_s, 2);
            StoreInto(inbox, u"お昼の件"_s, 3);
            // A folder whose only unread mail lies in its sub-folder.
            const QString account = inbox.left(inbox.lastIndexOf(u'/') + 1);
            // Creates 仕事 and 予定 in one call. 仕事.ctx beside them receives no message of its own.
            ASSERT_TRUE(QDir().mkpath(account + u"仕事/予定"_s));
            ASSERT_TRUE(CFolderTree::EnsureFolderFiles(account + u"仕事.ctx"_s));
            StoreInto(account + u"仕事/予定.ctx"_s, u"打ち合わせ"_s, 4);
            // The trash keeps two messages, both read.
            const QString trash = account + u"ごみ箱.ctx"_s;
            StoreInto(trash, u"古い知らせ"_s, 5);
            StoreInto(trash, u"古い案内"_s, 6);
            QString status = TheMailManager().ReadFolderStatus(trash);
            // Each message takes seven characters of the status, the second being its read mark,
            // so this sets positions 1 and 8.
            for (int n = 0; n < 2; ++n)
                status[n * 7 + 1] = u'1';
            ASSERT_TRUE(TheMailManager().WriteFolderStatus(trash, status));
        }));
        // Both settings are written before the test calls StartProgram.
        ASSERT_NO_FATAL_FAILURE(WriteProfile(u"Mailer"_s, u"EnTreeBold"_s, u"1"_s));
        ASSERT_NO_FATAL_FAILURE(WriteProfile(u"Mailer"_s, u"EnableTrashMark"_s, u"1"_s));
    }
};

// 0x00BBGGRR: the default unread colour 0xFF0000 is blue, the trash's 0xFF00FF magenta.
const QColor kUnreadBlue(0, 0, 255);
const QColor kTrashMagenta(255, 0, 255);

TEST_F(Counts, TheTreeCountsUnreadMailBelowAndTheTrashKeptMail)
{
    StartProgram();
    // Three messages were stored in 受信 and none marked read.
    ASSERT_TRUE(
        user.WaitFor([this] { return user.FolderCountLabel(u"受信"_s) == u"(3)"_s; }, u"受信 to show (3)"_s, 10000))
        << user.FolderCountLabel(u"受信"_s).toStdString();
    EXPECT_GT(user.FolderCountLabelPixels(u"受信"_s, kUnreadBlue), 0);
    EXPECT_TRUE(user.FolderNameIsBold(u"受信"_s));
    // The plus sign stands in place of a number because the one unread message is in 予定, not in 仕事
    // itself.
    EXPECT_EQ(user.FolderCountLabel(u"仕事"_s), u"(+)"_s);
    // Nothing was stored in 送信, so it has no label, and its name stays plain although bold names
    // are switched on.
    EXPECT_EQ(user.FolderCountLabel(u"送信"_s), QString());
    EXPECT_FALSE(user.FolderNameIsBold(u"送信"_s));
    // Both messages here are read, so a count of unread mail would give 0; the 2 is what the trash
    // keeps.
    EXPECT_EQ(user.FolderCountLabel(u"ごみ箱"_s), u"(2)"_s);
    EXPECT_GT(user.FolderCountLabelPixels(u"ごみ箱"_s, kTrashMagenta), 0);
    user.Screenshot(u"counts_three_unread"_s);

    OpenFolder(u"受信"_s);
    // Selecting the row is enough to mark the message read, which takes the count from 3 to 2.
    SelectRow(u"お昼の件"_s);
    ASSERT_TRUE(user.WaitFor([this] { return user.FolderCountLabel(u"受信"_s) == u"(2)"_s; },
                             u"受信 to show (2) after a read"_s, 10000))
        << user.FolderCountLabel(u"受信"_s).toStdString();
    EXPECT_GT(user.FolderCountLabelPixels(u"受信"_s, kUnreadBlue), 0);
    user.Screenshot(u"counts_one_read"_s);
}

}  // namespace
