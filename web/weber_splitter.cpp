#include "web/weber_splitter.h"

#include <QList>
#include <QResizeEvent>

#include <algorithm>

CWeberSplitterWnd::CWeberSplitterWnd(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    // A collapsed pane is simply 0 wide; the bar stays, so the user can drag the pane back.
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] { KeepDraggedSizes(); });
}

void CWeberSplitterWnd::AddPane(QWidget* pane, int idealSize, int minimum)
{
    // The ideal sizes decide, not the panes' own size hints: a pane may be given any size.
    if (orientation() == Qt::Horizontal)
        pane->setMinimumWidth(1);
    else
        pane->setMinimumHeight(1);
    addWidget(pane);
    m_ideal.push_back(std::max(0, idealSize));
    m_minimum.push_back(std::max(0, minimum));
}

int CWeberSplitterWnd::IdealSize(int pane) const
{
    return pane >= 0 && pane < PaneCount() ? m_ideal[size_t(pane)] : -1;
}

void CWeberSplitterWnd::SetIdealSize(int pane, int size)
{
    if (pane >= 0 && pane < PaneCount())
        m_ideal[size_t(pane)] = std::max(0, size);
}

int CWeberSplitterWnd::CurrentSize(int pane) const
{
    const QList<int> current = sizes();
    return pane >= 0 && pane < current.size() ? current[pane] : 0;
}

int CWeberSplitterWnd::IdealInDirection(Qt::Orientation direction, int index) const
{
    if (orientation() == direction)
        return IdealSize(index);
    if (index != 0)
        return -1;
    return direction == Qt::Horizontal ? width() : height();
}

std::vector<int> CWeberSplitterWnd::LayOutPanes(const std::vector<int>& ideal, const std::vector<int>& minimum,
                                                int room)
{
    std::vector<int> result(ideal.size(), 0);
    int left = std::max(0, room);
    for (size_t i = 0; i < ideal.size(); ++i) {
        if (i + 1 == ideal.size()) {
            result[i] = left;
            break;
        }
        const int wanted = i < minimum.size() && ideal[i] < minimum[i] ? 0 : ideal[i];
        result[i] = std::clamp(wanted, 0, left);
        left -= result[i];
    }
    return result;
}

int CWeberSplitterWnd::Room() const
{
    int shown = 0;
    for (int i = 0; i < count(); ++i)
        shown += widget(i)->isHidden() ? 0 : 1;
    const int extent = orientation() == Qt::Horizontal ? contentsRect().width() : contentsRect().height();
    return extent - std::max(0, shown - 1) * handleWidth();
}

void CWeberSplitterWnd::RecalcLayout()
{
    if (count() != PaneCount())
        return;
    const std::vector<int> laidOut = LayOutPanes(m_ideal, m_minimum, Room());
    setSizes(QList<int>(laidOut.begin(), laidOut.end()));
}

void CWeberSplitterWnd::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    RecalcLayout();
}

void CWeberSplitterWnd::KeepDraggedSizes()
{
    // The last pane takes what is left, so its ideal size stays as it was.
    const QList<int> current = sizes();
    for (int i = 0; i + 1 < PaneCount() && i < current.size(); ++i)
        m_ideal[size_t(i)] = current[i];
}
