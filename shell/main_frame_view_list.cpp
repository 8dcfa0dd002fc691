// The frame's memory of views: the Ctrl+Tab counter, the composition view activated last (for
// "前の文書を表示") and the recent-view list that a destroyed view leaves.

#include "shell/main_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace {

// Counts Ctrl+Tab presses in a row for the frame; it only watches, every key goes on.
class CtrlTabWatch final : public QObject {
public:
    explicit CtrlTabWatch(CMainFrame& frame) : QObject(&frame), frame_(frame)
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key passes the application's filter once for each widget it is offered to: only its
        // delivery to the focus (or, without one, to the active window) counts.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (watched == first) {
            auto* key = static_cast<QKeyEvent*>(event);
            frame_.CountCtrlTab(event->type() == QEvent::KeyPress, key->key(), key->modifiers());
        }
        return false;
    }

private:
    CMainFrame& frame_;
};

}  // namespace

void CMainFrame::WatchCtrlTab()
{
    if (!ctrlTabWatch_)
        ctrlTabWatch_ = new CtrlTabWatch(*this);
}

void CMainFrame::CountCtrlTab(bool press, int key, Qt::KeyboardModifiers modifiers)
{
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (press && tab) {
        if (modifiers & Qt::ControlModifier)
            ++ctrlTabCount_;
        return;
    }
    // Any other key pressed and any key but Tab released (Ctrl among them) ends the run.
    if (press || !tab)
        ctrlTabCount_ = 0;
}

void CMainFrame::RememberPreviousCompositionView(QWidget* view)
{
    previousCompositionView_ = view;
}

bool CMainFrame::OnUpdatePreviousDocument() const
{
    return !previousCompositionView_.isNull();
}

void CMainFrame::OnPreviousDocument()
{
    QWidget* view = previousCompositionView_.data();
    if (!view || !IsComposerView(view))
        return;
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(parent)) {
            if (child->mdiArea())
                child->mdiArea()->setActiveSubWindow(child);
            break;
        }
    }
    view->window()->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
}

int CMainFrame::RemoveFromViewList(QWidget* view)
{
    if (previousCompositionView_ == view)
        previousCompositionView_.clear();
    const auto end = recentViews_.begin() + recentViewCount_;
    const auto found = std::find(recentViews_.begin(), end, view);
    if (found == end)
        return 0;
    std::move(found + 1, end, found);
    --recentViewCount_;
    recentViews_[size_t(recentViewCount_)] = nullptr;
    recentViewIndex_ = recentViewCount_ == 0 ? 0 : std::min(recentViewIndex_, recentViewCount_ - 1);
    return 1;
}
