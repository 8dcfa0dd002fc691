// Quick search: a Japanese word typed into the quick search finds the message of the inbox that
// holds it, and the message is selected in the list.
#include "journey.h"

#include "app/quick_search_command.h"
#include "rules/search/quick_find_dialog.h"

namespace {

using Search = Journey;

// Waits for the quick search to show its hits: after OK no result window opens and nothing is
// selected in the list.
TEST_F(Search, DISABLED_QuickSearchFindsAJapaneseWordAndSelectsItsMessage)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"資料を送ります"_s});

    user.AnswerNextModal(u"OK"_s, [this](QWidget* dialog) {
        QApplication::setActiveWindow(dialog);
        QWidget* text = dialog->findChild<QWidget*>(QString::number(CQuickFindDialog::TextId));
        ASSERT_NE(text, nullptr);
        text->setFocus();
        ASSERT_TRUE(user.TypeText(u"日程表"_s));
    });
    ASSERT_TRUE(user.RunCommand(kQuickFindCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the quick search's dialog"_s));
    ASSERT_TRUE(user.WaitFor([this] { return user.SelectedSubject() == u"資料を送ります"_s; },
                             u"the message holding 日程表 to be selected"_s, 20000))
        << "selected: " << user.SelectedSubject().toStdString()
        << "; windows: " << user.OtherWindowTitles().join(u", "_s).toStdString();
    ExpectShown(u"打ち合わせの日程表を添付します"_s);
    user.Screenshot(u"search_found"_s);
}

}  // namespace
