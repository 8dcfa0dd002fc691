#pragma once
// The main frame's bars by kind: the edit bar that carries the find box, the mail window's bar,
// and the spare bar kind the frame keeps; the find box and its edit field.

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

// The edit bar: the composition's buttons and the find box.
class CToolStyleBar : public QToolBar {
public:
    using QToolBar::QToolBar;
    // Commands its buttons keep enabled whatever the command's own update says: グローバル,
    // 新規メッセージ, ファイルを開く and ヘルプの表示.
    static constexpr std::array<int, 4> kAlwaysEnabled = {32784, 57600, 57601, 57669};
    static bool KeepsEnabled(int command) { return std::ranges::find(kAlwaysEnabled, command) != kAlwaysEnabled.end(); }
};

// The mail window's bar.
class CWebToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;
    // The bar moved: dragged to another row, or pushed along by a bar that joined its row.
    std::function<void()> onMoved;

protected:
    void moveEvent(QMoveEvent* event) override
    {
        QToolBar::moveEvent(event);
        if (onMoved)
            onMoved();
    }
};

// A plain bar of the frame's own kind.
class CTesmoToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;
    // The command ranges (first, last) its buttons keep enabled.
    static constexpr std::array<std::pair<int, int>, 3> kAlwaysEnabled
        = {{{32911, 32916}, {32926, 32950}, {32954, 32957}}};
    static bool KeepsEnabled(int command)
    {
        return std::ranges::any_of(
            kAlwaysEnabled, [command](const auto& range) { return command >= range.first && command <= range.second; });
    }
};

// Whether the bar's kind keeps the command's button enabled.
inline bool BarKeepsCommandEnabled(const QToolBar* bar, int command)
{
    if (dynamic_cast<const CToolStyleBar*>(bar))
        return CToolStyleBar::KeepsEnabled(command);
    if (dynamic_cast<const CTesmoToolBar*>(bar))
        return CTesmoToolBar::KeepsEnabled(command);
    return false;
}

// The find box's edit field.
class CCbxEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};

// The find box on the edit bar: an editable list of the find history.
class CFindComboBox : public QComboBox {
public:
    explicit CFindComboBox(QWidget* parent) : QComboBox(parent) { setLineEdit(new CCbxEdit(this)); }
};
