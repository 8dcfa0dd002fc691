/*
 * Edits the address and name rules of one destination folder in a two-column table. The rules
 * vector holds the data and the table is a view of it: a table row is the index of its rule, and
 * FillList rebuilds the table after OnAdd or OnDelete changes the vector. A cell edit goes from
 * CellEditDelegate to CommitCell, which checks the text and updates the rule and its cell
 * together. These changes reach rules at once, while the check boxes and column widths are taken
 * over only in accept.
 */
#include "rules/sorting/sm_dist_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kPlaceholder = u"ここをクリックして変更します";

int StoredWidth(int width, int fallback)
{
    // A width outside 0 to 2000 gives the fallback, so a stored 2500 opens the first column at
    // 190.
    return width >= 0 && width <= 2000 ? width : fallback;
}

// Opens a CLVEdit over the cell; the dialog decides whether the text is taken.
class CellEditDelegate : public QStyledItemDelegate {
public:
    CellEditDelegate(QObject* parent, std::function<void(int, int, const QString&)> commit)
        : QStyledItemDelegate(parent), commit_(std::move(commit))
    {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new CLVEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor gets the full text from the user role. The visible text may be cut to
        // CellMaxChars, and editing that would lose the rest.
        static_cast<CLVEdit*>(editor)->setText(index.data(Qt::UserRole).toString());
        static_cast<CLVEdit*>(editor)->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The model is not written here. CommitCell changes the cell if it takes the text, so a
        // refused edit simply shows the old one again.
        commit_(index.row(), index.column(), static_cast<CLVEdit*>(editor)->text());
    }

private:
    std::function<void(int, int, const QString&)> commit_;
};

}  // namespace

CLVEdit::CLVEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
}

CSmDistDialog::CSmDistDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"簡易振り分け設定"_s);

    auto* destinationLabel = new QLabel(u"振り分け先(&F):"_s, this);
    destination_ = new QLabel(this);
    destination_->setObjectName(QString::number(DestinationId));
    destination_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    list_ = new QTableWidget(0, 2, this);
    list_->setObjectName(QString::number(ListId));
    list_->setHorizontalHeaderLabels({u"メールアドレス"_s, u"名前"_s});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                           | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate, so the list is given as its parent. The
    // lambda may hold this because the list is a child of the dialog.
    list_->setItemDelegate(new CellEditDelegate(
        list_, [this](int row, int column, const QString& text) { CommitCell(row, column, text); }));
    list_->horizontalHeader()->setStretchLastSection(true);
    destinationLabel->setBuddy(list_);

    total_ = new QLabel(this);
    total_->setObjectName(QString::number(TotalId));
    auto* note = new QLabel(
        u"差出人、または宛先（受取人）に上のメールアドレスが含まれる時、「振り分け先」フォルダに振り分けされます。\n"
        u"メールを選択してから、Ctrl キーを押しながら振り分け先フォルダを右クリックすると便利です。"_s,
        this);
    note->setWordWrap(true);

    applyOnReceive_ = new QCheckBox(u"受信時適用(&R)"_s, this);
    applyOnReceive_->setObjectName(QString::number(ApplyOnReceiveId));
    applyOnSend_ = new QCheckBox(u"送信時適用(&S)"_s, this);
    applyOnSend_->setObjectName(QString::number(ApplyOnSendId));
    runOnSelection_ = new QCheckBox(u"現在の選択メールに実行(&C)"_s, this);
    runOnSelection_->setObjectName(QString::number(RunOnSelectionId));

    auto* add = new QPushButton(u"追加(&A)"_s, this);
    add->setObjectName(QString::number(AddId));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // press the button instead of OK.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    auto* remove = new QPushButton(u"削除(&D)"_s, this);
    remove->setObjectName(QString::number(DeleteId));
    remove->setAutoDefault(false);
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* top = new QHBoxLayout;
    top->addWidget(destinationLabel);
    top->addWidget(destination_, 1);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(add);
    editRow->addWidget(remove);
    editRow->addStretch(1);
    editRow->addWidget(total_);
    auto* switches = new QHBoxLayout;
    switches->addWidget(applyOnReceive_);
    switches->addWidget(applyOnSend_);
    switches->addWidget(runOnSelection_);
    switches->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(editRow);
    layout->addWidget(note);
    layout->addLayout(switches);
    layout->addWidget(buttons);
    resize(560, 440);
}

void CSmDistDialog::OnInitDialog()
{
    destination_->setText(destinationDisplay);
    list_->setColumnWidth(0, StoredWidth(SmdistClm0Len, 190));
    list_->setColumnWidth(1, StoredWidth(SmdistClm1Len, 160));
    applyOnReceive_->setChecked(applyOnReceive);
    applyOnSend_->setChecked(applyOnSend);
    runOnSelection_->setChecked(runOnSelection);
    // Disabling leaves the tick as it is, which is why accept also asks whether the box is
    // enabled.
    runOnSelection_->setEnabled(!destinationIsShown);
    FillList();
    list_->setFocus(Qt::OtherFocusReason);
    // Needs the rows made by FillList; with no rules there is no cell to select.
    if (!rules.empty())
        list_->setCurrentCell(0, 0);
}

int CSmDistDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CSmDistDialog::FillList()
{
    // While this is set CommitCell ignores what it is given, so an editor closing during the
    // rebuild cannot write its text into a rule.
    filling_ = true;
    list_->setRowCount(int(rules.size()));
    for (int row = 0; row < int(rules.size()); ++row) {
        const SmDistRule& rule = rules[size_t(row)];
        for (int column = 0; column < 2; ++column) {
            const QString& text = column == 0 ? rule.Address : rule.Name;
            auto* item = new QTableWidgetItem(text.left(CellMaxChars));
            // The full text is kept beside the shortened one for the editor to load.
            item->setData(Qt::UserRole, text);
            list_->setItem(row, column, item);
        }
    }
    filling_ = false;
    UpdateTotal();
}

void CSmDistDialog::UpdateTotal()
{
    total_->setText(u"[計 %1]"_s.arg(rules.size()));
}

void CSmDistDialog::CommitCell(int row, int column, const QString& text)
{
    // The row comes from the view and is checked against rules before it is used as an index.
    if (filling_ || row < 0 || row >= int(rules.size()))
        return;
    // Too long, or an empty address: the old text stays.
    if (text.size() > SmDistFieldMaxChars || (column == 0 && text.isEmpty()))
        return;
    // Column 0 is the address, any other the name; the name may be emptied. The rule, the full
    // text and the visible text must change together, or the next edit would start from an old
    // value.
    SmDistRule& rule = rules[size_t(row)];
    (column == 0 ? rule.Address : rule.Name) = text;
    QTableWidgetItem* item = list_->item(row, column);
    item->setData(Qt::UserRole, text);
    item->setText(text.left(CellMaxChars));
}

void CSmDistDialog::OnAdd()
{
    // The limit covers the rules of all folders together. With 10 rules here, one more is allowed
    // only if otherFolderRules + 11 does not exceed MaxSmDistRules.
    if (otherFolderRules + int(rules.size()) + 1 > MaxSmDistRules) {
        platform::RefusalBeep();
        return;
    }
    // The rule is in the list before anything is typed, with the placeholder in both fields. The
    // destination is stored as a relative folder path.
    rules.push_back(SmDistRule{0, kPlaceholder.toString(), kPlaceholder.toString(),
                               CSmDistManager::RelativeFolderPath(destination), QString()});
    FillList();
    const int row = int(rules.size()) - 1;
    list_->setFocus(Qt::OtherFocusReason);
    list_->setCurrentCell(row, 0);
    // Opens the editor on the new address with the placeholder selected, so that typing replaces
    // it.
    list_->editItem(list_->item(row, 0));
}

void CSmDistDialog::OnDelete()
{
    QList<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    // Erasing from the highest row down keeps the remaining indexes valid: for rows 1 and 3,
    // erasing 1 first would move the rule of row 3 to 2.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        rules.erase(rules.begin() + *it);
    FillList();
    // Selects the rule that moved up into the first deleted row, or the last one if none did:
    // deleting rows 3 and 4 of 5 leaves 3 rules and selects min(3, 2) = 2.
    if (!rules.empty())
        list_->setCurrentCell(std::min(rows.first(), int(rules.size()) - 1), 0);
}

void CSmDistDialog::accept()
{
    applyOnReceive = applyOnReceive_->isChecked();
    applyOnSend = applyOnSend_->isChecked();
    // A box that was ticked and then disabled still reports its tick, so a disabled one is stored
    // as false.
    runOnSelection = runOnSelection_->isChecked() && runOnSelection_->isEnabled();
    // The widths go to the shared settings on OK only; OnInitDialog reads them back through
    // StoredWidth.
    SmdistClm0Len = list_->columnWidth(0);
    SmdistClm1Len = list_->columnWidth(1);
    QDialog::accept();
}
