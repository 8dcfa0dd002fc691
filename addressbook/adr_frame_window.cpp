/*
 * Shows the address book in a window with a tree of books and groups, a list of entries and a
 * form, opened either to edit the books or to pick recipients for another window. The static
 * functions keep a pointer to the window of each mode and close the other mode's window before
 * opening one. Menu, toolbar and shortcut actions go through RunCommand, which asks
 * IsCommandEnabled first; the group pop-up calls AddToGroup directly. Commands change the working
 * copy in books_, mark it modified and then refill the tree or the list. Save writes the copy out,
 * and closeEvent asks about changes still marked.
 */
#include "addressbook/adr_frame_window.h"

#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_entry_dialog.h"
#include "addressbook/adr_form_widgets.h"
#include "addressbook/adr_list_widgets.h"
#include "addressbook/adr_option_dialog.h"
#include "addressbook/adr_tree_widgets.h"
#include "addressbook/group_add_dialog.h"
#include "addressbook/new_group_name_dialog.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/window_placement.h"
#include "platform/beep.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "resources/menu_table.h"
#include "resources/menu_table_widgets.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// A QPointer turns null when its window is destroyed. The windows delete themselves on closing, so
// these need no clearing by hand.
QPointer<CAdrFrame> editingWindow;
QPointer<CAdrFrame> pickingWindow;

bool AskToClose(CAdrFrame* window)
{
    // A window that does not exist counts as closed.
    if (!window)
        return true;
    // closeEvent may refuse, so the visibility afterwards gives the answer. Reading it is possible
    // because Qt deletes a WA_DeleteOnClose window later, from the event loop, and not inside
    // close().
    window->close();
    return !window->isVisible();
}

}  // namespace

// The working copy and the settings are loaded before the panes are built, because the panes
// receive this window and reach both through it. The remembered book and group are selected last,
// when tree, list and form all exist.
CAdrFrame::CAdrFrame(int mode, QWidget* mainWindow) : QMainWindow(nullptr), mode_(mode)
{
    (void)mainWindow;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::number(kAdrMenuResource));
    setWindowTitle(StringTableText(AddressBookTitleStringId));
    setWindowIcon(QIcon(QPixmap::fromImage(AddressIconResource(kAdrWindowIcon))));
    books_.editing = mode == EditingMode;
    LoadWorkingCopy(books_);
    settings_ = ReadAdrWindowSettings(DataFolders.addressFolder);
    memoNames_ = settings_.memoColNames;

    countPane_ = new QLabel(StringTableText(AddressCountPaneStringId));
    countPane_->setObjectName(u"59971"_s);
    countPane_->setMinimumWidth(100);
    statusBar()->addPermanentWidget(countPane_);

    list_ = new CAdrList(*this);
    outer_ = new CAdrSplitter(Qt::Horizontal);
    inner_ = new CAdrSplitter(Qt::Vertical);
    tree_ = new CAdrTree(*this);
    listView_ = new CAdrListView(*this, *list_);
    form_ = new CAdrForm(*this);
    outer_->addWidget(tree_);
    outer_->addWidget(inner_);
    inner_->addWidget(listView_);
    inner_->addWidget(form_);
    // QSplitter scales these numbers to the space it really has, so 600 here and 200 below are
    // shares for the second pane and not fixed pixels.
    outer_->setSizes({AdrTreeWidthPix, 600});
    inner_->setSizes({IsEditingMode() ? AdrListHeightPix : AdrListRefHeightPix, 200});
    setCentralWidget(outer_);
    BuildMenus();
    // In editing mode the form follows the list: exactly one selected entry is shown, while none
    // or several empty the fields. In picking mode the form holds the picked rows, which a change
    // of selection must leave alone.
    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!IsEditingMode())
            return;
        const std::vector<int> entries = listView_->SelectedEntries();
        const AddressBookRecord* book = list_->Book();
        if (book && entries.size() == 1)
            form_->ShowEntry(book->display[size_t(entries[0])], book->address[size_t(entries[0])],
                             book->memo[size_t(entries[0])]);
        else
            form_->Clear();
    });
    tree_->Rebuild();
    tree_->Select(AddressListName, AddressGroupName, true);
    QString book, group;
    // The list is filled from what the tree reports and not from the remembered names, so both
    // panes agree even if the remembered book or group is gone.
    tree_->GetSelection(book, group);
    list_->Fill(book, group);
    list_->Sort(AddressSortType);
    tree_->setFocus();
    resize(760, 520);
}

CAdrFrame::~CAdrFrame()
{
    // The splitters are child widgets, which Qt destroys after this body has run, so their sizes
    // can still be read here.
    StoreSizes();
}

void CAdrFrame::BuildMenus()
{
    // Menu 394: each pop-up of the table becomes a menu of the bar; the accelerators are the
    // window's own shortcuts.
    const std::span<const MenuEntry> table = AddressBookMenuTable();
    // FillMenuFromTable gets this as a callback for the actions it makes. The id is copied into
    // the inner lambda, since the table entry is just a reference here.
    const auto shape = [this](QAction& action, const MenuEntry& entry) {
        if (entry.shortcut)
            action.setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        connect(&action, &QAction::triggered, this, [this, id = entry.id] { RunCommand(id); });
    };
    QMenu* edit = nullptr;
    for (size_t first = 0; first < table.size(); ++first) {
        if (table[first].kind != MenuEntryKind::Popup)
            continue;
        // Finds the End that belongs to this pop-up by counting nested ones. For Popup, item,
        // Popup, item, End, End starting at 0, the depth goes 1, 2, 1, 0 and the search stops at
        // 5, so the menu is filled from the four entries 1 to 4.
        size_t end = first + 1;
        for (int depth = 1; end < table.size(); ++end) {
            if (table[end].kind == MenuEntryKind::Popup)
                ++depth;
            else if (table[end].kind == MenuEntryKind::End && --depth == 0)
                break;
        }
        QMenu* menu = menuBar()->addMenu(QString::fromUtf16(table[first].text));
        FillMenuFromTable(*menu, table.subspan(first + 1, end - first - 1), shape);
        // Whether a command applies depends on focus and selection, so the states are worked out
        // each time the menu opens. An action without a number in its data reads as 0 and is
        // skipped.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* action : menu->actions())
                if (const int id = action->data().toInt(); id != 0)
                    action->setEnabled(IsCommandEnabled(id));
        });
        // Remembers the second menu put on the bar; the group pop-up is hung into it below, or
        // onto the bar itself if the table gives fewer than two menus.
        if (!edit && menuBar()->actions().size() == 2)
            edit = menu;
        // Continues behind the matching End, so that a nested pop-up does not also become a menu
        // of the bar.
        first = end;
    }
    groupMenu_ = edit ? edit->addMenu(u"グループへ追加"_s) : menuBar()->addMenu(u"グループへ追加"_s);
    connect(groupMenu_, &QMenu::aboutToShow, this, [this] { FillGroupMenu(); });

    auto* bar = addToolBar(u"413"_s);
    bar->setObjectName(QString::number(kAdrToolBarResource));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setIconSize(QSize(kAddressIconPixels, kAddressIconPixels));
    const std::pair<int, QString> buttons[] = {{kAdrNewBookCommand, u"新規アドレス帳"_s},
                                               {kAdrNewGroupCommand, u"新規グループ"_s},
                                               {kAdrNewAddressCommand, u"新規アドレス"_s},
                                               {kAdrFindCommand, u"検索"_s},
                                               {kAdrSaveCloseCommand, u"保存して閉じる"_s}};
    // Counts buttons and not actions, so the separators in between do not shift the picture
    // numbers. The pictures follow the order of the array above.
    int button = 0;
    for (const auto& [id, text] : buttons) {
        if (!bar->actions().isEmpty())
            bar->addSeparator();
        QAction* action = bar->addAction(QIcon(QPixmap::fromImage(AdrToolBarPicture(button++))), text);
        action->setData(id);
        // Setting this once is enough: for these ids the answer of IsCommandEnabled depends on
        // neither the selection nor the focus.
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
}

// Rebuilds the pop-up from the current book each time it opens. The position of a name in
// groupMenuNames_ is the number its action hands to AddToGroup, so the list and the actions must
// be made together.
void CAdrFrame::FillGroupMenu()
{
    groupMenu_->clear();
    groupMenuNames_.clear();
    const int index = CurrentBook();
    if (index < 0) {
        platform::RefusalBeep();
        return;
    }
    CAdrManeger::ListGroupNames(*books_.books[size_t(index)], groupMenuNames_, false);
    if (groupMenuNames_.isEmpty()) {
        // A disabled placeholder, so that a book without groups does not open an empty menu.
        groupMenu_->addAction(u"グループ"_s)->setEnabled(false);
        return;
    }
    for (int n = 0; n < groupMenuNames_.size() && n < kMaxListedGroupNames; ++n) {
        QAction* action = groupMenu_->addAction(groupMenuNames_.at(n));
        action->setData(kAdrFirstGroupCommand + n);
        connect(action, &QAction::triggered, this, [this, n] { AddToGroup(n); });
    }
}

// One window per mode: the other mode's window is closed first (nothing opens while it stays);
// an open window of the mode comes to the front.
CAdrFrame* CAdrFrame::OpenInMode(int mode, QWidget* mainWindow)
{
    // A reference to the pointer of the mode, so that the assignment below records the new window
    // in the static variable.
    QPointer<CAdrFrame>& window = mode == EditingMode ? editingWindow : pickingWindow;
    if (!AskToClose(mode == EditingMode ? pickingWindow : editingWindow))
        return nullptr;
    if (!window) {
        window = new CAdrFrame(mode, mainWindow);
        // Only a newly made window is placed; one that is already open stays where the user put
        // it.
        window->RestorePlacement(mainWindow);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

CAdrFrame* CAdrFrame::OpenForEditing(QWidget* mainWindow)
{
    return OpenInMode(EditingMode, mainWindow);
}

CAdrFrame* CAdrFrame::OpenForPicking(QWidget* mainWindow)
{
    return OpenInMode(PickingMode, mainWindow);
}

CAdrFrame* CAdrFrame::EditingWindow()
{
    return editingWindow;
}

CAdrFrame* CAdrFrame::PickingWindow()
{
    return pickingWindow;
}

bool CAdrFrame::CloseAddressBookWindows()
{
    // The answers are taken separately, because a single && expression would not ask the picking
    // window once the editing window had refused.
    const bool editingClosed = AskToClose(editingWindow);
    const bool pickingClosed = AskToClose(pickingWindow);
    return editingClosed && pickingClosed;
}

void CAdrFrame::RestorePlacement(QWidget* mainWindow)
{
    WindowPlacement placement;
    // A remembered placement takes precedence over centring. If the text cannot be parsed, the
    // window keeps the size and position it has; centring on the main window is for the case where
    // nothing was remembered.
    if (!AdrWindowPos.isEmpty()) {
        if (ParseWindowPlacement(placement, AdrWindowPos))
            setGeometry(placement.left, placement.top, placement.right - placement.left,
                        placement.bottom - placement.top);
    } else if (mainWindow) {
        move(mainWindow->geometry().center() - rect().center());
    }
}

void CAdrFrame::StoreSizes()
{
    const QList<int> outer = outer_->sizes();
    const QList<int> inner = inner_->sizes();
    // A pane the user has collapsed reports 0. The old width is kept then, so the pane is not
    // collapsed at the next opening.
    if (!outer.isEmpty() && outer[0] > 0)
        AdrTreeWidthPix = outer[0];
    // The conditional picks the variable to assign to, so each mode remembers its own height for
    // the list.
    if (!inner.isEmpty() && inner[0] > 0)
        (IsEditingMode() ? AdrListHeightPix : AdrListRefHeightPix) = inner[0];
    if (!isMinimized()) {
        WindowPlacement placement;
        placement.length = WindowPlacement::kLength;
        const QRect frame = geometry();
        placement.left = frame.left();
        placement.top = frame.top();
        // QRect::right() is the last column inside, while the placement stores the edge behind it.
        // With left 100 and width 760, right() is 859 and 860 is stored; RestorePlacement gets 860
        // - 100 = 760 back.
        placement.right = frame.right() + 1;
        placement.bottom = frame.bottom() + 1;
        placement.showCommand = 1;
        AdrWindowPos = FormatWindowPlacement(placement);
    }
}

// Gives an index into books_.books, or a negative number when the tree has no book selected.
// Callers must test for that before indexing, and ask again after anything that may add a book.
int CAdrFrame::CurrentBook() const
{
    QString book, group;
    tree_->GetSelection(book, group);
    return book.isEmpty() ? -1 : books_.FindBook(book);
}

void CAdrFrame::SetBookTitle(const QString& book)
{
    setWindowTitle(StringTableText(AddressBookTitleStringId) + u" : "_s + book);
}

void CAdrFrame::ShowAddressCount(int count)
{
    countPane_->setText(u"アドレス個数 : "_s + QString::number(count));
}

void CAdrFrame::ActivatePane(int pane)
{
    if (pane == 0) {
        tree_->setFocus(Qt::TabFocusReason);
    } else if (pane == 1) {
        listView_->setFocus(Qt::TabFocusReason);
        // Without a current row the arrow keys would have no visible starting point, so the first
        // row becomes current if there is one.
        if (GetFocusedListItem(listView_) < 0 && list_->rowCount() > 0) {
            listView_->setCurrentIndex(list_->index(0, 0));
        }
    } else {
        const QList<QWidget*> controls = form_->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            // Takes the first control reachable by Tab. Testing visibility relative to the form
            // passes over the controls hidden in the present mode, whether or not the window
            // itself is on screen.
            if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(form_)) {
                control->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

// Decides for menus, toolbar and RunCommand alike. An id not listed here counts as enabled, so a
// new command with a condition needs its own case.
bool CAdrFrame::IsCommandEnabled(int id) const
{
    switch (id) {
    // The directory, import, export and search belong to the book's search and exchange, not here.
    case kAdrLdapCommand:
    case kAdrImportCommand:
    case kAdrExportCommand:
    case kAdrFindCommand:
    case kAdrComposeToCommand:
        return false;
    case kAdrDeleteCommand:
        // What would be deleted depends on the focus: the book or group if the tree has it,
        // otherwise the entries selected in the list.
        return IsEditingMode() && (tree_->hasFocus() ? tree_->CanDelete() : !listView_->SelectedEntries().empty());
    case kAdrPropertyCommand:
        return listView_->SelectedEntries().size() == 1;
    default:
        return true;
    }
}

void CAdrFrame::RunCommand(int id)
{
    // The state an action shows may date from the last opening of its menu, so the condition is
    // tested again at the moment of use.
    if (!IsCommandEnabled(id)) {
        platform::RefusalBeep();
        return;
    }
    switch (id) {
    case kAdrNewAddressCommand:
        NewAddress();
        break;
    case kAdrNewGroupCommand:
        NewGroup();
        break;
    case kAdrNewBookCommand:
        NewBook();
        break;
    case kAdrSaveCommand:
        Save();
        break;
    case kAdrSaveCloseCommand:
        // The name-cutting choice lives in a check box of the form, so it must be read while the
        // form still exists.
        if (!IsEditingMode())
            CutAddressNamePart = form_->CutNames() ? 1 : 0;
        // Closing waits until the event loop runs again, after this handler and its callers have
        // returned. With the window as context the call lapses if the window is destroyed first.
        // After a failed save the window stays open.
        if (Save())
            QTimer::singleShot(0, this, [this] { close(); });
        break;
    case kAdrCloseCommand:
        QTimer::singleShot(0, this, [this] { close(); });
        break;
    case kAdrCloseNoSaveCommand:
        // Without the mark closeEvent does not ask, and the changes go away with the working copy.
        books_.modified = false;
        QTimer::singleShot(0, this, [this] { close(); });
        break;
    case kAdrRenameCommand:
        RenameBook();
        break;
    case kAdrSelectAllCommand:
        listView_->selectAll();
        break;
    case kAdrDeleteCommand:
        if (tree_->hasFocus())
            tree_->DeleteSelected();
        else if (IsEditingMode())
            listView_->DeleteSelected();
        else
            form_->DeleteRows();
        break;
    case kAdrPropertyCommand:
        listView_->Properties();
        break;
    case kAdrNicknameCommand:
        listView_->Nickname();
        break;
    case kAdrOptionCommand:
        EditOptions();
        break;
    case kAdrHelpCommand:
        ShowApplicationHelp(kAdrHelpTopic);
        break;
    default:
        break;
    }
}

bool CAdrFrame::Save()
{
    QString failed;
    if (!SaveWorkingCopy(books_, &failed)) {
        // The changes stay marked, so that closing still asks and nothing is lost silently.
        platform::RefusalBeep();
        statusBar()->showMessage(failed);
        return false;
    }
    books_.modified = false;
    return true;
}

// Remembers the selection and column widths, then settles unsaved changes. The settings come
// first, so they are updated even when the user cancels the closing.
void CAdrFrame::closeEvent(QCloseEvent* event)
{
    QString book, group;
    tree_->GetSelection(book, group);
    AddressListName = book;
    AddressGroupName = group;
    AdrbookNameColumnPix = listView_->header()->sectionSize(0);
    AdrbookAdrColumnPix = listView_->header()->sectionSize(1);
    AdrbookCommentColumnPix = listView_->header()->sectionSize(2);
    bool widthChanged = false;
    // Columns 0 to 2 have their own variables above; from column 3 on the widths go to memoColPix,
    // shifted by two, so column 3 uses index 1 and index 0 is not touched here.
    for (int column = 3; column < list_->columnCount() && column - 2 < kMemoFieldCount; ++column) {
        int& width = settings_.memoColPix[size_t(column - 2)];
        widthChanged = widthChanged || width != listView_->header()->sectionSize(column);
        width = listView_->header()->sectionSize(column);
    }
    if (widthChanged)
        WriteWindowSettings();
    if (books_.modified) {
        const int answer = MessageBoxByStringId(SaveAddressBookQuestionStringId,
                                                platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        // Cancel and a failed save both keep the window open, which AskToClose notices. The answer
        // No falls through, and the changes are dropped with the window.
        if (answer == platform::IDCANCEL || (answer == platform::IDYES && !Save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void CAdrFrame::EditOptions()
{
    CAdrOptionDialog dialog(this);
    dialog.m_names = settings_.memoColNames;
    if (dialog.DoModal() != platform::IDOK)
        return;
    settings_.memoColNames = dialog.m_names;
    WriteWindowSettings();
}

void CAdrFrame::WriteWindowSettings()
{
    if (!WriteAdrWindowSettings(DataFolders.addressFolder, settings_))
        platform::RefusalBeep();
}

// Adds an empty book in editing mode. NewGroup and NewAddress also call this when no book is
// selected, so it may return without having added one.
void CAdrFrame::NewBook()
{
    if (!IsEditingMode()) {
        MessageBoxByStringId(NoNewBookWhilePickingStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (books_.books.size() >= size_t(kMaxAddressBooks)) {
        platform::RefusalBeep();
        return;
    }
    CNewListNameDialog dialog(this);
    for (const auto& book : books_.books)
        dialog.m_books << book->name;
    if (dialog.DoModal() != platform::IDOK)
        return;
    MarkModified();
    auto book = std::make_unique<AddressBookRecord>();
    book->name = dialog.m_name;
    books_.books.push_back(std::move(book));
    // The tree must be rebuilt before the selection, since it does not know the new name until
    // then.
    tree_->Rebuild();
    tree_->Select(dialog.m_name, {}, true);
}

void CAdrFrame::NewGroup()
{
    // Without a book there is nothing to put the group in, so one is offered first. The index is
    // asked for again because the user may have cancelled.
    if (CurrentBook() < 0)
        NewBook();
    const int index = CurrentBook();
    if (index < 0)
        return;
    AddressBookRecord& book = *books_.books[size_t(index)];
    // A group takes up one entry of the book, so both the entry limit and the limit on groups must
    // leave room.
    if (book.count >= kMaxBookEntries || CAdrManeger::CountGroupEntries(book) >= kMaxMemberGroups) {
        platform::RefusalBeep();
        return;
    }
    const std::vector<AddressBookRecord> snapshot = books_.Snapshot();
    CNewGroupNameDialog dialog(this);
    dialog.m_books = snapshot;
    dialog.m_bookIndex = index;
    dialog.m_memoColumnTitle = memoNames_[0];
    QString treeBook, treeGroup;
    tree_->GetSelection(treeBook, treeGroup);
    const std::vector<int> selected = listView_->SelectedEntries();
    // A single group selected in the list becomes the suggested parent, ahead of the group open in
    // the tree. With "Work" open and the entry "Tokyo Work" selected, the suggestion is "Tokyo".
    dialog.m_parentName = selected.size() == 1 && book.IsGroupEntry(selected[0])
                              ? GetFirstBlankToken(book.display[size_t(selected[0])])
                              : treeGroup;
    if (dialog.DoModal() != platform::IDOK || dialog.m_name.isEmpty())
        return;
    MarkModified();
    // The old count is the index of the new entry: with 12 entries it goes to index 12 and the
    // count becomes 13. The limit test above keeps the index below kMaxBookEntries.
    const auto at = size_t(book.count++);
    book.display[at] = dialog.m_parentName.isEmpty() ? dialog.m_name : dialog.m_name + u" "_s + dialog.m_parentName;
    // The TAB as address line is what makes this entry a group.
    book.address[at] = u"\t"_s;
    book.memo[at] = dialog.m_memoLine;
    tree_->Rebuild();
    tree_->Select(book.name, dialog.m_name, true);
}

void CAdrFrame::NewAddress()
{
    if (CurrentBook() < 0)
        NewBook();
    const int index = CurrentBook();
    if (index < 0)
        return;
    AddressBookRecord& book = *books_.books[size_t(index)];
    if (book.count >= kMaxBookEntries) {
        platform::RefusalBeep();
        return;
    }
    QString treeBook, treeGroup;
    tree_->GetSelection(treeBook, treeGroup);
    // New addresses are made at the level of the book; with a group selected the user gets a
    // message instead.
    if (!treeGroup.isEmpty()) {
        MessageBoxByStringId(NewAddressNotInGroupStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    CNewAdrDialog dialog(this);
    dialog.m_memoColumnNames = memoNames_;
    // Confirming with a blank address field counts as cancelling, so the book is not marked
    // modified.
    if (dialog.DoModal() != platform::IDOK || dialog.m_addresses.trimmed().isEmpty())
        return;
    MarkModified();
    const std::vector<int> added
        = AppendAddressLines(book, dialog.m_names, dialog.m_addresses, dialog.m_memoText, PermitSameAddress != 0);
    // The list is refilled before selecting, because the indexes in added refer to entries it does
    // not show yet.
    list_->Fill(book.name, {});
    listView_->SelectEntries(added);
}

void CAdrFrame::RenameBook()
{
    QString bookName, group;
    tree_->GetSelection(bookName, group);
    // The tree reports a group along with its book, so a group name here means that a group is
    // selected and not the book itself.
    if (!group.isEmpty()) {
        MessageBoxByStringId(RenameGroupInListStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const int index = CurrentBook();
    if (index < 0)
        return;
    CNewListNameDialog dialog(this);
    for (const auto& book : books_.books)
        dialog.m_books << book->name;
    dialog.m_name = bookName;
    dialog.m_renamingIndex = index;
    // An empty or unchanged name ends here, before the mark, so that closing does not ask about a
    // change that was not made.
    if (dialog.DoModal() != platform::IDOK || dialog.m_name.isEmpty() || dialog.m_name == bookName)
        return;
    MarkModified();
    books_.books[size_t(index)]->name = dialog.m_name;
    tree_->Rebuild();
    tree_->Select(dialog.m_name, {}, true);
}

void CAdrFrame::AddToGroup(int n)
{
    const int index = CurrentBook();
    // n is a position in the names gathered when the pop-up was last filled, so it is checked
    // against that list.
    if (index < 0 || n >= groupMenuNames_.size())
        return;
    AddressBookRecord& book = *books_.books[size_t(index)];
    const std::vector<int> selected = listView_->SelectedAddressEntries();
    if (selected.empty()) {
        MessageBoxByStringId(SelectAddressesFirstStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const QString group = groupMenuNames_.at(n);
    std::vector<int> flags(size_t(kMaxBookEntries), 0);
    // MarkGroupMembers returns how many members the group has now; together with the selected
    // addresses they must stay within the limit. The flags it fills are not used any further here.
    if (CAdrManeger::MarkGroupMembers(book, group, flags) + int(selected.size()) > kMaxGroupAddresses) {
        MessageBoxByStringId(GroupMembersFullStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const std::vector<AddressBookRecord> snapshot = books_.Snapshot();
    const int entry = CAdrManeger::FindGroupIndex(group, book);
    CGroupAddDialog dialog(this);
    // The dialog works on a copy of the book, which replaces the original after OK. Cancelling
    // therefore leaves the working copy as it was.
    dialog.m_book = book;
    dialog.m_groupName = group;
    // A name without a group entry of its own gives -1, and parent and memo then start empty.
    dialog.m_parentName = entry >= 0 ? GetSecondBlankToken(book.display[size_t(entry)]) : QString();
    dialog.m_memoLine = entry >= 0 ? book.memo[size_t(entry)] : QString();
    dialog.m_books = snapshot;
    dialog.m_bookIndex = index;
    dialog.m_flags.assign(size_t(kMaxBookEntries), 0);
    for (int e : selected)
        dialog.m_flags[size_t(e)] = 1;
    dialog.m_addMode = true;
    if (dialog.DoModal() != platform::IDOK)
        return;
    MarkModified();
    book = dialog.m_book;
    list_->Fill(book.name, list_->Group());
}

// Starts a picking with the lists the owner has so far; a null record starts with no rows. The
// owner is held as a plain pointer, so it must stay alive or be detached through
// ReleasePickingOwner.
void CAdrFrame::LoadPickingRows(bool news, int targetKind, const PickedAddressLists* record, AdrPickingOwner* owner)
{
    owner_ = owner;
    news_ = news;
    targetKind_ = targetKind;
    pickingRows_.clear();
    bool full = false;
    if (record) {
        // Rows are laid down kind by kind up to 620. Four lists of 200 would make 800 rows, so To,
        // Cc and Bcc fit whole and Reply-To keeps its first 20.
        for (int kind = 0; kind < kPickingKinds && !full; ++kind) {
            for (const QString& address : (*record)[size_t(kind)]) {
                if (pickingRows_.size() >= size_t(kMaxPickingRows)) {
                    full = true;
                    break;
                }
                pickingRows_.emplace_back(kind, address);
            }
        }
        full = full || pickingRows_.size() >= size_t(kMaxPickingRows);
    }
    if (full)
        MessageBoxByStringId(PickedAddressesDroppedStringId, platform::MB_OK | platform::MB_ICONWARNING);
    form_->Refresh();
}

// Sorts the rows back into one list per kind, replacing what the record held. The order of the
// rows is kept within each kind.
void CAdrFrame::GetPickedAddresses(PickedAddressLists& record) const
{
    for (QStringList& list : record)
        list.clear();
    bool dropped = false;
    for (const auto& [kind, text] : pickingRows_) {
        // Empty rows and rows of a kind outside the record are passed over; the test also protects
        // the index below.
        if (text.isEmpty() || kind < 0 || kind >= kPickingKinds)
            continue;
        QStringList& list = record[size_t(kind)];
        // A full kind does not end the loop, since later rows may belong to another kind. With 205
        // To rows, 200 are handed over and 5 dropped, and the user is told once after the loop.
        if (list.size() >= kMaxPickedPerKind) {
            dropped = true;
            continue;
        }
        list << text;
    }
    if (dropped)
        MessageBoxByStringId(PickedAddressesDroppedStringId, platform::MB_OK | platform::MB_ICONWARNING);
}

void CAdrFrame::ReleasePickingOwner(const QWidget* ownerWindow)
{
    CAdrFrame* frame = pickingWindow;
    // Acts only for the owner that opened this picking. An owner that does not override
    // OwnerWindow returns null and is never matched, because a null ownerWindow is turned away
    // first.
    if (!frame || !frame->owner_ || !ownerWindow || frame->owner_->OwnerWindow() != ownerWindow)
        return;
    // The pointer is dropped at once, while the closing is queued; a confirmation arriving in
    // between no longer calls an owner that is going away.
    frame->owner_ = nullptr;
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

void CAdrFrame::ConfirmPicking()
{
    // The owner is told before the save, while the rows and the window certainly exist. If the
    // save then fails, the window stays open although the owner already has the addresses.
    if (owner_)
        owner_->OnAddressesPicked(*this);
    RunCommand(kAdrSaveCloseCommand);
}
