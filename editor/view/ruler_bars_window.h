#pragma once
// The two thin bars beside a message view's editing window: CLineBar at its left numbers or ticks
// the display rows and marks the caret row (a press or a drag on it selects whole rows), CRulerBar
// above it ticks the columns, marks the caret column and shows the wrap column and the automatic
// reformat column as marks the mouse drags. Both paint from the editing window's own scroll
// position, caret and metrics, so a repaint at any moment shows the editor as it is.
//
// Settings read: FigureRuler, DisplayLineBar, RulerFontFlag, the Line... and Ruler... colours,
// LineFigureColor, RulerFigureColor, RulerClmBorderColor, RulerAutoWrapBorderColor, DoAutoWrapping;
// written: AutoWrappingColCount (dragging its mark).

#include "platform/window_timers.h"
#include "views/message/view_document.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>

class CTesmoEV;
class CTesmoView;

// Lengths of the bars in tenths of a millimetre.
inline constexpr int kLineBarLongTickTenths = 35;
inline constexpr int kLineBarMediumTickTenths = 25;
inline constexpr int kLineBarShortTickTenths = 15;
inline constexpr int kRulerHeightTenths = 39;
inline constexpr int kRulerLongTickTenths = 34;
inline constexpr int kRulerMediumTickTenths = 24;
inline constexpr int kRulerShortTickTenths = 14;
// The numbers of both bars: font setting 4 at 7 points.
inline constexpr int kBarFigureFontFace = 4;
inline constexpr int kBarFigurePoints = 7;
// The line bar's drag timer: the editor scrolls while the pointer is outside.
inline constexpr int kLineBarDragTimer = 2;
inline constexpr int kLineBarDragMs = 50;
// The columns each ruler mark may be dragged to.
inline constexpr int kWrapMarkLowest = 10;
inline constexpr int kWrapMarkHighest = 250;
inline constexpr int kAutoWrapMarkLowest = 6;
inline constexpr int kAutoWrapMarkHighest = 246;
// The drag line of a ruler mark (0x00BBGGRR).
inline constexpr int kRulerDragLineColorref = 0x000080;

// Tenths of a millimetre in pixels at dpi.
int TenthsToPixels(int tenths, int pixelsPerInch);
// The label of display row k on the line bar: every row shows k + 1 in the number look; in the
// tick look the rows at multiples of 5 show k, the first one 1; empty for an unlabelled row.
QString LineBarLabel(bool numberLook, int row);
// The label of column c on the ruler: multiples of 10, the first one 1; empty otherwise.
QString RulerLabel(int column);

class CLineBar : public QWidget {
    Q_OBJECT
public:
    CLineBar(CTesmoView& view, QWidget* parent);
    ~CLineBar() override;

    // Widths, tick lengths, row height, margins and colours read again.
    void Measure();
    // The caret-row marker moves to the display row (the number look hands over to
    // SetCurrentRowNumbers; both mark the same place).
    void SetCurrentRowTicks(int row);
    void SetCurrentRowNumbers(int row);
    // The editor scrolled by whole rows, or by pixels in one smooth-scroll step.
    void ScrollRows(int rows);
    void ScrollPixels(int pixels, int smoothOffset);
    int CurrentRow() const { return m_currentRow; }
    bool Dragging() const { return m_dragging != 0; }
    int RowHeight() const { return m_rowHeight; }
    int TopMargin() const { return m_topMargin; }
    platform::WindowTimers& Timers() { return m_timers; }
    void OnTimer(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CTesmoEV* Editor() const;
    void DrawNumbers(QPainter& painter, int topRow, int rows);
    void DrawTicks(QPainter& painter, int topRow, int rows);
    void DrawMarker(QPainter& painter, int topRow);
    // The marker's rectangle for row r with the editor's top row.
    QRect MarkerRect(int row) const;
    // The display row under a y of the bar.
    int RowAt(int y) const;
    void SelectRowAt(int y);

    QPointer<CTesmoView> m_view;
    int m_width = 0;
    int m_topOffset = 0;
    int m_longTick = 0;
    int m_mediumTick = 0;
    int m_shortTick = 0;
    int m_rowHeight = 1;
    int m_currentRow = 0;
    int m_dragging = 0;
    // The pointer as last seen: the drag timer selects the row under it.
    QPoint m_lastPointer;
    int m_topMargin = 0;
    QColor m_background;
    QColor m_marker;
    QColor m_figure;
    platform::WindowTimers m_timers;
};

class CRulerBar : public QWidget {
    Q_OBJECT
public:
    CRulerBar(CTesmoView& view, QWidget* parent);
    ~CRulerBar() override;

    // Sizes, colours and margins read again.
    void Measure();
    // The caret box moves to the column.
    void SetCaretColumn(int column);
    // The whole ruler painted again (after horizontal scrolling).
    void RepaintWithBackground();
    int CaretColumn() const { return m_caretColumn; }
    int ColumnWidth() const { return m_columnWidth; }
    // Where column 0 of the text starts on the ruler, and the x of a column there.
    int TextOriginX() const;
    int ColumnX(int column) const;
    // The column under an x of the ruler.
    int ColumnAt(int x) const;
    // Which mark is dragged (1 wrap column, 0 automatic reformat), and the drag.
    int DraggedMark() const { return m_draggedMark; }
    bool Dragging() const { return m_dragging != 0; }
    // The automatic-reformat mark is shown on this ruler.
    bool ShowsAutoWrapMark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CTesmoEV* Editor() const;
    int WrapColumn() const;
    bool HitsMark(QPoint point, int column) const;
    QRect CaretBoxRect(int column) const;
    // The allowed columns of the dragged mark.
    int LowestColumn() const;
    int HighestColumn() const;

    QPointer<CTesmoView> m_view;
    int m_leftOffset = 0;
    int m_height = 0;
    int m_longTick = 0;
    int m_mediumTick = 0;
    int m_shortTick = 0;
    int m_columnWidth = 1;
    int m_caretBoxTopAdjust = 0;
    int m_caretColumn = 0;
    int m_dragging = 0;
    QPoint m_lastDragPoint;
    int m_leftMargin = 0;
    int m_draggedMark = 1;
    // The column the drag line stands at; -1 when none is drawn.
    int m_dragLineColumn = -1;
    QColor m_background;
    QColor m_caretBox;
    QColor m_wrapMark;
    QColor m_autoWrapMark;
    QColor m_figure;
};

// The view's side of the bars: the message view drives them through ViewRuler.
std::unique_ptr<ViewRuler> CreateColumnRulerFor(ViewDocument& document, QWidget* parent);
std::unique_ptr<ViewRuler> CreateLineRulerFor(ViewDocument& document, QWidget* parent);
