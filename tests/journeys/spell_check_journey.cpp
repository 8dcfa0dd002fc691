// The spell check of a message being written: the user writes an English sentence with three
// typing errors in a new message and runs 英文スペルチェック from the tools menu. "This" is
// offered for "Thsi" and 変更 takes it; 全て変更 changes "tset"; 辞書へ追加 takes "speling" into
// the user dictionary, so that the next check calls the text clean ("Good spelling."). The
// message goes out through Postfix carrying the corrected text, and after a restart the added
// word is still known.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/document/tesmo_doc.h"
#include "editor/spell/spell_check_dialog.h"
#include "editor/view/tesmo_ev_window.h"
#include "views/message/tesmo_view.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

const QString kSpellSubject = u"Spell check"_s;

using SpellCheckJourney = Journey;

// Picks the suggestion in the dialog's list as a user clicks it.
void ChooseSpellSuggestion(QWidget* dialog, const QString& suggestion)
{
    auto* list = dialog->findChild<QListWidget*>(QString::number(CSpellCheckDialog::SuggestionListId));
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> items = list->findItems(suggestion, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << "no suggestion " << suggestion.toStdString();
    list->setCurrentItem(items.first());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::number(CSpellCheckDialog::ReplacementEditId))->text(), suggestion);
}

QString SpellWordShown(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QString::number(CSpellCheckDialog::WordEditId))->text();
}

void ClickSpellButton(QWidget* dialog, int id)
{
    auto* button = dialog->findChild<QPushButton*>(QString::number(id));
    ASSERT_TRUE(button && button->isEnabled()) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(SpellCheckJourney, ThreeErrorsMendedTheAddedWordKeptAndTheMessageSentCorrected)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    ASSERT_TRUE(to && to->isVisible());
    QTest::mouseClick(to, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(servers.account.address));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.TypeText(kSpellSubject));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    auto* editor = composition->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"Tab to reach the text"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"Thsi is a tset of the speling."_s));
    const auto text = [&] {
        QString all;
        editor->Document().GetWholeText(all);
        return all;
    };
    ASSERT_TRUE(user.WaitFor([&] { return text().contains(u"speling."_s); }, u"the sentence to be typed"_s, 5000));

    // 英文スペルチェック: 変更 with "This", 全て変更 with "test", then 辞書へ追加 for "speling".
    QStringList shown;
    user.AnswerNextModal(u"辞書へ追加"_s, [&shown](QWidget* dialog) {
        shown << SpellWordShown(dialog);
        ChooseSpellSuggestion(dialog, u"This"_s);
        ClickSpellButton(dialog, CSpellCheckDialog::ChangeButtonId);
        shown << SpellWordShown(dialog);
        ChooseSpellSuggestion(dialog, u"test"_s);
        ClickSpellButton(dialog, CSpellCheckDialog::ChangeAllButtonId);
        shown << SpellWordShown(dialog);
    });
    ASSERT_TRUE(user.RunCommand(kSpellCheckCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the spell-check dialog"_s));
    EXPECT_EQ(shown, (QStringList{u"Thsi"_s, u"tset"_s, u"speling"_s}));
    EXPECT_EQ(text(), u"This is a test of the speling."_s);
    user.Screenshot(u"spell_check_corrected"_s);

    // Checked again, the text is clean.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kSpellCheckCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the Good spelling box"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(u"Good spelling."_s))
        << user.AnsweredModalTexts().join(u'|').toStdString();

    // The message goes out with the corrected text.
    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(SendNowCommandId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    const QList<quint32> uids = servers.servers.dovecot.MessageUids(servers.account.user, u"INBOX"_s);
    ASSERT_FALSE(uids.isEmpty());
    const QByteArray delivered = servers.servers.dovecot.StoredMessage(servers.account.user, u"INBOX"_s, uids.last());
    EXPECT_TRUE(delivered.contains("This is a test of the speling.")) << delivered.toStdString();
    EXPECT_FALSE(delivered.contains("Thsi")) << delivered.toStdString();

    // The added word is in the user dictionary, and still known after a restart.
    CloseProgram();
    QFile dictionary(folder + u"/userdic.tlx"_s);
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly)) << dictionary.fileName().toStdString();
    EXPECT_EQ(dictionary.readAll(), "speling\n");
    StartProgram();
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    composition = WaitForComposition(u"a second new message to open"_s);
    ASSERT_NE(composition, nullptr);
    editor = composition->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the text to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"Good speling."_s));
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kSpellCheckCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the Good spelling box after the restart"_s));
    EXPECT_EQ(user.AnsweredModalTexts().count(u"Good spelling."_s), 2);

    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question whether to keep the draft"_s));
}

}  // namespace
