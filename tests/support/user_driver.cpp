#include "support/user_driver.h"

#include "app/child_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/busy_state.h"
#include "transport/com_info.h"
#include "transport/worker_threads.h"
#include "platform/messages.h"
#include "shell/main_frame.h"
#include "shell/tesmo_status_bar.h"
#include "views/list/reg_list.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "views/message/view_document.h"
#include "views/tree/folder_tree.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// How often the armed answer looks for its box.
constexpr int kModalPollMs = 10;
constexpr int kUnexpectedPollMs = 200;

// A button's or menu item's text as the user reads it: without its mnemonic's ampersand.
QString Plain(QString text)
{
    static const QRegularExpression japaneseMnemonic(u"\\(&.\\)"_s);
    text.remove(japaneseMnemonic);
    text.remove(u'&');
    return text.trimmed();
}

// A tree label stands for name when it is name, or name followed by its count in brackets.
bool LabelNames(const QString& label, const QString& name)
{
    if (label == name)
        return true;
    if (!label.startsWith(name))
        return false;
    const QString rest = label.mid(name.size()).trimmed();
    return rest.startsWith(u'(') && rest.endsWith(u')');
}

void CollectLabels(const QAbstractItemModel* model, const QModelIndex& parent, int depth, QStringList* labels,
                   QList<QModelIndex>* indexes)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        labels->append(QString(depth * 2, u' ') + index.data(Qt::DisplayRole).toString());
        if (indexes)
            indexes->append(index);
        CollectLabels(model, index, depth + 1, labels, indexes);
    }
}

// The window a box or dialog shows in: the application's active modal window, or failing that
// the topmost visible dialog.
QWidget* OpenModal()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QDialog*>(window))
            return window;
    }
    return nullptr;
}

QString ModalText(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return box->text();
    return modal->windowTitle();
}

// The program goes idle once, as it does between anything a user does and the next click: the tool
// bars take their buttons' states then. Bounded, in case something keeps the loop busy.
void LetProgramGoIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

// Offscreen, a window is active only when told so; a user's click or key goes to the window in
// front, which is the main window unless a box or dialog is up.
void ActivateMainWindow(QWidget* frame)
{
    if (frame && !QApplication::activeModalWidget() && QApplication::activeWindow() != frame) {
        QApplication::setActiveWindow(frame);
        QApplication::processEvents();
    }
}

}  // namespace

struct UserDriver::ArmedModal {
    QString buttonText;
    std::function<void(QWidget*)> fill;
    // A file dialog's answer: the name typed into its file name box, then Enter.
    bool fileDialog = false;
    QString fileName;
    QTimer poll;  // the menu's own watch
    bool answered = false;
    QString failure;
    // The click comes from the dialog's own event loop, so that a box it opens is answered too.
    bool clickLater = false;
};

UserDriver::UserDriver()
{
    QObject::connect(&unexpectedPoll_, &QTimer::timeout, [this] { CloseUnexpectedModal(); });
    unexpectedPoll_.start(kUnexpectedPollMs);
}

UserDriver::~UserDriver() = default;

CMainFrame* UserDriver::Frame() const
{
    return TheMainFrame();
}

CChildFrame* UserDriver::MailWindow() const
{
    CMainFrame* frame = Frame();
    if (!frame || !frame->MdiArea())
        return nullptr;
    for (QMdiSubWindow* child : frame->MdiArea()->subWindowList()) {
        if (auto* mail = qobject_cast<CChildFrame*>(child))
            return mail;
    }
    return nullptr;
}

bool UserDriver::RunCommand(int id)
{
    CMainFrame* frame = Frame();
    if (!frame) {
        ADD_FAILURE() << "no main window to choose command " << id << " in";
        return false;
    }
    QAction* action = frame->findChild<QAction*>(u"command-"_s + QString::number(id));
    if (!action) {
        ADD_FAILURE() << "the main window has no menu item for command " << id;
        return false;
    }
    // The user opens the item's menu first, which asks for the items' states.
    for (QObject* owner : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner))
            emit menu->aboutToShow();
    }
    QApplication::processEvents();
    if (!action->isEnabled() || !action->isVisible()) {
        ADD_FAILURE() << "the menu item \"" << Plain(action->text()).toStdString() << "\" (command " << id << ") is "
                      << (action->isVisible() ? "disabled" : "hidden");
        return false;
    }
    action->trigger();
    QApplication::processEvents();
    return true;
}

QAction* UserDriver::FindToolAction(const QString& text) const
{
    CMainFrame* frame = Frame();
    if (!frame)
        return nullptr;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (Plain(action->text()) == text)
                return action;
        }
    }
    return nullptr;
}

QStringList UserDriver::ToolButtonTexts() const
{
    QStringList texts;
    CMainFrame* frame = Frame();
    if (!frame)
        return texts;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (!Plain(action->text()).isEmpty())
                texts << Plain(action->text());
        }
    }
    return texts;
}

bool UserDriver::ClickToolButton(const QString& text)
{
    LetProgramGoIdle();
    QAction* action = FindToolAction(text);
    if (!action) {
        ADD_FAILURE() << "the tool bar has no button \"" << text.toStdString()
                      << "\"; it has: " << ToolButtonTexts().join(u", "_s).toStdString();
        return false;
    }
    auto* bar = qobject_cast<QToolBar*>(action->parent());
    QWidget* button = bar ? bar->widgetForAction(action) : nullptr;
    if (!action->isEnabled() || !button || !button->isVisible()) {
        ADD_FAILURE() << "the tool-bar button \"" << text.toStdString() << "\" is "
                      << (action->isEnabled() ? "not shown" : "disabled");
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    return true;
}

bool UserDriver::TypeText(const QString& text)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused) {
        ADD_FAILURE() << "nothing has the keyboard focus to type \"" << text.toStdString() << "\" into";
        return false;
    }
    // One key press per character; Japanese has no key of its own, so it comes as the text of
    // an unnamed key, as an input method hands it over.
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Click, target ? target : focused, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    return true;
}

bool UserDriver::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ActivateMainWindow(Frame());
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        focused = QApplication::activeWindow();
    if (!focused) {
        ADD_FAILURE() << "no window has the keyboard focus for key " << key;
        return false;
    }
    QTest::keyClick(focused, key, modifiers);
    return true;
}

QStringList UserDriver::FolderLabels() const
{
    QStringList labels;
    CChildFrame* mail = MailWindow();
    if (mail && mail->Tree() && mail->Tree()->model())
        CollectLabels(mail->Tree()->model(), QModelIndex(), 0, &labels, nullptr);
    return labels;
}

QString UserDriver::FolderCountLabel(const QString& name) const
{
    const QModelIndex index = FindFolderItem(name);
    CFolderTree* tree = MailWindow() ? MailWindow()->Tree() : nullptr;
    if (!index.isValid() || tree == nullptr)
        return {};
    tree->scrollTo(index);
    (void)tree->viewport()->grab();
    const HTREEITEM item = tree->TreeModel()->ItemOf(index);
    return item ? item->countLabel : QString();
}

int UserDriver::FolderCountLabelPixels(const QString& name, const QColor& colour) const
{
    return FolderPixels(name, colour, true);
}

int UserDriver::FolderNamePixels(const QString& name, const QColor& colour) const
{
    return FolderPixels(name, colour, false);
}

int UserDriver::FolderImage(const QString& name) const
{
    const QModelIndex index = FindFolderItem(name);
    return index.isValid() ? index.data(FolderTreeModel::ImageIndexRole).toInt() : -1;
}

int UserDriver::FolderPixels(const QString& name, const QColor& colour, bool countLabel) const
{
    const QModelIndex index = FindFolderItem(name);
    CFolderTree* tree = MailWindow() ? MailWindow()->Tree() : nullptr;
    if (!index.isValid() || tree == nullptr)
        return 0;
    tree->scrollTo(index);
    const QImage shown = tree->viewport()->grab().toImage();
    const HTREEITEM item = tree->TreeModel()->ItemOf(index);
    const QRect nameRect = tree->ItemNameRect(item);
    const QRect area = countLabel ? CFolderTree::CountLabelRect(nameRect, tree->visualRect(index)) : nameRect;
    const qreal scale = shown.devicePixelRatio();
    int pixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor at = shown.pixelColor(int(x * scale), int(y * scale));
            if (std::abs(at.red() - colour.red()) + std::abs(at.green() - colour.green())
                    + std::abs(at.blue() - colour.blue())
                < 24)
                ++pixels;
        }
    }
    return pixels;
}

bool UserDriver::FolderNameIsBold(const QString& name) const
{
    const QModelIndex index = FindFolderItem(name);
    CFolderTree* tree = MailWindow() ? MailWindow()->Tree() : nullptr;
    if (!index.isValid() || tree == nullptr)
        return false;
    (void)tree->viewport()->grab();
    const HTREEITEM item = tree->TreeModel()->ItemOf(index);
    return item != nullptr && item->bold;
}

QModelIndex UserDriver::FindFolderItem(const QString& name) const
{
    CChildFrame* mail = MailWindow();
    CFolderTree* tree = mail ? mail->Tree() : nullptr;
    if (!tree || !tree->model()) {
        ADD_FAILURE() << "no folder tree to find \"" << name.toStdString() << "\" in";
        return {};
    }
    // "account/folder" names the folder under that item; a bare name takes the first one shown.
    const QStringList path = name.split(u'/');
    QStringList labels;
    QList<QModelIndex> indexes;
    CollectLabels(tree->model(), QModelIndex(), 0, &labels, &indexes);
    for (const QModelIndex& index : indexes) {
        bool matches = true;
        QModelIndex level = index;
        for (qsizetype n = path.size() - 1; n >= 0 && matches; --n) {
            matches = level.isValid() && LabelNames(level.data(Qt::DisplayRole).toString(), path.at(n));
            level = level.parent();
        }
        if (matches)
            return index;
    }
    ADD_FAILURE() << "the tree shows no folder \"" << name.toStdString() << "\"; it shows:\n"
                  << labels.join(u'\n').toStdString();
    return {};
}

bool UserDriver::ExpandFolder(const QString& name)
{
    const QModelIndex index = FindFolderItem(name);
    if (!index.isValid())
        return false;
    ActivateMainWindow(Frame());
    MailWindow()->Tree()->expand(index);
    QApplication::processEvents();
    return true;
}

QModelIndex UserDriver::ShowFolderItem(const QString& name)
{
    const QModelIndex index = FindFolderItem(name);
    if (!index.isValid())
        return {};
    CFolderTree* tree = MailWindow()->Tree();
    // The user opens the items above it first.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        tree->expand(above);
    ActivateMainWindow(Frame());
    tree->scrollTo(index);
    QApplication::processEvents();
    return index;
}

bool UserDriver::OpenFolder(const QString& name)
{
    const QModelIndex index = ShowFolderItem(name);
    if (!index.isValid())
        return false;
    CFolderTree* tree = MailWindow()->Tree();
    const QRect cell = tree->visualRect(index);
    if (!cell.isValid()) {
        ADD_FAILURE() << "the folder \"" << name.toStdString() << "\" is not shown in the tree";
        return false;
    }
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    return true;
}

bool UserDriver::DropOnFolder(const QString& name, const QMimeData& data, Qt::DropAction action,
                              Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = ShowFolderItem(name);
    if (!index.isValid())
        return false;
    CFolderTree* tree = MailWindow()->Tree();
    const QPoint at = tree->visualRect(index).center();
    QWidget* viewport = tree->viewport();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, modifiers);
    drop.setDropAction(action);
    QApplication::sendEvent(viewport, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

bool UserDriver::DragFolder(const QString& from, const QString& to, Qt::KeyboardModifiers modifiers)
{
    CFolderTree* tree = MailWindow()->Tree();
    for (const QString& name : {from, to}) {
        const QModelIndex index = FindFolderItem(name);
        if (!index.isValid())
            return false;
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            tree->expand(above);
    }
    ActivateMainWindow(Frame());
    QApplication::processEvents();
    // Opening a folder may fill its level again: the items are looked up once all are open.
    const QModelIndex source = FindFolderItem(from);
    const QModelIndex target = FindFolderItem(to);
    if (!source.isValid() || !target.isValid())
        return false;
    QWidget* viewport = tree->viewport();
    const QPoint start = tree->visualRect(source).center();
    const QPoint end = tree->visualRect(target).center();
    if (!viewport->rect().contains(start) || !viewport->rect().contains(end)) {
        ADD_FAILURE() << "the folders \"" << from.toStdString() << "\" and \"" << to.toStdString()
                      << "\" are not both shown in the tree";
        return false;
    }
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    const auto moveTo = [&](const QPoint& point, Qt::KeyboardModifiers keys) {
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(viewport, &move);
        QApplication::processEvents();
    };
    moveTo(start + QPoint(0, QApplication::startDragDistance() + 2), Qt::NoModifier);
    moveTo(end, modifiers);
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, end);
    QApplication::processEvents();
    return true;
}

QStringList UserDriver::ListRows() const
{
    QStringList rows;
    CChildFrame* mail = MailWindow();
    const CRegList* list = mail ? mail->List() : nullptr;
    if (!list)
        return rows;
    for (int row = 0; row < list->GetRowCount(); ++row) {
        QString subject, sender, date, size, treeLines;
        list->GetCellTexts(list->RowToItem(row), &subject, &sender, &date, &size, &treeLines, row);
        rows << QStringList{subject, sender, date, size}.join(u'\t');
    }
    return rows;
}

QStringList UserDriver::ListSubjects() const
{
    QStringList subjects;
    for (const QString& row : ListRows())
        subjects << row.section(u'\t', 0, 0);
    return subjects;
}

QStringList UserDriver::ListHeaderTitles() const
{
    QStringList titles;
    CChildFrame* mail = MailWindow();
    const CRegList* list = mail ? mail->List() : nullptr;
    if (!list || !list->model())
        return titles;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        titles << list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

bool UserDriver::ClickListHeader(const QString& title, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    CChildFrame* mail = MailWindow();
    CRegList* list = mail ? mail->List() : nullptr;
    const QStringList titles = ListHeaderTitles();
    int column = -1;
    for (int n = 0; n < titles.size() && column < 0; ++n) {
        QString shown = titles[n];
        if (shown.endsWith(u" △"_s) || shown.endsWith(u" ▽"_s))
            shown.chop(2);
        if (shown.trimmed() == title)
            column = n;
    }
    if (!list || column < 0 || list->header()->isSectionHidden(column)) {
        ADD_FAILURE() << "the list's header shows no column \"" << title.toStdString()
                      << "\"; it shows: " << titles.join(u" | "_s).toStdString();
        return false;
    }
    QHeaderView* header = list->header();
    ActivateMainWindow(Frame());
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), button, modifiers, at);
    if (button == Qt::RightButton) {
        // The press and release alone make no menu: the window system follows them with this.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at), modifiers);
        QApplication::sendEvent(header->viewport(), &menu);
    }
    QApplication::processEvents();
    return true;
}

bool UserDriver::DragListRow(const QString& from, const QString& to, bool keepHeld)
{
    CChildFrame* mail = MailWindow();
    CRegList* list = mail ? mail->List() : nullptr;
    const QStringList subjects = ListSubjects();
    const auto rowOf = [&](const QString& subject) {
        qsizetype row = subjects.indexOf(subject);
        for (qsizetype n = 0; n < subjects.size() && row < 0; ++n) {
            if (subjects.at(n).contains(subject))
                row = n;
        }
        return int(row);
    };
    const int fromRow = rowOf(from);
    const int toRow = rowOf(to);
    if (!list || fromRow < 0 || toRow < 0) {
        ADD_FAILURE() << "the list shows no rows \"" << from.toStdString() << "\" and \"" << to.toStdString()
                      << "\"; it shows:\n"
                      << ListRows().join(u'\n').toStdString();
        return false;
    }
    ActivateMainWindow(Frame());
    QWidget* viewport = list->viewport();
    const auto pointOf = [&](int row) {
        const QModelIndex index = list->model()->index(row, CRegList::kSubjectColumn);
        list->scrollTo(index);
        QApplication::processEvents();
        return list->visualRect(index).center();
    };
    const QPoint start = pointOf(fromRow);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QApplication::processEvents();
    const auto moveTo = [&](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QApplication::processEvents();
    };
    moveTo(start + QPoint(QApplication::startDragDistance() + 10, 0));
    const QPoint end = pointOf(toRow);
    moveTo(end);
    if (!keepHeld)
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    QApplication::processEvents();
    return true;
}

bool UserDriver::SelectRow(const QString& subject)
{
    CChildFrame* mail = MailWindow();
    CRegList* list = mail ? mail->List() : nullptr;
    if (!list || !list->model()) {
        ADD_FAILURE() << "no message list to pick \"" << subject.toStdString() << "\" in";
        return false;
    }
    const QStringList subjects = ListSubjects();
    qsizetype row = subjects.indexOf(subject);
    if (row < 0) {
        for (qsizetype n = 0; n < subjects.size() && row < 0; ++n) {
            if (subjects.at(n).contains(subject))
                row = n;
        }
    }
    if (row < 0) {
        ADD_FAILURE() << "the list shows no row \"" << subject.toStdString() << "\"; it shows:\n"
                      << ListRows().join(u'\n').toStdString();
        return false;
    }
    // A reader picks a row by its subject: a click on the thread column opens or closes a thread.
    const QModelIndex index = list->model()->index(int(row), CRegList::kSubjectColumn);
    ActivateMainWindow(Frame());
    list->scrollTo(index);
    QApplication::processEvents();
    const QRect cell = list->visualRect(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    return true;
}

namespace {

// The rows whose cells lie in the list's viewport now: [first, last).
std::pair<int, int> ShownRowRange(const CRegList& list)
{
    const QModelIndex top = list.indexAt(QPoint(1, 1));
    if (!top.isValid())
        return {0, 0};
    const QModelIndex bottom = list.indexAt(QPoint(1, list.viewport()->height() - 1));
    return {top.row(), bottom.isValid() ? bottom.row() + 1 : list.GetRowCount()};
}

}  // namespace

QStringList UserDriver::ShownSubjects() const
{
    QStringList subjects;
    CChildFrame* mail = MailWindow();
    const CRegList* list = mail ? mail->List() : nullptr;
    if (!list)
        return subjects;
    const auto [first, last] = ShownRowRange(*list);
    for (int row = first; row < last; ++row) {
        QString subject, sender, date, size, treeLines;
        list->GetCellTexts(list->RowToItem(row), &subject, &sender, &date, &size, &treeLines, row);
        subjects << subject;
    }
    return subjects;
}

bool UserDriver::ClickShownRow(const QString& subject)
{
    CChildFrame* mail = MailWindow();
    CRegList* list = mail ? mail->List() : nullptr;
    const qsizetype shown = ShownSubjects().indexOf(subject);
    if (!list || shown < 0) {
        ADD_FAILURE() << "the list shows no row \"" << subject.toStdString() << "\" on screen; it shows:\n"
                      << ShownSubjects().join(u'\n').toStdString();
        return false;
    }
    const QModelIndex index = list->model()->index(ShownRowRange(*list).first + int(shown), 0);
    ActivateMainWindow(Frame());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    QApplication::processEvents();
    return true;
}

QStringList UserDriver::UnreadSubjects() const
{
    QStringList unread;
    CChildFrame* mail = MailWindow();
    const CRegList* list = mail ? mail->List() : nullptr;
    if (!list)
        return unread;
    const QStringList subjects = ListSubjects();
    for (int row = 0; row < subjects.size(); ++row) {
        if (!list->IsRowRead(row))
            unread << subjects.at(row);
    }
    return unread;
}

QString UserDriver::SelectedSubject() const
{
    CChildFrame* mail = MailWindow();
    const CRegList* list = mail ? mail->List() : nullptr;
    if (!list || !list->currentIndex().isValid())
        return QString();
    return ListSubjects().value(list->currentIndex().row());
}

QString UserDriver::ViewText() const
{
    CChildFrame* mail = MailWindow();
    CTesmoView* view = mail ? mail->View() : nullptr;
    QString text;
    if (view)
        view->Document().GetWholeText(text);
    return text;
}

QStringList UserDriver::AttachmentLabels() const
{
    QStringList labels;
    CChildFrame* mail = MailWindow();
    const AttachmentPane* pane = mail ? mail->Attachments() : nullptr;
    if (!pane || !pane->model())
        return labels;
    for (int row = 0; row < pane->model()->rowCount(); ++row)
        labels << pane->model()->index(row, 0).data(Qt::DisplayRole).toString();
    return labels;
}

QStringList UserDriver::StatusPanes() const
{
    QStringList panes;
    CMainFrame* frame = Frame();
    auto* bar = frame ? dynamic_cast<CTesmoStatusBar*>(frame->statusBar()) : nullptr;
    if (!bar)
        return panes;
    for (int n = 0; n < bar->PaneCount(); ++n)
        panes << bar->GetPaneText(n);
    return panes;
}

QStringList UserDriver::OtherWindowTitles() const
{
    QStringList titles;
    CMainFrame* frame = Frame();
    if (!frame || !frame->MdiArea())
        return titles;
    for (QMdiSubWindow* child : frame->MdiArea()->subWindowList()) {
        if (!qobject_cast<CChildFrame*>(child))
            titles << child->windowTitle();
    }
    return titles;
}

QStringList UserDriver::OtherWindowTexts() const
{
    QStringList texts;
    CMainFrame* frame = Frame();
    if (!frame || !frame->MdiArea())
        return texts;
    for (QMdiSubWindow* child : frame->MdiArea()->subWindowList()) {
        if (qobject_cast<CChildFrame*>(child))
            continue;
        QString text;
        if (const auto* view = child->findChild<CTesmoEV*>())
            view->Document().GetWholeText(text);
        texts << text;
    }
    return texts;
}

void UserDriver::AnswerNextModal(const QString& buttonText, std::function<void(QWidget*)> fill)
{
    auto armed = std::make_unique<ArmedModal>();
    armed->buttonText = buttonText;
    armed->fill = std::move(fill);
    armedModals_.push_back(std::move(armed));
    if (modalPoll_.isActive())
        return;
    QObject::disconnect(&modalPoll_, nullptr, nullptr, nullptr);
    QObject::connect(&modalPoll_, &QTimer::timeout, [this] { AnswerOpenModal(); });
    modalPoll_.start(kModalPollMs);
}

void UserDriver::AnswerNextFileDialog(const QString& fileName)
{
    AnswerNextModal(QString());
    armedModals_.back()->fileDialog = true;
    armedModals_.back()->fileName = fileName;
}

bool UserDriver::AnswerFileDialog(QWidget* modal, ArmedModal* armed)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // The box the user types a name into: the only line edit the dialog offers for it.
    QLineEdit* name = dialog ? dialog->findChild<QLineEdit*>(u"fileNameEdit"_s) : nullptr;
    if (!name || !name->isVisible() || !name->isEnabled()) {
        armed->failure = u"\""_s + ModalText(modal) + u"\" is no file dialog with a file name box"_s;
        modal->close();
        return false;
    }
    QApplication::setActiveWindow(dialog);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
    QApplication::processEvents();
    TypeText(armed->fileName);
    answered_ << ModalText(modal);
    armed->answered = true;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : name, Qt::Key_Return);
    return true;
}

void UserDriver::AnswerNextModalOpeningBox(const QString& buttonText, std::function<void(QWidget*)> fill)
{
    AnswerNextModal(buttonText, std::move(fill));
    armedModals_.back()->clickLater = true;
}

void UserDriver::AnswerOpenModal()
{
    QWidget* modal = OpenModal();
    if (!modal || !modal->isVisible() || modal == lastAnswered_)
        return;
    ArmedModal* armed = nullptr;
    for (const std::unique_ptr<ArmedModal>& next : armedModals_) {
        if (!next->answered && next->failure.isEmpty()) {
            armed = next.get();
            break;
        }
    }
    if (!armed) {
        modalPoll_.stop();
        return;
    }
    lastAnswered_ = modal;
    QApplication::processEvents();
    if (armed->fileDialog) {
        AnswerFileDialog(modal, armed);
        return;
    }
    if (armed->fill)
        armed->fill(modal);
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && Plain(button->text()) == armed->buttonText) {
            answered_ << ModalText(modal);
            armed->answered = true;
            if (armed->clickLater) {
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
            return;
        }
    }
    QStringList buttons;
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
        buttons << Plain(button->text());
    armed->failure = u"\""_s + ModalText(modal) + u"\" has no enabled button \""_s + armed->buttonText
                     + u"\" (it has: "_s + buttons.join(u", "_s) + u')';
    // Left as the user would who cannot go on: closing it ends its event loop.
    modal->close();
}

void UserDriver::CloseUnexpectedModal()
{
    QWidget* modal = OpenModal();
    const bool armed = std::any_of(
        armedModals_.begin(), armedModals_.end(),
        [](const std::unique_ptr<ArmedModal>& next) { return !next->answered && next->failure.isEmpty(); });
    if (!modal || !modal->isVisible() || modal == lastAnswered_ || armed) {
        unexpected_ = nullptr;
        return;
    }
    if (modal != unexpected_) {
        unexpected_ = modal;
        unexpectedSince_.start();
        return;
    }
    if (unexpectedSince_.elapsed() < kModalLimitMs)
        return;
    ADD_FAILURE() << "a box no step expected stayed open: \"" << ModalText(modal).toStdString() << '"';
    unexpected_ = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

bool UserDriver::ModalAnswered(const QString& what, int limitMs)
{
    if (armedModals_.empty()) {
        ADD_FAILURE() << "no answer was armed for " << what.toStdString();
        return false;
    }
    ArmedModal* armed = armedModals_.front().get();
    QElapsedTimer clock;
    clock.start();
    while (!armed->answered && armed->failure.isEmpty() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    const bool answered = armed->answered;
    QString failure = armed->failure;
    armedModals_.pop_front();
    if (armedModals_.empty())
        modalPoll_.stop();
    if (answered)
        return true;
    if (failure.isEmpty())
        failure = u"no box or dialog came up"_s;
    ADD_FAILURE() << "waited for " << what.toStdString() << ": " << failure.toStdString();
    return false;
}

void UserDriver::ChooseInNextMenu(const QString& itemText)
{
    armedMenu_ = std::make_unique<ArmedModal>();
    armedMenu_->buttonText = itemText;
    ArmedModal* armed = armedMenu_.get();
    QObject::connect(&armed->poll, &QTimer::timeout, [armed] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        armed->poll.stop();
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            items << Plain(action->text());
            if (Plain(action->text()) == armed->buttonText && action->isEnabled()) {
                armed->answered = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        armed->failure
            = u"the menu has no enabled item \""_s + armed->buttonText + u"\" (it has: "_s + items.join(u", "_s) + u')';
        menu->close();
    });
    armed->poll.start(kModalPollMs);
}

bool UserDriver::MenuChosen(const QString& what, int limitMs)
{
    if (!armedMenu_) {
        ADD_FAILURE() << "no menu choice was armed for " << what.toStdString();
        return false;
    }
    ArmedModal* armed = armedMenu_.get();
    const bool chosen
        = WaitFor([armed] { return armed->answered || !armed->failure.isEmpty(); }, u"the menu of "_s + what, limitMs);
    const QString failure = armed->failure;
    const bool answered = armed->answered;
    armedMenu_.reset();
    if (chosen && !answered)
        ADD_FAILURE() << "waited for " << what.toStdString() << ": " << failure.toStdString();
    return chosen && answered;
}

QStringList UserDriver::AnsweredModalTexts() const
{
    return answered_;
}

bool UserDriver::WaitFor(const std::function<bool()>& done, const QString& what, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= limitMs) {
            ADD_FAILURE() << "waited " << limitMs << " ms for " << what.toStdString() << " in vain";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool UserDriver::WaitUntilIdle(const QString& what, int limitMs)
{
    // Idle as the frame's close sees it too: a job body may run before or after the communicating
    // word is set (a post waiting for the server's answer), and the close refuses while it does.
    if (!WaitFor(
            [] {
                return !IsSessionBusy() && IsBusy(0) == 0 && ReceiveJobFlag == 0 && CommunicatingFlag == 0
                       && RunningJobBodies == 0;
            },
            what, limitMs))
        return false;
    // What the finished job posted to the frame is handled before the step goes on.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

void UserDriver::Screenshot(const QString& name) const
{
    CMainFrame* frame = Frame();
    if (!frame) {
        ADD_FAILURE() << "no main window to picture as " << name.toStdString();
        return;
    }
    const QString folder = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(folder + u'/' + name + u".png"_s)) << name.toStdString();
}
