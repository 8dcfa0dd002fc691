#pragma once
// CNewsgDialog: the newsgroup window of a news account. Above, the server's groups as last loaded
// (a virtual list over the groups that pass the filter, so that thousands show at once); below,
// the subscribed list the user edits. It works on a copy of the opener's NewsgroupDialogData and
// writes no list file itself, except through the frame's sort.

#include "transport/newsgroup_editing.h"
#include "transport/nntp_client.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class CNewsgDialog;

// Installs the window behind RunNewsgroupDialog. Called once by the application at start-up.
void InstallNewsgroupDialog();

// The window while it is open (it is modal: at most one).
extern CNewsgDialog* ActiveNewsgroupDialog;

// The rows of the all-groups list: row i is entry shown[i].
class NewsgroupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, FirstColumn, LastColumn, CountColumn, ColumnCount };

    void SetEntries(const std::vector<GroupListEntry>* entries, const std::vector<int>* shown, int shownCount);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<GroupListEntry>* entries_ = nullptr;
    const std::vector<int>* shown_ = nullptr;
    int shownCount_ = 0;
};

// A report list of rows: whole rows selected, one or several, the focus drawn across the row,
// column headers that do not sort.
class CListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CListCtrl(QWidget* parent = nullptr);
};

// The all-groups list (control 894): a virtual list; clicking a column header does nothing.
class CNewsgListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CNewsgListCtrl(QWidget* parent = nullptr);
    // Empties the list and gives it the shown count as its row count.
    void SetEntries(const std::vector<GroupListEntry>* entries, const std::vector<int>* shown, int shownCount);
    // The selected rows in order.
    std::vector<int> SelectedRows() const;

private:
    NewsgroupListModel model_;
};

class CNewsgDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 254;
    static constexpr int kAllGroupsListId = 894;
    static constexpr int kSubscribedListId = 895;
    static constexpr int kFilterLabelId = 1209;
    static constexpr int kFilterId = 1098;
    static constexpr int kCreateFoldersId = 1099;
    static constexpr int kFolderNameId = 1100;
    static constexpr int kOkId = 1095;
    static constexpr int kCancelId = 2;
    static constexpr int kHelpId = 9;
    static constexpr int kHelpContext = 99827;
    static constexpr int kKindLabelId = 1225;
    static constexpr int kKindId = 1224;
    static constexpr int kShowId = 903;
    static constexpr int kLoadId = 893;
    static constexpr int kSortId = 902;
    static constexpr int kAddId = 896;
    static constexpr int kDeleteId = 897;
    static constexpr int kUpId = 899;
    static constexpr int kDownId = 900;
    static constexpr int kSwitchId = 898;
    static constexpr int kAddressBookId = 901;
    static constexpr int kExpandId = 905;
    static constexpr int kPropertiesId = 904;
    static constexpr int kOptionsId = 906;
    static constexpr int kShownCountId = 1097;
    static constexpr int kRecordCountId = 1096;
    static constexpr int kPopupMenuId = 258;
    static constexpr int kSwitchCommandId = 34508;
    static constexpr int kPropertiesCommandId = 34510;
    static constexpr int kMaxFilter = 100;
    static constexpr int kMaxFolderName = 50;
    // The subscribed list's columns.
    enum SubscribedColumn { NameColumn, LastNumberColumn, FormatColumn, PatrolColumn, PeriodicColumn, AuthorsColumn };

    explicit CNewsgDialog(QWidget* parent = nullptr);
    ~CNewsgDialog() override;

    // The opener's inputs; after OK the outputs.
    NewsgroupDialogData data;
    QString filterText;

    // Whether Ctrl is held down while the filter runs; tests replace it.
    std::function<bool()> ctrlHeld;

    void OnInitDialog();
    int DoModal();

    // The commands of the window.
    void Filter(const QString& text);
    void OnShow();
    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnSwitch();
    void OnProperties();
    void OnOptions();
    void OnLoad();
    void OnKindChange();
    void OnSort();
    void OnAddressBook();
    void OnExpand();
    void OnOK();
    // OK (1095) with its folder-name check.
    void accept() override;
    void reject() override;

    // Label editing of the last article number: begin on a row (false when refused), end with the
    // typed text.
    bool BeginLastNumberEdit(int row);
    void EndLastNumberEdit(int row, const QString& text);

    int ShownCount() const { return shownCount_; }
    bool Expanded() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeColumns();
    void StoreColumnWidths();
    void ParseListText();
    void FillSubscribedList();
    void RedrawRow(int row);
    void SelectOnly(int row);
    std::vector<int> SelectedRecords() const;
    void ApplyExpansion();
    void Release();

    std::vector<GroupListEntry> entries_;
    std::vector<int> shown_;
    int shownCount_ = 0;
    bool expanded_ = false;

    QLabel* filterLabel_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QPushButton* show_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* shownCountText_ = nullptr;
    CNewsgListCtrl* allGroups_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* sort_ = nullptr;
    QPushButton* add_ = nullptr;
    QWidget* upperHalf_ = nullptr;
    CListCtrl* subscribed_ = nullptr;
    QLabel* recordCountText_ = nullptr;
    QPushButton* expand_ = nullptr;
    QCheckBox* createFolders_ = nullptr;
    QLineEdit* folderName_ = nullptr;
    QMenu* popup_ = nullptr;
};
