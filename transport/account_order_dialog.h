#pragma once
// CAorderDialog: the accounts in the order in which the folder tree shows them. The opener passes
// the order; Up and Down move the selected account; after OK the order is the one shown.

#include "foundation/account_records.h"

#include <QDialog>

#include <array>

class QListWidget;

class CAorderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 247;
    static constexpr int kListId = 864;
    static constexpr int kUpId = 865;
    static constexpr int kDownId = 866;

    explicit CAorderDialog(QWidget* parent = nullptr);

    // Fills the list in the order and selects the first entry.
    void OnInitDialog();
    // Runs the dialog modally; IDOK or IDCANCEL.
    int DoModal();
    void OnUp();
    void OnDown();

    std::array<int, kMaxAccounts> order{};  // account indices in display order (in and out)
    int count = 0;                          // entries used

private:
    int Count() const;
    // Swaps the selected entry with the one step away and keeps it selected.
    void MoveSelected(int step);
    void Fill(int selected);

    QListWidget* list_ = nullptr;
};
