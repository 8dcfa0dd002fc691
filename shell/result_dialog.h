#pragma once
// CResultDialog: after a pass of the periodic receive, the modal list of the accounts that got
// new mail and how many messages each got.

#include <QDialog>

class QTreeWidget;

class CResultDialog : public QDialog {
public:
    static constexpr int TemplateId = 204;
    static constexpr int ListId = 586;

    // The arrays are the caller's and outlive the dialog: counts[i] belongs to accounts[i].
    CResultDialog(const int* counts, const int* accounts, int n, QWidget* parent = nullptr);

    // Fills the list: one row per account whose count is not 0, in the given order.
    void OnInitDialog();
    // IDOK ("確認") or IDCANCEL.
    int DoModal();

private:
    QTreeWidget* list_;
    const int* accounts_;
    const int* counts_;
    int count_;
};

// Shows the dialog modally through the program's modal entry.
void ShowResultDialogModal(const int* counts, const int* accounts, int n);
