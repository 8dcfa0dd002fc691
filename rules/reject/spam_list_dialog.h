#pragma once
// The list dialogs of the reject and spam lists: the entries in a three-column list (item, text,
// hit count) that sorts by a column header click, the add, delete and clear-count buttons, the
// mode combo, and each list's own controls (the reject log's menu; the spam list's switches).
// The dialog works on its own copy of the entries; the caller copies them back on OK.

#include "rules/reject/reject_manager.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTreeView>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

// The entries as the owner-data list shows them.
class SpamRuleTableModel : public QAbstractTableModel {
public:
    SpamRuleTableModel(std::vector<SpamRule>* entries, QStringList itemNames, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reload();
    // The hit counts changed; the selection stays.
    void CountsChanged();

private:
    std::vector<SpamRule>* entries_;
    QStringList itemNames_;
};

class CRejectmListCtrl : public QTreeView {
public:
    explicit CRejectmListCtrl(QWidget* parent) : QTreeView(parent) {}
};
class CSpamListCtrl : public QTreeView {
public:
    explicit CSpamListCtrl(QWidget* parent) : QTreeView(parent) {}
};

// Sorts the entries in one of the six orders: 0/1 item up/down (equal items by text up), 2/3 text
// up/down by character code, 4/5 hit count up/down.
void SortSpamRules(std::vector<SpamRule>* entries, int sortType);

class SpamListDialogBase : public QDialog {
public:
    static constexpr int HelpId = 9;
    static constexpr int AddTimerMs = 100;

    int DoModal();
    void OnAdd();
    void OnDelete();
    void OnClearCount();
    // A click on a column header: toggles that column's two orders.
    void OnColumnClick(int column);
    void accept() override;
    void reject() override;

    std::vector<SpamRule> m_entries;
    int m_mode = 0;
    int m_sortType = 0;
    int m_addPrevType = SpamItemSubject;
    int m_toTrashCurrentSelected = 1;
    std::array<int, 3> m_columnWidths{72, 296, 56};
    std::array<QString, SpamItemCount> m_candidates;
    bool m_hasCandidates = false;

protected:
    SpamListDialogBase(int templateId, const QString& title, QTreeView* list, const QStringList& itemNames,
                       int helpContext, QWidget* parent);
    virtual void OnInitDialog();
    virtual void KeepControls() {}
    // Runs the list's add dialog pre-set with the item and text; true on OK with the choice in them.
    virtual bool RunAddDialog(int* item, QString* text, bool withCandidates) = 0;
    void Refresh(int select);
    int SelectedRow() const;

    QTreeView* list_;
    SpamRuleTableModel* model_;
    QLabel* total_;
    QComboBox* mode_;
    QVBoxLayout* extras_;   // the list's own controls go here
    QHBoxLayout* buttons_;  // the list's own buttons go here
    bool candidatesUsed_ = false;
};

class CRejectmDialog : public SpamListDialogBase {
public:
    static constexpr int TemplateId = 382;
    static constexpr int HelpContext = 100769;
    explicit CRejectmDialog(QWidget* parent = nullptr);

    // The log menu's two commands; tests and the caller may replace them.
    std::function<void()> showLog;
    std::function<void()> importLog;

protected:
    bool RunAddDialog(int* item, QString* text, bool withCandidates) override;
};

class CSpamDialog : public SpamListDialogBase {
public:
    static constexpr int TemplateId = 1606;
    static constexpr int HelpContext = 100818;
    static constexpr int CheckAdrbId = 1489;
    static constexpr int NotJaId = 1490;
    static constexpr int AllEqId = 1491;
    static constexpr int DelFromServId = 1492;
    explicit CSpamDialog(QWidget* parent = nullptr);

    int m_checkAdrb = 0;
    int m_notJa = 1;
    int m_allEq = 1;
    int m_delFromServ = 0;

protected:
    void OnInitDialog() override;
    void KeepControls() override;
    bool RunAddDialog(int* item, QString* text, bool withCandidates) override;

private:
    void UpdateSwitches();
    QCheckBox* checkAdrb_;
    QCheckBox* notJa_;
    QCheckBox* allEq_;
    QCheckBox* delFromServ_;
};
