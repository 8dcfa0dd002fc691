// A user sorts the inbox by the rules from the tools menu, the dialog driven by its keys: the
// unread 「会議」 mail moves into its folder once, a read one stays, a rule aimed at a folder
// that does not exist moves nothing, and every other unread message gets the rules' mark.
#include "journey.h"

#include "app/menu_bar.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/message_list_records.h"
#include "rules/sorting/dist_maneger.h"
#include "views/list/reg_list.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

class SortByRules : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    // The subjects of the folder's valid messages, with their marks ("subject:mark").
    static QStringList FolderSubjectsAndMarks(const QString& folder)
    {
        CMailManeger store;
        const QString index = store.ReadFolderIndex(folder);
        const QString status = store.ReadFolderStatus(folder);
        std::vector<MessageListRecord> records(64);
        const int count = CRegList::ParseFolderTexts(index, status, records.data(), int(records.size()));
        QStringList subjects;
        for (int n = 0; n < count; ++n) {
            if (records[size_t(n)].valid == 0)
                continue;
            const QString header = store.GetHeaderPart(store.ReadMessageText(folder, n, index), true);
            const qsizetype at = header.indexOf(u"Subject: "_s);
            const QString subject = header.mid(at + 9, header.indexOf(u"\r\n"_s, at) - at - 9);
            subjects << subject + u':' + QString::number(records[size_t(n)].mark);
        }
        subjects.sort();
        return subjects;
    }
};

TEST_F(SortByRules, TheMeetingMailMovesOnceAndTheRestIsMarked)
{
    QString meetings;
    QString inbox;
    WriteDemoAccountWithInbox([&](const QString& inboxPath) {
        inbox = inboxPath;
        StoreTextMail(inbox, u"会議のお知らせ"_s, 9, u"火曜日の午後です。\n"_s, "meeting.");
        StoreTextMail(inbox, u"会議の議事録"_s, 10, u"先週の議事録です。\n"_s, "minutes.");
        StoreTextMail(inbox, u"欠番の件"_s, 11, u"番号の件です。\n"_s, "gap.");
        StoreTextMail(inbox, u"予定"_s, 12, u"来週の予定です。\n"_s, "plan.");
        // The minutes were read already: a folder run passes them by.
        CMailManeger store;
        QString status = store.ReadFolderStatus(inbox);
        status[FolderStatusRecord::Length + FolderStatusRecord::SeenState] = u'1';
        ASSERT_TRUE(store.WriteFolderStatus(inbox, status));
        const QString account = TheAccountManager().GetAccountFolderPath(0);
        meetings = account + u"会議.ctx"_s;
        QFile folder(meetings);
        ASSERT_TRUE(folder.open(QIODevice::WriteOnly));
        folder.close();
        ASSERT_TRUE(QDir().mkpath(account + u"会議"_s));
        // The rules of the receive set, which the command uses unless told otherwise.
        DistRule rules[3];
        rules[0].StateWord = 1 | (DistSetReceive << 16);
        rules[0].TargetFolder = meetings;
        rules[0].Item1 = DistItemSubject;
        rules[0].Pattern1 = u"会議"_s;
        rules[1].StateWord = 1 | (DistSetReceive << 16);
        rules[1].TargetFolder = account + u"ない.ctx"_s;
        rules[1].Item1 = DistItemSubject;
        rules[1].Pattern1 = u"欠番"_s;
        rules[1].Action = 3;
        rules[2].StateWord = 1 | (DistSetReceive << 16);
        rules[2].Item1 = DistItemFrom;
        rules[2].Pattern1 = u"yamada"_s;
        rules[2].Action = 3;
        ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(0, 3, rules));
    });
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議のお知らせ"_s, u"会議の議事録"_s, u"欠番の件"_s, u"予定"_s});

    // The dialog by its keys: the inbox (Alt+R), the sound off (Alt+G), then Enter.
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
        QTest::keyClick(dialog, Qt::Key_G, Qt::AltModifier);
        // A mnemonic clicks its button after the click's short animation.
        QTest::qWait(300);
    });
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_SORT_BY_RULES));
    ASSERT_TRUE(user.ModalAnswered(u"the sorting dialog"_s));
    EXPECT_EQ(DistributionTarget, 0);
    EXPECT_EQ(DistActionSound, 0);

    EXPECT_EQ(FolderSubjectsAndMarks(meetings), QStringList{u"会議のお知らせ:0"_s});
    EXPECT_EQ(FolderSubjectsAndMarks(inbox), (QStringList{u"予定:3"_s, u"会議の議事録:0"_s, u"欠番の件:3"_s}));
    ASSERT_TRUE(user.WaitFor([&] { return !user.ListSubjects().contains(u"会議のお知らせ"_s); },
                             u"the moved message to leave the list"_s));
    OpenFolder(u"会議"_s);
    ExpectListed({u"会議のお知らせ"_s});

    // A second run finds nothing more to move: the moved message is there once.
    OpenFolder(u"受信"_s);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_SORT_BY_RULES));
    ASSERT_TRUE(user.ModalAnswered(u"the sorting dialog, again"_s));
    EXPECT_EQ(FolderSubjectsAndMarks(meetings), QStringList{u"会議のお知らせ:0"_s});
}

}  // namespace
