#pragma once
// CQueryResultDialog: the query's results, one row each (subject, sender, date, folder, account),
// sortable by a header click; Enter opens a result in the mail window with the search text
// marked, ">>" and "<<" step through the marked strings and on to the next or previous result,
// and a drag onto the folder tree copies (or moves) the results' messages there.

#include "rules/search/query_result_views.h"

#include <QDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

class QMimeData;

class CQueryManeger;

// Posted to the result window when results were dropped on the folder tree.
inline constexpr unsigned kQueryResultDropMessage = 0x0400 + 60;

// The result list: five columns whose texts are cut with "..." to fit, keys that page the mail
// window's message view and step through the results.
class CExtListCtrl : public QTreeWidget {
public:
    static constexpr int MaxCellCharacters = 255;

    explicit CExtListCtrl(QWidget* parent = nullptr);
    int m_drawImage = 1;
    // What a drag of the selected rows carries (null without a selection); the caller owns it.
    QMimeData* SelectedResultsData() const;

    // Set by the result window: what ">>", "<<", close and opening do.
    std::function<void(bool forward)> stepMarked;
    std::function<void()> closeWindow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

// The "<<" button: reached by Tab from the keyboard, it passes the focus on to the mail window's
// view (Tab) or list (Shift+Tab); a click still presses it.
class CPrevBtn : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool pressed_ = false;
};

class CQueryResultDialog : public QDialog, public QueryResultFocus {
public:
    static constexpr int TemplateId = 224;
    static constexpr int PreviousId = 711;
    static constexpr int NextId = 712;
    static constexpr int ListId = 713;
    static constexpr int CloseId = 2;
    static constexpr int ColumnCount = 5;

    CQueryResultDialog(CQueryManeger& engine, QWidget* parent = nullptr);
    ~CQueryResultDialog() override;

    // Fills the list from the engine: caption, rows, the stored sort, the first row selected.
    void Refill();
    // The sort kind of QRSortType applied (0: reverse found order).
    void SortBy(int kind);
    int SortKind() const { return sortKind_; }
    // A header click: that column ascending, descending, then unsorted.
    void OnColumnClick(int column);
    // Opens the focused result; false (with a beep) when it cannot.
    bool OpenResult(int row);
    bool OpenCurrentResult();
    // ">>" and "<<".
    void OnNextMarked(bool forward);
    // Moves or copies the selected results' messages to the folder (the drop's target).
    bool MoveResults(const QString& target, bool move);
    // The drop on the folder tree: remembered, then handled as a posted message.
    void PostDrop(const QString& target, bool move);
    void FocusResultList() override;
    CExtListCtrl* List() const { return list_; }
    // The result index a row shows.
    int ResultOfRow(int row) const;

    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SaveGeometrySettings();
    void Place();

    CQueryManeger& engine_;
    CExtListCtrl* list_;
    CPrevBtn* previous_;
    QPushButton* next_;
    int moveFlag_ = 0;
    QString moveTarget_;
    int initialised_ = 0;
    int sortKind_ = 0;
    bool focusGuard_ = false;
};

// The list's cells: the text cut one character at a time until it and "..." fit the column.
class ExtListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
// The text as a cell of width pixels shows it (at most 255 characters, "..." when cut).
QString FitCellText(const QString& text, const QFontMetrics& metrics, int width);
