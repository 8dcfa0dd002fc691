/*
 * Drives the dialogs for duplicate deletion, compaction, drop import, reassembly and saving by
 * clicks and keys, then compares what they showed with what they gave back. In the modal tests a
 * ModalDialogDriver is set up first, because the opening call blocks until the driver's callback
 * has looked at the dialog and closed it. Local variables carry the observations out of the
 * callback, and they are checked once the call returns. Other tests fill a dialog's members, call
 * OnInitDialog by hand and show it without a modal loop. Controls are looked up by number, so the
 * ids in the tables are part of what is tested.
 */
#include "mail/dd_message_dialog.h"
#include "mail/do_compaction_dialog.h"
#include "mail/drop_import_dialog.h"
#include "mail/reasm_dialog.h"
#include "mail/save_mail_dialog.h"

#include "fake_reply_services.h"
#include "platform/help.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"
#include "support/scoped_setting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

template <typename Control>
Control* FindControl(QWidget* dialog, int id)
{
    // The lookup relies on each control having its decimal id as object name. It gives null if the
    // id is missing or belongs to a control of another type, so the type argument has to fit the
    // control.
    return dialog->findChild<Control*>(QString::number(id));
}

// Runs a dialog's DoModal through the modal hand-over, so that a ModalDialogDriver acts on it.
template <typename Dialog>
int DoModalThroughHandOver(Dialog& dialog)
{
    return platform::RunModalDialog(QString(), [&dialog] { return dialog.DoModal(); });
}

// A button's mnemonic presses it for a moment before it clicks; waits for the click.
void PressMnemonic(QDialog* dialog, Qt::Key key, int buttonId)
{
    auto* button = FindControl<QAbstractButton>(dialog, buttonId);
    QTest::keyClick(dialog, key, Qt::AltModifier);
    QElapsedTimer waited;
    waited.start();
    // The click comes from the event loop when the button is released, so events are pumped in
    // slices of up to 10 ms. The limit of 2000 ms keeps a button that stays down from hanging the
    // run.
    while (button->isDown() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The combo box is looked up without an id, so this suits dialogs with a single one, such as
// duplicates and compaction. The result is -1 when no entry is selected.
int ShownRange(QDialog* dialog)
{
    return dialog->findChild<QComboBox*>()->currentIndex();
}

// The box says "compare sizes" while the setting says "skip the comparison", so the two are
// opposite: a setting of 0 shows as 1 here.
int ShownSizeCheck(QDialog* dialog)
{
    return FindControl<QCheckBox>(dialog, CDDMessageDialog::SameSizeId)->isChecked() ? 1 : 0;
}

// Returns the id of the checked radio button, read back from its object name, or 0 if none is
// checked; the import rows expect ids from 1502 to 1505.
int ShownImportButton(QDialog* dialog)
{
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
        if (radio->isChecked())
            return radio->objectName().toInt();
    }
    return 0;
}

// An index of -1 clears the selection, which is how a row reaches the case of OK without a range.
std::function<void(QDialog*)> ChooseRange(int index)
{
    return [index](QDialog* dialog) { dialog->findChild<QComboBox*>()->setCurrentIndex(index); };
}

// Looks the button up as QAbstractButton, so the same step serves check boxes and radio buttons.
std::function<void(QDialog*)> ClickControl(int id)
{
    return [id](QDialog* dialog) { FindControl<QAbstractButton>(dialog, id)->click(); };
}

// The three openers share the signature int() so that the table can hold them as plain function
// pointers.
int OpenDuplicates()
{
    return AskDuplicateDeletion();
}

int OpenCompaction()
{
    return AskCompactionRange();
}

// The yes/no answer becomes 1 or 0 to fit the table's answer column, so Esc gives 0 here but -1 in
// the two range dialogs.
int OpenDropImport()
{
    return AskDropImportType(u"受信箱/2024年度 見積書"_s) ? 1 : 0;
}

// One run of a dialog: the setting starts at before, the dialog must show expectedShown, then
// choose acts and closingKey closes it. The answer and the setting are checked separately, because
// they can differ: clearing the size check leaves the answer at 0 but sets the setting to 1.
struct SettingCase {
    const char* name;
    int* setting;
    int before;
    int (*open)();
    int (*shown)(QDialog*);
    int expectedShown;
    // May be empty, which means the dialog is closed with what it opened on.
    std::function<void(QDialog*)> choose;
    Qt::Key closingKey;
    int expectedAnswer;
    int expectedAfter;
};

// Each dialog opens on its setting, shows it, and on OK writes the choice back; Esc keeps it.
TEST(FolderOperationDialogs, OpenOnTheirSettingsAndWriteTheChoiceBack)
{
    // The import rows show how a setting maps to a button: 0, 1, 2 and 7 open on 1502, 1503, 1505
    // and 1504, and other kinds fall back to 1502. With kind 5, Return therefore stores 0, while
    // Esc leaves the 5 in place although eml files was shown. A range of -1 at OK is stored and
    // answered as 0.
    const SettingCase cases[] = {
        {"duplicates: range kept", &DDMessageTarget, 2, OpenDuplicates, ShownRange, 2, {}, Qt::Key_Return, 2, 2},
        {"duplicates: range chosen", &DDMessageTarget, 0, OpenDuplicates, ShownRange, 0, ChooseRange(3), Qt::Key_Return,
         3, 3},
        {"duplicates: no range stored as current folder", &DDMessageTarget, 1, OpenDuplicates, ShownRange, 1,
         ChooseRange(-1), Qt::Key_Return, 0, 0},
        {"duplicates: Esc keeps the range", &DDMessageTarget, 3, OpenDuplicates, ShownRange, 3, ChooseRange(1),
         Qt::Key_Escape, -1, 3},
        {"duplicates: size compared unless skipped",
         &SkipSizeCheckForDm,
         0,
         OpenDuplicates,
         ShownSizeCheck,
         1,
         {},
         Qt::Key_Return,
         0,
         0},
        {"duplicates: size check cleared sets the skip", &SkipSizeCheckForDm, 0, OpenDuplicates, ShownSizeCheck, 1,
         ClickControl(CDDMessageDialog::SameSizeId), Qt::Key_Return, 0, 1},
        {"duplicates: size skipped stays skipped",
         &SkipSizeCheckForDm,
         1,
         OpenDuplicates,
         ShownSizeCheck,
         0,
         {},
         Qt::Key_Return,
         0,
         1},
        {"compaction: range kept", &CompactionTarget, 3, OpenCompaction, ShownRange, 3, {}, Qt::Key_Return, 3, 3},
        {"compaction: no range stored as current folder",
         &CompactionTarget,
         -1,
         OpenCompaction,
         ShownRange,
         -1,
         {},
         Qt::Key_Return,
         0,
         0},
        {"compaction: range chosen", &CompactionTarget, 0, OpenCompaction, ShownRange, 0, ChooseRange(2),
         Qt::Key_Return, 2, 2},
        {"compaction: Esc keeps the range", &CompactionTarget, 2, OpenCompaction, ShownRange, 2, ChooseRange(0),
         Qt::Key_Escape, -1, 2},
        {"import: eml files", &DropImportType, 0, OpenDropImport, ShownImportButton, 1502, {}, Qt::Key_Return, 1, 0},
        {"import: unicode mailbox",
         &DropImportType,
         1,
         OpenDropImport,
         ShownImportButton,
         1503,
         {},
         Qt::Key_Return,
         1,
         1},
        {"import: UNIX mbox", &DropImportType, 2, OpenDropImport, ShownImportButton, 1505, {}, Qt::Key_Return, 1, 2},
        {"import: raw log mailbox",
         &DropImportType,
         7,
         OpenDropImport,
         ShownImportButton,
         1504,
         {},
         Qt::Key_Return,
         1,
         7},
        {"import: kind 5 opens on eml",
         &DropImportType,
         5,
         OpenDropImport,
         ShownImportButton,
         1502,
         {},
         Qt::Key_Return,
         1,
         0},
        {"import: kind 3 opens on eml",
         &DropImportType,
         3,
         OpenDropImport,
         ShownImportButton,
         1502,
         {},
         Qt::Key_Return,
         1,
         0},
        {"import: kind out of range opens on eml",
         &DropImportType,
         -1,
         OpenDropImport,
         ShownImportButton,
         1502,
         {},
         Qt::Key_Return,
         1,
         0},
        {"import: kind chosen", &DropImportType, 1, OpenDropImport, ShownImportButton, 1503,
         ClickControl(CDropImportDialog::UnixMboxId), Qt::Key_Return, 1, 2},
        {"import: Esc keeps the kind", &DropImportType, 5, OpenDropImport, ShownImportButton, 1502,
         ClickControl(CDropImportDialog::RawLogMailboxId), Qt::Key_Escape, 0, 5},
    };
    for (const SettingCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Has to stand before the dialog opens, since the dialog reads its setting then, and to
        // live until the last check of the row reads the setting again.
        const ScopedSetting setting(*row.setting, row.before);
        // INT_MIN is expected by no row, whereas -1 and 0 are real results, so a callback that did
        // not run cannot pass for a match.
        int shown = INT_MIN;
        ModalDialogDriver driver([&](QDialog* dialog) {
            // Read before the choice is made, because choose changes the very control that is
            // looked at.
            shown = row.shown(dialog);
            // Calling an empty std::function would throw, so rows without a choice skip this step.
            if (row.choose)
                row.choose(dialog);
            QTest::keyClick(dialog->focusWidget(), row.closingKey);
        });
        EXPECT_EQ(row.open(), row.expectedAnswer);
        // Exactly one dialog must have come up; an opener that answered without showing one would
        // leave the count at 0.
        EXPECT_EQ(driver.inspected, 1);
        EXPECT_EQ(shown, row.expectedShown);
        EXPECT_EQ(*row.setting, row.expectedAfter);
    }
}

TEST(CDropImportDialog, CarriesTheSeparatorAndShowsTheTarget)
{
    const ScopedSetting separator(DropImportSepStr, u"----- 区切り -----"_s);
    const ScopedSetting kind(DropImportType, 1);
    QString target;
    // Starts as true, so that the check for false below proves that the callback looked at the
    // field.
    bool separatorShown = true;
    QWidget* focused = nullptr;
    ModalDialogDriver driver(
        [&](QDialog* dialog) {
            target = FindControl<QLineEdit>(dialog, CDropImportDialog::TargetId)->text();
            // Visibility has to be read while the dialog is open, as a child of a hidden window
            // also reports that it is not visible.
            separatorShown = FindControl<QLineEdit>(dialog, CDropImportDialog::SeparatorId)->isVisible();
            focused = dialog->focusWidget();
            // Kind 1 checks the Unicode mailbox button, and the focus starts on the checked button
            // rather than on the first of the group.
            EXPECT_EQ(focused, FindControl<QWidget>(dialog, CDropImportDialog::UnicodeMailboxId));
        },
        ModalDialogDriver::Then::Accept);
    EXPECT_TRUE(AskDropImportType(u"受信箱/2024年度 見積書"_s));
    EXPECT_EQ(target, u"受信箱/2024年度 見積書"_s);
    EXPECT_FALSE(separatorShown);
    // The separator field is hidden, but accepting the dialog still passes its text through, so
    // the stored separator must come back unchanged.
    EXPECT_EQ(DropImportSepStr, u"----- 区切り -----"_s);

    // Both texts hold at most 200 characters.
    CDropImportDialog dialog;
    // No modal loop is needed here: OnInitDialog takes the members into the fields and accept
    // writes them back. Each text of 250 characters returns with 200, for narrow and wide
    // characters alike.
    dialog.m_text1 = QString(250, u'-');
    dialog.m_text2 = QString(250, u'受');
    dialog.OnInitDialog();
    dialog.accept();
    EXPECT_EQ(dialog.m_text1.size(), 200);
    EXPECT_EQ(dialog.m_text2.size(), 200);
}

TEST(CDDMessageDialog, MessageIdConditionCannotBeCleared)
{
    CDDMessageDialog dialog;
    dialog.OnInitDialog();
    // Keys and mnemonics reach a control only in an active window, so the dialog is shown and
    // activated before the keys are sent.
    ShowActive(&dialog);
    auto* sameId = FindControl<QCheckBox>(&dialog, CDDMessageDialog::SameMessageIdId);
    ASSERT_NE(sameId, nullptr);
    EXPECT_TRUE(sameId->isChecked());
    // A click, the Space key and the mnemonic Alt+M would each toggle an ordinary check box, so
    // each way is tried and the box must stay checked after it.
    sameId->click();
    EXPECT_TRUE(sameId->isChecked());
    sameId->setFocus();
    QTest::keyClick(sameId, Qt::Key_Space);
    EXPECT_TRUE(sameId->isChecked());
    QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(sameId->isChecked());
}

struct KeyboardCase {
    const char* name;
    // A factory instead of a finished dialog, so that a row's dialog is built when its turn comes
    // and is gone before the next one.
    std::function<std::unique_ptr<QDialog>()> make;
    // Each list ends with the id it began with, which proves that the Tab order closes into a
    // ring.
    QList<int> tabOrder;
    Qt::Key mnemonic;
    int mnemonicTarget;
};

std::unique_ptr<QDialog> MakeDuplicates()
{
    auto dialog = std::make_unique<CDDMessageDialog>();
    // The members have to be set before OnInitDialog, which brings them into the controls; the
    // other factories keep the same order.
    dialog->m_range = 1;
    dialog->OnInitDialog();
    return dialog;
}

std::unique_ptr<QDialog> MakeCompaction()
{
    auto dialog = std::make_unique<CDoCompactionDialog>();
    dialog->m_range = 0;
    dialog->OnInitDialog();
    return dialog;
}

std::unique_ptr<QDialog> MakeDropImport()
{
    auto dialog = std::make_unique<CDropImportDialog>();
    dialog->m_text2 = u"受信箱/2024年度 見積書"_s;
    // Kind 2 checks button 1505, which is why the Tab order expected for this dialog starts there.
    dialog->m_importKind = 2;
    dialog->OnInitDialog();
    return dialog;
}

std::unique_ptr<QDialog> MakeReassembly()
{
    auto dialog = std::make_unique<CReasmDialog>();
    // Two parts are the fewest the dialog arranges; the count must be set along with the texts,
    // before OnInitDialog fills the list.
    dialog->m_partCount = 2;
    dialog->m_partTexts[0] = u"見積書の件 [1/2]"_s;
    dialog->m_partTexts[1] = u"見積書の件 [2/2]"_s;
    dialog->OnInitDialog();
    return dialog;
}

// Tab walks the controls in their order, each label's mnemonic reaches its control, and the
// focus starts where each dialog puts it.
TEST(FolderOperationDialogs, TabOrderAndMnemonics)
{
    const KeyboardCase cases[] = {
        {"duplicates", MakeDuplicates, {1299, 1300, 1301, 1, 2, 9, 1299}, Qt::Key_S, 1301},
        {"compaction", MakeCompaction, {862, 1, 2, 9, 862}, Qt::Key_A, 862},
        // Of the radio buttons only the checked one is a Tab stop.
        {"import", MakeDropImport, {1505, 1, 2, 9, 1234, 1505}, Qt::Key_T, 1234},
        {"reassembly", MakeReassembly, {1251, 1252, 1253, 1, 2, 1251}, Qt::Key_J, 1251},
    };
    for (const KeyboardCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QDialog> dialog = row.make();
        ShowActive(dialog.get());
        EXPECT_EQ(TabOrder(dialog.get(), int(row.tabOrder.size())), row.tabOrder);
        // Moves the focus to button 2 first, so that the mnemonic has to move it. In the
        // compaction row the Tab walk ends on 862, the same control that Alt+A must reach, and the
        // check could pass without the key doing anything.
        FindControl<QWidget>(dialog.get(), 2)->setFocus();
        QTest::keyClick(dialog.get(), row.mnemonic, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(dialog.get(), row.mnemonicTarget));
        dialog->close();
    }
}

TEST(FolderOperationDialogs, HelpButtonsOpenTheirTopics)
{
    // Static, because the handler is a lambda without captures and can reach only variables of
    // static storage. It is cleared next, as it would keep its entries if the test ran again in
    // the same process.
    static QList<int> opened;
    opened.clear();
    SetApplicationHelp([](int context) { opened << context; });
    CDDMessageDialog duplicates;
    CDoCompactionDialog compaction;
    CDropImportDialog dropImport;
    CSaveMailDialog save(u"エクスポート"_s, QDir::tempPath(), u"すべてのファイル(*.*) (*)"_s);
    // The save dialog's help button has an id of its own, 961, while the other three use 9. The
    // order here is also the order of the topics expected below.
    const std::pair<QDialog*, int> buttons[] = {{&duplicates, 9}, {&compaction, 9}, {&dropImport, 9}, {&save, 961}};
    for (const auto& [dialog, id] : buttons) {
        auto* help = FindControl<QPushButton>(dialog, id);
        ASSERT_NE(help, nullptr) << id;
        EXPECT_EQ(help->text(), u"ヘルプ(&H)"_s);
        help->click();
    }
    // Takes the handler out again so that help opened by later tests does not land in this list.
    SetApplicationHelp(nullptr);
    EXPECT_EQ(opened, (QList<int>{99826, 98651, 100051, 98701}));
    // The buttons are clicked on dialogs that were not shown, and asking for help must not bring
    // their windows up.
    EXPECT_TRUE(duplicates.isHidden() && save.isHidden());
}

// The parts of a divided message as the list selected them: subjects and their item numbers.
void FillReceivedOrder(CReasmDialog& dialog)
{
    // Texts and item numbers are parallel arrays: part 1 is item 16, part 2 is item 17 and part 3
    // is item 18. They are given out of order so that arranging them has a visible effect.
    const QString texts[] = {u"見積書の件 [2/3]"_s, u"見積書の件 [3/3]"_s, u"見積書の件 [1/3]"_s};
    const int items[] = {17, 18, 16};
    dialog.m_partCount = 3;
    for (int i = 0; i < 3; ++i) {
        dialog.m_partTexts[i] = texts[i];
        dialog.m_partValues[i] = items[i];
    }
}

QStringList ListTexts(QDialog* dialog)
{
    QStringList texts;
    auto* list = FindControl<QListWidget>(dialog, CReasmDialog::PartListId);
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Starting from parts 2, 3, 1, Up on the top row changes nothing, and neither does Down on the
// last. Two Ups then carry part 1 from row 2 to row 0, giving 1, 2, 3, and Down on row 1 gives 1,
// 3, 2. The result values must follow the rows, so they are 16, 18, 17.
TEST(CReasmDialog, ArrangedOrderGivesTheResultValues)
{
    CReasmDialog dialog;
    FillReceivedOrder(dialog);
    QStringList afterUpAtTop, arranged;
    int selectedAfterDownAtBottom = -1;
    ModalDialogDriver driver([&](QDialog* shown) {
        auto* list = FindControl<QListWidget>(shown, CReasmDialog::PartListId);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(QApplication::focusWidget(), list);
        PressMnemonic(shown, Qt::Key_U, CReasmDialog::UpId);
        afterUpAtTop = ListTexts(shown);
        list->setCurrentRow(2);
        PressMnemonic(shown, Qt::Key_D, CReasmDialog::DownId);
        selectedAfterDownAtBottom = list->currentRow();
        PressMnemonic(shown, Qt::Key_U, CReasmDialog::UpId);
        PressMnemonic(shown, Qt::Key_U, CReasmDialog::UpId);
        // The selection travels with the moved part, which is what lets the second Up act on the
        // same part again.
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
        PressMnemonic(shown, Qt::Key_D, CReasmDialog::DownId);
        EXPECT_EQ(list->currentRow(), 2);
        PressMnemonic(shown, Qt::Key_D, CReasmDialog::DownId);
        arranged = ListTexts(shown);
        // The mnemonics act on the buttons, so the focus is put back on the list to show that
        // Return accepts the dialog from there.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(DoModalThroughHandOver(dialog), platform::IDOK);
    EXPECT_EQ(afterUpAtTop, (QStringList{u"見積書の件 [2/3]"_s, u"見積書の件 [3/3]"_s, u"見積書の件 [1/3]"_s}));
    EXPECT_EQ(selectedAfterDownAtBottom, 2);
    EXPECT_EQ(arranged, (QStringList{u"見積書の件 [1/3]"_s, u"見積書の件 [3/3]"_s, u"見積書の件 [2/3]"_s}));
    EXPECT_EQ(dialog.m_resultValues[0], 16);
    EXPECT_EQ(dialog.m_resultValues[1], 18);
    EXPECT_EQ(dialog.m_resultValues[2], 17);
    // The parts the opener gave stay as they were.
    EXPECT_EQ(dialog.m_partValues[0], 17);
}

TEST(CReasmDialog, EscapeCancelsWithoutResults)
{
    CReasmDialog dialog;
    FillReceivedOrder(dialog);
    ModalDialogDriver driver([](QDialog* shown) { QTest::keyClick(shown->focusWidget(), Qt::Key_Escape); });
    EXPECT_EQ(DoModalThroughHandOver(dialog), platform::IDCANCEL);
    // The list was filled with real item numbers, so a 0 shows that Esc copied none of them to the
    // results.
    EXPECT_EQ(dialog.m_resultValues[0], 0);
}

// Nothing to put in order, or more parts than the dialog holds: cancelled without a window.
TEST(CReasmDialog, ClosesAtOnceWithoutTwoToArrange)
{
    // These counts lie just outside the valid range of 2 to MaxParts, plus the empty case;
    // MaxParts itself is tried after the loop.
    for (const int count : {0, 1, CReasmDialog::MaxParts + 1}) {
        CReasmDialog dialog;
        dialog.m_partCount = count;
        dialog.m_partTexts[0] = u"見積書の件"_s;
        // A value other than 0, so that a result copied in spite of the cancel would be noticed.
        dialog.m_partValues[0] = 16;
        // A dialog that shows anyway is closed again, and counted.
        int shown = 0;
        // Queued before DoModal, since a dialog that did open would block there, and only an event
        // inside its own loop could close it.
        QTimer::singleShot(0, [&shown] {
            if (auto* up = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                up->reject();
            }
        });
        EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL) << count;
        // When DoModal returns without a loop, the timer is still pending. It holds a reference to
        // shown, so it has to fire here, while that variable exists.
        QApplication::processEvents();
        EXPECT_EQ(shown, 0) << count;
        EXPECT_EQ(dialog.m_resultValues[0], 0) << count;
    }
    CReasmDialog full;
    full.m_partCount = CReasmDialog::MaxParts;
    for (int i = 0; i < CReasmDialog::MaxParts; ++i)
        full.m_partTexts[i] = u"大容量ファイル [%1/200]"_s.arg(i + 1);
    // A count of exactly MaxParts is still accepted, and every part must get its row.
    EXPECT_TRUE(full.OnInitDialog());
    EXPECT_EQ(FindControl<QListWidget>(&full, CReasmDialog::PartListId)->count(), CReasmDialog::MaxParts);
}

struct SaveCase {
    const char* name;
    int formatIn;
    int separatorIn;
    int expectedEntry;
    // The marker is -2 because -1 already means "no entry" to a combo box.
    int chosenEntry;  // -2: leave the entry shown
    int expectedFormat;
};

// The format opens on its entry and comes back from the entry chosen; the separator is always
// UNIX MBOX, whatever was given.
TEST(CSaveMailDialog, FormatEntriesAndTheSeparator)
{
    // Formats and entries are numbered differently: formats 0, 2 and 3 are entries 0, 1 and 2. In
    // "mailbox chosen", format 3 opens on entry 2, and choosing entry 0 gives format 0 back.
    // Formats 1 and 9 have no entry, so they open on entry 0 and come back as 0.
    const SaveCase cases[] = {
        {"mailbox", 0, 0, 0, -2, 0},
        {"rebuilt", 2, 0, 1, -2, 2},
        {"from the source", 3, 5, 2, -2, 3},
        {"format 1 is not offered", 1, 0, 0, -2, 0},
        {"format out of range", 9, -1, 0, -2, 0},
        {"mailbox chosen", 3, 0, 2, 0, 0},
        {"from the source chosen", 0, 1, 0, 2, 3},
        {"rebuilt chosen", 0, 0, 0, 1, 2},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const SaveCase& row : cases) {
        SCOPED_TRACE(row.name);
        CSaveMailDialog dialog(u"エクスポート"_s, folder.path(), u"すべてのファイル(*.*) (*)"_s);
        dialog.m_format = row.formatIn;
        dialog.m_separator = row.separatorIn;
        int shownEntry = -1;
        QString shownSeparator;
        ModalDialogDriver driver([&](QDialog* shown) {
            auto* format = FindControl<QComboBox>(shown, CSaveMailDialog::FormatId);
            shownEntry = format->currentIndex();
            shownSeparator = FindControl<QComboBox>(shown, CSaveMailDialog::SeparatorId)->currentText();
            if (row.chosenEntry != -2)
                format->setCurrentIndex(row.chosenEntry);
            // The separator list stays enabled even though its value does not depend on what was
            // given.
            EXPECT_TRUE(FindControl<QComboBox>(shown, CSaveMailDialog::SeparatorId)->isEnabled());
            auto* name = shown->findChild<QLineEdit*>(u"fileNameEdit"_s);
            ASSERT_NE(name, nullptr);
            // The name is typed without a folder, so GetPathName has to join it to the folder
            // passed to the constructor. No file of that name exists there, so Return accepts
            // without the question about overwriting.
            name->setText(u"2024年 見積書.mbx"_s);
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(DoModalThroughHandOver(dialog), platform::IDOK);
        EXPECT_EQ(shownEntry, row.expectedEntry);
        EXPECT_EQ(shownSeparator, u"UNIX MBOX"_s);
        EXPECT_EQ(dialog.m_format, row.expectedFormat);
        // The rows give 0, 5, -1 and 1 as separators, and each must come back as 1.
        EXPECT_EQ(dialog.m_separator, 1);
        EXPECT_EQ(dialog.GetPathName(), folder.filePath(u"2024年 見積書.mbx"_s));
    }
}

TEST(CSaveMailDialog, RowLabelsReachTheirListsAfterTheFileChooser)
{
    CSaveMailDialog dialog(u"エクスポート"_s, QDir::tempPath(), u"すべてのファイル(*.*) (*)"_s);
    dialog.OnInitDialog();
    ShowActive(&dialog);
    auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    // Starts in the file chooser's own field, so that the mnemonics have to carry the focus out of
    // it into the added row.
    name->setFocus();
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(&dialog, CSaveMailDialog::FormatId));
    QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(&dialog, CSaveMailDialog::SeparatorId));
    // Tab goes on from the format list to the separator list and the help button.
    FindControl<QWidget>(&dialog, CSaveMailDialog::FormatId)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(&dialog, CSaveMailDialog::SeparatorId));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(&dialog, CSaveMailDialog::HelpId));
    dialog.close();
}

TEST(CSaveMailDialog, AsksBeforeOverwritingAndCancelsWithEscape)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty file is enough, as the question depends on the name being taken and not on the
    // contents.
    QFile existing(folder.filePath(u"受信箱.mbx"_s));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    CSaveMailDialog dialog(u"エクスポート"_s, folder.path(), u"すべてのファイル(*.*) (*)"_s);
    QString question;
    bool stillOpen = false;
    QRect nameField, extraRow;
    ModalDialogDriver driver([&](QDialog* shown) {
        auto* name = shown->findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_NE(name, nullptr);
        // The field and the extra row may have different parents, so both are mapped to the
        // dialog's coordinates before they are compared. This happens while the dialog is open and
        // laid out.
        nameField = QRect(name->mapTo(shown, QPoint(0, 0)), name->size());
        QWidget* extra = FindControl<QWidget>(shown, CSaveMailDialog::TemplateId);
        extraRow = QRect(extra->mapTo(shown, QPoint(0, 0)), extra->size());
        name->setText(u"受信箱.mbx"_s);
        // Return opens the message box inside keyClick, which does not come back until the box is
        // closed. The answer is therefore queued beforehand and runs in the box's own loop. If no
        // box appears, question stays empty and the check on its text fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            question = box ? box->text() : QString();
            if (box)
                box->reject();
        });
        QTest::keyClick(name, Qt::Key_Return);
        // Refusing to overwrite must lead back to the dialog, not close it; the Escape that
        // follows is what cancels it.
        stillOpen = shown->isVisible();
        QTest::keyClick(shown->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(DoModalThroughHandOver(dialog), platform::IDCANCEL);
    EXPECT_TRUE(question.contains(u"受信箱.mbx"_s)) << question.toStdString();
    EXPECT_TRUE(stillOpen);
    // The extra row sits below the file chooser.
    EXPECT_GE(extraRow.top(), nameField.bottom());
}

}  // namespace
