/*
 * Shows and edits a list of entries in a modal dialog whose base class builds the table, the
 * buttons and the mode combo, while two derived classes add their own controls. The caller fills
 * the public members, DoModal loads the controls through OnInitDialog, and accept writes the mode,
 * the column widths and the switches back. Adding, deleting and sorting change m_entries directly;
 * the table model just points at that vector, so these changes end in Refresh. Cancel does not
 * undo them, which leaves it to the caller to take the entries or drop them.
 */
#include "rules/reject/spam_list_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "rules/reject/spam_add_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- The list

SpamRuleTableModel::SpamRuleTableModel(std::vector<SpamRule>* entries, QStringList itemNames, QObject* parent)
    : QAbstractTableModel(parent), entries_(entries), itemNames_(std::move(itemNames))
{}

int SpamRuleTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_->size());
}

int SpamRuleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// An item number outside the names gives an empty string through value(). The text is cut to 200
// characters for display while the entry keeps it whole, and a hit count of 0 shows as blank.
QVariant SpamRuleTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= entries_->size())
        return {};
    const SpamRule& rule = (*entries_)[size_t(index.row())];
    switch (index.column()) {
    case 0:
        return itemNames_.value(rule.item);
    case 1:
        return rule.text.left(kMaxEntryTextLength);
    default:
        return rule.hitCount != 0 ? QString::number(rule.hitCount) : QString();
    }
}

QVariant SpamRuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString titles[] = {u"この項目が"_s, u"この文字列を含む時"_s, u"累計"_s};
    return section >= 0 && section < 3 ? titles[section] : QString();
}

// Called after the vector has changed, since rows are not inserted or removed through the model.
// The reset makes the view drop its selection and current row, so Refresh has to set them again.
void SpamRuleTableModel::Reload()
{
    beginResetModel();
    endResetModel();
}

void SpamRuleTableModel::CountsChanged()
{
    // An empty list has no last row: the range would end at row -1, which is no valid index.
    if (!entries_->empty())
        emit dataChanged(index(0, 2), index(int(entries_->size()) - 1, 2));
}

// sortType is the column times two, plus one for the downward order: 5 is column 2, the hit count,
// downward. The comparisons are strict in both directions, as std::stable_sort requires, and
// entries that compare equal keep their previous order.
void SortSpamRules(std::vector<SpamRule>* entries, int sortType)
{
    const bool down = sortType % 2 == 1;
    std::stable_sort(entries->begin(), entries->end(), [sortType, down](const SpamRule& a, const SpamRule& b) {
        switch (sortType / 2) {
        case 0:
            if (a.item != b.item)
                return down ? a.item > b.item : a.item < b.item;
            return a.text < b.text;  // equal items by text, upward in both orders
        case 1:
            return down ? b.text < a.text : a.text < b.text;
        default:
            return down ? a.hitCount > b.hitCount : a.hitCount < b.hitCount;
        }
    });
}

// ---- The shared dialog

SpamListDialogBase::SpamListDialogBase(int templateId, const QString& title, QTreeView* list,
                                       const QStringList& itemNames, int helpContext, QWidget* parent)
    : QDialog(parent), list_(list)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(title);
    // The derived constructors create the list without a parent; the dialog takes ownership of it
    // here.
    list_->setParent(this);
    list_->setObjectName(u"list"_s);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model holds the address of m_entries, so the caller may assign new contents to that
    // member before DoModal without touching the model.
    model_ = new SpamRuleTableModel(&m_entries, itemNames, this);
    list_->setModel(model_);
    list_->header()->setSectionsClickable(true);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &SpamListDialogBase::OnColumnClick);

    total_ = new QLabel(this);
    total_->setObjectName(u"total"_s);
    mode_ = new QComboBox(this);
    mode_->setObjectName(u"mode"_s);
    auto* add = new QPushButton(u"追加(&A)..."_s, this);
    add->setObjectName(u"add"_s);
    auto* remove = new QPushButton(u"削除(&D)"_s, this);
    remove->setObjectName(u"delete"_s);
    auto* clear = new QPushButton(u"累計クリア(&I)"_s, this);
    clear->setObjectName(u"clearCount"_s);
    connect(add, &QPushButton::clicked, this, &SpamListDialogBase::OnAdd);
    connect(remove, &QPushButton::clicked, this, &SpamListDialogBase::OnDelete);
    connect(clear, &QPushButton::clicked, this, &SpamListDialogBase::OnClearCount);

    buttons_ = new QHBoxLayout;
    buttons_->addWidget(add);
    buttons_->addWidget(remove);
    buttons_->addWidget(clear);
    buttons_->addStretch();
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(u"本処理を"_s, this));
    modeRow->addWidget(mode_, 1);
    // Joins the layout while still empty, so the controls a derived constructor adds later appear
    // between the mode row and the OK row.
    extras_ = new QVBoxLayout;
    QDialogButtonBox* ok = MakeOkCancelButtons(this);
    ok->addButton(MakeHelpButton(HelpId, helpContext, this), QDialogButtonBox::HelpRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(total_);
    layout->addLayout(buttons_);
    layout->addLayout(modeRow);
    layout->addLayout(extras_);
    layout->addWidget(ok);
    resize(520, 420);
}

void SpamListDialogBase::OnInitDialog()
{
    for (int column = 0; column < 3; ++column)
        list_->setColumnWidth(column, m_columnWidths[size_t(column)]);
    // The derived constructors have filled the combo by now. A mode outside 0 to 2 goes to the
    // nearest choice.
    mode_->setCurrentIndex(std::clamp(m_mode, 0, 2));
    SortSpamRules(&m_entries, m_sortType);
    Refresh(m_entries.empty() ? -1 : 0);
    // Lets a dialog that is run again offer its candidates once more.
    candidatesUsed_ = false;
    // With candidates from a selected mail the add dialog opens at once over the list.
    if (m_hasCandidates)
        QTimer::singleShot(AddTimerMs, this, &SpamListDialogBase::OnAdd);
}

int SpamListDialogBase::DoModal()
{
    // A virtual call, so CSpamDialog loads its switches here too.
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// Shows m_entries after a change and makes one row current. A select of -1 or past the end leaves
// no row selected, because the reset has dropped the old selection.
void SpamListDialogBase::Refresh(int select)
{
    model_->Reload();
    total_->setText(u"[計 %1]"_s.arg(m_entries.size()));
    if (select >= 0 && size_t(select) < m_entries.size())
        list_->setCurrentIndex(model_->index(select, 0));
}

// The current row can stay current after it is deselected, so both states are checked; -1 means
// there is no row to start from.
int SpamListDialogBase::SelectedRow() const
{
    const QModelIndex current = list_->currentIndex();
    return current.isValid() && list_->selectionModel()->isRowSelected(current.row(), {}) ? current.row() : -1;
}

void SpamListDialogBase::OnAdd()
{
    if (m_entries.size() >= size_t(kMaxListEntries)) {
        platform::RefusalBeep();
        return;
    }
    const int selected = SelectedRow();
    int item = selected >= 0 ? m_entries[size_t(selected)].item : m_addPrevType;
    QString text = selected >= 0 ? m_entries[size_t(selected)].text : QString();
    const bool withCandidates = m_hasCandidates && !candidatesUsed_;
    // Set before the add dialog runs, so Cancel uses the candidates up as well. The next press of
    // Add starts from the selected row, or from the last item used with an empty text.
    candidatesUsed_ = true;
    if (!RunAddDialog(&item, &text, withCandidates))
        return;
    m_addPrevType = item;
    // When an entry with the same item and exactly the same text exists, letter case included, it
    // is selected instead of being added twice, and its hit count stays.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].item == item && m_entries[i].text == text) {
            list_->clearSelection();
            Refresh(int(i));
            return;
        }
    }
    // The new entry goes to the end whatever the sort order is, and moves to its sorted place at
    // the next header click or the next DoModal.
    m_entries.push_back(SpamRule{item, text, 0});
    list_->clearSelection();
    Refresh(int(m_entries.size()) - 1);
}

void SpamListDialogBase::OnDelete()
{
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty()) {
        platform::RefusalBeep();
        return;
    }
    // Erasing from the highest row down keeps the remaining row numbers right. With rows 1 and 3
    // of five entries, row 3 goes first and row 1 still names the same entry.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows)
        m_entries.erase(m_entries.begin() + row);
    list_->clearSelection();
    // After the downward sort, back() is the lowest deleted row, so the entry that moved up into
    // its place is selected, or the last one if the tail was deleted. An emptied list gives -1 and
    // no selection.
    Refresh(std::min(rows.back(), int(m_entries.size()) - 1));
}

void SpamListDialogBase::OnClearCount()
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    for (const QModelIndex& index : rows)
        m_entries[size_t(index.row())].hitCount = 0;
    model_->CountsChanged();
}

void SpamListDialogBase::OnColumnClick(int column)
{
    // From order 0, a click on column 2 gives 4, a second click 5 and a third 4 again. Coming from
    // another column, the upward order is taken first.
    const int first = std::clamp(column, 0, 2) * 2;
    m_sortType = m_sortType == first ? first + 1 : first;
    SortSpamRules(&m_entries, m_sortType);
    list_->clearSelection();
    Refresh(-1);
}

void SpamListDialogBase::accept()
{
    // currentIndex is -1 when the combo has no choice, which is kept as mode 0.
    m_mode = std::max(0, mode_->currentIndex());
    for (int column = 0; column < 3; ++column)
        m_columnWidths[size_t(column)] = list_->columnWidth(column);
    KeepControls();
    QDialog::accept();
}

// The mode and the spam list's switches are not written here, but m_sortType and m_addPrevType
// keep what they became while the dialog was open.
void SpamListDialogBase::reject()
{
    // The column widths are kept on Cancel too.
    for (int column = 0; column < 3; ++column)
        m_columnWidths[size_t(column)] = list_->columnWidth(column);
    QDialog::reject();
}

// ---- The add dialogs

namespace {

// Pre-sets the add dialog from the list dialog and runs it; on OK the choice is in item and text.
template <typename AddDialog>
bool RunAddDialogOf(AddDialog& add, const SpamListDialogBase& list, int* item, QString* text, bool withCandidates)
{
    add.m_item = *item;
    add.m_text = *text;
    add.m_hasCandidates = withCandidates;
    add.m_candidates = list.m_candidates;
    add.m_prevType = list.m_addPrevType;
    // The template keeps the add dialog's own type, so this reaches CSpamAddDialog::DoModal, which
    // is not virtual. On Cancel, item and text stay untouched.
    if (add.DoModal() != platform::IDOK)
        return false;
    *item = add.m_item;
    *text = add.m_text;
    return true;
}

}  // namespace

// ---- The reject list

CRejectmDialog::CRejectmDialog(QWidget* parent)
    : SpamListDialogBase(TemplateId, u"迷惑メールお断り : 受信せずに削除"_s, new CRejectmListCtrl(nullptr),
                         RejectItemNames(), HelpContext, parent)
{
    // The position in the combo is the value kept in m_mode, so the order of these texts matters:
    // 0 is always, 1 follows the account setting, 2 is off.
    mode_->addItems({u"すべてのメールアカウントで常時行う"_s, u"アカウント設定;フィルタの指定に従う"_s, u"行わない"_s});
    showLog = [] { TheRejectManager().ShowLog(); };
    importLog = [] { TheRejectManager().ImportLogToTrash(); };
    auto* log = new QPushButton(u"ログ表示(&G)"_s, this);
    log->setObjectName(u"log"_s);
    auto* menu = new QMenu(log);
    // Captures the dialog and not the function, so a showLog assigned after construction is the
    // one that runs. The same holds for importLog below.
    connect(menu->addAction(u"エディタで表示(&E)"_s), &QAction::triggered, this, [this] { showLog(); });
    connect(menu->addAction(u"ごみ箱へインポート(&I)"_s), &QAction::triggered, this, [this] { importLog(); });
    log->setMenu(menu);
    // Added after the stretch of the button row, which puts it at the right end.
    buttons_->addWidget(log);
}

bool CRejectmDialog::RunAddDialog(int* item, QString* text, bool withCandidates)
{
    CRmaddDialog add(this);
    return RunAddDialogOf(add, *this, item, text, withCandidates);
}

// ---- The spam list

namespace {
// The list names the body without the colon the add dialog's combo shows.
QStringList SpamListColumnNames()
{
    QStringList names = SpamItemNames();
    names[SpamItemLast] = u"本文"_s;
    return names;
}
}  // namespace

CSpamDialog::CSpamDialog(QWidget* parent)
    : SpamListDialogBase(TemplateId, u"迷惑メールお断り : 受信してごみ箱へ"_s, new CSpamListCtrl(nullptr),
                         SpamListColumnNames(), HelpContext, parent)
{
    mode_->addItems({u"すべてのメールアカウントで常時行う"_s, u"アカウント設定:振り分けの指定に従う"_s, u"行わない"_s});
    const auto box = [this](int id, const QString& text) {
        auto* check = new QCheckBox(text, this);
        check->setObjectName(QString::number(id));
        extras_->addWidget(check);
        return check;
    };
    checkAdrb_ = box(CheckAdrbId, u"Fromのメールアドレスがアドレス帳にない場合は受信してごみ箱へ(&N)"_s);
    notJa_ = box(NotJaId, u"From, To, Subject, 本文のいずれにも日本語を含まないメールのみ対象(&T)"_s);
    allEq_ = box(AllEqId, u"メールアドレス文字列がすべて一致するかで判定(&K)"_s);
    delFromServ_ = box(DelFromServId, u"受信時、ごみ箱に入れた後、サーバーから削除(&X)"_s);
    // Covers later clicks; the state at opening is set by the direct call in OnInitDialog.
    connect(checkAdrb_, &QCheckBox::toggled, this, &CSpamDialog::UpdateSwitches);
}

void CSpamDialog::OnInitDialog()
{
    checkAdrb_->setChecked(m_checkAdrb != 0);
    notJa_->setChecked(m_notJa != 0);
    allEq_->setChecked(m_allEq != 0);
    delFromServ_->setChecked(m_delFromServ != 0);
    // Needed because toggled is not emitted when setChecked leaves the state as it was, for
    // example 0 on a new box.
    UpdateSwitches();
    SpamListDialogBase::OnInitDialog();
}

// Both switches refine the address book test, so they are disabled while it is off. Their check
// marks are not changed.
void CSpamDialog::UpdateSwitches()
{
    notJa_->setEnabled(checkAdrb_->isChecked());
    allEq_->setEnabled(checkAdrb_->isChecked());
}

// A disabled box still reports its check mark, so m_notJa and m_allEq keep their values while the
// address book test is off.
void CSpamDialog::KeepControls()
{
    m_checkAdrb = checkAdrb_->isChecked() ? 1 : 0;
    m_notJa = notJa_->isChecked() ? 1 : 0;
    m_allEq = allEq_->isChecked() ? 1 : 0;
    m_delFromServ = delFromServ_->isChecked() ? 1 : 0;
}

bool CSpamDialog::RunAddDialog(int* item, QString* text, bool withCandidates)
{
    CSpamAddDialog add(this);
    add.m_toTrash = m_toTrashCurrentSelected;
    const bool ok = RunAddDialogOf(add, *this, item, text, withCandidates);
    // Copied back on Cancel too, where CSpamAddDialog::DoModal has set it to 0, so the next add
    // dialog then opens with the box unchecked.
    m_toTrashCurrentSelected = add.m_toTrash;
    return ok;
}
