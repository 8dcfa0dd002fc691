#pragma once
// The mail window's splitter: one row or one column of panes, each with an ideal size. The panes
// are laid out in order, each taking its ideal size while room is left, the last one taking the
// rest. So a pane whose ideal size is kFillSplitter takes all the room from there on, and a pane
// whose ideal size is 0 (or below its minimum) is collapsed to nothing. Dragging a bar makes the
// sizes it leaves the new ideal sizes; a resize lays the panes out again from the ideal sizes.

#include <QSplitter>

#include <vector>

class CWeberSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    // The ideal size that makes a pane fill its splitter: larger than any window is tall or wide.
    static constexpr int kFillSplitter = 2000;

    // Horizontal: one row of columns; vertical: one column of rows.
    explicit CWeberSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Adds a pane after the others. A pane whose ideal size is under minimum gets no room.
    void AddPane(QWidget* pane, int idealSize, int minimum = 0);
    int PaneCount() const { return int(m_ideal.size()); }
    // -1 for a pane that does not exist.
    int IdealSize(int pane) const;
    void SetIdealSize(int pane, int size);
    // The room the pane has now; 0 when collapsed or not laid out yet.
    int CurrentSize(int pane) const;

    // The ideal sizes by row and column. A vertical splitter's panes are its rows, a horizontal
    // one's its columns; the single row (or column) of the other direction has the splitter's own
    // height (or width).
    int GetRow0IdealSize() const { return IdealInDirection(Qt::Vertical, 0); }
    int GetColumn0IdealSize() const { return IdealInDirection(Qt::Horizontal, 0); }
    int GetColumn1IdealSize() const { return IdealInDirection(Qt::Horizontal, 1); }
    int GetColumn2IdealSize() const { return IdealInDirection(Qt::Horizontal, 2); }

    // Kept by the frame that owns the splitter: the panes are its own, not the user's to rearrange.
    void SetLayoutFixed() { m_layoutFixed = 1; }
    int LayoutFixed() const { return m_layoutFixed; }

    // Gives each pane its size from the ideal sizes.
    void RecalcLayout();
    // The sizes the ideal sizes give in room pixels (the bars already taken off).
    static std::vector<int> LayOutPanes(const std::vector<int>& ideal, const std::vector<int>& minimum, int room);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int IdealInDirection(Qt::Orientation direction, int index) const;
    // The room the panes share: the splitter's extent less the bars between shown panes.
    int Room() const;
    void KeepDraggedSizes();

    std::vector<int> m_ideal;
    std::vector<int> m_minimum;
    int m_layoutFixed = 0;
};
