#include "app/find_box_wiring.h"

#include "app/menu_bar.h"
#include "app/tesmo_app.h"
#include "editor/compose/edit_frame_window.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "rules/search/find_replace_maneger_a.h"
#include "shell/main_frame.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QComboBox* MainFrameFindBox(const CTesmoApp& app)
{
    return app.mainFrame ? app.mainFrame->findChild<QComboBox*>(QString::number(CMainFrame::ID_FIND_COMBO)) : nullptr;
}

}  // namespace

FrameFindBoxes::FrameFindBoxes(CTesmoApp& app) : app_(app)
{
    // The box passes the keys on to its field without events: both are watched.
    if (QComboBox* box = MainFrameFindBox(app_)) {
        box->installEventFilter(this);
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    }
}

QString FrameFindBoxes::FindBoxText()
{
    if (EnEditFrame != 0) {
        if (auto* frame = qobject_cast<CEditFrame*>(QApplication::activeWindow()); frame && frame->FindBox())
            return frame->FindBox()->currentText();
    }
    return app_.mainFrame ? app_.mainFrame->FindBoxText() : FindBoxes::FindBoxText();
}

void FrameFindBoxes::RefillFindCombo()
{
    const QStringList& history = TheFindReplaceManegerA().searchHistory;
    if (app_.mainFrame)
        app_.mainFrame->RefillFindCombo(history);
    if (EnEditFrame == 0)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<CEditFrame*>(window);
        if (!frame || !frame->FindBox())
            continue;
        QComboBox* box = frame->FindBox();
        box->clear();
        box->addItems(history);
        if (box->count() > 0)
            box->setCurrentIndex(0);
    }
}

bool FrameFindBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::ShortcutOverride) {
        // Enter and Escape are the box's own, whatever else the window binds to them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            event->accept();
        return false;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The active view searches, as the tool bar's find button would.
        if (MenuBar* bar = TheMenuBar(app_); bar && !bar->Dispatch(kFindNextPlainCommand))
            platform::RefusalBeep();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Back into the text the box searches: the window's own widget is only its splitter.
        if (QWidget* text = app_.mainFrame ? app_.mainFrame->GetActiveEditEngine() : nullptr)
            text->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
