#pragma once
// CCustomDP (dialog 366 "カスタマイズ"): a tree of setting items on the left ("設定項目(&L):", 1316)
// and the chosen item's page in the frame 1317. A page is created the first time its item is
// chosen, and asked before it is left whether it may be (another item, OK); a page that refuses
// keeps its item chosen. Ctrl+Tab and Ctrl+Shift+Tab walk the items in a circle.
//
// The items keep their places in the program's table of 17, so the item remembered between
// openings means the same page; items whose page the caller does not give are not listed.

#include "foundation/customize_page_widgets.h"

#include <QDialog>

#include <array>

class QFrame;
class QTreeWidget;
class QTreeWidgetItem;
class QStackedLayout;

inline constexpr int kCustomizeItemCount = 17;
// The places of the items whose pages exist, in the table.
inline constexpr int kCustomizeUserToolItem = 6;
inline constexpr int kCustomizeKeywordItem = 10;
inline constexpr int kCustomizeOtherItem = 16;

// The items' names in the string table (": エディタ" serves the three editor items).
inline constexpr int CustomizeKeyboardStringId = 59815;
inline constexpr int CustomizeEditorChildStringId = 59816;
inline constexpr int CustomizeToolbarStringId = 59817;
inline constexpr int CustomizeMenuStringId = 59818;
inline constexpr int CustomizeUserToolStringId = 59819;
inline constexpr int CustomizeExtMenuStringId = 59820;
inline constexpr int CustomizeFontStringId = 59821;
inline constexpr int CustomizeColorStringId = 59822;
inline constexpr int CustomizeKeywordStringId = 59823;
inline constexpr int CustomizeRulerStringId = 59824;
inline constexpr int CustomizeCursorStringId = 59825;
inline constexpr int CustomizeScrollStringId = 59826;
inline constexpr int CustomizeBarsStringId = 59827;
inline constexpr int CustomizeFileStringId = 59828;
inline constexpr int CustomizeOtherStringId = 59830;

struct CustomizeItem {
    int nameStringId;
    bool isChild;  // shown under the item before it
    int dialogId;
    int helpId;  // the help topic is this + 0x10000
};
// The 17 items in tree order.
const std::array<CustomizeItem, kCustomizeItemCount>& CustomizeItems();

class CCustomDP : public QDialog {
public:
    static constexpr int TemplateId = 366;
    static constexpr int TreeId = 1316;
    static constexpr int FrameId = 1317;
    static constexpr int HelpButtonId = 9;
    static constexpr int HelpTopicBase = 0x10000;

    explicit CCustomDP(QWidget* parent = nullptr);
    // Gives the pages back to their owner.
    ~CCustomDP() override;

    // The item pages, owned by the caller; null leaves an item out.
    std::array<CustomizePage*, kCustomizeItemCount> m_pages{};
    // In: the item chosen first; out: the item current at the end.
    int lastItem = 0;

    // IDOK or IDCANCEL.
    int DoModal();

    // The steps, public for tests that drive the dialog without running it modally.
    void OnInitDialog();
    // The tree chose item index: the shown page is asked first.
    void OnSelChanged(int index);
    // Ctrl+Tab: the next listed item (the previous one with back).
    void OnNextItem(bool back);
    int CurrentItem() const { return current_; }
    void accept() override;

private:
    void FillTree();
    void SelectTreeItem(int index);

    std::array<QTreeWidgetItem*, kCustomizeItemCount> treeItems_{};
    std::array<bool, kCustomizeItemCount> created_{};
    int current_ = -1;
    QTreeWidget* tree_ = nullptr;
    QFrame* frame_ = nullptr;
    QStackedLayout* stack_ = nullptr;
};
