// The quick search's dialogs by keyboard: the text and options dialog refuses what it cannot
// search and hands back what was chosen; the progress window's stop button and Esc stop.

#include "rules/search/gf_state_dialog.h"
#include "rules/search/quick_find_dialog.h"

#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/modal_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The dialogs name each control after its numeric id, so the id in decimal is the lookup key and
// the template argument narrows it by type. findChild gives null when either does not match, and
// the tests use the result unchecked.
template <typename Control>
Control* SearchDialogItem(QWidget* dialog, int id)
{
    return dialog->findChild<Control*>(QString::number(id));
}

// Opens the dialog as its caller would: the fields are filled first, then OnInitDialog carries
// them into the controls, then the window is shown. A field set after OnInitDialog would not reach
// the controls.
class QuickFindDialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.m_history = {u"会議"_s, u"meeting"_s};
        // Starts at 3 so that one Down key in the target list must hand back 4.
        dialog.m_target = 3;
        // Starts switched on, unlike the other options, so the toggling test covers a box being
        // cleared as well as boxes being ticked.
        dialog.m_widthsDistinct = 1;
        dialog.OnInitDialog();
        ShowActive(&dialog);
    }

    QComboBox* Text() { return SearchDialogItem<QComboBox>(&dialog, CQuickFindDialog::TextId); }
    // The dialog opens with a history entry in the field, so that is selected and deleted first.
    // An empty argument types nothing more and leaves the field empty.
    void TypeText(const QString& text)
    {
        Text()->lineEdit()->selectAll();
        QTest::keyClick(Text()->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(Text()->lineEdit(), text);
    }

    // Members are destroyed in reverse order, so the box and beep recorders outlive the dialog.
    ModalRecorder boxes;
    const BeepCounter beepCounter_;
    CQuickFindDialog dialog;
};

}  // namespace

TEST_F(QuickFindDialogKeys, OpensOnTheNewestHistoryEntryWithTheWholeHistoryListed)
{
    EXPECT_EQ(Text()->currentText(), u"会議"_s);
    EXPECT_EQ(Text()->count(), 2);
    EXPECT_EQ(SearchDialogItem<QComboBox>(&dialog, CQuickFindDialog::TargetId)->currentText(),
              u"メッセージ(すべてのアカウント)"_s);
    EXPECT_EQ(SearchDialogItem<QComboBox>(&dialog, CQuickFindDialog::TargetId)->count(), 9);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), Text()->objectName());

    // A preset text wins over the newest history entry.
    CQuickFindDialog preset;
    preset.m_history = {u"会議"_s};
    preset.m_presetText = u"選択した語"_s;
    preset.OnInitDialog();
    EXPECT_EQ(SearchDialogItem<QComboBox>(&preset, CQuickFindDialog::TextId)->currentText(), u"選択した語"_s);
}

TEST_F(QuickFindDialogKeys, ATooLongOrEmptyTextIsRefusedAndEightyCharactersPass)
{
    // One character over the limit of 80: the dialog stays open, shows one box and puts the focus
    // back in the text.
    TypeText(QString(81, u'x'));
    QTest::keyClick(Text()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().first(), StringTableText(SearchTextTooLongStringId));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), Text()->objectName());

    // Empty text is refused with a beep alone, so the box count stays at the 1 left by the long
    // text.
    TypeText(QString());
    QTest::keyClick(Text()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boxes.count(), 1);

    const QString eighty(80, u'y');
    TypeText(eighty);
    QTest::keyClick(Text()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_searchText, eighty);
}

TEST_F(QuickFindDialogKeys, OkHandsBackTheOptionsAndTheTarget)
{
    TypeText(u"agenda"_s);
    // Mnemonics toggle the options; the target list takes arrow keys.
    // A check box's mnemonic toggles it once its pressed look has shown.
    const auto toggle = [this](Qt::Key key, int id) {
        QCheckBox* box = SearchDialogItem<QCheckBox>(&dialog, id);
        // Compared with the state before the key, so the same helper serves boxes that start
        // ticked or clear.
        const bool before = box->isChecked();
        QTest::keyClick(&dialog, key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([box, before] { return box->isChecked() != before; })) << id;
    };
    toggle(Qt::Key_C, CQuickFindDialog::MatchCaseId);
    toggle(Qt::Key_D, CQuickFindDialog::WidthsDistinctId);
    toggle(Qt::Key_M, CQuickFindDialog::AndOrId);
    toggle(Qt::Key_V, CQuickFindDialog::ShowResultId);
    // Alt+P only moves the focus to the target list, so the next keys go to whichever widget has
    // the focus.
    QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_searchText, u"agenda"_s);
    EXPECT_EQ(dialog.m_matchCase, 1);
    EXPECT_EQ(dialog.m_widthsDistinct, 0);
    EXPECT_EQ(dialog.m_andOr, 1);
    EXPECT_EQ(dialog.m_showResult, 1);
    // No key was sent for this option, so a 0 shows that no mnemonic reached the wrong box.
    EXPECT_EQ(dialog.m_regularExpression, 0);
    EXPECT_EQ(dialog.m_target, 4);
}

TEST(ProgressWindow, TheStopButtonAndEscStopAndCloseIt)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "stop button");
        // The dialog deletes itself once closed, so nothing here deletes it; the QPointer turns
        // null when that has happened.
        QPointer<CGFStateDialog> progress = new CGFStateDialog;
        QSignalSpy stopped(progress.data(), &QDialog::rejected);
        ShowActive(progress);
        progress->SetSearchingText(u"受信.mbx"_s);
        progress->SetFoundCount(12);
        EXPECT_EQ(SearchDialogItem<QLabel>(progress, CGFStateDialog::SearchingTextId)->text(), u"受信.mbx"_s);
        EXPECT_EQ(SearchDialogItem<QLabel>(progress, CGFStateDialog::FoundCountId)->text(), u"12"_s);
        if (byEscape)
            QTest::keyClick(progress, Qt::Key_Escape);
        else
            QTest::keyClick(SearchDialogItem<QPushButton>(progress, CGFStateDialog::StopId), Qt::Key_Space);
        EXPECT_EQ(stopped.count(), 1);
        // Read before the deferred deletion is carried out below, while the closed dialog still
        // exists.
        EXPECT_TRUE(progress->StopRequested());
        // The test runs no event loop that would carry out a deleteLater, so the pending deletion
        // is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(progress.isNull());
    }
}
