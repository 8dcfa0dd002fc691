#pragma once
// CAlistDialog: the accounts that take part in the receive tour or in periodic receive, one
// check-list entry per account in the folder tree's order. The opener passes the accounts and
// their current flags; after OK the checked words say which entries the user left checked.

#include "foundation/account_records.h"

#include <QDialog>

#include <array>

class QListWidget;

class CAlistDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 352;
    static constexpr int kListId = 1269;
    // The list's purpose; another value keeps the template's caption.
    enum Mode { ReceiveTourMode = 0, PeriodicReceiveMode = 1 };

    explicit CAlistDialog(QWidget* parent = nullptr);

    // Fills the list from the members, selects the entry to select and sets the caption.
    void OnInitDialog();
    // Runs the dialog modally; IDOK or IDCANCEL.
    int DoModal();
    // Takes every entry's check state into checked.
    void accept() override;

    std::array<int, kMaxAccounts> accountIndices{};  // the accounts, in the order shown
    int count = 0;                                   // entries used, 0..kMaxAccounts
    std::array<int, kMaxAccounts> checked{};         // in: current flags; out: 1 checked, else 0
    int mode = ReceiveTourMode;
    int entryToSelect = -1;  // -1: none

private:
    int Count() const;

    QListWidget* list_ = nullptr;
};
