#pragma once
// CAdrList: the entries of the book or group selected in the tree, as a model over a row table of
// entry numbers (cell texts are made when asked); CAdrListView shows it, drags entries out and
// takes the list's keys.

#include <QAbstractTableModel>
#include <QTreeView>

#include <vector>

class CAdrFrame;
class QHeaderView;
struct AddressBookRecord;

// The row that has the focus, -1 when none.
int GetFocusedListItem(const QAbstractItemView* list);

class CAdrList : public QAbstractTableModel {
public:
    explicit CAdrList(CAdrFrame& frame);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The book's entries (every entry) or the group's members; nothing when the book is unknown.
    void Fill(const QString& book, const QString& group);
    void Sort(int kind);
    int BookIndex() const { return bookIndex_; }
    const QString& Group() const { return group_; }
    int EntryOfRow(int row) const { return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : -1; }
    int RowOfEntry(int entry) const;
    const AddressBookRecord* Book() const;
    AddressBookRecord* Book();

private:
    CAdrFrame& frame_;
    int bookIndex_ = -1;
    QString group_;
    std::vector<int> rows_;
};

class CAdrListView : public QTreeView {
public:
    explicit CAdrListView(CAdrFrame& frame, CAdrList& model);
    // Selected entries in row order.
    std::vector<int> SelectedEntries() const;
    std::vector<int> SelectedAddressEntries() const;
    void SelectEntries(const std::vector<int>& entries);
    // Delete: out of the group shown, or out of the book.
    void DeleteSelected();
    void CopySelected(int command);
    void Properties();
    // The nickname dialog on the window's nickname table, the selection's first line proposed.
    void Nickname();
    // A book drop that took entries of the running drag: their positions in the drag text.
    void NoteDropped(const std::vector<int>& taken)
    {
        dropped_ = taken;
        dropSeen_ = true;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CAdrFrame& frame_;
    CAdrList& model_;
    std::vector<int> dropped_;
    bool dropSeen_ = false;
};
