#pragma once
// CNewGroupNameDialog: the name, parent, icon and memo of a new group (or of one being edited);
// the address-book window writes the group entry afterwards.

#include "addressbook/group_add_dialog.h"

#include <QDialog>

#include <span>

class CNewGroupNameDialog : public QDialog {
public:
    static constexpr int TemplateId = 1587;
    static constexpr int kMaxMemoLength = 100;

    explicit CNewGroupNameDialog(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    // Refuses an empty or invalid name and a memo over kMaxMemoLength (beep), and a name a group of
    // any loaded book has (message); then keeps name, parent and memo line.
    void accept() override;

    // In: every loaded book and the index of the current one; 1 for a new group, 0 when editing.
    std::span<const AddressBookRecord> m_books;
    int m_bookIndex = -1;
    int m_isNew = 1;
    // The title of the first memo column, shown before "(&0):".
    QString m_memoColumnTitle = QStringLiteral("メモ");
    // In and out.
    QString m_name;
    QString m_parentName;
    QString m_memoLine;

private:
    GroupDialogFields fields_;
};
