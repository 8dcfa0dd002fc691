#pragma once
// CAdrTree: the books of the window's working copy and their groups, nested by parent; items map
// to node slots that name book and group. Drops from the list land here.

#include "addressbook/address_drop.h"

#include <QTreeWidget>

#include <array>
#include <memory>

class CAdrFrame;

inline constexpr int kMaxTreeSlots = 1550;  // 50 books of up to 30 groups
inline constexpr int kMaxTreeDepth = 35;

class CAdrTree : public QTreeWidget, public AddressDropTree {
public:
    explicit CAdrTree(CAdrFrame& frame);
    ~CAdrTree() override;
    void Rebuild();
    void Select(QString book, const QString& group, bool select);
    // Book and group of the selected item; both empty when none.
    void GetSelection(QString& book, QString& group) const;
    QTreeWidgetItem* ItemOf(const QString& book, const QString& group) const;
    void DeleteSelected();
    bool CanDelete() const;

    int ItemAt(QPoint point) const override;
    bool IsTopLevelItem(int item) const override;
    void SetDropHighlight(int item) override;
    int DropAddresses(const QString& text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int TakeSlot(const QString& book, const QString& group, QTreeWidgetItem* item);
    void InsertGroups(int bookIndex, QTreeWidgetItem* parent, const QString& parentGroup, int depth);
    int SlotOf(const QTreeWidgetItem* item) const;

    CAdrFrame& frame_;
    std::array<QString, kMaxTreeSlots> books_;
    std::array<QString, kMaxTreeSlots> groups_;
    std::array<QTreeWidgetItem*, kMaxTreeSlots> items_{};
    bool rebuilding_ = false;
    int highlight_ = -1;
    std::unique_ptr<QObject> dropTarget_;
};
