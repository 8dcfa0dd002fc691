// The user tools page: the entry controls follow the chosen entry's kind, leaving an entry checks
// and stores it, new entries come from the program's choosers, and deleting or moving an entry
// that renumbers tools asks once per opening when extended menus hold user tools.

#include "extensions/tool_dialog.h"

#include "platform/modal.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Controls carry their numeric id as object name, so id 12 is looked up as the child named "12".
// findChild gives null when the name or the type T does not match, and the tests dereference the
// result unchecked, so T must be the control's real class.
template <typename T>
T* ToolControl(QWidget* page, int id)
{
    return page->findChild<T*>(QString::number(id));
}

// Stands in for the program's choosers: the tests set file, macro and placed, and the page gets
// them back without a dialog opening. An empty string plays the part of a chooser left without a
// choice.
class ScriptedToolServices final : public ToolDialogServices {
public:
    QString ChooseCommandFile(QWidget*) override { return file; }
    QString ChooseMacro(QWidget*) override { return macro; }
    bool HasUserToolItem() override { return placed; }
    QString file;
    QString macro;
    bool placed = false;
};

UserToolRecord ToolEntry(quint32 kind, const QString& title, const QString& command = {})
{
    UserToolRecord tool;
    tool.kind = kind;
    tool.title = title;
    tool.command = command;
    return tool;
}

class ToolDialogTest : public ::testing::Test {
protected:
    // The page reaches its services through a global pointer. The former one is kept and put back
    // in TearDown, since services_ dies with the fixture and the pointer would otherwise dangle
    // into the next test.
    void SetUp() override { previous_ = SetToolDialogServices(&services_); }
    void TearDown() override { SetToolDialogServices(previous_); }

    // Writes the records straight into the page and then runs OnInitDialog, which stands for one
    // opening of the page. The count must be right before that call. There is no bounds check
    // here, so a list must fit m_tools.
    void Fill(CToolDialog& page, std::initializer_list<UserToolRecord> tools)
    {
        page.m_toolCount = 0;
        for (const UserToolRecord& tool : tools)
            page.m_tools[size_t(page.m_toolCount++)] = tool;
        page.OnInitDialog();
    }
    static QStringList Titles(const CToolDialog& page)
    {
        QStringList titles;
        for (int i = 0; i < page.m_toolCount; ++i)
            titles << page.m_tools[size_t(i)].title;
        return titles;
    }
    // The result follows the order of the ids below, so index 0 is the title field. A new id
    // changes the length, and the lists of 8 in the test of the kinds must grow with it.
    static QList<bool> Enabled(CToolDialog& page)
    {
        QList<bool> enabled;
        for (const int id : {CToolDialog::TitleId, CToolDialog::CommandId, CToolDialog::ParametersId,
                             CToolDialog::FolderId, CToolDialog::DosCommandId, CToolDialog::RedirectId,
                             CToolDialog::MinimizedId, CToolDialog::AskParametersId})
            enabled << page.findChild<QWidget*>(QString::number(id))->isEnabled();
        return enabled;
    }

    ScriptedToolServices services_;
    ToolDialogServices* previous_ = nullptr;
};

TEST_F(ToolDialogTest, EntryControlsFollowTheKind)
{
    CToolDialog page;
    Fill(page, {ToolEntry(UserToolRecord::Command, u"エディタ"_s, u"/bin/sh"_s),
                ToolEntry(UserToolRecord::Macro, u"整形"_s, u"format"_s),
                ToolEntry(UserToolRecord::Separator, u"--------"_s)});
    const QList<bool> all(8, true);
    QList<bool> titleOnly(8, false);
    titleOnly[0] = true;
    // The redirect check follows the others: output capture works on every system this runs on.
    EXPECT_EQ(Enabled(page), all);
    EXPECT_EQ(ToolControl<QLineEdit>(&page, CToolDialog::CommandId)->text(), u"/bin/sh"_s);
    page.OnSelectEntry(1);
    EXPECT_EQ(Enabled(page), titleOnly);
    page.OnSelectEntry(2);
    EXPECT_EQ(Enabled(page), QList<bool>(8, false));

    // With no entries there is nothing to edit or delete, so the controls must be off straight
    // after opening.
    CToolDialog empty;
    Fill(empty, {});
    EXPECT_EQ(Enabled(empty), QList<bool>(8, false));
    EXPECT_FALSE(ToolControl<QPushButton>(&empty, CToolDialog::DeleteButtonId)->isEnabled());
}

TEST_F(ToolDialogTest, LeavingAnEntryChecksAndStoresIt)
{
    const BeepCounter counter;
    CToolDialog page;
    Fill(page, {ToolEntry(UserToolRecord::Command, u"Shell"_s, u"/bin/sh"_s),
                ToolEntry(UserToolRecord::Macro, u"Macro"_s, u"m"_s)});
    auto* title = ToolControl<QLineEdit>(&page, CToolDialog::TitleId);
    auto* command = ToolControl<QLineEdit>(&page, CToolDialog::CommandId);
    // An empty title makes the entry unfit to leave: the change to entry 1 is refused with one
    // beep, and both the page's own index and the list row must stay at 0.
    title->setText(QString());
    page.OnSelectEntry(1);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(page.CurrentEntry(), 0);
    EXPECT_EQ(ToolControl<QListWidget>(&page, CToolDialog::ToolListId)->currentRow(), 0);

    // The title is good again, so the missing program file is the one fault left for the message
    // box to report.
    title->setText(u"シェル"_s);
    command->setText(u"/no/such/program"_s);
    {
        const ModalRecorder boxes;
        EXPECT_EQ(page.OnValidatePage(), 0);
        EXPECT_EQ(boxes.count(), 1) << "the missing file is not said";
    }
    // The command interpreter runs what it is given: no file is looked for.
    ToolControl<QCheckBox>(&page, CToolDialog::DosCommandId)->setChecked(true);
    ToolControl<QCheckBox>(&page, CToolDialog::RedirectId)->setChecked(true);
    EXPECT_EQ(page.OnValidatePage(), 1);
    // These read the records, not the controls: a page that validates must have copied title,
    // command and both checks into m_tools[0].
    EXPECT_EQ(page.m_tools[0].title, u"シェル"_s);
    EXPECT_EQ(page.m_tools[0].command, u"/no/such/program"_s);
    EXPECT_EQ(page.m_tools[0].dosCommand, 1u);
    EXPECT_EQ(page.m_tools[0].redirect, 1u);
}

TEST_F(ToolDialogTest, NewEntriesComeFromTheChoosersUpToFifty)
{
    CToolDialog page;
    Fill(page, {});
    // Titles are derived from what was chosen, with a capital first letter: /usr/bin/grep gives
    // Grep and reformat gives Reformat. The newest entry becomes the current one, so three
    // additions end at index 2.
    services_.file = u"/usr/bin/grep"_s;
    page.OnNew(UserToolRecord::Command);
    services_.macro = u"reformat"_s;
    page.OnNew(UserToolRecord::Macro);
    page.OnNew(UserToolRecord::Separator);
    EXPECT_EQ(Titles(page), (QStringList{u"Grep"_s, u"Reformat"_s, u"--------"_s}));
    EXPECT_EQ(page.m_tools[0].command, u"/usr/bin/grep"_s);
    EXPECT_EQ(page.m_tools[1].kind, quint32(UserToolRecord::Macro));
    EXPECT_EQ(page.CurrentEntry(), 2);

    // Nothing chosen: nothing added.
    services_.file.clear();
    page.OnNew(UserToolRecord::Command);
    EXPECT_EQ(page.m_toolCount, 3);

    // Separators need no chooser, so they fill the list from 3 up to the limit. The recorder
    // starts after the loop, so its count covers just the refused addition.
    while (page.m_toolCount < kMaxUserTools)
        page.OnNew(UserToolRecord::Separator);
    const ModalRecorder boxes;
    page.OnNew(UserToolRecord::Separator);
    EXPECT_EQ(page.m_toolCount, kMaxUserTools);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ToolDialogTest, RenumberingAsksOncePerOpeningWhenExtendedMenusHoldTools)
{
    services_.placed = true;
    // auto deduces an initializer_list whose backing array lives as long as tools, so both pages
    // below can be filled from it.
    const auto tools = {ToolEntry(UserToolRecord::Command, u"A"_s, u"/bin/sh"_s),
                        ToolEntry(UserToolRecord::Separator, u"--------"_s),
                        ToolEntry(UserToolRecord::Command, u"B"_s, u"/bin/sh"_s),
                        ToolEntry(UserToolRecord::Command, u"C"_s, u"/bin/sh"_s)};
    CToolDialog page;
    Fill(page, tools);
    {
        // The last entry and a separator never ask.
        const ModalRecorder boxes;
        // C is last, so deleting it shifts nobody. That leaves A, separator, B; deleting the
        // separator at index 1 moves B up in the list, still without a question.
        page.OnSelectEntry(3);
        page.OnDelete();
        page.OnSelectEntry(1);
        page.OnDelete();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(Titles(page), (QStringList{u"A"_s, u"B"_s}));
    }
    {
        // Cancel: nothing moves; OK: it moves, and the next change asks no more.
        ModalRecorder boxes;
        boxes.queueAnswer(platform::IDCANCEL);
        page.OnSelectEntry(0);
        page.OnMove(1);
        EXPECT_EQ(Titles(page), (QStringList{u"A"_s, u"B"_s}));
        boxes.queueAnswer(platform::IDOK);
        // The same move as the cancelled one, now accepted: A goes from 0 to 1 and the selection
        // goes with it.
        page.OnMove(1);
        EXPECT_EQ(Titles(page), (QStringList{u"B"_s, u"A"_s}));
        EXPECT_EQ(page.CurrentEntry(), 1);
        page.OnSelectEntry(0);
        // Deleting B in front of A would ask as well, but the OK above still holds. The count of 2
        // is the cancelled question and the accepted one.
        page.OnDelete();
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_EQ(Titles(page), QStringList{u"A"_s});
    }
    // A new opening asks again.
    CToolDialog again;
    Fill(again, tools);
    ModalRecorder boxes;
    boxes.queueAnswer(platform::IDCANCEL);
    // No entry is selected first because opening the page selects entry 0. Deleting A would
    // renumber B and C, so the question comes, and the queued Cancel keeps all four entries.
    again.OnDelete();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(again.m_toolCount, 4);
    // Without tools in extended menus nothing is asked.
    services_.placed = false;
    // The same page and the same entry as before: HasUserToolItem counts at the moment of the
    // change, not as it stood when the page opened.
    again.OnDelete();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(again.m_toolCount, 3);
}

TEST_F(ToolDialogTest, TheTitleTypedShowsInTheListAtOnce)
{
    CToolDialog page;
    Fill(page, {ToolEntry(UserToolRecord::Macro, u"Old"_s, u"m"_s)});
    auto* title = ToolControl<QLineEdit>(&page, CToolDialog::TitleId);
    // Selecting everything lets the typed text replace Old. Real key events are sent because
    // QLineEdit emits textEdited for typing but not for setText.
    title->selectAll();
    QTest::keyClicks(title, u"New"_s);
    EXPECT_EQ(ToolControl<QListWidget>(&page, CToolDialog::ToolListId)->item(0)->text(), u"New"_s);
}

}  // namespace
