/*
 * Lets the user edit the move menu on a working copy that replaces the real one when the dialog is
 * confirmed. EditMoveMenu fills the copy and the proposal, calls OnInitDialog, runs the dialog and
 * copies the result back. In between, the button handlers change the current group in `working`
 * and redraw it through FillList, which also reloads the edit fields from the selected entry. The
 * folder field shows a display path, while keptFolder_ holds the relative path that is really
 * stored; the two must be set together.
 */
#include "mail/move_menu_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "mail/menu_services.h"
#include "platform/beep.h"
#include "platform/help.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Zero-based, though the combo box shows the number plus one. It is static so that the next dialog
// opens at the group last confirmed.
int CMoveMenuDialog::LastEditedGroup = 0;

namespace {

// Hands back the same pointer type, so a control can be created and named within a member
// initialiser. The id becomes the object name as decimal text.
template <typename Control>
Control* WithDialogId(Control* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

QPushButton* SideButton(const QString& text, int id)
{
    auto* button = WithDialogId(new QPushButton(text), id);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger a side button
    // instead of the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QLabel* LabelFor(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    // The buddy makes the label's & shortcut move the focus to the control, as labels take no
    // focus themselves.
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CMoveMenuDialog::CMoveMenuDialog(QWidget* parent)
    : QDialog(parent),
      groupCombo_(WithDialogId(new QComboBox, kGroupComboId)),
      titleEdit_(WithDialogId(new QLineEdit, kTitleEditId)),
      folderEdit_(WithDialogId(new QLineEdit, kFolderEditId)),
      nameEdit_(WithDialogId(new QLineEdit, kNameEditId)),
      entryList_(WithDialogId(new QListWidget, kEntryListId)),
      addButton_(SideButton(u"追加(&A)"_s, kAddButtonId)),
      separatorButton_(SideButton(u"セパレータ(&S)"_s, kSeparatorButtonId)),
      replaceButton_(SideButton(u"置換(&R)"_s, kReplaceButtonId)),
      deleteButton_(SideButton(u"削除(&D)"_s, kDeleteButtonId)),
      upButton_(SideButton(u"上へ移動(&U)"_s, kUpButtonId)),
      downButton_(SideButton(u"下へ移動(&L)"_s, kDownButtonId)),
      moveByDefaultCheck_(
          WithDialogId(new QCheckBox(u"デフォルトは移動、Ctrl+ でコピー(&C)"_s), kMoveByDefaultCheckId)),
      helpButton_(SideButton(u"ヘルプ(&H)"_s, kHelpButtonId))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"移動メニュー"_s);
    for (int g = 0; g < kMoveMenuGroupCount; ++g)
        groupCombo_->addItem(QString::number(g + 1));

    auto* fields = new QGridLayout;
    fields->addWidget(LabelFor(u"番号(&N):"_s, groupCombo_), 0, 0);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(groupCombo_);
    groupRow->addSpacing(12);
    groupRow->addWidget(LabelFor(u"タイトル(&I):"_s, titleEdit_));
    groupRow->addWidget(titleEdit_, 1);
    fields->addLayout(groupRow, 0, 1);
    fields->addWidget(LabelFor(u"フォルダ(&F):"_s, folderEdit_), 1, 0);
    fields->addWidget(folderEdit_, 1, 1);
    fields->addWidget(LabelFor(u"名前(&T):"_s, nameEdit_), 2, 0);
    fields->addWidget(nameEdit_, 2, 1);
    fields->addWidget(LabelFor(u"メニュー(&M):"_s, entryList_), 3, 0, Qt::AlignTop);
    fields->addWidget(entryList_, 3, 1);
    entryList_->setMinimumSize(380, 220);

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {addButton_, separatorButton_, replaceButton_, deleteButton_, upButton_, downButton_})
        side->addWidget(button);
    side->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addLayout(fields, 1);
    middle->addLayout(side);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(helpButton_, QDialogButtonBox::HelpRole);

    // The controls were created without a parent; installing this layout on the dialog makes the
    // dialog the owner of the widgets in it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addWidget(moveByDefaultCheck_);
    layout->addWidget(buttons);

    // Connected after the combo box is filled, because adding the first item already changes its
    // current index.
    connect(groupCombo_, &QComboBox::currentIndexChanged, this, &CMoveMenuDialog::OnGroupChanged);
    // The row passed by the signal is dropped; OnEntrySelected asks the list itself, so FillList
    // can call it too.
    connect(entryList_, &QListWidget::currentRowChanged, this, [this] { OnEntrySelected(); });
    connect(addButton_, &QPushButton::clicked, this, &CMoveMenuDialog::OnAdd);
    connect(separatorButton_, &QPushButton::clicked, this, &CMoveMenuDialog::OnSeparator);
    connect(replaceButton_, &QPushButton::clicked, this, &CMoveMenuDialog::OnReplace);
    connect(deleteButton_, &QPushButton::clicked, this, &CMoveMenuDialog::OnDelete);
    connect(upButton_, &QPushButton::clicked, this, &CMoveMenuDialog::OnMoveUp);
    connect(downButton_, &QPushButton::clicked, this, &CMoveMenuDialog::OnMoveDown);
    connect(helpButton_, &QPushButton::clicked, this, [] { ShowApplicationHelp(kHelpContext); });
}

// OnAdd compares the folder field with this text, so code that fills the field must go through
// here as well.
QString CMoveMenuDialog::DisplayPath(const QString& relative) const
{
    return TheMenuServices().MakeFolderDisplayPath(relative, true);
}

// Must run after `working`, proposedFolder and moveByDefault are set, and before the dialog is
// shown.
void CMoveMenuDialog::OnInitDialog()
{
    // Guards the array index that currentGroup becomes.
    if (LastEditedGroup < 0 || LastEditedGroup >= kMoveMenuGroupCount)
        LastEditedGroup = 0;
    currentGroup = LastEditedGroup;
    keptFolder_.clear();
    if (!proposedFolder.isEmpty()) {
        // The path is kept relative to the data folder, the form in which MoveMenuGroup stores it.
        keptFolder_ = TheMenuServices().StripDataFolderPrefix(proposedFolder);
        folderEdit_->setText(DisplayPath(keptFolder_));
        nameEdit_->setText(QFileInfo(proposedFolder).completeBaseName());
    }
    {
        const QSignalBlocker quiet(groupCombo_);
        groupCombo_->setCurrentIndex(currentGroup);
    }
    titleEdit_->setText(Current().title);
    // Selecting no entry leaves the proposed folder and name in the fields, ready to be added.
    FillList(-1);
    moveByDefaultCheck_->setChecked(moveByDefault);
    // A group without a title needs one before an entry can be added, so the focus starts there;
    // otherwise it starts at the name.
    QLineEdit* first = Current().title.isEmpty() ? titleEdit_ : nameEdit_;
    first->setFocus();
    first->selectAll();
}

// Rebuilds the list from the current group and selects the given row; -1 or a row beyond the count
// selects nothing and leaves the edit fields alone.
void CMoveMenuDialog::FillList(int selected)
{
    // Clearing and filling would otherwise emit row changes and overwrite the edit fields halfway
    // through.
    const QSignalBlocker quiet(entryList_);
    entryList_->clear();
    const MoveMenuGroup& group = Current();
    for (int i = 0; i < group.count; ++i) {
        entryList_->addItem(group.names[i].isEmpty() ? QString::fromUtf16(kSeparatorLine)
                                                     : group.names[i] + u" : "_s + DisplayPath(group.folders[i]));
    }
    if (selected >= 0 && selected < group.count) {
        entryList_->setCurrentRow(selected);
        // Called by hand because the blocked list does not report the new row.
        OnEntrySelected();
    }
}

int CMoveMenuDialog::SelectedEntry() const
{
    const int row = entryList_->currentRow();
    // The row is also checked against the group's count, so callers may index the entry arrays
    // with any result but -1.
    return row >= 0 && row < working.groups[currentGroup].count ? row : -1;
}

void CMoveMenuDialog::OnEntrySelected()
{
    const int row = SelectedEntry();
    if (row < 0)
        return;
    const MoveMenuGroup& group = Current();
    if (group.names[row].isEmpty()) {
        folderEdit_->clear();
        nameEdit_->clear();
        // A separator has no folder, so a path kept from an earlier selection must not remain
        // available to OnAdd.
        keptFolder_.clear();
        return;
    }
    keptFolder_ = group.folders[row];
    folderEdit_->setText(DisplayPath(keptFolder_));
    nameEdit_->setText(group.names[row]);
}

// Both bounds are inclusive and count UTF-16 units. On refusal it beeps and puts the focus on the
// field with its text selected, so callers just return.
bool CMoveMenuDialog::CheckLength(QLineEdit* field, qsizetype min, qsizetype max)
{
    const qsizetype length = field->text().size();
    if (length >= min && length <= max)
        return true;
    platform::RefusalBeep();
    field->selectAll();
    field->setFocus();
    return false;
}

// Stores the title in the current group if its length is accepted. An empty title passes only when
// it is not required; callers require one as soon as the group has entries, since it labels the
// submenu.
bool CMoveMenuDialog::TakeTitle(bool required)
{
    if (!CheckLength(titleEdit_, required ? 1 : 0, kMaxMoveMenuTextLength))
        return false;
    Current().title = titleEdit_->text();
    return true;
}

void CMoveMenuDialog::OnGroupChanged(int group)
{
    // Also ends the call when the combo box reports the group that is already shown.
    if (group == currentGroup || group < 0 || group >= kMoveMenuGroupCount)
        return;
    if (!TakeTitle(Current().count > 0)) {
        // The title was refused, so the combo box goes back to the old group, blocked so that this
        // does not count as another change.
        const QSignalBlocker quiet(groupCombo_);
        groupCombo_->setCurrentIndex(currentGroup);
        return;
    }
    // Switched only after TakeTitle, which writes to the current group; the other way round the
    // old title would land in the new group.
    currentGroup = group;
    titleEdit_->setText(Current().title);
    FillList(-1);
}

void CMoveMenuDialog::OnAdd()
{
    // The new entry goes to slot `count`, which exists only while the count is below 20.
    if (Current().count >= kMoveMenuEntryCount) {
        platform::RefusalBeep();
        return;
    }
    // The checks stop at the first refusal, so there is one beep and the focus lands on the first
    // field to correct.
    if (!CheckLength(titleEdit_, 1, kMaxMoveMenuTextLength) || !CheckLength(nameEdit_, 1, kMaxMoveMenuTextLength)
        || !CheckLength(folderEdit_, 1, kMaxFolderFieldLength))
        return;
    // Only the kept folder can be added: a path typed into the field names no known folder.
    if (keptFolder_.isEmpty() || folderEdit_->text() != DisplayPath(keptFolder_)) {
        // No length is both at least 1 and at most 0, so this call always refuses and serves to
        // beep and select the folder field.
        CheckLength(folderEdit_, 1, 0);
        return;
    }
    MoveMenuGroup& group = Current();
    group.title = titleEdit_->text();
    group.names[group.count] = nameEdit_->text();
    group.folders[group.count] = keptFolder_;
    ++group.count;
    FillList(group.count - 1);
}

void CMoveMenuDialog::OnSeparator()
{
    if (Current().count >= kMoveMenuEntryCount) {
        platform::RefusalBeep();
        return;
    }
    if (!TakeTitle(true))
        return;
    MoveMenuGroup& group = Current();
    // The empty name is what makes the entry a separator.
    group.names[group.count].clear();
    group.folders[group.count].clear();
    ++group.count;
    FillList(group.count - 1);
}

void CMoveMenuDialog::OnReplace()
{
    if (Current().count == 0) {
        platform::RefusalBeep();
        return;
    }
    const int row = SelectedEntry();
    // A separator stays a separator: giving it a name would make a command without a folder.
    if (row < 0 || Current().names[row].isEmpty())
        return;
    // At least one character is required, because an empty name would turn the entry into a
    // separator.
    if (!CheckLength(nameEdit_, 1, kMaxMoveMenuTextLength))
        return;
    Current().names[row] = nameEdit_->text();
    // The entry keeps its folder, and selecting it again shows that folder in the field.
    FillList(row);
}

void CMoveMenuDialog::OnDelete()
{
    if (Current().count == 0) {
        platform::RefusalBeep();
        return;
    }
    const int row = SelectedEntry();
    if (row < 0)
        return;
    working.DeleteEntry(currentGroup, row);
    // The selection stays on the same row, now the following entry, or moves to the new last one.
    // Deleting row 2 of 3 selects row 1; deleting the only entry gives -1, which selects nothing.
    FillList(std::min(row, Current().count - 1));
}

void CMoveMenuDialog::OnMoveUp()
{
    if (Current().count < 2) {
        platform::RefusalBeep();
        return;
    }
    const int row = SelectedEntry();
    if (row < 0)
        return;
    working.MoveEntryUp(currentGroup, row);
    // The selection follows the moved entry. At row 0 nothing was swapped, and the maximum keeps
    // row 0 selected.
    FillList(std::max(row - 1, 0));
}

void CMoveMenuDialog::OnMoveDown()
{
    if (Current().count < 2) {
        platform::RefusalBeep();
        return;
    }
    const int row = SelectedEntry();
    if (row < 0)
        return;
    working.MoveEntryDown(currentGroup, row);
    // In the last row nothing was swapped, and the minimum keeps that row: with 3 entries, row 2
    // gives min(3, 2) = 2.
    FillList(std::min(row + 1, Current().count - 1));
}

// A refused title keeps the dialog open, as the base class is not reached. Cancelling bypasses
// this method, so LastEditedGroup then keeps its old value.
void CMoveMenuDialog::accept()
{
    if (!TakeTitle(Current().count > 0))
        return;
    LastEditedGroup = currentGroup;
    moveByDefault = moveByDefaultCheck_->isChecked();
    QDialog::accept();
}

bool CMoveMenuDialog::EditMoveMenu(QWidget* parent)
{
    CMoveMenuDialog dialog(parent);
    dialog.working.CopyGroups(TheMoveManager().groups);
    dialog.proposedFolder = TheMenuServices().SelectedFolderPath();
    dialog.moveByDefault = DefaultMoveOnMoveMenu != 0;
    // Reads the three members set above, so it has to follow them.
    dialog.OnInitDialog();
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CMoveMenuDialog"_s;
    // Translates Qt's result into the platform codes that RunModal's answer is compared with.
    request.run = [&dialog] { return dialog.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; };
    if (platform::RunModal(request) != platform::IDOK)
        return false;
    // Reached only after confirmation; on any other result the real groups and the setting stay
    // untouched.
    TheMoveManager().CopyGroups(dialog.working.groups);
    DefaultMoveOnMoveMenu = dialog.moveByDefault ? 1 : 0;
    return true;
}
