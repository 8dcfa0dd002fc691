#pragma once
// CDDMessageDialog: the choices of deleting duplicate messages: the range of folders, and whether
// a duplicate must also have the same size. The same Message-Id is always required.

#include <QDialog>

class QCheckBox;
class QComboBox;

class CDDMessageDialog : public QDialog {
public:
    static constexpr int TemplateId = 1603;
    static constexpr int RangeId = 1299;
    static constexpr int SameMessageIdId = 1300;
    static constexpr int SameSizeId = 1301;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 99826;

    explicit CDDMessageDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the members; on OK they hold the choices. IDOK or IDCANCEL.
    int DoModal();
    // Moves the members into the controls.
    void OnInitDialog();
    void accept() override;

    int m_range = -1;         // index of the range list, -1 for none
    int m_sizeCondition = 0;  // check state of "サイズが同じ"

private:
    QComboBox* range_;
    QCheckBox* sameMessageId_;
    QCheckBox* sameSize_;
};

// The duplicate deletion's dialog opened on the settings DDMessageTarget and SkipSizeCheckForDm;
// on OK both take the choices. Returns the range chosen (no selection counts as the current
// folder), or -1 when cancelled.
int AskDuplicateDeletion();
