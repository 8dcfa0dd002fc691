#pragma once
// The pop-up menu of the eight marks, each item with its colour swatch: kind 1 offers the
// set-mark commands, kind 2 the go-to-mark commands (their texts and shortcut keys from the
// accelerator table), kind 0 the bare mark names. Items 0 to 7 are the marks, item 8 the entry
// after them.

#include <QMenu>
#include <QString>

class QPainter;
class QProxyStyle;

class CMarkMenu : public QMenu {
    Q_OBJECT
public:
    enum MenuKind { Names = 0, SetMark = 1, GoToMark = 2 };
    static constexpr int kItemCount = 9;
    static constexpr int kFirstSetMarkCommand = 33749;
    static constexpr int kFirstGoToMarkCommand = 33757;
    static constexpr int kNextMarkCommand = 33765;      // "次のマーク付きメールを表示"
    static constexpr int kPreviousMarkCommand = 33766;  // "前のマーク付きメールを表示"
    static constexpr int kSwatchWidth = 18;
    static constexpr int kExtraWidth = 22;

    explicit CMarkMenu(int kind, QWidget* parent = nullptr);

    int Kind() const { return kind_; }
    // Builds the nine items anew from the mark table.
    void BuildItems();
    // The command of an item of a kind 1 or 2 menu; 0 for kind 0.
    int ItemCommand(int index) const;
    // The item's command text with its shortcut key, every TAB as three spaces; empty for kind 0
    // or an index of 9 or more.
    QString GetItemText(int index) const;
    QSize MeasureItem(int index) const;
    void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const;

private:
    int kind_;
    QProxyStyle* style_;
};

// The program's dialog font (DlgFontNo at DlgFontPoint).
QFont MarkMenuDialogFont();
