/*
 * Runs a dialog that pairs a tree of items with pages owned by the caller. The item table,
 * m_pages, treeItems_ and created_ share one index, which each tree item also carries. The caller
 * sets m_pages and lastItem, then DoModal builds the tree and shows the first page. A change of
 * item passes through OnSelChanged, which asks the current page through OnValidatePage before it
 * shows another; accept asks the page that is current on OK. SelectTreeItem moves the tree's mark
 * without signals, so a refused change can be undone without asking again.
 */
#include "settings/customize/custom_dp_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "resources/string_table.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A row's position is its identity: lastItem and the kCustomize...Item constants count on it, for
// example 6 for the row with dialog 119. A child row must follow directly after the row it belongs
// under.
constexpr std::array<CustomizeItem, kCustomizeItemCount> kCustomizeItems = {{
    {CustomizeKeyboardStringId, false, 1576, 33700},
    {CustomizeEditorChildStringId, true, 115, 32812},
    {CustomizeToolbarStringId, false, 1577, 33701},
    {CustomizeEditorChildStringId, true, 123, 32872},
    {CustomizeMenuStringId, false, 1578, 33702},
    {CustomizeEditorChildStringId, true, 1543, 32889},
    {CustomizeUserToolStringId, false, 119, 32829},
    {CustomizeExtMenuStringId, false, 1561, 32969},
    {CustomizeFontStringId, false, 320, 32780},
    {CustomizeColorStringId, false, 1586, 33784},
    {CustomizeKeywordStringId, false, 106, 32783},
    {CustomizeRulerStringId, false, 1558, 32953},
    {CustomizeCursorStringId, false, 1604, 35229},
    {CustomizeScrollStringId, false, 128, 32882},
    {CustomizeFileStringId, false, 127, 32877},
    {CustomizeBarsStringId, false, 140, 32887},
    {CustomizeOtherStringId, false, 377, 35230},
}};

// Each tree item keeps its table index under this role, because its position in the tree differs
// from the index once items are left out or nested.
constexpr int kIndexRole = Qt::UserRole;

}  // namespace

const std::array<CustomizeItem, kCustomizeItemCount>& CustomizeItems()
{
    return kCustomizeItems;
}

CCustomDP::CCustomDP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"カスタマイズ"_s);

    auto* treeLabel = new QLabel(u"設定項目(&L):"_s, this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(TreeId));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setMinimumWidth(tree_->fontMetrics().averageCharWidth() * 22);
    treeLabel->setBuddy(tree_);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The current item is null when the tree loses its selection, and then there is no page to
        // show.
        if (item)
            OnSelChanged(item->data(0, kIndexRole).toInt());
    });

    frame_ = new QFrame(this);
    frame_->setObjectName(QString::number(FrameId));
    frame_->setMinimumSize(frame_->fontMetrics().averageCharWidth() * 84, frame_->fontMetrics().height() * 24);
    stack_ = new QStackedLayout(frame_);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* help = new QPushButton(u"ヘルプ(&H)"_s, this);
    help->setObjectName(QString::number(HelpButtonId));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] {
        // Without a current page there is no topic to open. For the last item the topic is 35230 +
        // 65536 = 100766.
        if (current_ >= 0)
            ShowApplicationHelp(kCustomizeItems[size_t(current_)].helpId + HelpTopicBase);
    });
    buttons->addButton(help, QDialogButtonBox::HelpRole);

    auto* treeColumn = new QVBoxLayout;
    treeColumn->addWidget(treeLabel);
    treeColumn->addWidget(tree_, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(treeColumn);
    body->addWidget(frame_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    // Qt reports Shift+Tab as Key_Backtab, so stepping back is bound to that key both with and
    // without the Shift modifier.
    for (const auto& [keys, back] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), false},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), true},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_Backtab), true}}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, back] { OnNextItem(back); });
    }
}

CCustomDP::~CCustomDP()
{
    // Adding a page to the stack made it a child of the frame, which would delete it along with
    // the dialog. Detaching it leaves it to the caller, so the pages must still exist when the
    // dialog is destroyed.
    for (int i = 0; i < kCustomizeItemCount; ++i) {
        if (created_[size_t(i)] && m_pages[size_t(i)]) {
            stack_->removeWidget(m_pages[size_t(i)]);
            m_pages[size_t(i)]->setParent(nullptr);
        }
    }
}

int CCustomDP::DoModal()
{
    OnInitDialog();
    const int answer = platform::RunModalDialog(u"CCustomDP"_s, [this] { return exec(); });
    return answer == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CCustomDP::FillTree()
{
    // Signals stay blocked during the rebuild, so that no selection change reaches OnSelChanged
    // while treeItems_ is half filled.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    treeItems_.fill(nullptr);
    QTreeWidgetItem* parent = nullptr;
    for (int i = 0; i < kCustomizeItemCount; ++i) {
        const CustomizeItem& item = kCustomizeItems[size_t(i)];
        // The parent is reset even when this row's page is missing. With m_pages[2] null and
        // m_pages[3] set, row 3 becomes a top-level item instead of landing under row 0.
        if (!item.isChild)
            parent = nullptr;
        if (!m_pages[size_t(i)])
            continue;
        auto* treeItem = new QTreeWidgetItem({StringTableText(item.nameStringId)});
        treeItem->setData(0, kIndexRole, i);
        if (item.isChild && parent)
            parent->addChild(treeItem);
        else
            tree_->addTopLevelItem(treeItem);
        if (!item.isChild)
            parent = treeItem;
        treeItems_[size_t(i)] = treeItem;
    }
    tree_->expandAll();
}

void CCustomDP::OnInitDialog()
{
    created_.fill(false);
    current_ = -1;
    FillTree();
    // The remembered item is used only if it is listed; otherwise the first listed one is. With
    // pages at 6, 10 and 16 and lastItem 7, the dialog opens on 6. With no pages, current_ stays
    // -1.
    int first = lastItem >= 0 && lastItem < kCustomizeItemCount && treeItems_[size_t(lastItem)] ? lastItem : -1;
    for (int i = 0; first < 0 && i < kCustomizeItemCount; ++i) {
        if (treeItems_[size_t(i)])
            first = i;
    }
    if (first >= 0) {
        // SelectTreeItem is silent, so the page has to be shown by a call of its own.
        SelectTreeItem(first);
        OnSelChanged(first);
    }
}

void CCustomDP::SelectTreeItem(int index)
{
    const QSignalBlocker quiet(tree_);
    tree_->setCurrentItem(treeItems_[size_t(index)]);
}

void CCustomDP::OnSelChanged(int index)
{
    if (index < 0 || index >= kCustomizeItemCount || !m_pages[size_t(index)] || index == current_)
        return;
    // The current page is asked before anything changes. On a refusal the tree has already moved
    // its mark, so the mark is put back and current_ stays.
    if (current_ >= 0 && m_pages[size_t(current_)]->OnValidatePage() == 0) {
        SelectTreeItem(current_);
        return;
    }
    CustomizePage* page = m_pages[size_t(index)];
    // The page loads its members into its controls only on this first showing, so they must be
    // filled by then; later visits find the controls as they were left.
    if (!created_[size_t(index)]) {
        stack_->addWidget(page);
        page->OnInitDialog();
        created_[size_t(index)] = true;
        // Enter on the page's own buttons presses them, not OK.
        for (QPushButton* button : page->ActionButtons())
            button->setAutoDefault(true);
        tree_->setFocus();
    }
    stack_->setCurrentWidget(page);
    current_ = index;
    // This is updated at each change and not on OK, so the item is remembered after a cancel too.
    lastItem = index;
}

void CCustomDP::OnNextItem(bool back)
{
    if (current_ < 0)
        return;
    int next = current_;
    for (int step = 0; step < kCustomizeItemCount; ++step) {
        // Adding 16 modulo 17 is one step back without going negative: from 0 it gives 16. If no
        // other item is listed, the loop comes round to current_ and nothing happens.
        next = (next + (back ? kCustomizeItemCount - 1 : 1)) % kCustomizeItemCount;
        if (treeItems_[size_t(next)])
            break;
    }
    if (next == current_)
        return;
    QTreeWidgetItem* item = treeItems_[size_t(next)];
    if (item->parent())
        item->parent()->setExpanded(true);
    // The tree's own selection change asks the page and shows the next one.
    tree_->setCurrentItem(item);
}

void CCustomDP::accept()
{
    // Only the current page is asked, since the others were asked when they were left.
    if (current_ >= 0 && m_pages[size_t(current_)]->OnValidatePage() == 0) {
        SelectTreeItem(current_);
        return;
    }
    QDialog::accept();
}
