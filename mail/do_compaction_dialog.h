#pragma once
// CDoCompactionDialog: the range of folders whose mailboxes a compaction shrinks.

#include <QDialog>

class QComboBox;

class CDoCompactionDialog : public QDialog {
public:
    static constexpr int TemplateId = 245;
    static constexpr int RangeId = 862;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 98651;

    explicit CDoCompactionDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the member; on OK it holds the choice. IDOK or IDCANCEL.
    int DoModal();
    // Moves the member into the range list and gives the list the focus.
    void OnInitDialog();
    void accept() override;

    int m_range = -1;  // index of the range list, -1 for none

private:
    QComboBox* range_;
};

// The compaction's dialog opened on the setting CompactionTarget; on OK the setting takes the
// choice. Returns the range chosen (no selection counts as the current folder), or -1 when
// cancelled.
int AskCompactionRange();
