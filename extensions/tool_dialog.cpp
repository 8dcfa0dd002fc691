/*
 * Builds the page's controls and keeps three things in step: the records in m_tools, the rows of
 * the list and the entry controls, with current_ as the index that ties them together. Typed
 * values live only in the controls until StoreToolEntry checks them and writes them to the record.
 * Selecting another row, adding, moving and validating the page go through it first. Changes to
 * the set or order of entries then run in one sequence: alter m_tools, rebuild the rows with
 * FillList, load the controls with ShowToolEntry. OnInitDialog must run after m_tools and
 * m_toolCount are filled, since it loads the page from them.
 */
#include "extensions/tool_dialog.h"

#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "platform/seam.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The plain base object answers with empty choices and false. While it serves, OnNew can add
// separators but no command or macro, and ConfirmDiscardToolMenu lets changes through without a
// question.
ToolDialogServices neutralToolServices;
platform::Seam<ToolDialogServices> toolDialogSeam("ToolDialogServices", &neutralToolServices);

// The object name is the control's id in decimal, such as "169" for DosCommandId, so a control can
// be found by its number. ToolEdit and ToolButton follow the same rule.
QCheckBox* ToolCheck(QWidget* parent, int id, const QString& text)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::number(id));
    return check;
}

QLineEdit* ToolEdit(QWidget* parent, int id, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* ToolButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

QString WithFirstLetterUpper(QString name)
{
    // An empty string has no character 0 to write to.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// A program the page accepts without the command interpreter: a file that is there, or (Linux
// starts programs by name as well) one found on the search path.
bool CommandFileExists(const QString& command)
{
    // A folder fails isFile, and the search path is tried only when the file test fails.
    return QFileInfo(command).isFile() || !QStandardPaths::findExecutable(command).isEmpty();
}

}  // namespace

ToolDialogServices* SetToolDialogServices(ToolDialogServices* services)
{
    return toolDialogSeam.Set(services);
}

ToolDialogServices& TheToolDialogServices()
{
    return *toolDialogSeam.Get();
}

CToolDialog::CToolDialog(QWidget* parent) : CustomizePage(parent)
{
    setObjectName(QString::number(TemplateId));

    auto* listLabel = new QLabel(u"ツールメニュー(&T):"_s, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ToolListId));
    listLabel->setBuddy(list_);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { OnSelectEntry(row); });

    new_ = ToolButton(this, NewButtonId, u"新規(&N)..."_s);
    delete_ = ToolButton(this, DeleteButtonId, u"削除(&D)"_s);
    up_ = ToolButton(this, UpButtonId, u"上へ移動(&U)"_s);
    down_ = ToolButton(this, DownButtonId, u"下へ移動(&W)"_s);
    auto* newMenu = new QMenu(new_);
    newMenu->setObjectName(u"120"_s);
    // Each action captures its kind by copy, because the tuples are gone by the time the user
    // picks an item.
    for (const auto& [id, text, kind] :
         {std::tuple{NewCommandId, u"コマンド(&C)..."_s, quint32(UserToolRecord::Command)},
          std::tuple{NewMacroId, u"マクロ(&O)..."_s, quint32(UserToolRecord::Macro)},
          std::tuple{NewSeparatorId, u"セパレータ(&S)"_s, quint32(UserToolRecord::Separator)}}) {
        QAction* action = newMenu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, kind] { OnNew(kind); });
    }
    // The menu opens at the button's lower left corner, and exec returns after it closes.
    connect(new_, &QPushButton::clicked, this,
            [this, newMenu] { newMenu->exec(new_->mapToGlobal(QPoint(0, new_->height()))); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { OnMove(1); });

    title_ = ToolEdit(this, TitleId, kMaxToolTitleChars);
    command_ = ToolEdit(this, CommandId, kMaxToolPathChars);
    parameters_ = ToolEdit(this, ParametersId, kMaxToolPathChars);
    folder_ = ToolEdit(this, FolderId, kMaxToolPathChars);
    // The list shows the title as it is typed.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only the row's text changes here; the record gets the title in StoreToolEntry. With
        // current_ at -1 there is no item, so nothing is written. textEdited reports the user's
        // typing and not setText, so loading an entry does not come through here.
        if (QListWidgetItem* item = list_->item(current_))
            item->setText(text);
    });
    dosCommand_ = ToolCheck(this, DosCommandId, u"DOS内部コマンド(&I)"_s);
    redirect_ = ToolCheck(this, RedirectId, u"出力結果をリダイレクト(&R)"_s);
    minimized_ = ToolCheck(this, MinimizedId, u"アイコンの状態で実行(&O)"_s);
    askParameters_ = ToolCheck(this, AskParametersId, u"実行時パラメータ入力(&P)"_s);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {new_, delete_, up_, down_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(list_, 1);
    listRow->addLayout(buttons);

    auto* fields = new QGridLayout;
    int row = 0;
    for (const auto& [text, edit] :
         {std::pair{u"タイトル(&M):"_s, title_}, std::pair{u"コマンド(&C):"_s, command_},
          std::pair{u"パラメータ(&P):"_s, parameters_}, std::pair{u"実行時フォルダ(&D):"_s, folder_}}) {
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1, 1, 2);
        ++row;
    }
    // The four fields took rows 0 to 3, so row is 4 here and the check boxes fill rows 4 and 5 in
    // the two columns that each edit spans.
    fields->addWidget(dosCommand_, row, 1);
    fields->addWidget(redirect_, row, 2);
    fields->addWidget(minimized_, row + 1, 1);
    fields->addWidget(askParameters_, row + 1, 2);
    fields->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listLabel);
    layout->addLayout(listRow, 1);
    layout->addLayout(fields);

    setTabOrder(list_, new_);
    setTabOrder(new_, delete_);
    setTabOrder(delete_, up_);
    setTabOrder(up_, down_);
    setTabOrder(down_, title_);
    setTabOrder(title_, command_);
    setTabOrder(command_, parameters_);
    setTabOrder(parameters_, folder_);
    setTabOrder(folder_, dosCommand_);
    setTabOrder(dosCommand_, redirect_);
    setTabOrder(redirect_, minimized_);
    setTabOrder(minimized_, askParameters_);
}

QList<QPushButton*> CToolDialog::ActionButtons() const
{
    return {new_, delete_, up_, down_};
}

void CToolDialog::OnInitDialog()
{
    // The count bounds the loops and indexes into m_tools, so it is brought into 0 to 50 before
    // anything uses it.
    m_toolCount = std::clamp(m_toolCount, 0, kMaxUserTools);
    // Forgets the consent given during an earlier opening, so the renumbering question can come up
    // again.
    confirmed_ = 0;
    FillList();
    ShowToolEntry(m_toolCount > 0 ? 0 : -1);
}

// Stores the entry still being edited, which no change of row has written yet. Returns 0 when a
// field is refused.
int CToolDialog::OnValidatePage()
{
    return StoreToolEntry() ? 1 : 0;
}

void CToolDialog::FillList()
{
    // Clearing the list moves its current row and would otherwise call OnSelectEntry. That would
    // store the controls into m_tools[current_], which after a move or delete may already be
    // another entry.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (int i = 0; i < m_toolCount; ++i)
        list_->addItem(m_tools[size_t(i)].title);
}

void CToolDialog::ShowToolEntry(int index)
{
    // An index outside the list becomes -1, which shows a blank record and leaves the fields
    // disabled.
    current_ = index >= 0 && index < m_toolCount ? index : -1;
    const UserToolRecord shown = current_ >= 0 ? m_tools[size_t(current_)] : UserToolRecord{};
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(current_);
    }
    title_->setText(shown.title);
    command_->setText(shown.command);
    parameters_->setText(shown.parameters);
    folder_->setText(shown.folder);
    dosCommand_->setChecked(shown.dosCommand != 0);
    redirect_->setChecked(shown.redirect != 0);
    minimized_->setChecked(shown.minimized != 0);
    askParameters_->setChecked(shown.askParameters != 0);
    EnableToolFields();
}

void CToolDialog::EnableToolFields()
{
    const bool any = m_toolCount > 0 && current_ >= 0;
    // Without a chosen entry the kind falls back to Separator, the kind that has no editable
    // field. A macro keeps only its title editable.
    const quint32 kind = any ? m_tools[size_t(current_)].kind : quint32(UserToolRecord::Separator);
    title_->setEnabled(any && kind != UserToolRecord::Separator);
    const bool command = any && kind == UserToolRecord::Command;
    // The redirect switch stays usable: output capture works on every system this runs on, so
    // the old systems' guard (EnableRedirectForWin4) has nothing to guard here.
    for (QWidget* field : std::initializer_list<QWidget*>{command_, parameters_, folder_, dosCommand_, redirect_,
                                                          minimized_, askParameters_})
        field->setEnabled(command);
    delete_->setEnabled(any);
    up_->setEnabled(any && current_ > 0);
    down_->setEnabled(any && current_ < m_toolCount - 1);
}

int CToolDialog::ConfirmDiscardToolMenu()
{
    // Returns 1 when the change may go ahead. Only an OK is remembered: after a cancel the next
    // renumbering change asks again.
    if (confirmed_ != 0 || !TheToolDialogServices().HasUserToolItem())
        return 1;
    if (MessageBoxById(ToolRenumberQuestionStringId, platform::MB_OKCANCEL | platform::MB_ICONQUESTION)
        != platform::IDOK)
        return 0;
    confirmed_ = 1;
    return 1;
}

void CToolDialog::Refuse(QLineEdit* field)
{
    platform::RefusalBeep();
    field->setFocus();
    field->selectAll();
}

// Every check comes before the first assignment, so a refused entry keeps its old record whole.
// With no entry chosen, or a separator, there is nothing to store and the result is true.
bool CToolDialog::StoreToolEntry()
{
    if (current_ < 0 || current_ >= m_toolCount)
        return true;
    UserToolRecord& entry = m_tools[size_t(current_)];
    if (entry.kind == UserToolRecord::Separator)
        return true;
    const QString title = title_->text();
    if (title.isEmpty() || title.size() > kMaxToolTitleChars) {
        Refuse(title_);
        return false;
    }
    // A macro's command holds the name chosen in OnNew and its control is disabled, so only the
    // title is taken over.
    if (entry.kind == UserToolRecord::Macro) {
        entry.title = title;
        return true;
    }
    const QString command = command_->text();
    if (command.isEmpty() || command.size() > kMaxToolPathChars) {
        Refuse(command_);
        return false;
    }
    if (parameters_->text().size() > kMaxToolPathChars) {
        Refuse(parameters_);
        return false;
    }
    if (folder_->text().size() > kMaxToolPathChars) {
        Refuse(folder_);
        return false;
    }
    // A DOS internal command has no file of its own, so the file test is skipped for it.
    if (!dosCommand_->isChecked() && !CommandFileExists(command)) {
        Refuse(command_);
        MessageBoxById(ToolFileMissingStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    entry.title = title;
    entry.command = command;
    entry.parameters = parameters_->text();
    entry.folder = folder_->text();
    entry.dosCommand = dosCommand_->isChecked() ? 1 : 0;
    entry.redirect = redirect_->isChecked() ? 1 : 0;
    entry.minimized = minimized_->isChecked() ? 1 : 0;
    entry.askParameters = askParameters_->isChecked() ? 1 : 0;
    return true;
}

void CToolDialog::OnSelectEntry(int row)
{
    // Ends the call when the list merely reports the entry already shown.
    if (row == current_)
        return;
    if (!StoreToolEntry()) {
        // The list has already moved to the new row, so the selection is put back on the refused
        // entry. Signals are blocked to keep this from calling the method again.
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(current_);
        return;
    }
    ShowToolEntry(row);
}

// Needs a free slot: m_toolCount must be below kMaxUserTools, which OnNew checks beforehand.
void CToolDialog::AppendEntry(const UserToolRecord& entry)
{
    m_tools[size_t(m_toolCount)] = entry;
    ++m_toolCount;
    FillList();
    ShowToolEntry(m_toolCount - 1);
}

void CToolDialog::OnNew(quint32 kind)
{
    // The controls are about to be loaded with the new entry, so the current one must be stored
    // first; a refusal stops the addition.
    if (!StoreToolEntry())
        return;
    if (m_toolCount >= kMaxUserTools) {
        MessageBoxById(ToolListFullStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    UserToolRecord entry;
    entry.kind = kind;
    if (kind == UserToolRecord::Command) {
        const QString path = TheToolDialogServices().ChooseCommandFile(this);
        if (path.isEmpty())
            return;
        // Only the last suffix is dropped: "my.tool.exe" gives "My.tool". The cut to 40 characters
        // keeps the title within the limit StoreToolEntry checks.
        entry.title = WithFirstLetterUpper(QFileInfo(path).completeBaseName()).left(kMaxToolTitleChars);
        entry.command = path;
    } else if (kind == UserToolRecord::Macro) {
        const QString name = TheToolDialogServices().ChooseMacro(this);
        if (name.isEmpty())
            return;
        entry.title = WithFirstLetterUpper(name).left(kMaxToolTitleChars);
        entry.command = name;
    } else {
        entry.title = QString::fromUtf16(kToolSeparatorTitle);
    }
    AppendEntry(entry);
    if (kind != UserToolRecord::Separator) {
        title_->setFocus();
        title_->selectAll();
    }
}

void CToolDialog::OnDelete()
{
    if (current_ < 0 || current_ >= m_toolCount)
        return;
    // Tool numbers skip separators, so deleting one shifts no tool, and the last entry has none
    // after it to shift.
    const bool renumbers = m_tools[size_t(current_)].kind != UserToolRecord::Separator && current_ != m_toolCount - 1;
    if (renumbers && ConfirmDiscardToolMenu() == 0)
        return;
    for (int i = current_; i < m_toolCount - 1; ++i)
        m_tools[size_t(i)] = m_tools[size_t(i + 1)];
    --m_toolCount;
    m_tools[size_t(m_toolCount)] = UserToolRecord{};
    // Selects the entry that moved into the gap, or the new last one. Deleting index 2 of 3 gives
    // 1; deleting the only entry gives -1, which blanks the controls.
    const int next = std::min(current_, m_toolCount - 1);
    FillList();
    ShowToolEntry(next);
}

void CToolDialog::OnMove(int step)
{
    const int target = current_ + step;
    // The range is tested before storing, so a move past either end does nothing. The store must
    // precede the swap, because ShowToolEntry reloads the controls from the record and would lose
    // unsaved typing.
    if (current_ < 0 || target < 0 || target >= m_toolCount || !StoreToolEntry())
        return;
    // Moving a separator leaves the tools in the same order among themselves: in tool, separator,
    // tool they stay 1 and 2 wherever the separator goes.
    if (m_tools[size_t(current_)].kind != UserToolRecord::Separator && ConfirmDiscardToolMenu() == 0)
        return;
    std::swap(m_tools[size_t(current_)], m_tools[size_t(target)]);
    FillList();
    ShowToolEntry(target);
}
