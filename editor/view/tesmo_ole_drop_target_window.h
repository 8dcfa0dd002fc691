#pragma once
// The editing window's text drop target: plain (Unicode) text dragged inside one editing window,
// between editing windows and from other programs. A drag inside one document moves the text;
// every other drop copies it, so a program that offered its text for moving keeps it.
//
// A selection drag of an editing window records its source for as long as it runs
// (ScopedTextDrag), so that a drop can tell this program's own windows from other programs.

#include "editor/view/tesmo_ev_window.h"

#include <QObject>
#include <QPointer>

class QMimeData;
class QString;

class CTesmoOleDropTarget : public QObject {
    Q_OBJECT
public:
    // A child of the window that takes the drag events of its viewport.
    explicit CTesmoOleDropTarget(CTesmoEV& window);

    // Each answers the drop action to offer, or IgnoreAction for data without plain text.
    Qt::DropAction OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point);
    Qt::DropAction OnDragOver(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point);
    Qt::DropAction OnDragScroll(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point);
    void OnDragLeave();
    // The action the drop took (IgnoreAction: refused): MoveAction only for a move inside one
    // document, which this target completes itself.
    Qt::DropAction OnDrop(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The drop's effect as the keys choose it, and as it will be for this source.
    Qt::DropAction EffectFor(Qt::KeyboardModifiers modifiers) const;

    CTesmoEV& m_window;
    // The viewport whose events come here. Kept apart from the window: while the window is being
    // destroyed its viewport still sends events, and the window is no longer a scroll area to ask.
    QPointer<QWidget> m_viewport;
};

// The source of a selection drag, recorded while the drag runs; the drop target records how it
// dealt with the text so that the source knows what is left to do.
class ScopedTextDrag {
public:
    explicit ScopedTextDrag(CTesmoEV& source);
    ~ScopedTextDrag();
    ScopedTextDrag(const ScopedTextDrag&) = delete;
    ScopedTextDrag& operator=(const ScopedTextDrag&) = delete;

    // The editing window whose drag runs now; null for a drag of another program or none.
    static CTesmoEV* CurrentSource();
    // What the source does after a drag whose drop took this action: Moved (remove the selection
    // yourself) only when the text went to another program that moved it; Copied (leave the text as
    // it is now) for copies and for moves the drop target completed; Cancelled for a refused drop
    // and a drop onto the selection itself.
    EditorInputNeighbours::DragResult Result(Qt::DropAction performed) const;

    // The drop target's report: the move was completed, or the drop fell on the dragged selection.
    enum class Outcome { None, MovedByTarget, OntoSelection };
    static void Report(Outcome outcome);

private:
    QPointer<CTesmoEV> m_previous;
    Outcome m_previousOutcome;
};

// The editing window's selection drag: the text offered for copying or moving, the source
// recorded while it runs. For the keys and mouse' StartTextDrag.
EditorInputNeighbours::DragResult RunEditorTextDrag(CTesmoEV& source, const QString& text);
