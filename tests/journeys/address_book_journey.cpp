// A user keeps addresses in the address-book window, opened with the main window's アドレス帳
// command: a new book, three entries typed with Ctrl+N, Ctrl+S; the files hold them as another
// program reads them, a composition completes the new name, and the book is selected again when
// the window opens next. A deleted book whose close is answered いいえ keeps its file; while the
// window holds changes, the main window's close asks for them first.
#include "journey.h"

#include "addressbook/address_index.h"
#include "addressbook/adr_frame_window.h"
#include "addressbook/adr_list_widgets.h"
#include "addressbook/adr_maneger.h"
#include "addressbook/adr_tree_widgets.h"
#include "foundation/data_folder.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

class AddressBookJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    CAdrFrame* OpenWindow()
    {
        EXPECT_TRUE(user.RunCommand(kAddressBookCommand));
        CAdrFrame* frame = nullptr;
        EXPECT_TRUE(user.WaitFor([&] { return (frame = CAdrFrame::EditingWindow()) && frame->isVisible(); },
                                 u"the address-book window to open"_s));
        if (frame) {
            QApplication::setActiveWindow(frame);
            frame->activateWindow();
            QApplication::processEvents();
        }
        return frame;
    }

    // A key pressed in the window: an accelerator of its menus runs its command as the shortcut
    // does (the offscreen platform gives no window the focus for the shortcut map), any other key
    // goes to the focused pane.
    static bool PressInWindow(CAdrFrame* frame, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QKeySequence pressed(QKeyCombination(modifiers, key));
        for (QAction* action : frame->findChildren<QAction*>()) {
            if (action->shortcut() == pressed) {
                action->trigger();
                QApplication::processEvents();
                return true;
            }
        }
        QWidget* focused = frame->focusWidget() ? frame->focusWidget() : frame->Tree();
        QTest::keyClick(focused, key, modifiers);
        QApplication::processEvents();
        return true;
    }

    // A command chosen in the window's menu bar, as a click on its item does.
    static void TriggerMenuCommand(CAdrFrame* frame, int id)
    {
        for (QAction* action : frame->menuBar()->findChildren<QAction*>()) {
            if (action->data().toInt() == id) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << id;
    }

    void NewBook(CAdrFrame* frame, const QString& name)
    {
        user.AnswerNextModal(u"OK"_s, [name](QWidget* dialog) {
            if (auto* edit = dialog->findChild<QLineEdit*>(u"499"_s))
                edit->setText(name);
        });
        QTimer::singleShot(0, frame, [frame] { frame->RunCommand(kAdrNewBookCommand); });
        ASSERT_TRUE(user.ModalAnswered(u"新規アドレス帳"_s));
    }

    static QString SelectedBook(CAdrFrame* frame)
    {
        QString book, group;
        frame->Tree()->GetSelection(book, group);
        return book;
    }

    // The book's file as another program reads it: UTF-16LE lines, three to an entry.
    static QStringList BookReadByPython(const QString& path)
    {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s,
                                    u"import sys\n"
                                    u"t = open(sys.argv[1], 'rb').read().decode('utf-16-le')\n"
                                    u"lines = t.split('\\r\\n')\n"
                                    u"if lines and lines[-1] == '': lines.pop()\n"
                                    u"assert len(lines) % 3 == 0, len(lines)\n"
                                    u"for i in range(0, len(lines), 3): print(lines[i] + '|' + lines[i + 1])\n"_s,
                                    path});
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            return {u"(reader failed: "_s + QString::fromUtf8(python.readAllStandardError()) + u')'};
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(AddressBookJourney, EntriesTypedByKeyboardAreSavedCompletedAndSelectedAgain)
{
    StartProgram();
    CAdrFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    NewBook(frame, u"取引先"_s);
    EXPECT_EQ(SelectedBook(frame), u"取引先"_s);

    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        dialog->findChild<QPlainTextEdit*>(u"496"_s)->setPlainText(u"山田 太郎\nYamada Hanako\n\"Sato, Ichiro\""_s);
        dialog->findChild<QPlainTextEdit*>(u"497"_s)->setPlainText(
            u"taro.yamada@example.jp\nhanako@example.com\nichiro.sato@example.co.jp"_s);
        dialog->findChild<QPlainTextEdit*>(u"memo0"_s)->setPlainText(u"課長\nOsaka\n経理"_s);
    });
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_N, Qt::ControlModifier));
    ASSERT_TRUE(user.ModalAnswered(u"新規アドレス"_s));
    EXPECT_TRUE(frame->IsModified());

    // A new group 営業部, and the first two entries added to it through グループへ追加.
    user.AnswerNextModal(u"OK"_s,
                         [](QWidget* dialog) { dialog->findChild<QLineEdit*>(u"name"_s)->setText(u"営業部"_s); });
    QTimer::singleShot(0, frame, [frame] { TriggerMenuCommand(frame, kAdrNewGroupCommand); });
    ASSERT_TRUE(user.ModalAnswered(u"新規グループ"_s));
    frame->Tree()->Select(u"取引先"_s, {}, true);
    QApplication::processEvents();
    frame->ListView()->SelectEntries({0, 1});
    std::vector<int> chosen = frame->ListView()->SelectedAddressEntries();
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
    QMenu* groupMenu = nullptr;
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
        if (menu->title() == u"グループへ追加"_s)
            groupMenu = menu;
    ASSERT_NE(groupMenu, nullptr);
    emit groupMenu->aboutToShow();
    QAction* sales = nullptr;
    for (QAction* action : groupMenu->actions())
        if (action->text() == u"営業部"_s)
            sales = action;
    ASSERT_NE(sales, nullptr);
    user.AnswerNextModal(u"OK"_s);
    QTimer::singleShot(0, sales, &QAction::trigger);
    ASSERT_TRUE(user.ModalAnswered(u"アドレス追加"_s));

    ASSERT_TRUE(PressInWindow(frame, Qt::Key_S, Qt::ControlModifier));
    EXPECT_FALSE(frame->IsModified());
    // Members carry their groups after two TABs; the group is an entry of its own.
    const QStringList entries = BookReadByPython(DataFolders.addressFolder + u"取引先.adr"_s);
    EXPECT_EQ(entries, (QStringList{u"山田 太郎\t\t営業部|taro.yamada@example.jp"_s,
                                    u"Yamada Hanako\t\t営業部|hanako@example.com"_s,
                                    u"\"Sato, Ichiro\"|ichiro.sato@example.co.jp"_s, u"営業部|\t"_s}));
    frame->Tree()->Select(u"取引先"_s, u"営業部"_s, true);

    // The save rebuilt the index the compositions complete from.
    const std::shared_ptr<const AddressIndex> index = TheAdrManeger().CurrentIndex();
    ASSERT_NE(index, nullptr);
    bool exact = false;
    EXPECT_FALSE(index->Complete(u"yam"_s, true, false, &exact).isEmpty());
    EXPECT_TRUE(index->Complete(u"hana"_s, false, false, &exact).startsWith(u"hanako@example.com"_s));

    // Ctrl+O saves and closes; the window opens on the same book again.
    const QPointer<CAdrFrame> closing = frame;
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return closing.isNull() || !closing->isVisible(); }, u"the window to close"_s));
    QApplication::processEvents();
    frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    QString book, group;
    frame->Tree()->GetSelection(book, group);
    EXPECT_EQ(book, u"取引先"_s);
    EXPECT_EQ(group, u"営業部"_s);
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_O, Qt::ControlModifier));
    CloseProgram();
}

TEST_F(AddressBookJourney, ABookRenamedTwiceAndSavedEachTimeLeavesOnlyTheLastFile)
{
    StartProgram();
    CAdrFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    NewBook(frame, u"A"_s);
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(QFile::exists(DataFolders.addressFolder + u"A.adr"_s));
    for (const QString& name : {u"B"_s, u"C"_s}) {
        user.AnswerNextModal(u"OK"_s, [name](QWidget* dialog) {
            if (auto* edit = dialog->findChild<QLineEdit*>(u"499"_s))
                edit->setText(name);
        });
        QTimer::singleShot(0, frame, [frame] { TriggerMenuCommand(frame, kAdrRenameCommand); });
        ASSERT_TRUE(user.ModalAnswered(u"名前の変更"_s));
        EXPECT_EQ(SelectedBook(frame), name);
        ASSERT_TRUE(PressInWindow(frame, Qt::Key_S, Qt::ControlModifier));
    }
    // The program's own 常用アドレス stays beside it; neither earlier name is left.
    const QStringList files = QDir(DataFolders.addressFolder).entryList({u"*.adr"_s}, QDir::Files);
    EXPECT_TRUE(files.contains(u"C.adr"_s)) << files.join(u',').toStdString();
    EXPECT_FALSE(files.contains(u"A.adr"_s) || files.contains(u"B.adr"_s)) << files.join(u',').toStdString();
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_O, Qt::ControlModifier));
    CloseProgram();
}

TEST_F(AddressBookJourney, ADeletedBookWhoseCloseIsAnsweredNoKeepsItsFile)
{
    StartProgram();
    CAdrFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    NewBook(frame, u"Temp"_s);
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(QFile::exists(DataFolders.addressFolder + u"Temp.adr"_s));

    // The book's item has the focus; Delete takes the book out of the window only.
    QApplication::setActiveWindow(frame);
    frame->Tree()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame->Tree()->hasFocus());
    ASSERT_TRUE(PressInWindow(frame, Qt::Key_Delete));
    EXPECT_NE(SelectedBook(frame), u"Temp"_s);
    EXPECT_TRUE(frame->IsModified());

    // The main window's close asks the address book first; cancelled there, both stay open.
    user.AnswerNextModal(u"キャンセル"_s);
    user.Frame()->close();
    ASSERT_TRUE(user.ModalAnswered(u"the main window's close asking to save the address book"_s));
    EXPECT_TRUE(user.Frame()->isVisible());
    EXPECT_TRUE(frame->isVisible());

    const QPointer<CAdrFrame> closing = frame;
    user.AnswerNextModal(u"いいえ"_s);
    frame->close();
    ASSERT_TRUE(user.ModalAnswered(u"保存の問い"_s));
    EXPECT_TRUE(closing.isNull() || !closing->isVisible());
    EXPECT_TRUE(QFile::exists(DataFolders.addressFolder + u"Temp.adr"_s));
    CloseProgram();
}

}  // namespace
