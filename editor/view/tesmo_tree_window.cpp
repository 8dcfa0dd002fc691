/*
 * Shows address book entries and subject and body templates in a tree, and puts the item the user
 * activates into the document. Fill reads the books and templates and builds one root for each
 * list; every item carries a number made of its kind and its index in that list. ActivateItem
 * takes the number apart, looks the index up in the books or titles kept from the same Fill, and
 * sends the text to the document's views as an update hint. Expanding and collapsing is written
 * back to the settings and the shared group names, from which the next Fill restores it.
 */
#include "editor/view/tesmo_tree_window.h"

#include "addressbook/address_book.h"
#include "addressbook/address_icons_widgets.h"
#include "editor/view/usual_item_images_window.h"
#include "addressbook/adr_maneger.h"
#include "editor/compose/composer_plugin_host.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "editor/view/usual_item_property_dialog.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/tree_images_widgets.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"

#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDataRole = Qt::UserRole + 1;
// Root labels of the template lists.
constexpr char16_t kSubjectRootLabel[] = u"定型件名";
constexpr char16_t kBodyRootLabel[] = u"定型本文";
// The expanded-state scan of a root stops after this many items.
constexpr int kExpandedScanLimit = 2000;

// The address roots' slots in the expanded-group strings and the books.
int AddressSlot(int kind)
{
    // The slot indexes m_books and UsualExpandedGroups. Kinds that are not address lists give -1,
    // which must be ruled out before it is used as an index.
    switch (kind) {
    case UsualKindAddresses:
        return 0;
    case UsualKindList1:
        return 1;
    case UsualKindList2:
        return 2;
    default:
        return -1;
    }
}

// A page with lines: a fixed subject (one line) or a fixed body (several).
QIcon TemplateIcon(bool body)
{
    QImage image(kAddressIconPixels, kAddressIconPixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 1, 11, 13);
    painter.setPen(body ? QColor(0x20, 0x60, 0xC0) : QColor(0xC0, 0x60, 0x20));
    // A body page gets lines at y 4, 6, 8 and 10; a subject page gets the one at 4 and a shorter
    // one at 7.
    for (int y = 4; y <= (body ? 11 : 4); y += 2)
        painter.drawLine(4, y, 11, y);
    if (!body) {
        painter.drawLine(4, 7, 8, 7);
    }
    return QIcon(QPixmap::fromImage(image));
}

// A group: a folder that carries the mark's tag of the group entry.
QIcon GroupIcon(int mark)
{
    QImage image = TreeImageResource(kTreeImageClosedFolder);
    // Marks count from 1, so mark 1 takes the picture at kAddressIconFirstMark itself. Without a
    // mark the folder stays plain.
    if (mark > 0) {
        QPainter painter(&image);
        const QImage tag = AddressIconResource(kAddressIconFirstMark + mark - 1);
        painter.drawImage(QRect(8, 8, 8, 8), tag);
    }
    return QIcon(QPixmap::fromImage(image));
}

QIcon RootIcon(int kind, bool expanded)
{
    if (AddressSlot(kind) >= 0 && !expanded) {
        // A closed book of addresses: the card picture in a folder.
        QImage image = TreeImageResource(kTreeImageClosedFolder);
        QPainter painter(&image);
        painter.drawImage(QRect(6, 6, 10, 10), AddressIconResource(kAddressIconNoMark));
        return QIcon(QPixmap::fromImage(image));
    }
    if (AddressSlot(kind) >= 0) {
        QImage image = TreeImageResource(kTreeImageOpenFolder);
        QPainter painter(&image);
        painter.drawImage(QRect(6, 6, 10, 10), AddressIconResource(kAddressIconNoMark));
        return QIcon(QPixmap::fromImage(image));
    }
    return QIcon(QPixmap::fromImage(TreeImageResource(expanded ? kTreeImageOpenFolder : kTreeImageClosedFolder)));
}

// The user's own picture at the position when one was loaded, else the pane's.
QIcon OwnOr(UsualItemImage position, const QIcon& drawn)
{
    const QImage& own = TheUsualItemImages().images[size_t(position)];
    // A null image means that no own picture was loaded for this position.
    return own.isNull() ? drawn : QIcon(QPixmap::fromImage(own));
}

QIcon ItemIcon(bool body)
{
    return OwnOr(body ? UsualImageBodyItem : UsualImageSubjectItem, TemplateIcon(body));
}

QIcon KindRootIcon(int kind, bool expanded)
{
    switch (kind) {
    case UsualKindAddresses:
        return OwnOr(expanded ? UsualImageAddressesOpen : UsualImageAddressesClosed, RootIcon(kind, expanded));
    case UsualKindList1:
        return OwnOr(expanded ? UsualImageList1Open : UsualImageList1Closed, RootIcon(kind, expanded));
    case UsualKindList2:
        return OwnOr(expanded ? UsualImageList2Open : UsualImageList2Closed, RootIcon(kind, expanded));
    case UsualKindSubjects:
        return OwnOr(expanded ? UsualImageSubjectsOpen : UsualImageSubjectsClosed, RootIcon(kind, expanded));
    case UsualKindBodies:
        return OwnOr(expanded ? UsualImageBodiesOpen : UsualImageBodiesClosed, RootIcon(kind, expanded));
    default:
        return RootIcon(kind, expanded);
    }
}

// Gives the setting itself, so that Fill can read it and OnItemExpanded can write it. Other kinds
// give null; Fill passes the five known kinds alone and does not test for it.
int* ExpandSetting(int kind)
{
    switch (kind) {
    case UsualKindAddresses:
        return &ExpandFusedAdr;
    case UsualKindList1:
        return &ExpandMoreAdr1;
    case UsualKindList2:
        return &ExpandMoreAdr2;
    case UsualKindSubjects:
        return &ExpandSubject;
    case UsualKindBodies:
        return &ExpandBody;
    default:
        return nullptr;
    }
}

bool LabelLess(const QStandardItem* a, const QStandardItem* b)
{
    // Labels that differ only in case count as equal, and the stable sorts that use this keep such
    // items in the order of their list.
    return QString::compare(a->text(), b->text(), Qt::CaseInsensitive) < 0;
}

QColor ColourOf(int bgr)
{
    // Red is in the lowest byte: 0xFF8040 becomes red 0x40, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The display name as an address field reads it back whole. The field separates its entries at
// blanks and commas outside double quotes and has no escape for a quote inside them, so a name
// holding a blank, a comma, a quote or an angle bracket goes in quotes, without quotes of its own,
// and the address follows it without a blank.
QString FieldDisplayName(const QString& name)
{
    // A name already in one clean pair of quotes is kept, so that it is not quoted twice.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')
        && !name.mid(1, name.size() - 2).contains(u'"'))
        return name;
    QString bare = name;
    bare.remove(u'"');
    // The test runs on the name before its quotes were removed, so a name that held a quote is
    // still put in quotes. Codes below 33 are the blank and the control characters. For example,
    // Sales, East becomes "Sales, East", A"B becomes "AB", and Sales stays as it is.
    const bool special = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 33 || c == u',' || c == u'"' || c == u'<' || c == u'>';
    });
    return special ? u'"' + bare + u'"' : bare;
}

// The pane's registration with the document: it is the document's tree view, and the document's
// hints leave it as it is.
class TreeDocumentView final : public DocumentView {
public:
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoTree; }
    void OnUpdate(CTesmoDoc&, int, quintptr) override {}
};

}  // namespace

// Gives the text that goes into an address field. A group gives the first word of its display text
// alone. An entry named Sales Desk with the address desk gives "Sales Desk"<desk>, or just desk
// when cutName is set or the name is empty. An index outside the book gives an empty text.
QString UsualAddressText(const AddressBookRecord& book, int index, bool cutName)
{
    if (index < 0 || index >= std::min(book.count, kMaxBookEntries))
        return {};
    const QString& display = book.display[size_t(index)];
    if (book.IsGroupEntry(index))
        return GetFirstBlankToken(display);
    const QString& address = book.address[size_t(index)];
    const QString name = TakeTextBeforeTab(display);
    if (name.isEmpty() || cutName)
        return address;
    return FieldDisplayName(name) + u'<' + address + u'>';
}

// One set of strings for all panes of the program, one string for each address slot, holding the
// names of the open groups separated by blanks. It outlives the panes, so a pane made later opens
// the same groups.
std::array<QString, 3>& UsualExpandedGroups()
{
    static std::array<QString, 3> groups;
    return groups;
}

struct CTesmoTreeRegistration {
    TreeDocumentView view;
};

CTesmoTree::CTesmoTree(CTesmoDoc& doc, QWidget* parent) : QTreeView(parent), m_doc(doc)
{
    m_model = new QStandardItemModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // mouseDoubleClickEvent does the expanding itself, as the settings choose it.
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setIconSize(QSize(kAddressIconPixels, kAddressIconPixels));
    setRootIsDecorated(ExcludeLeftLinkLine == 0);
    if (EnableTemplateColor != 0) {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, ColourOf(TemplateTextColor));
        colours.setColor(QPalette::Base, ColourOf(TemplateBackColor));
        setPalette(colours);
    }
    // These are connected before the first Fill, whose own expand calls therefore reach
    // OnItemExpanded too; m_filling makes it ignore them.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { OnItemExpanded(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { OnItemExpanded(index, false); });
    m_registration = std::make_unique<CTesmoTreeRegistration>();
    m_doc.AddView(&m_registration->view);
    OnInitialUpdate();
}

CTesmoTree::~CTesmoTree()
{
    // The document must let go of the view before the registration that holds it is destroyed with
    // the pane.
    m_doc.RemoveView(&m_registration->view);
}

void CTesmoTree::OnInitialUpdate()
{
    Fill();
}

QStandardItem* CTesmoTree::AddRoot(int kind, const QString& label, int /*image*/)
{
    auto* root = new QStandardItem(KindRootIcon(kind, false), label);
    // Index -1 marks a root: ActivateItem does nothing for it.
    root->setData(UsualItemData(kind, -1), kDataRole);
    m_model->appendRow(root);
    return root;
}

void CTesmoTree::Fill()
{
    // While this is set, OnItemExpanded records nothing. Otherwise opening the first group would
    // overwrite the remembered names with a half-restored state.
    m_filling = true;
    m_model->clear();
    m_pendingExpansions.clear();
    m_subjects.clear();
    m_bodies.clear();
    for (auto& book : m_books)
        book.reset();

    // The usual addresses: a missing or damaged book leaves the root empty.
    const QString usualLabel = FusedAdrName.isEmpty() ? QString::fromUtf16(kDefaultBookName) : FusedAdrName;
    QStandardItem* usualRoot = AddRoot(UsualKindAddresses, usualLabel, 0);
    m_books[0] = std::make_unique<AddressBookRecord>();
    // The default book keeps its root and its record even when reading fails, whereas an
    // additional list gets neither unless its file exists and can be read.
    if (CAdrManeger::ReadDefaultBook(*m_books[0], kMaxBookEntries) && m_books[0]->count > 0) {
        AddAddressItems(usualRoot, *m_books[0], UsualKindAddresses, -1, 1);
        // Expanding waits until the whole tree is built. The persistent indexes go on pointing to
        // their items while more rows are added.
        if (ExpandFusedAdr != 0)
            m_pendingExpansions.push_back(usualRoot->index());
    }
    const std::array<std::pair<int, const QString*>, 2> lists{
        {{UsualKindList1, &MoreAdr1}, {UsualKindList2, &MoreAdr2}}};
    for (const auto& [kind, name] : lists) {
        if (name->isEmpty() || !AddressBookFileExists(*name))
            continue;
        auto book = std::make_unique<AddressBookRecord>();
        if (!CAdrManeger::ReadBookByName(*name, *book, kMaxBookEntries))
            continue;
        QStandardItem* root = AddRoot(kind, book->name.isEmpty() ? *name : book->name, 0);
        AddAddressItems(root, *book, kind, -1, 1);
        if (*ExpandSetting(kind) != 0)
            m_pendingExpansions.push_back(root->index());
        m_books[size_t(AddressSlot(kind))] = std::move(book);
    }

    const CTemplateManeger& templates = TheTemplateManager();
    // The titles keep the order of the template list and the rows alone are sorted. With Zeta at 0
    // and alpha at 1, alpha is shown first but still carries 1, so ActivateItem finds the right
    // title.
    const auto addTitles = [this](int kind, const QString& label, const auto& list, QStringList& titles, bool body) {
        QStandardItem* root = AddRoot(kind, label, 0);
        const int count = std::clamp(list.count, 0, int(list.titles.size()));
        std::vector<QStandardItem*> items;
        for (int i = 0; i < count; ++i) {
            titles.push_back(list.titles[size_t(i)]);
            auto* item = new QStandardItem(ItemIcon(body), list.titles[size_t(i)]);
            item->setData(UsualItemData(kind, i), kDataRole);
            items.push_back(item);
        }
        std::stable_sort(items.begin(), items.end(), LabelLess);
        for (QStandardItem* item : items)
            root->appendRow(item);
        if (*ExpandSetting(kind) != 0)
            m_pendingExpansions.push_back(root->index());
    };
    addTitles(UsualKindSubjects, QString::fromUtf16(kSubjectRootLabel), templates.subjects, m_subjects, false);
    addTitles(UsualKindBodies, QString::fromUtf16(kBodyRootLabel), templates.bodies, m_bodies, true);

    for (const QPersistentModelIndex& index : m_pendingExpansions) {
        if (index.isValid()) {
            expand(index);
            // A root's open picture is set here because OnItemExpanded, which does it otherwise,
            // is held off during the fill.
            if (!index.parent().isValid())
                m_model->itemFromIndex(index)->setIcon(KindRootIcon(UsualItemKind(ItemData(index)), true));
        }
    }
    m_pendingExpansions.clear();
    scrollTo(usualRoot->index());
    // A current item gives the Return and menu keys something to work on from the start.
    if (!currentIndex().isValid())
        setCurrentIndex(usualRoot->index());
    m_filling = false;
}

// Adds the entries and subgroups of one group below its item and then goes into each subgroup;
// group -1 stands for the book's root, with an empty group name. The parent must already be in the
// model, because its index is taken here. The depth limit ends the recursion even when groups in
// the book contain one another.
void CTesmoTree::AddAddressItems(QStandardItem* parent, const AddressBookRecord& book, int kind, int group, int depth)
{
    if (depth > UsualGroupDepthLimit || book.count <= 0)
        return;
    QString groupName;
    if (group >= 0) {
        groupName = GetFirstBlankToken(book.display[size_t(group)]);
        if (!book.IsGroupEntry(group) || groupName.isEmpty())
            return;
    }
    std::vector<int> members;
    // With ExcludeRootAdr the root shows its groups alone; entries inside groups are listed in
    // either case.
    if (group >= 0 || ExcludeRootAdr == 0)
        CAdrManeger::FindEntriesByAddressLine(book, groupName, members);
    std::vector<int> groups;
    CAdrManeger::FindEntriesByNameAndAddress(book, groupName, groups, UsualSubgroupLimit);

    const QList<QImage> marks = AddressIconList();
    std::vector<QStandardItem*> memberItems;
    for (const int i : members) {
        QString label = TakeTextBeforeTab(book.display[size_t(i)]);
        // An entry without a name is shown, and sorted, by its address.
        if (label.isEmpty())
            label = book.address[size_t(i)];
        const int mark = std::clamp(GetAddressMarkIndex(book.memo[size_t(i)]), 0, int(marks.size()) - 1);
        const UsualItemImages& own = TheUsualItemImages();
        auto* item
            = new QStandardItem(own.ownAddressItemImage ? QIcon(QPixmap::fromImage(own.images[UsualImageAddressItem]))
                                                        : QIcon(QPixmap::fromImage(marks.value(mark))),
                                label);
        item->setData(UsualItemData(kind, i), kDataRole);
        memberItems.push_back(item);
    }
    std::vector<std::pair<QStandardItem*, int>> groupItems;
    for (const int i : groups) {
        auto* item
            = new QStandardItem(TheUsualItemImages().ownAddressGroupImage
                                    ? QIcon(QPixmap::fromImage(TheUsualItemImages().images[UsualImageAddressGroup]))
                                    : GroupIcon(GetAddressMarkIndex(book.memo[size_t(i)])),
                                GetFirstBlankToken(book.display[size_t(i)]));
        item->setData(UsualItemData(kind, i), kDataRole);
        groupItems.emplace_back(item, i);
    }
    // Groups come before entries; each in name order.
    std::stable_sort(groupItems.begin(), groupItems.end(),
                     [](const auto& a, const auto& b) { return LabelLess(a.first, b.first); });
    std::stable_sort(memberItems.begin(), memberItems.end(), LabelLess);
    for (const auto& [item, index] : groupItems)
        parent->appendRow(item);
    for (QStandardItem* item : memberItems)
        parent->appendRow(item);
    // Groups are remembered by name, not by their path, so groups of the same name in one book
    // open together. The names are first words without blanks, which is why a string separated by
    // blanks can hold them.
    if (group >= 0 && (!memberItems.empty() || !groupItems.empty())) {
        const QStringList open = UsualExpandedGroups()[size_t(AddressSlot(kind))].split(u' ', Qt::SkipEmptyParts);
        if (open.contains(groupName))
            m_pendingExpansions.push_back(parent->index());
    }
    // The recursion starts after the rows were appended, as each subgroup needs a valid index by
    // then.
    for (const auto& [item, index] : groupItems)
        AddAddressItems(item, book, kind, index, depth + 1);
}

int CTesmoTree::ItemData(const QModelIndex& index) const
{
    if (!index.isValid())
        return UsualItemNone;
    bool ok = false;
    const int data = index.data(kDataRole).toInt(&ok);
    return ok ? data : UsualItemNone;
}

// An entry listed under several groups has the same number at each place; the first one found is
// returned. When nothing matches, the index is invalid.
QModelIndex CTesmoTree::FindItem(int data) const
{
    const QModelIndexList found
        = m_model->match(m_model->index(0, 0), kDataRole, data, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// Turns a tree item into an update hint for the document's views. Roots carry no list index and do
// nothing; a group entry is sent like an address, with its name as the text.
void CTesmoTree::ActivateItem(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    const int data = ItemData(index);
    const int kind = UsualItemKind(data);
    const int item = UsualItemIndex(data);
    if (kind < 0 || item < 0)
        return;
    if (kind == UsualKindBodies) {
        // The index is checked against the titles of the last Fill before one is taken, and the
        // edit lock is asked before the template is read.
        if (item >= m_bodies.size() || m_doc.IsEditLocked(true))
            return;
        const QString text = CTemplateManeger::ReadBodyContent(m_bodies[item], 1);
        if (text.isEmpty())
            return;
        // The hint carries a bare pointer to the characters of a local string, so it is valid only
        // until UpdateAllViews returns. Subjects and addresses pass the address of the QString
        // itself instead, and the receiver must tell the two forms apart by the hint.
        m_doc.UpdateAllViews(InsertBodyToCaretPos != 0 ? UpdateHintInsertAtCaret : UpdateHintInsertBeforeSignature,
                             quintptr(text.utf16()));
        return;
    }
    // A plain file document takes body texts, handled above, but refuses subjects and addresses
    // with a beep.
    if (m_doc.IsPlainFileDocument()) {
        platform::RefusalBeep();
        return;
    }
    if (kind == UsualKindSubjects) {
        if (item >= m_subjects.size())
            return;
        QString text = CTemplateManeger::ReadSubjectContent(m_subjects[item], 1);
        m_doc.UpdateAllViews(UpdateHintAppendSubject, quintptr(&text));
        return;
    }
    // Bodies and subjects have returned by now, so the kind is one of the address lists that Fill
    // made and has a slot.
    const AddressBookRecord* book = m_books[size_t(AddressSlot(kind))].get();
    if (!book)
        return;
    QString text = UsualAddressText(*book, item, CutAddressNamePart2 != 0);
    if (text.isEmpty())
        return;
    // Without Ctrl the address goes to To, even with Shift held. Ctrl sends it to Cc, and Ctrl
    // with Shift to Bcc.
    int hint = UpdateHintAppendTo;
    if (modifiers.testFlag(Qt::ControlModifier))
        hint = modifiers.testFlag(Qt::ShiftModifier) ? UpdateHintAppendBcc : UpdateHintAppendCc;
    m_doc.UpdateAllViews(hint, quintptr(&text));
}

void CTesmoTree::OnReturn()
{
    ActivateItem(currentIndex(), QGuiApplication::keyboardModifiers());
}

void CTesmoTree::OnLButtonDown(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    // This and OnLButtonDblClk test the same setting in opposite ways, so a double click inserts
    // its item once: Qt sends the second press as a double click, not as another press.
    if (UsualItemByDblClick == 0)
        ActivateItem(index, modifiers);
}

void CTesmoTree::OnLButtonDblClk(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    if (UsualItemByDblClick != 0)
        ActivateItem(index, modifiers);
}

void CTesmoTree::OnItemExpanded(const QModelIndex& index, bool expanded)
{
    if (m_filling)
        return;
    // This comes before the test for a root, so that opening or closing an inner group is recorded
    // as well.
    RecordExpandedGroups();
    if (index.parent().isValid())
        return;
    const int kind = UsualItemKind(ItemData(index));
    if (int* setting = ExpandSetting(kind))
        *setting = expanded ? 1 : 0;
    if (QStandardItem* root = m_model->itemFromIndex(index))
        root->setIcon(KindRootIcon(kind, expanded));
}

// Rebuilds the names of the open groups for each address root by walking the whole tree below it,
// not just the item that changed. Roots without a book, such as the template lists, are passed
// over.
void CTesmoTree::RecordExpandedGroups()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex root = m_model->index(row, 0);
        const int slot = AddressSlot(UsualItemKind(ItemData(root)));
        const AddressBookRecord* book = slot >= 0 ? m_books[size_t(slot)].get() : nullptr;
        if (!book)
            continue;
        QStringList names;
        int scanned = 0;
        std::vector<QModelIndex> stack{root};
        while (!stack.empty() && scanned < kExpandedScanLimit) {
            const QModelIndex parent = stack.back();
            stack.pop_back();
            // The count runs over all groups of a root, so a very large book stops at the limit
            // and groups not reached by then are left out of the record.
            for (int r = 0; r < m_model->rowCount(parent) && scanned < kExpandedScanLimit; ++r, ++scanned) {
                const QModelIndex child = m_model->index(r, 0, parent);
                const int entry = UsualItemIndex(ItemData(child));
                if (entry < 0 || !book->IsGroupEntry(entry))
                    continue;
                if (isExpanded(child))
                    names.push_back(GetFirstBlankToken(child.data().toString()));
                // Closed groups are searched too, so an open group inside a closed one is
                // remembered.
                stack.push_back(child);
            }
        }
        UsualExpandedGroups()[size_t(slot)] = names.join(u' ');
    }
}

QMenu* CTesmoTree::UsualItemMenu()
{
    // The menu is made at first use and kept; as a child of the pane it goes with it.
    if (!m_menu) {
        m_menu = new QMenu(u"常用アイテム"_s, this);
        m_menu->setObjectName(QString::number(UsualItemMenuId));
        QAction* properties = m_menu->addAction(u"常用アイテムプロパティ(&P)..."_s);
        properties->setObjectName(u"command-"_s + QString::number(UsualItemPropertiesCommand));
        properties->setData(UsualItemPropertiesCommand);
        connect(properties, &QAction::triggered, this, [this] { RunPropertyDialog(window()); });
    }
    return m_menu;
}

void CTesmoTree::ShowMenuAt(QPoint globalPoint)
{
    // The plug-ins are told before the menu opens, with the account the document is edited under.
    TheComposerPluginHost().DispatchPluginEvent(m_doc.GetEditAccountIndex(), PluginEventMenuShown, PluginMenuUsualItems,
                                                0);
    UsualItemMenu()->popup(globalPoint);
}

void CTesmoTree::OnContextMenuKey()
{
    const QRect rect = visualRect(currentIndex());
    // When the current item is scrolled out of sight or there is none, the menu opens at the
    // viewport's upper left corner.
    const QPoint point = rect.isValid() && viewport()->rect().intersects(rect)
                             ? QPoint(rect.left() + 8, rect.center().y())
                             : QPoint(0, 0);
    ShowMenuAt(viewport()->mapToGlobal(point));
}

// Forward goes to the header bar. Backward goes to the first attachment, if FocusToAttachment is
// set and there is one, else to the editor. Without a header bar, forward takes the backward way
// as well.
void CTesmoTree::MoveFocus(bool forward)
{
    DocumentView* registered = m_doc.FindTesmoView();
    auto* messageView = dynamic_cast<MessageDocumentView*>(registered);
    CTesmoView* view = messageView ? &messageView->View() : nullptr;
    if (!view)
        return;
    if (forward) {
        if (ViewHeaderBar* bar = view->HeaderBar(); bar && bar->Widget()) {
            bar->Widget()->setFocus(Qt::TabFocusReason);
            // When the bar does not hold the focus itself after the call, the next widget in Qt's
            // focus chain gets it.
            if (!bar->Widget()->hasFocus()) {
                if (QWidget* next = bar->Widget()->nextInFocusChain())
                    next->setFocus(Qt::TabFocusReason);
            }
            return;
        }
    }
    if (FocusToAttachment != 0) {
        // The pane finds its frame by walking up its parents, and the search ends at the first
        // CTesmoMCW whether or not it has attachments.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            auto* frame = qobject_cast<CTesmoMCW*>(up);
            CTesmoAttach* attachments = frame ? frame->Attachments() : nullptr;
            if (attachments && attachments->model() && attachments->model()->rowCount() > 0) {
                attachments->setFocus(Qt::BacktabFocusReason);
                attachments->setCurrentIndex(attachments->model()->index(0, 0));
                return;
            }
            if (frame)
                break;
        }
    }
    if (ViewEditor* editor = view->Editor(); editor && editor->Widget())
        editor->Widget()->setFocus(Qt::BacktabFocusReason);
}

void CTesmoTree::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ActivateItem(currentIndex(), event->modifiers());
        return;
    case Qt::Key_Tab:
        MoveFocus(!event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        MoveFocus(false);
        return;
    case Qt::Key_Menu:
        OnContextMenuKey();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

bool CTesmoTree::focusNextPrevChild(bool next)
{
    // Qt asks this for a plain Tab before it becomes a key press. Answering true keeps the focus
    // out of Qt's own tab order.
    MoveFocus(next);
    return true;
}

void CTesmoTree::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the clicked item is already current when it is activated.
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(indexAt(event->position().toPoint()), event->modifiers());
}

void CTesmoTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // When a single click inserts, a double click is free to open and close groups. When a double
    // click inserts, it does so only with ExpandGroupByDblclk, and then both happen.
    if (UsualItemByDblClick == 0 || ExpandGroupByDblclk != 0) {
        if (index.isValid() && model()->hasChildren(index))
            setExpanded(index, !isExpanded(index));
    }
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(index, event->modifiers());
}

void CTesmoTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OnContextMenuKey();
        return;
    }
    ShowMenuAt(event->globalPos());
}

void CTesmoTree::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // The composer's tab, its code panes and the frame's bars follow the pane that is active.
    if (m_doc.IsTesmoDocument()) {
        DocumentForView document(m_doc);
        MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
        neighbours.SelectDocumentTab(&document);
        neighbours.UpdateCodePanes(document);
        neighbours.OnViewActivated(true);
    }
}

// Copies the settings into the dialog and writes them back on OK alone, so Cancel changes nothing.
// Settings that Fill or the constructor reads, such as the lists and the root lines, show when
// those run next.
void CTesmoTree::RunPropertyDialog(QWidget* parent)
{
    CUsualItemPropertyDialog dialog(parent);
    dialog.m_byDoubleClick = UsualItemByDblClick != 0;
    dialog.m_bodyAtCaret = InsertBodyToCaretPos != 0;
    dialog.m_cutName = CutAddressNamePart2 != 0;
    dialog.m_groupsOnlyAtRoot = ExcludeRootAdr != 0;
    dialog.m_noRootLines = ExcludeLeftLinkLine != 0;
    dialog.m_customIcons = EnUICustomIcon != 0;
    dialog.m_rootLabel = FusedAdrName.isEmpty() ? QString::fromUtf16(kDefaultBookName) : FusedAdrName;
    dialog.m_list1 = MoreAdr1;
    dialog.m_list2 = MoreAdr2;
    QStringList names;
    // Without a single address book there is nothing to choose from, and the dialog is not shown.
    if (CAdrManeger::ListAddressBookNames(names) == 0)
        return;
    dialog.m_bookNames = names.mid(0, kMaxAddressBooks);
    if (platform::RunModalDialog(u"CUsualItemPropertyDialog"_s, [&dialog] { return dialog.DoModal(); })
        != platform::IDOK)
        return;
    UsualItemByDblClick = dialog.m_byDoubleClick ? 1 : 0;
    InsertBodyToCaretPos = dialog.m_bodyAtCaret ? 1 : 0;
    CutAddressNamePart2 = dialog.m_cutName ? 1 : 0;
    ExcludeRootAdr = dialog.m_groupsOnlyAtRoot ? 1 : 0;
    ExcludeLeftLinkLine = dialog.m_noRootLines ? 1 : 0;
    MoreAdr1 = dialog.m_list1;
    MoreAdr2 = dialog.m_list2;
    const QString label = dialog.m_rootLabel.trimmed();
    // An empty setting stands for the default name, both here and in Fill, so entering the default
    // name or clearing the field stores an empty text.
    FusedAdrName = label == QString::fromUtf16(kDefaultBookName) ? QString() : label;
    EnUICustomIcon = dialog.m_customIcons ? 1 : 0;
}
