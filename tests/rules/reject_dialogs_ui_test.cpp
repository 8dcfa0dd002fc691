// The list and add dialogs of the reject and spam lists: what the add dialog refuses, the warning
// for a Received: entry, adding (a twin is only selected), deleting and clearing counts, the sort
// orders of the column headers and the spam switches that depend on the address-book switch.
#include "rules/reject/spam_add_dialog.h"
#include "rules/reject/spam_list_dialog.h"

#include "platform/beep.h"
#include "support/modal_recorder.h"
#include "support/beep_counter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Looks a child up by object name and exact widget type. The check is not fatal, because a
// function that returns a value cannot use ASSERT; a miss returns null, and the message gives the
// name that was not found.
template <typename T>
T* Control(QWidget* dialog, const QString& name)
{
    T* control = dialog->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

// Answers the add dialog that the list dialog opens next with an item and a text.
void AnswerAddDialog(int item, const QString& text)
{
    // Must be called just before the code that opens the add dialog: that call blocks in its own
    // event loop, and the zero timer fires inside it, when the add dialog is the active modal
    // widget. Item and text are captured by value because this function has returned by then.
    QTimer::singleShot(0, [item, text] {
        auto* add = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(add, nullptr);
        Control<QComboBox>(add, u"item"_s)->setCurrentIndex(item);
        Control<QComboBox>(add, u"text"_s)->setEditText(text);
        add->accept();
    });
}

TEST(RejectAddDialog, RefusesWhatCannotBeAnEntry)
{
    const ModalRecorder modals;
    const BeepCounter counter;
    struct Row {
        const char* name;
        int item;
        QString text;
        bool accepted;
    };
    // The text lengths 201 and 200 sit on both sides of the limit. Item -1 leaves the combo box
    // without a selection, and its text "x" is valid, so only the missing item can cause the
    // refusal.
    const Row rows[] = {
        {"no item", -1, u"x"_s, false},
        {"empty X-Mailer text", SpamItemMailer, QString(), false},
        {"empty body text", SpamItemLast, QString(), false},
        {"text over 200 characters", SpamItemSubject, QString(201, u'a'), false},
        {"empty From text catches a missing From", SpamItemFrom, QString(), true},
        {"200 characters", SpamItemSubject, QString(200, u'a'), true},
    };
    for (const Row& row : rows) {
        // A new dialog for each row, so that no result, item or text is left over from the row
        // before.
        CSpamAddDialog add;
        Control<QComboBox>(&add, u"item"_s)->setCurrentIndex(row.item);
        Control<QComboBox>(&add, u"text"_s)->setEditText(row.text);
        // The counter is shared by the rows, so it is zeroed last, right before the call whose
        // beep is counted.
        beeps = 0;
        add.accept();
        // The dialog is never shown; accept() is called directly. A refused accept() leaves
        // result() at its starting value 0, which is Rejected.
        EXPECT_EQ(add.result() == QDialog::Accepted, row.accepted) << row.name;
        EXPECT_EQ(beeps, row.accepted ? 0 : 1) << row.name;
        if (row.accepted) {
            EXPECT_EQ(add.m_item, row.item) << row.name;
            EXPECT_EQ(add.m_prevType, row.item) << row.name;
        }
    }
    // A refusal is told by the beep alone, and the two accepted rows need no warning either.
    EXPECT_EQ(modals.count(), 0);
}

// The warning only informs: the entry is still accepted. In this dialog the last item is the
// Received: header, while the table above uses the same item number as body text in
// CSpamAddDialog.
TEST(RejectAddDialog, ReceivedEntryIsWarnedAbout)
{
    const ModalRecorder modals;
    CRmaddDialog add;
    Control<QComboBox>(&add, u"item"_s)->setCurrentIndex(SpamItemLast);
    Control<QComboBox>(&add, u"text"_s)->setEditText(u"relay.example"_s);
    add.accept();
    EXPECT_EQ(add.result(), QDialog::Accepted);
    ASSERT_EQ(modals.count(), 1);
    EXPECT_TRUE(modals.texts().value(0).startsWith(u"Received: を指定した場合"_s));
}

TEST(RejectListDialog, AddDeleteClearAndSort)
{
    const ModalRecorder modals;
    const BeepCounter counter;
    CRejectmDialog dialog;
    dialog.m_entries = {{2, u"sale"_s, 4}, {0, u"b@example.com"_s, 0}, {0, u"a@example.com"_s, 9}};
    // Set up before DoModal(), which blocks until the dialog closes. The steps inside build on
    // each other: the order and entries left by one step are the start of the next.
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* list = Control<QTreeView>(&dialog, u"list"_s);
        auto* total = Control<QLabel>(&dialog, u"total"_s);
        EXPECT_EQ(total->text(), u"[計 3]"_s);
        // Sort order 0 at the start: items up, equal items by text.
        EXPECT_EQ(dialog.m_entries[0].text, u"a@example.com"_s);
        EXPECT_EQ(dialog.m_entries[2].text, u"sale"_s);

        struct Click {
            int column;
            int sortType;
            const char* first;
        };
        // The sort type is twice the column, plus 1 when the same column is clicked again. From
        // type 0, column 0 gives 1 (highest item first, sale); column 2 gives 4 (count 0 first)
        // and then 5 (count 9 first); column 1 gives 2 and then 3, text upwards and downwards.
        for (const Click& click : {Click{0, 1, "sale"}, Click{2, 4, "b@example.com"}, Click{2, 5, "a@example.com"},
                                   Click{1, 2, "a@example.com"}, Click{1, 3, "sale"}}) {
            emit list->header()->sectionClicked(click.column);
            EXPECT_EQ(dialog.m_sortType, click.sortType);
            EXPECT_EQ(dialog.m_entries[0].text, QString::fromUtf8(click.first)) << click.sortType;
        }

        // A twin of an entry is only selected; a new one goes to the end, selected.
        list->clearSelection();
        AnswerAddDialog(SpamItemSubject, u"sale"_s);
        dialog.OnAdd();
        EXPECT_EQ(dialog.m_entries.size(), 3u);
        EXPECT_EQ(list->currentIndex().row(), 0);
        list->clearSelection();
        AnswerAddDialog(SpamItemMailer, u"Bulk Mailer"_s);
        dialog.OnAdd();
        EXPECT_EQ(dialog.m_entries.size(), 4u);
        EXPECT_EQ(dialog.m_entries.back().item, SpamItemMailer);
        EXPECT_EQ(list->currentIndex().row(), 3);
        EXPECT_EQ(total->text(), u"[計 4]"_s);

        // Clear the count of the first, delete the first two: the entry now first is selected.
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dialog.OnClearCount();
        // This is sale, which came with 4 hits, so the 0 can only come from the clearing.
        EXPECT_EQ(dialog.m_entries[0].hitCount, 0);
        // Select without Clear adds row 1 to the selected row 0, so the next call deletes two of
        // the four entries.
        list->selectionModel()->select(list->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dialog.OnDelete();
        EXPECT_EQ(dialog.m_entries.size(), 2u);
        EXPECT_EQ(list->currentIndex().row(), 0);
        list->clearSelection();
        // The counter is not zeroed in this test, so the beep is measured against the value before
        // the call.
        const int before = beeps;
        dialog.OnDelete();  // nothing selected
        EXPECT_EQ(beeps, before + 1);
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
}

// No answer is prepared for an add dialog: OnAdd() has to beep and return before it opens one, or
// the test would wait in its event loop.
TEST(RejectListDialog, FullListRefusesToAdd)
{
    const BeepCounter counter;
    CSpamDialog dialog;
    dialog.m_entries.assign(size_t(kMaxListEntries), SpamRule{2, u"x"_s, 0});
    dialog.OnAdd();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(dialog.m_entries.size(), size_t(kMaxListEntries));
}

// Switches 1490 and 1491 are enabled only while 1489 is checked; 1492 stays usable either way.
TEST(SpamListDialog, SwitchesFollowTheAddressBookSwitch)
{
    CSpamDialog dialog;
    dialog.m_checkAdrb = 0;
    dialog.m_mode = 1;
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* adrb = Control<QCheckBox>(&dialog, u"1489"_s);
        EXPECT_FALSE(Control<QCheckBox>(&dialog, u"1490"_s)->isEnabled());
        EXPECT_FALSE(Control<QCheckBox>(&dialog, u"1491"_s)->isEnabled());
        EXPECT_TRUE(Control<QCheckBox>(&dialog, u"1492"_s)->isEnabled());
        adrb->setChecked(true);
        EXPECT_TRUE(Control<QCheckBox>(&dialog, u"1490"_s)->isEnabled());
        EXPECT_TRUE(Control<QCheckBox>(&dialog, u"1491"_s)->isEnabled());
        Control<QCheckBox>(&dialog, u"1492"_s)->setChecked(true);
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // The members are read after the dialog closes: the two checked boxes arrive as 1, and m_mode,
    // which nobody touched, keeps the 1 it was given.
    EXPECT_EQ(dialog.m_checkAdrb, 1);
    EXPECT_EQ(dialog.m_delFromServ, 1);
    EXPECT_EQ(dialog.m_mode, 1);
}

TEST(SpamListDialog, CandidatesOpenTheAddDialogAtOnce)
{
    CSpamDialog dialog;
    dialog.m_hasCandidates = true;
    // One candidate per item, in item order. The last used item is From, so the add dialog must
    // offer the first of them.
    dialog.m_candidates = {u"spam@example.com"_s, u"me@example.jp"_s, u"Win now"_s, u"Bulk"_s, u"body"_s};
    dialog.m_addPrevType = SpamItemFrom;
    dialog.m_toTrashCurrentSelected = 1;
    bool sawAdd = false;
    // The outer timer fires once DoModal() runs its loop; only then do the 300 ms start, which
    // leave the dialog's own timer time to open the add dialog.
    QTimer::singleShot(0, &dialog, [&dialog, &sawAdd] {
        // The add dialog comes up by the dialog's own timer, with the candidate of the last item.
        QTimer::singleShot(300, [&dialog, &sawAdd] {
            auto* add = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // If no add dialog came up, the active modal widget is the list dialog itself. It is
            // closed here, since DoModal() would otherwise not return.
            if (add == nullptr || add == &dialog) {
                ADD_FAILURE() << "the add dialog did not open";
                dialog.reject();
                return;
            }
            sawAdd = true;
            EXPECT_EQ(Control<QComboBox>(add, u"text"_s)->currentText(), u"spam@example.com"_s);
            EXPECT_TRUE(Control<QCheckBox>(add, u"toTrash"_s)->isEnabled());
            Control<QCheckBox>(add, u"toTrash"_s)->setChecked(false);
            add->accept();
            // Closing the list dialog is put off to a later turn of the event loop, so that the
            // add dialog's loop ends first and the list dialog can take over the new entry.
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
        });
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(sawAdd);
    ASSERT_EQ(dialog.m_entries.size(), 1u);
    EXPECT_EQ(dialog.m_entries[0].text, u"spam@example.com"_s);
    // The box unchecked in the add dialog comes back through the list dialog, changing the 1 set
    // above to 0.
    EXPECT_EQ(dialog.m_toTrashCurrentSelected, 0);
}

}  // namespace
