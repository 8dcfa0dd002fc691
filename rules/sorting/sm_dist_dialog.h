#pragma once
// CSmDistDialog: the simple-sorting addresses of one destination folder, edited in place in a
// two-column list (address, name), with the three switches of when simple sorting runs. It works
// on its own copy of the folder's rules; the caller replaces them in the list on OK.

#include "rules/sorting/sm_dist_manager.h"

#include <QDialog>
#include <QLineEdit>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The in-place editor over one cell of the address list.
class CLVEdit : public QLineEdit {
public:
    explicit CLVEdit(QWidget* parent = nullptr);
};

class CSmDistDialog : public QDialog {
public:
    static constexpr int TemplateId = 446;
    static constexpr int DestinationId = 1519;
    static constexpr int ListId = 1524;
    static constexpr int TotalId = 1525;
    static constexpr int ApplyOnReceiveId = 1521;
    static constexpr int ApplyOnSendId = 1522;
    static constexpr int RunOnSelectionId = 1523;
    static constexpr int AddId = 10;
    static constexpr int DeleteId = 11;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 0x20000 + TemplateId;
    static constexpr int CellMaxChars = 80;

    explicit CSmDistDialog(QWidget* parent = nullptr);

    // The members into the controls.
    void OnInitDialog();
    int DoModal();
    void accept() override;

    // 追加: a placeholder rule for the destination, selected and open for editing; refused with
    // a beep when the list would exceed its limit.
    void OnAdd();
    // 削除: every selected row.
    void OnDelete();

    // Filled by the caller.
    QString destination;         // the folder's full path
    QString destinationDisplay;  // what 1519 shows
    std::vector<SmDistRule> rules;
    int otherFolderRules = 0;  // rules of the other folders in the list
    bool destinationIsShown = false;
    bool applyOnReceive = true;
    bool applyOnSend = false;
    bool runOnSelection = false;

private:
    void FillList();
    void UpdateTotal();
    void CommitCell(int row, int column, const QString& text);

    QLabel* destination_;
    QTableWidget* list_;
    QLabel* total_;
    QCheckBox* applyOnReceive_;
    QCheckBox* applyOnSend_;
    QCheckBox* runOnSelection_;
    bool filling_ = false;
};
