/*
 * Runs the dialog for one group's properties and members, and holds the field rows, refusals and
 * name search that the new-group dialog uses too. DoModal fills the controls from the public
 * members and then opens the dialog, so the caller sets those members first and reads them back
 * after IDOK. Membership changes go into m_book as soon as they happen, while name, parent and
 * memo line are stored only once accept has passed its checks. After a Cancel, m_book may
 * therefore already differ from what the caller put in.
 */
#include "addressbook/group_add_dialog.h"

#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_maneger.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxMemberMemoLength = 250;

// A member as the list shows it: name, address and memo 0.
QString MemberItemText(const AddressBookRecord& book, int index)
{
    const QString name = TakeTextBeforeTab(book.display[size_t(index)]);
    // Once the mark prefix is off, section keeps what stands before the first tab: "friend\twork"
    // shows as "friend".
    const QString memo = StripMarkPrefix(book.memo[size_t(index)]).section(u'\t', 0, 0).left(kMaxMemberMemoLength);
    // Name Ann, address A and memo x give "Ann <A>   x"; without a name the blank goes too and the
    // row starts at "<".
    return name + (name.isEmpty() ? u""_s : u" "_s) + u'<' + book.address[size_t(index)] + u">   "_s + memo;
}

}  // namespace

void RefuseGroupDialogField(QWidget* control)
{
    platform::RefusalBeep();
    control->setFocus(Qt::OtherFocusReason);
    // Only a line edit has text to select; the combo boxes that TakeChoices passes get just the
    // beep and the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

void RefuseGroupNameInUse(QLineEdit* name, const QString& bookName)
{
    MessageBoxByStringId(GroupNameInUseStringId, MB_OK | MB_ICONWARNING, bookName);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

int FindBookWithGroup(std::span<const AddressBookRecord> books, const QString& name)
{
    for (size_t i = 0; i < books.size(); ++i) {
        if (CAdrManeger::GroupExists(name, books[i]))
            return int(i);
    }
    return -1;
}

void FillGroupParentBox(QComboBox* box, const QStringList& names, const QString& current)
{
    box->clear();
    box->addItem(QString::fromUtf16(kRootGroupItem));
    box->addItems(names);
    // The root item holds row 0, so names[i] is row i + 1: a parent found at index 2 selects row
    // 3. An empty parent, or one that is not in names, falls back to row 0.
    const int found = current.isEmpty() ? -1 : int(names.indexOf(current));
    box->setCurrentIndex(found < 0 ? 0 : found + 1);
}

// The widgets are children of the dialog, which deletes them; form has no parent until the dialog
// adds it to its own layout.
GroupDialogFields::GroupDialogFields(QWidget* dialog)
    : name(new QLineEdit(dialog)),
      parent(new QComboBox(dialog)),
      icon(new QComboBox(dialog)),
      memoLabel(new QLabel(u"メモ(&0):"_s, dialog)),
      memo(new QLineEdit(dialog)),
      form(new QFormLayout)
{
    name->setObjectName(QString::fromUtf16(NameName));
    name->setMaxLength(kMaxGroupNameLength);
    name->setMinimumWidth(260);
    parent->setObjectName(QString::fromUtf16(ParentName));
    icon->setObjectName(QString::fromUtf16(IconName));
    memo->setObjectName(QString::fromUtf16(MemoName));
    memoLabel->setBuddy(memo);
    form->addRow(u"グループ名(&N):"_s, name);
    form->addRow(u"親グループ(&P):"_s, parent);
    form->addRow(u"アイコン(&I):"_s, icon);
    form->addRow(memoLabel, memo);
}

void GroupDialogFields::ShowName(const QString& groupName)
{
    // The limit has to grow before setText, which cuts the text to the current maximum. A shorter
    // name leaves the ordinary limit in place.
    name->setMaxLength(std::max<int>(kMaxGroupNameLength, int(groupName.size())));
    name->setText(groupName);
}

void GroupDialogFields::ShowMemoLine(const QString& memoLine)
{
    // The box is filled before its index is set: on an empty box setCurrentIndex would select
    // nothing, and TakeChoices refuses a box without a selection.
    FillAddressIconBox(icon);
    std::array<QString, kMemoFieldCount> memos;
    icon->setCurrentIndex(CAdrManeger::ParseMemoLine(memoLine, memos));
    memo->setText(memos[0]);
}

bool GroupDialogFields::TakeChoices(QString& parentName, QString& memoLine)
{
    // Both boxes are checked before either output is written, so a refusal leaves the caller's
    // strings as they were.
    const int chosenParent = parent->currentIndex();
    if (chosenParent < 0) {
        RefuseGroupDialogField(parent);
        return false;
    }
    if (icon->currentIndex() < 0) {
        RefuseGroupDialogField(icon);
        return false;
    }
    parentName = chosenParent == 0 ? QString() : parent->itemText(chosenParent);
    memoLine = MakeGroupMemoLine(icon->currentIndex(), memo->text());
    return true;
}

QString MakeGroupMemoLine(int mark, const QString& memo)
{
    QString cleaned = memo;
    for (QChar& c : cleaned) {
        // Tab, CR and LF all lie below 0x20; "a\tb" becomes "a b", with the length unchanged.
        if (c.unicode() < 0x20)
            c = u' ';
    }
    return MakeMemoLine(mark, {cleaned, QString(), QString(), QString(), QString()});
}

CGroupAddDialog::CGroupAddDialog(QWidget* parent) : QDialog(parent), fields_(this)
{
    setObjectName(QString::number(TemplateId));
    members_ = new QListWidget(this);
    members_->setObjectName(QString::fromUtf16(MembersName));
    members_->setMinimumWidth(420);
    count_ = new QLabel(this);
    count_->setObjectName(QString::fromUtf16(CountName));
    delete_ = new QPushButton(u"メンバーから削除(&D)"_s, this);
    delete_->setObjectName(QString::fromUtf16(DeleteName));
    // Push buttons in a QDialog are auto-default; with that off, Enter does not press this one and
    // take a member out.
    delete_->setAutoDefault(false);

    auto* membersLabel = new QLabel(u"メンバー(&M):"_s, this);
    membersLabel->setBuddy(members_);
    auto* membersHead = new QHBoxLayout;
    membersHead->addWidget(membersLabel);
    membersHead->addStretch();
    membersHead->addWidget(count_);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->addStretch();
    deleteRow->addWidget(delete_);
    auto* buttons = MakeOkCancelButtons(this);
    // The button is looked up by its object name, the decimal IDOK. OnInitDialog uses the pointer
    // directly, so MakeOkCancelButtons has to give the button that name.
    ok_ = buttons->findChild<QPushButton*>(QString::number(platform::IDOK));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields_.form);
    layout->addLayout(membersHead);
    layout->addWidget(members_);
    layout->addLayout(deleteRow);
    layout->addWidget(buttons);
    connect(delete_, &QPushButton::clicked, this, &CGroupAddDialog::OnDelete);
}

int CGroupAddDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CGroupAddDialog::OnInitDialog()
{
    fields_.ShowMemoLine(m_memoLine);
    setWindowTitle(m_addMode ? u"アドレス追加"_s : u"プロパティ"_s);
    if (m_addMode)
        CAdrManeger::AddEntriesToGroup(m_book, m_flags, m_groupName);
    fields_.ShowName(m_groupName);

    // A group cannot move under itself or under one of its own groups.
    QStringList names;
    CAdrManeger::ListGroupNames(m_book, names, true);
    names.removeIf([this](const QString& name) { return CAdrManeger::IsGroupWithin(name, m_groupName, m_book); });
    FillGroupParentBox(fields_.parent, names, m_parentName);

    FillMembers(0);
    members_->setFocus(Qt::OtherFocusReason);
    delete_->setEnabled(!m_readOnly);
    ok_->setEnabled(!m_readOnly);
    // Adding mode locks name and parent, yet members can still be deleted and the icon and memo
    // changed.
    fields_.name->setEnabled(!m_addMode && !m_readOnly);
    fields_.parent->setEnabled(!m_addMode && !m_readOnly);
}

void CGroupAddDialog::FillMembers(int select)
{
    members_->clear();
    std::vector<int> indexes;
    CAdrManeger::GetGroupMembers(m_book, m_groupName, indexes);
    // An empty name would list every entry of the book: a group without a name has no members.
    if (m_groupName.isEmpty())
        indexes.clear();
    for (int index : indexes) {
        auto* item = new QListWidgetItem(MemberItemText(m_book, index), members_);
        // Rows and entry indexes differ: members 4 and 9 of the book sit in rows 0 and 1. OnDelete
        // reads the stored index back.
        item->setData(Qt::UserRole, index);
    }
    count_->setText(QString::number(members_->count()) + u" 個"_s);
    if (members_->count() > 0)
        members_->setCurrentRow(std::min(select, members_->count() - 1));
}

void CGroupAddDialog::OnDelete()
{
    const int row = members_->currentRow();
    // OnDelete is public, so the read-only rule is tested here as well as on the button.
    if (m_readOnly || row < 0) {
        platform::RefusalBeep();
        return;
    }
    // RemoveEntriesFromGroup takes one flag per entry, so a single member is named by one nonzero
    // flag: index 9 sets flags[9] alone.
    std::vector<int> flags(size_t(kMaxBookEntries), 0);
    const int index = members_->item(row)->data(Qt::UserRole).toInt();
    if (index >= 0 && index < kMaxBookEntries)
        flags[size_t(index)] = 1;
    CAdrManeger::RemoveEntriesFromGroup(m_book, flags, m_groupName);
    FillMembers(row);
    members_->setFocus(Qt::OtherFocusReason);
}

void CGroupAddDialog::accept()
{
    // The group's own name passes as it stands: in adding mode the field cannot be edited, and a
    // name a hand-edited book gave it must not lock the dialog.
    const QString name = fields_.name->text();
    // The second test sends an empty name to the checks even when m_groupName is empty as well.
    if (name != m_groupName || name.isEmpty()) {
        if (!IsValidGroupName(name)) {
            RefuseGroupDialogField(fields_.name);
            return;
        }
        const int book = FindBookWithGroup(m_books, name);
        // A hit among the loaded books names that book in the message; a hit in the copy alone
        // names m_book.
        const QString bookName = book >= 0 ? m_books[size_t(book)].name : m_book.name;
        if (book >= 0 || CAdrManeger::GroupExists(name, m_book)) {
            RefuseGroupNameInUse(fields_.name, bookName);
            return;
        }
    }
    QString parent;
    QString memoLine;
    // This can still refuse, so it fills locals and comes before the rename: until it passes, the
    // group keeps its old name in m_book.
    if (!fields_.TakeChoices(parent, memoLine))
        return;
    if (name != m_groupName) {
        // Both calls need the old name, so m_groupName changes only after them. The second carries
        // the new name to the child groups, which would otherwise still refer to the old one.
        CAdrManeger::RenameGroup(m_book, m_groupName, name);
        CAdrManeger::RenameParentOfChildGroups(m_book, m_groupName, name);
        m_groupName = name;
    }
    m_parentName = parent;
    m_memoLine = memoLine;
    QDialog::accept();
}
