#include "editor/compose/ed_tb_ctrl_window.h"

#include <QAction>
#include <QLayout>

CEdTBCtrl::CEdTBCtrl(int id, int command, const QString& caption, const QIcon& normal, const QIcon& marked,
                     QWidget* parent)
    : QToolBar(parent), command_(command), normal_(normal), markedIcon_(marked.isNull() ? normal : marked)
{
    setObjectName(QString::number(id));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(12, 12));
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setContentsMargins(0, 0, 0, 0);
    // One button that fills the place of the classic one: no margins of a bar around it.
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    // The classic buttons it replaces are in the tab order; the flat one is reached by its key.
    setFocusPolicy(Qt::NoFocus);
    button_ = addAction(normal_, caption);
    button_->setObjectName(QString::number(command));
    connect(button_, &QAction::triggered, this, [this] { emit CommandChosen(command_); });
}

void CEdTBCtrl::SetMarked(bool marked)
{
    if (marked == marked_)
        return;
    marked_ = marked;
    button_->setIcon(marked ? markedIcon_ : normal_);
}

void CEdTBCtrl::SetCaption(const QString& caption)
{
    button_->setText(caption);
}
