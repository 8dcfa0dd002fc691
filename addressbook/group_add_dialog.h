#pragma once
// CGroupAddDialog: a group's properties and members (adding the entries selected in the list, or
// showing the group as it is), and the parts the new-group dialog shares with it.

#include "addressbook/address_book.h"

#include <QDialog>

#include <span>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The group dialogs' name, parent, icon and memo rows, in that order.
struct GroupDialogFields {
    static constexpr char16_t NameName[] = u"name";
    static constexpr char16_t ParentName[] = u"parent";
    static constexpr char16_t IconName[] = u"icon";
    static constexpr char16_t MemoName[] = u"memo";

    // The fields of the dialog, in the form layout that the dialog places.
    explicit GroupDialogFields(QWidget* dialog);
    // A name longer than the dialogs accept (a hand-edited book) is shown whole, not cut, so that
    // OK does not rename the group.
    void ShowName(const QString& groupName);
    // Fills the icon box, selects the line's mark and shows its memo 0.
    void ShowMemoLine(const QString& memoLine);
    // The chosen parent (empty for "ルート ") and the memo line of the chosen icon and the memo;
    // false, after a refusal, when a box has no selection.
    bool TakeChoices(QString& parent, QString& memoLine);

    QLineEdit* name;
    QComboBox* parent;
    QComboBox* icon;
    QLabel* memoLabel;
    QLineEdit* memo;
    QFormLayout* form;
};

class CGroupAddDialog : public QDialog {
public:
    static constexpr int TemplateId = 234;
    // Controls without a numbered id carry these object names (the fields: GroupDialogFields).
    static constexpr char16_t MembersName[] = u"members";
    static constexpr char16_t CountName[] = u"count";
    static constexpr char16_t DeleteName[] = u"delete";

    explicit CGroupAddDialog(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // In adding mode the selected entries join the group first; then the controls are filled.
    void OnInitDialog();
    // Takes the selected member out of the group at once.
    void OnDelete();
    // Refuses an invalid name (beep) and a name another group already has (message); then renames
    // the group in the book copy and keeps parent and memo line.
    void accept() override;

    // In and out: the book copy (memberships change), the group's name, parent and memo line.
    AddressBookRecord m_book;
    QString m_groupName;
    QString m_parentName;
    QString m_memoLine;
    // In: every loaded book and the index of this one; one flag per entry of the book, nonzero for
    // the entries selected in the list.
    std::span<const AddressBookRecord> m_books;
    int m_bookIndex = -1;
    std::vector<int> m_flags;
    bool m_addMode = false;
    bool m_readOnly = false;

private:
    void FillMembers(int select);

    GroupDialogFields fields_;
    QListWidget* members_;
    QLabel* count_;
    QPushButton* delete_;
    QPushButton* ok_;
};

// Shared by both group dialogs.
// The index of the first book holding a group of that name; -1 when none does.
int FindBookWithGroup(std::span<const AddressBookRecord> books, const QString& name);
// "ルート " and the names; the current parent is selected, else "ルート ".
void FillGroupParentBox(QComboBox* box, const QStringList& names, const QString& current);
// A refusal: the beep, and the focus in the control with its text selected.
void RefuseGroupDialogField(QWidget* control);
// Message 59649 with the name of the book that has the group; the name's text selected.
void RefuseGroupNameInUse(QLineEdit* name, const QString& bookName);
// A group's memo line: its mark and memo 0 (no other fields). Control characters in the memo
// become blanks, so the book's lines and fields stay whole.
QString MakeGroupMemoLine(int mark, const QString& memo);
