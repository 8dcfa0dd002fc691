// Search: a Japanese word typed into the quick search is found in the inbox, each hit a line of
// the result window naming the folder; and a find in the list selects the message that holds it.
#include "journey.h"

#include "app/quick_search_command.h"
#include "rules/search/quick_find_dialog.h"

namespace {

// The mail window's find command, handed on to its message view and, from the list, to the list.
constexpr int kFindCommand = 57636;

class Search : public Journey {
protected:
    void ReceiveIntoInbox()
    {
        StartMailServers();
        WriteMailAccount();
        StartProgram();
        Receive();
        OpenFolder(u"受信"_s);
        ExpectListed({u"来週の打ち合わせについて"_s, u"資料を送ります"_s});
    }

    // Answers the next dialog by typing word into its text box and clicking buttonText.
    void TypeIntoNextDialog(int textId, const QString& word, const QString& buttonText)
    {
        user.AnswerNextModal(buttonText, [this, textId, word](QWidget* dialog) {
            QApplication::setActiveWindow(dialog);
            QWidget* text = dialog->findChild<QWidget*>(QString::number(textId));
            ASSERT_NE(text, nullptr);
            text->setFocus();
            ASSERT_TRUE(user.TypeText(word));
        });
    }
};

TEST_F(Search, QuickSearchFindsAJapaneseWordInTheInbox)
{
    ReceiveIntoInbox();

    TypeIntoNextDialog(CQuickFindDialog::TextId, u"日程表"_s, u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kQuickFindCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the quick search's dialog"_s));
    // The hit in the body: the inbox's display path, the line number in brackets, the line.
    const auto bodyHit = [this] {
        for (const QString& text : user.OtherWindowTexts()) {
            for (const QString& line : text.split(u"\r\n"_s)) {
                if (line.startsWith(u"0:デモ/受信("_s)
                    && line.endsWith(u"): 打ち合わせの日程表を添付します。ご確認ください。"_s))
                    return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(user.WaitFor(bodyHit, u"the result window to list the hit of 日程表 in 受信"_s, 20000))
        << user.OtherWindowTexts().join(u"\n----\n"_s).toStdString();
    // Nothing else holds the word: every hit line is of the inbox.
    for (const QString& line : user.OtherWindowTexts().join(QString()).split(u"\r\n"_s, Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(u"0:デモ/受信("_s)) << line.toStdString();
    user.Screenshot(u"search_found"_s);

    // The hits are a text of their own: closing asks whether to keep it.
    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question whether to save the hits"_s));
}

// The mail window's find (文字列の検索) with the list focused goes on from the message shown
// into the folder's other messages and selects the one holding the text: unlike quick search,
// which lists its hits in a window of their own and selects nothing.
TEST_F(Search, FindingAJapaneseWordInTheListSelectsItsMessage)
{
    ReceiveIntoInbox();
    SelectRow(u"来週の打ち合わせについて"_s);

    user.AnswerNextModal(u"次を検索"_s, [this](QWidget* dialog) {
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(user.TypeText(u"日程表"_s));
    });
    ASSERT_TRUE(user.RunCommand(kFindCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the find dialog"_s));
    ASSERT_TRUE(user.WaitFor([this] { return user.SelectedSubject() == u"資料を送ります"_s; },
                             u"the message holding 日程表 to be selected"_s, 20000))
        << "selected: " << user.SelectedSubject().toStdString();
    ExpectShown(u"打ち合わせの日程表を添付します"_s);
    user.Screenshot(u"search_selected"_s);
}

}  // namespace
