#include "transport/newsgroup_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/text_conversions.h"
#include "foundation/wait_cursor.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "transport/news_lists.h"
#include "transport/newsgroup_load_dialog.h"
#include "transport/newsgroup_options_dialog.h"
#include "transport/newsgroup_properties_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

CNewsgDialog* ActiveNewsgroupDialog = nullptr;

namespace {

QString CountText(int count)
{
    return u"[計 "_s + FormatNumberWithCommas(count) + u"]"_s;
}

QString IntervalText(int interval)
{
    if (interval == 0 || interval == 1)
        return {};
    if (interval == kGroupIntervalNever)
        return u"X"_s;
    return u"1/"_s + QString::number(interval);
}

qint64 LastNumber(const NewsgroupRecord& record)
{
    return record.nextArticle > 0 ? record.nextArticle - 1 : 0;
}

// The text as the C library reads a decimal number: leading blanks and a sign, then digits up to
// the first other character; no digits read as 0. Large values saturate beyond what an int holds.
qint64 ReadDecimal(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(1) << 40);
    return negative ? -value : value;
}

// The editor of the subscribed list's last number: opened by the window only, it hands the typed
// text to the window instead of writing it into the row.
class LastNumberDelegate : public QStyledItemDelegate {
public:
    LastNumberDelegate(CNewsgDialog* dialog, QObject* parent) : QStyledItemDelegate(parent), dialog_(dialog) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != CNewsgDialog::LastNumberColumn)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(index.data().toString());
            edit->selectAll();
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            dialog_->EndLastNumberEdit(index.row(), edit->text());
    }

private:
    CNewsgDialog* dialog_;
};

bool RunNewsgroupWindow(NewsgroupDialogData& data)
{
    CNewsgDialog dialog;
    dialog.data = data;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    data = dialog.data;
    return true;
}

}  // namespace

void InstallNewsgroupDialog()
{
    SetNewsgroupDialogRunner(&RunNewsgroupWindow);
}

// ---- The all-groups list

void NewsgroupListModel::SetEntries(const std::vector<GroupListEntry>* entries, const std::vector<int>* shown,
                                    int shownCount)
{
    beginResetModel();
    entries_ = entries;
    shown_ = shown;
    shownCount_ = shownCount;
    endResetModel();
}

int NewsgroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownCount_;
}

int NewsgroupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NewsgroupListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!entries_ || !shown_ || row < 0 || row >= shownCount_ || size_t(row) >= shown_->size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const int entryIndex = (*shown_)[size_t(row)];
    if (entryIndex < 0 || size_t(entryIndex) >= entries_->size())
        return {};
    const GroupListEntry& entry = (*entries_)[size_t(entryIndex)];
    switch (index.column()) {
    case NameColumn:
        return entry.name;
    case FirstColumn:
        return QString::number(entry.first);
    case LastColumn:
        return QString::number(entry.last);
    case CountColumn:
        return QString::number(std::max<qint64>(0, qint64(entry.last) - entry.first + 1));
    default:
        return {};
    }
}

QVariant NewsgroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char16_t* const titles[] = {u"グループ", u"先頭番号", u"最終番号", u"記事数"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}

CListCtrl::CListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
}

CNewsgListCtrl::CNewsgListCtrl(QWidget* parent) : QTableView(parent)
{
    setObjectName(QString::number(CNewsgDialog::kAllGroupsListId));
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
}

void CNewsgListCtrl::SetEntries(const std::vector<GroupListEntry>* entries, const std::vector<int>* shown,
                                int shownCount)
{
    model_.SetEntries(entries, shown, shownCount);
}

std::vector<int> CNewsgListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---- The window

CNewsgDialog::CNewsgDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"ニュースグループ"_s);
    ctrlHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };

    const auto button = [this](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Enter has meanings of its own in this window: no button takes it.
        b->setAutoDefault(false);
        return b;
    };

    // ---- The upper half: the server's groups.
    upperHalf_ = new QWidget(this);
    filterLabel_ = new QLabel(u"フィルタ(&I):"_s, upperHalf_);
    filterLabel_->setObjectName(QString::number(kFilterLabelId));
    filter_ = new QLineEdit(upperHalf_);
    filter_->setObjectName(QString::number(kFilterId));
    filter_->setMaxLength(kMaxFilter);
    filterLabel_->setBuddy(filter_);
    show_ = button(u"表示(&F)"_s, kShowId);
    kindLabel_ = new QLabel(u"一覧(&T):"_s, upperHalf_);
    kindLabel_->setObjectName(QString::number(kKindLabelId));
    kind_ = new QComboBox(upperHalf_);
    kind_->setObjectName(QString::number(kKindId));
    kind_->addItems({u"全部"_s, u"新規"_s});
    kindLabel_->setBuddy(kind_);
    shownCountText_ = new QLabel(CountText(0), upperHalf_);
    shownCountText_->setObjectName(QString::number(kShownCountId));
    allGroups_ = new CNewsgListCtrl(upperHalf_);
    load_ = button(u"サーバからロード(&L)"_s, kLoadId);
    sort_ = button(u"ソート(&S)"_s, kSortId);
    add_ = button(u"追加(&A)"_s, kAddId);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel_);
    filterRow->addWidget(filter_, 1);
    filterRow->addWidget(show_);
    filterRow->addSpacing(12);
    filterRow->addWidget(kindLabel_);
    filterRow->addWidget(kind_);
    filterRow->addSpacing(12);
    filterRow->addWidget(shownCountText_);
    auto* upperButtons = new QVBoxLayout;
    upperButtons->addWidget(load_);
    upperButtons->addWidget(sort_);
    upperButtons->addStretch();
    upperButtons->addWidget(add_);
    auto* upperGrid = new QGridLayout(upperHalf_);
    upperGrid->setContentsMargins(0, 0, 0, 0);
    upperGrid->addLayout(filterRow, 0, 0);
    upperGrid->addWidget(allGroups_, 1, 0);
    upperGrid->addLayout(upperButtons, 1, 1);

    // ---- The lower half: the subscribed list.
    auto* subscribedLabel = new QLabel(u"購読グループ(&G):"_s, this);
    subscribed_ = new CListCtrl(this);
    subscribed_->setObjectName(QString::number(kSubscribedListId));
    subscribed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    subscribed_->setItemDelegate(new LastNumberDelegate(this, subscribed_));
    subscribed_->setContextMenuPolicy(Qt::CustomContextMenu);
    subscribedLabel->setBuddy(subscribed_);
    recordCountText_ = new QLabel(CountText(0), this);
    recordCountText_->setObjectName(QString::number(kRecordCountId));
    auto* remove = button(u"削除(&D)"_s, kDeleteId);
    auto* up = button(u"&Up"_s, kUpId);
    auto* down = button(u"D&own"_s, kDownId);
    auto* onOff = button(u"有効/無効(&J)"_s, kSwitchId);
    auto* properties = button(u"プロパティ(&P)"_s, kPropertiesId);
    auto* addressBook = button(u"アドレス帳へ登録(&B)"_s, kAddressBookId);
    auto* options = button(u"オプション(&N)"_s, kOptionsId);
    expand_ = button(u"拡大(&E)"_s, kExpandId);
    auto* lowerButtons = new QVBoxLayout;
    lowerButtons->addWidget(remove);
    lowerButtons->addWidget(up);
    lowerButtons->addWidget(down);
    lowerButtons->addSpacing(8);
    lowerButtons->addWidget(onOff);
    lowerButtons->addWidget(properties);
    lowerButtons->addStretch();
    lowerButtons->addWidget(addressBook);
    lowerButtons->addWidget(options);
    lowerButtons->addWidget(expand_);
    auto* lowerTitle = new QHBoxLayout;
    lowerTitle->addWidget(subscribedLabel);
    lowerTitle->addStretch();
    lowerTitle->addWidget(recordCountText_);
    auto* lowerGrid = new QGridLayout;
    lowerGrid->addLayout(lowerTitle, 0, 0);
    lowerGrid->addWidget(subscribed_, 1, 0);
    lowerGrid->addLayout(lowerButtons, 1, 1);
    lowerGrid->setRowStretch(1, 1);

    // ---- The foot: the group folders and the closing buttons.
    createFolders_ = new QCheckBox(u"購読グループのフォルダを自動作成(&C)"_s, this);
    createFolders_->setObjectName(QString::number(kCreateFoldersId));
    auto* folderLabel = new QLabel(u"フォルダ名(&M):"_s, this);
    folderName_ = new QLineEdit(this);
    folderName_->setObjectName(QString::number(kFolderNameId));
    folderName_->setMaxLength(kMaxFolderName);
    folderName_->setMinimumWidth(folderName_->fontMetrics().averageCharWidth() * 18);
    folderLabel->setBuddy(folderName_);
    auto* ok = button(u"OK"_s, kOkId);
    auto* cancel = button(u"キャンセル"_s, kCancelId);
    QPushButton* help = MakeHelpButton(kHelpId, kHelpContext, this);
    help->setAutoDefault(false);
    auto* foot = new QHBoxLayout;
    foot->addWidget(createFolders_);
    foot->addSpacing(12);
    foot->addWidget(folderLabel);
    foot->addWidget(folderName_);
    foot->addStretch();
    foot->addWidget(ok);
    foot->addWidget(cancel);
    foot->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upperHalf_, 1);
    layout->addLayout(lowerGrid, 1);
    layout->addLayout(foot);

    popup_ = new QMenu(this);
    popup_->setObjectName(QString::number(kPopupMenuId));
    QAction* switchAction = popup_->addAction(u"有効/無効(&V)"_s, this, &CNewsgDialog::OnSwitch);
    switchAction->setObjectName(QString::number(kSwitchCommandId));
    QAction* propertiesAction = popup_->addAction(u"プロパティ(&P)"_s, this, &CNewsgDialog::OnProperties);
    propertiesAction->setObjectName(QString::number(kPropertiesCommandId));

    connect(show_, &QPushButton::clicked, this, &CNewsgDialog::OnShow);
    connect(kind_, &QComboBox::activated, this, &CNewsgDialog::OnKindChange);
    connect(load_, &QPushButton::clicked, this, &CNewsgDialog::OnLoad);
    connect(sort_, &QPushButton::clicked, this, &CNewsgDialog::OnSort);
    connect(add_, &QPushButton::clicked, this, &CNewsgDialog::OnAdd);
    connect(allGroups_, &QAbstractItemView::doubleClicked, this, &CNewsgDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CNewsgDialog::OnDelete);
    connect(up, &QPushButton::clicked, this, &CNewsgDialog::OnUp);
    connect(down, &QPushButton::clicked, this, &CNewsgDialog::OnDown);
    connect(onOff, &QPushButton::clicked, this, &CNewsgDialog::OnSwitch);
    connect(properties, &QPushButton::clicked, this, &CNewsgDialog::OnProperties);
    connect(addressBook, &QPushButton::clicked, this, &CNewsgDialog::OnAddressBook);
    connect(options, &QPushButton::clicked, this, &CNewsgDialog::OnOptions);
    connect(expand_, &QPushButton::clicked, this, &CNewsgDialog::OnExpand);
    connect(ok, &QPushButton::clicked, this, &CNewsgDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CNewsgDialog::reject);
    connect(subscribed_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(subscribed_->viewport()->mapToGlobal(at)); });

    resize(780, 640);
}

CNewsgDialog::~CNewsgDialog()
{
    if (ActiveNewsgroupDialog == this)
        ActiveNewsgroupDialog = nullptr;
}

void CNewsgDialog::OnInitDialog()
{
    expanded_ = ExpandSubscList != 0;
    ApplyExpansion();
    ActiveNewsgroupDialog = this;
    WaitCursor wait;
    MakeColumns();
    setWindowTitle(u"ニュースグループ : "_s + data.serverName);
    filter_->setText(filterText);
    createFolders_->setChecked(data.createFolders != 0);
    folderName_->setText(data.folderName);
    ParseListText();
    if (!entries_.empty())
        Filter(QString());
    else
        shownCountText_->setText(CountText(0));
    FillSubscribedList();
    filter_->selectAll();
    if (data.recordCount > 0) {
        subscribed_->setFocus(Qt::OtherFocusReason);
        const int selection
            = data.initialSelection < 0 || data.initialSelection >= data.recordCount ? 0 : data.initialSelection;
        SelectOnly(selection);
    }
    kind_->setCurrentIndex(data.showingNewGroups ? 1 : 0);
}

int CNewsgDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(u"CNewsgDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

void CNewsgDialog::MakeColumns()
{
    QHeaderView* upper = allGroups_->horizontalHeader();
    const int upperWidths[] = {NewsGNamePix, NewsGTopNumPix, NewsGLastNumPix, NewsGArtCountPix};
    for (int column = 0; column < NewsgroupListModel::ColumnCount; ++column)
        upper->resizeSection(column, upperWidths[column]);

    subscribed_->setColumnCount(6);
    subscribed_->setHeaderLabels({u"購読グループ"_s, u"最終番号"_s, u"読込み形式"_s, u"巡回"_s, u"定期"_s, u"人物"_s});
    const bool right[] = {false, true, false, true, true, false};
    for (int column = 0; column < 6; ++column)
        subscribed_->headerItem()->setTextAlignment(
            column, (right[column] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    const int lowerWidths[]
        = {NewsSCName2Pix, NewsSCLastNumPix, NewsSCOnlyHeaderPix, NewsSCTourHinPix, NewsSCTRHinPix, NewsSCWIPix};
    for (int column = 0; column < 6; ++column)
        subscribed_->header()->resizeSection(column, lowerWidths[column]);
}

void CNewsgDialog::StoreColumnWidths()
{
    QHeaderView* upper = allGroups_->horizontalHeader();
    NewsGNamePix = upper->sectionSize(NewsgroupListModel::NameColumn);
    NewsGTopNumPix = upper->sectionSize(NewsgroupListModel::FirstColumn);
    NewsGLastNumPix = upper->sectionSize(NewsgroupListModel::LastColumn);
    NewsGArtCountPix = upper->sectionSize(NewsgroupListModel::CountColumn);
    QHeaderView* lower = subscribed_->header();
    NewsSCName2Pix = lower->sectionSize(NameColumn);
    NewsSCLastNumPix = lower->sectionSize(LastNumberColumn);
    NewsSCOnlyHeaderPix = lower->sectionSize(FormatColumn);
    NewsSCTourHinPix = lower->sectionSize(PatrolColumn);
    NewsSCTRHinPix = lower->sectionSize(PeriodicColumn);
    NewsSCWIPix = lower->sectionSize(AuthorsColumn);
}

void CNewsgDialog::ParseListText()
{
    allGroups_->SetEntries(nullptr, nullptr, 0);
    entries_ = CNntpManeger::ParseGroupListLines(data.listText);
    shown_.assign(entries_.size(), 0);
    shownCount_ = 0;
}

void CNewsgDialog::OnShow()
{
    Filter(filter_->text().left(kMaxFilter));
}

void CNewsgDialog::Filter(const QString& text)
{
    const QString trimmed = text.trimmed();
    shownCount_ = 0;
    if (!entries_.empty()) {
        QString first = trimmed.toLower();
        QString second;
        const qsizetype blank = first.indexOf(u' ');
        if (blank >= 0) {
            second = first.mid(blank + 1);
            while (!second.isEmpty() && second.front().isSpace())
                second.remove(0, 1);
            first.truncate(blank);
        }
        const bool either = !first.isEmpty() && ctrlHeld && ctrlHeld();
        for (size_t i = 0; i < entries_.size(); ++i) {
            bool shown = true;
            if (!first.isEmpty()) {
                const QString name = entries_[i].name.toLower();
                const bool hasFirst = name.contains(first);
                if (either)
                    shown = hasFirst || (!second.isEmpty() && name.contains(second));
                else
                    shown = hasFirst && (second.isEmpty() || name.contains(second));
            }
            if (shown)
                shown_[size_t(shownCount_++)] = int(i);
        }
    }
    allGroups_->SetEntries(&entries_, &shown_, shownCount_);
    shownCountText_->setText(CountText(shownCount_));
    if (shownCount_ > 0) {
        allGroups_->setFocus(Qt::OtherFocusReason);
        allGroups_->setCurrentIndex(allGroups_->model()->index(0, 0));
        allGroups_->selectRow(0);
    }
}

void CNewsgDialog::FillSubscribedList()
{
    recordCountText_->setText(CountText(data.recordCount));
    subscribed_->clear();
    for (int row = 0; row < data.recordCount; ++row) {
        auto* item = new QTreeWidgetItem(subscribed_);
        item->setData(NameColumn, Qt::UserRole, row);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        for (int column : {LastNumberColumn, PatrolColumn, PeriodicColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        RedrawRow(row);
    }
}

void CNewsgDialog::RedrawRow(int row)
{
    QTreeWidgetItem* item = subscribed_->topLevelItem(row);
    if (!item || row >= data.recordCount)
        return;
    const NewsgroupRecord* records = data.records.data();
    const NewsgroupRecord& record = data.records[size_t(row)];
    item->setText(NameColumn, (IsGroupSubscribed(records, row) ? u"○ "_s : u"× "_s) + record.name);
    item->setText(LastNumberColumn, QString::number(LastNumber(record)));
    item->setText(FormatColumn, HasGroupFlag(records, row, kGroupHeadersOnly) ? u"ヘッダのみ"_s : QString());
    item->setText(PatrolColumn, IntervalText(GetPatrolInterval(records, row)));
    item->setText(PeriodicColumn, IntervalText(GetPeriodicInterval(records, row)));
    item->setText(AuthorsColumn, record.watchAuthors.isEmpty() ? QString() : u" *"_s);
}

void CNewsgDialog::SelectOnly(int row)
{
    subscribed_->clearSelection();
    if (QTreeWidgetItem* item = subscribed_->topLevelItem(row)) {
        subscribed_->setCurrentItem(item);
        item->setSelected(true);
        subscribed_->scrollToItem(item);
    }
}

std::vector<int> CNewsgDialog::SelectedRecords() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : subscribed_->selectionModel()->selectedRows()) {
        if (index.row() < data.recordCount)
            rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CNewsgDialog::OnAdd()
{
    const std::vector<int> rows = allGroups_->SelectedRows();
    if (entries_.empty() || shownCount_ == 0 || rows.empty()
        || data.recordCount + int(rows.size()) >= kMaxNewsgroupRecords) {
        platform::RefusalBeep();
        return;
    }
    for (int row : rows) {
        if (row >= shownCount_)
            continue;
        const QString& name = entries_[size_t(shown_[size_t(row)])].name;
        const auto end = data.records.begin() + data.recordCount;
        // Exact names: a group differing only in case is another group to the server.
        if (std::any_of(data.records.begin(), end, [&](const NewsgroupRecord& r) { return r.name == name; }))
            continue;
        NewsgroupRecord& record = data.records[size_t(data.recordCount++)];
        ClearNewsgroupRecord(record);
        record.name = name;
        record.nextArticle = 0;
        record.flags = kGroupSubscribed;
        record.watchAuthors.clear();
        record.ignoreAuthors.clear();
    }
    FillSubscribedList();
    if (data.recordCount > 0)
        SelectOnly(data.recordCount - 1);
}

void CNewsgDialog::OnDelete()
{
    const std::vector<int> rows = SelectedRecords();
    if (data.recordCount == 0 || rows.empty())
        return;
    for (int row : rows)
        data.records[size_t(row)].name.clear();
    data.recordCount = CompactNewsgroupRecords(data.records.data(), data.recordCount);
    FillSubscribedList();
    subscribed_->setFocus(Qt::OtherFocusReason);
    if (data.recordCount > 0)
        SelectOnly(std::min(rows.front(), data.recordCount - 1));
}

void CNewsgDialog::OnUp()
{
    const std::vector<int> rows = SelectedRecords();
    if (data.recordCount <= 1 || rows.size() != 1)
        return;
    subscribed_->setFocus(Qt::OtherFocusReason);
    const int row = rows.front();
    if (row == 0)
        return;
    MoveNewsgroupRecordUp(data.records.data(), data.recordCount, row);
    RedrawRow(row - 1);
    RedrawRow(row);
    SelectOnly(row - 1);
}

void CNewsgDialog::OnDown()
{
    const std::vector<int> rows = SelectedRecords();
    if (data.recordCount <= 1 || rows.size() != 1)
        return;
    subscribed_->setFocus(Qt::OtherFocusReason);
    const int row = rows.front();
    if (row >= data.recordCount - 1)
        return;
    MoveNewsgroupRecordDown(data.records.data(), data.recordCount, row);
    RedrawRow(row);
    RedrawRow(row + 1);
    SelectOnly(row + 1);
}

void CNewsgDialog::OnSwitch()
{
    const std::vector<int> rows = SelectedRecords();
    if (data.recordCount == 0 || rows.empty())
        return;
    const bool on = !IsGroupSubscribed(data.records.data(), rows.front());
    for (int row : rows) {
        SetGroupFlag(data.records.data(), row, kGroupSubscribed, on);
        RedrawRow(row);
    }
    subscribed_->setFocus(Qt::OtherFocusReason);
}

bool CNewsgDialog::BeginLastNumberEdit(int row)
{
    QTreeWidgetItem* item = subscribed_->topLevelItem(row);
    if (!item || row >= data.recordCount)
        return false;
    item->setText(LastNumberColumn, QString::number(LastNumber(data.records[size_t(row)])));
    subscribed_->setCurrentItem(item, LastNumberColumn);
    subscribed_->editItem(item, LastNumberColumn);
    return true;
}

void CNewsgDialog::EndLastNumberEdit(int row, const QString& text)
{
    if (row < 0 || row >= data.recordCount)
        return;
    const qint64 value = ReadDecimal(text);
    if (value < 0 || value >= std::numeric_limits<qint32>::max()) {
        platform::RefusalBeep();
        return;
    }
    data.records[size_t(row)].nextArticle = value >= 1 ? value + 1 : 0;
    RedrawRow(row);
}

void CNewsgDialog::OnProperties()
{
    const std::vector<int> rows = SelectedRecords();
    if (data.recordCount == 0 || rows.empty())
        return;
    const NewsgroupRecord* records = data.records.data();
    CNewsgPropDialog properties(this);
    QString names;
    for (size_t i = 0; i < rows.size() && i < 2; ++i) {
        names += data.records[size_t(rows[i])].name;
        if (i + 1 < rows.size())
            names += u", "_s;
    }
    if (rows.size() >= 3)
        names += u"..."_s;
    properties.groupNames = names;
    const auto allOrNone = [&](auto has) {
        const auto count = std::count_if(rows.begin(), rows.end(), has);
        return count == qsizetype(rows.size()) ? 1 : count == 0 ? 2 : 0;
    };
    properties.readFormat = allOrNone([&](int row) { return HasGroupFlag(records, row, kGroupHeadersOnly); });
    const auto common = [&](int (*get)(const NewsgroupRecord*, int)) {
        const int first = get(records, rows.front());
        return std::all_of(rows.begin(), rows.end(), [&](int row) { return get(records, row) == first; }) ? first : -1;
    };
    properties.patrolInterval = common(&GetPatrolInterval);
    properties.periodicInterval = common(&GetPeriodicInterval);
    properties.singleGroup = rows.size() == 1 ? 1 : 0;
    if (properties.singleGroup) {
        properties.watchAuthors = records[rows.front()].watchAuthors;
        properties.ignoreAuthors = records[rows.front()].ignoreAuthors;
    }
    if (properties.DoModal() == platform::IDOK) {
        for (int row : rows) {
            if (properties.readFormat == CNewsgPropDialog::FormatHeadersOnly)
                SetGroupFlag(data.records.data(), row, kGroupHeadersOnly, true);
            else if (properties.readFormat == CNewsgPropDialog::FormatWhole)
                SetGroupFlag(data.records.data(), row, kGroupHeadersOnly, false);
            if (properties.patrolInterval != -1)
                SetPatrolInterval(data.records.data(), row, properties.patrolInterval);
            if (properties.periodicInterval != -1)
                SetPeriodicInterval(data.records.data(), row, properties.periodicInterval);
        }
        if (properties.singleGroup) {
            data.records[size_t(rows.front())].watchAuthors = properties.watchAuthors;
            data.records[size_t(rows.front())].ignoreAuthors = properties.ignoreAuthors;
        }
        for (int row : rows)
            RedrawRow(row);
    }
    subscribed_->setFocus(Qt::OtherFocusReason);
}

void CNewsgDialog::OnOptions()
{
    CNewsgOptDialog options(this);
    options.markIndex = data.markIndex;
    options.foldersInSubscriptionOrder = data.foldersInSubscriptionOrder;
    options.crossPostsRead = data.crossPostsRead;
    options.zeroStartCount = data.zeroStartCount;
    options.zeroStartType = data.zeroStartType;
    if (options.DoModal() != platform::IDOK)
        return;
    data.markIndex = options.markIndex == -1 ? 0 : options.markIndex;
    data.foldersInSubscriptionOrder = options.foldersInSubscriptionOrder;
    data.crossPostsRead = options.crossPostsRead;
    data.zeroStartCount = options.zeroStartCount;
    data.zeroStartType = options.zeroStartType;
}

void CNewsgDialog::OnLoad()
{
    CNewsgLoadDialog load(this);
    load.date = data.newGroupsDate;
    load.kind = CNewsgLoadDialog::AllGroups;
    if (load.DoModal() != platform::IDOK)
        return;
    data.newGroupsDate = load.date;
    data.loadNewGroups = data.showingNewGroups = load.kind == CNewsgLoadDialog::NewGroups ? 1 : 0;
    data.loadRequested = 1;
    OnOK();
}

void CNewsgDialog::OnKindChange()
{
    data.showingNewGroups = kind_->currentIndex() == 1 ? 1 : 0;
    data.listText = data.showingNewGroups ? NewsgroupWindow().ReadRecentGroupsListText(data.accountIndex)
                                          : NewsgroupWindow().ReadAllGroupsListText(data.accountIndex);
    ParseListText();
    filter_->clear();
    Filter(QString());
}

void CNewsgDialog::OnSort()
{
    if (entries_.empty())
        return;
    QString text = data.listText;
    if (data.showingNewGroups)
        NewsgroupWindow().SortRecentGroupsListFile(data.accountIndex, &text);
    else
        NewsgroupWindow().SortAllGroupsListFile(data.accountIndex, &text);
    data.listText = text;
    ParseListText();
    filter_->clear();
    Filter(QString());
}

void CNewsgDialog::OnAddressBook()
{
    if (data.recordCount == 0) {
        platform::RefusalBeep();
        return;
    }
    QStringList names;
    QStringList addresses;
    for (int row = 0; row < data.recordCount; ++row) {
        names << QString();
        addresses << data.records[size_t(row)].name;
    }
    NewsgroupWindow().AddAddressToBook(names, addresses);
}

bool CNewsgDialog::Expanded() const
{
    return expanded_;
}

void CNewsgDialog::OnExpand()
{
    ExpandSubscList = ExpandSubscList ? 0 : 1;
    expanded_ = ExpandSubscList != 0;
    ApplyExpansion();
}

void CNewsgDialog::ApplyExpansion()
{
    // The upper half goes and the subscribed list takes its height; the buttons beside the list
    // move up with it.
    upperHalf_->setVisible(!expanded_);
    expand_->setText(expanded_ ? u"戻す(&E)"_s : u"拡大(&E)"_s);
}

void CNewsgDialog::Release()
{
    StoreColumnWidths();
    allGroups_->SetEntries(nullptr, nullptr, 0);
    entries_.clear();
    shown_.clear();
    shownCount_ = 0;
    if (ActiveNewsgroupDialog == this)
        ActiveNewsgroupDialog = nullptr;
}

void CNewsgDialog::OnOK()
{
    const QString name = folderName_->text().trimmed();
    if (name.isEmpty() || name.size() > kMaxFolderName || !IsValidFileName(name)) {
        platform::RefusalBeep();
        folderName_->selectAll();
        folderName_->setFocus(Qt::OtherFocusReason);
        return;
    }
    folderName_->setText(name);
    Release();
    filterText = filter_->text();
    data.createFolders = createFolders_->isChecked() ? 1 : 0;
    data.folderName = name;
    QDialog::accept();
}

void CNewsgDialog::accept()
{
    OnOK();
}

void CNewsgDialog::reject()
{
    Release();
    QDialog::reject();
}

void CNewsgDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter never closes this window: it adds from the upper list, edits the last number of the
    // one selected subscribed group, and does nothing elsewhere.
    QWidget* focus = focusWidget();
    if (focus && (focus == allGroups_ || allGroups_->isAncestorOf(focus))) {
        OnAdd();
    } else if (focus && (focus == subscribed_ || subscribed_->isAncestorOf(focus))) {
        const std::vector<int> rows = SelectedRecords();
        if (rows.size() == 1)
            BeginLastNumberEdit(rows.front());
    }
    event->accept();
}
