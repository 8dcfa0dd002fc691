// Compositions from the メール menu beyond the ordinary answers: ビューを開く on three selected
// messages opens three view windows titled by their subjects, and 差出人へ返信 in one of them
// answers its message; このフォルダプロパティで新規メッセージ on a folder with properties for new
// messages opens a composition with the folder's template and signature, titled 新規1, while a
// folder without them says so and opens nothing.
#include "journey.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "mail/folder_properties.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QDir>

namespace {

const QString kSubjects[] = {u"会議の資料"_s, u"来週の予定"_s, u"Lunch on Friday"_s};
const QString kBodies[] = {u"資料を添付しました。\n"_s, u"来週は火曜日に伺います。\n"_s, u"Shall we meet at noon?\n"_s};

class FolderComposers : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            for (int i = 0; i < 3; ++i)
                StoreTextMail(inbox, kSubjects[i], 9 + i, kBodies[i], "views");
        }));
    }

    // The titles the compositions give their windows and tabs, in the frame's order.
    static QStringList CompositionTitles()
    {
        QStringList titles;
        for (CTesmoDoc* doc : TheCompositionTemplate()->Documents())
            titles << doc->Title();
        return titles;
    }
    QStringList WaitForOtherWindows(qsizetype count)
    {
        EXPECT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().size() >= count; },
                                 u"%1 windows beside the mail window"_s.arg(count), 10000))
            << user.OtherWindowTitles().join(u'\n').toStdString();
        return CompositionTitles();
    }
};

TEST_F(FolderComposers, ThreeViewWindowsTitledBySubjectAndAReplyFromOne)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({kSubjects[0], kSubjects[1], kSubjects[2]});
    SelectRow(kSubjects[0]);
    ASSERT_TRUE(user.PressKey(Qt::Key_A, Qt::ControlModifier));

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_OPEN_MESSAGE_WINDOW));
    const QStringList titles = WaitForOtherWindows(3);
    ASSERT_EQ(titles.size(), 3);
    QStringList texts;
    for (CTesmoDoc* doc : TheCompositionTemplate()->Documents()) {
        QString text;
        doc->GetWholeText(text);
        texts << text;
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kSubjects[i].toStdString());
        const auto shown = std::find_if(titles.begin(), titles.end(),
                                        [&](const QString& title) { return title.startsWith(kSubjects[i]); });
        ASSERT_NE(shown, titles.end()) << titles.join(u'\n').toStdString();
        EXPECT_TRUE(texts.value(int(shown - titles.begin())).contains(kBodies[i].trimmed()))
            << texts.value(int(shown - titles.begin())).toStdString();
    }
    user.Screenshot(u"folder_composers_three_views"_s);

    // 差出人へ返信 with a view window in front answers that window's message.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REPLY));
    const QStringList withReply = WaitForOtherWindows(4);
    ASSERT_EQ(withReply.size(), 4);
    EXPECT_TRUE(withReply.last().startsWith(u"返信1 - From: "_s)) << withReply.join(u'\n').toStdString();
    EXPECT_TRUE(user.OtherWindowTexts().last().contains(u"> "_s)) << user.OtherWindowTexts().last().toStdString();
}

TEST_F(FolderComposers, ANewMessageTakesTheFoldersTemplateAndSignature)
{
    StartProgram();
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    ASSERT_TRUE(CTemplateManeger::WriteBodyContent(u"週報"_s, u"今週の作業:\r\n"_s));
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"営業部"_s, u"--\r\n営業部 佐藤\r\n"_s));
    FolderPropertyRecord properties;
    properties.fixedBody = u"週報"_s;
    properties.newSignature = u"営業部"_s;
    ASSERT_TRUE(TheFolderPropertyManager().SaveProperties(inbox, properties));

    OpenFolder(u"受信"_s);
    // The folder dialog names the folder; OK makes the message.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEW_WITH_FOLDER_PROPERTIES));
    ASSERT_TRUE(user.ModalAnswered(u"the folder dialog"_s));
    const QStringList titles = WaitForOtherWindows(1);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles[0].startsWith(u"新規1 - From: "_s)) << titles[0].toStdString();
    const QString text = user.OtherWindowTexts().value(0);
    EXPECT_TRUE(text.contains(u"今週の作業:"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"営業部 佐藤"_s)) << text.toStdString();
    user.Screenshot(u"folder_composers_new_from_folder"_s);

    // A folder without properties for new messages says so and opens nothing.
    OpenFolder(u"送信"_s);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEW_WITH_FOLDER_PROPERTIES));
    ASSERT_TRUE(user.ModalAnswered(u"the missing properties' message"_s));
    const QString sent = TheAccountManager().GetAccountFolderPath(0) + u"送信.ctx"_s;
    EXPECT_EQ(user.AnsweredModalTexts().last(),
              StringTableText(NoFolderPropertiesStringId)
                  .replace(u"%1"_s, TheAccountManager().MakeFolderDisplayPathFromFull(sent)));
    EXPECT_EQ(user.OtherWindowTitles().size(), 1);
}

}  // namespace
