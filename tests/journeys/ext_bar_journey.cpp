// The extension bar as a user who has set up ten extended menus meets it: while a composition is
// active the bar shows one tab per menu with the menu's title, and a click on the third tab asks
// the frame to open the third menu below it; in the flat form the same with buttons.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "extensions/ext_menu_manager.h"
#include "foundation/second_data_file.h"
#include "platform/messages.h"
#include "shell/ext_bar.h"
#include "shell/frame_messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QStringList kMenuTitles = {u"定型文"_s, u"署名"_s, u"引用"_s, u"変換"_s,  u"Macro"_s,
                                 u"検索"_s,   u"整形"_s, u"日付"_s, u"Tools"_s, u"その他"_s};

// Records the frame's requests to open an extended menu (WM_USER+22) as they are handled.
class MenuRequestWatch : public QObject {
public:
    struct Request {
        int menu;
        QPoint at;
    };
    std::vector<Request> requests;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == platform::FrameMessageEvent::eventType()) {
            const auto* message = static_cast<platform::FrameMessageEvent*>(event);
            if (message->message() == WM_RUN_EXT_MENU_COMMAND) {
                const qintptr packed = message->lParam();
                requests.push_back({int(message->wParam()), QPoint(int(packed >> 16), int(qint16(packed & 0xFFFF)))});
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class ExtBarJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    // The demo data folder, and the second data file with ten titled menus of a few items, as
    // the customize dialog writes them.
    void WriteMenus()
    {
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        const ScopedSetting<std::array<ExtMenuRecord, kMaxExtMenus>> menus(TheExtMenuManager().menus);
        InstallExtMenuDataFileSections();
        for (int m = 0; m < kMaxExtMenus; ++m) {
            ExtMenuRecord& record = TheExtMenuManager().menus[size_t(m)];
            record = ExtMenuRecord();
            if (m >= kMenuTitles.size())
                continue;
            record.title = kMenuTitles[m];
            record.count = 2;
            record.commands[0] = kFileNewCommand;
            record.commands[1] = CMainFrame::ID_RECEIVE_MAIL;
        }
        // Beside the data, as the profile is.
        const QString secondFile = QFileInfo(ProgramPathWithExtension(programPath, u"daa"_s)).fileName();
        ASSERT_TRUE(DataFileA.SaveDataFileA(folder + u'/' + secondFile, false));
        WriteProfile(u"Settings"_s, u"DisplayExtBar"_s, u"1"_s);
        WriteProfile(u"Settings"_s, u"ExtMenuCount"_s, u"10"_s);
    }

    CExtBar* Bar() const { return user.Frame() ? user.Frame()->ExtBar() : nullptr; }

    void OpenComposition()
    {
        ASSERT_TRUE(user.RunCommand(kFileNewCommand));
        ASSERT_TRUE(user.WaitFor([] { return TheAppCommandNeighbours().ActiveComposition() != nullptr; },
                                 u"the new composition"_s));
        ASSERT_TRUE(user.WaitFor([&] { return Bar() && Bar()->isVisible(); }, u"the extension bar to show"_s));
        // The menu a click opens is closed again: the steps only check what the click asked for.
        QObject::connect(&popupCloser, &QTimer::timeout, &popupCloser, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                menu->close();
        });
        popupCloser.start(5);
    }

    MenuRequestWatch watch;
    QTimer popupCloser;
};

TEST_F(ExtBarJourney, TenTitledTabsOrButtonsOpenTheirMenusAtTheClick)
{
    ASSERT_NO_FATAL_FAILURE(WriteMenus());
    WriteProfile(u"Mailer"_s, u"FlatExtMenuBar"_s, u"0"_s);
    StartProgram();
    ASSERT_NE(Bar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenComposition());

    // The tab form: ten tabs with the menus' titles.
    CExtBarCtrl* tabs = Bar()->Control();
    ASSERT_NE(tabs, nullptr);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, kMenuTitles);
    user.Frame()->installEventFilter(&watch);
    QApplication::processEvents();
    // Three quarters along the tab's bottom edge.
    const QRect third = tabs->tabRect(2);
    const QPoint below = tabs->mapToGlobal(QPoint(third.left() + third.width() * 3 / 4, third.bottom()));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, third.center());
    ASSERT_TRUE(user.WaitFor([&] { return !watch.requests.empty(); }, u"the third tab to ask for its menu"_s));
    EXPECT_EQ(watch.requests.front().menu, 2);
    EXPECT_EQ(watch.requests.front().at, below);
    user.Screenshot(u"ext_bar_tabs_in_composition"_s);
    user.Frame()->removeEventFilter(&watch);
    CloseProgram();

    // The flat form, chosen for the next start: ten buttons with the titles.
    WriteProfile(u"Mailer"_s, u"FlatExtMenuBar"_s, u"1"_s);
    watch.requests.clear();
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenComposition());
    ASSERT_TRUE(Bar()->IsFlat());
    QStringList buttons;
    QList<QToolButton*> flat;
    for (QAction* action : Bar()->actions()) {
        if (action->isSeparator())
            continue;
        buttons << action->text();
        flat << qobject_cast<QToolButton*>(Bar()->widgetForAction(action));
    }
    EXPECT_EQ(buttons, kMenuTitles);
    ASSERT_EQ(flat.size(), 10);
    ASSERT_NE(flat[2], nullptr);
    user.Frame()->installEventFilter(&watch);
    QApplication::processEvents();
    // The button's left edge, at its top with the bar at the bottom of the frame.
    const QPoint corner = flat[2]->mapToGlobal(flat[2]->rect().topLeft());
    QTest::mouseClick(flat[2], Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return !watch.requests.empty(); }, u"the third button to ask for its menu"_s));
    EXPECT_EQ(watch.requests.front().menu, 2);
    EXPECT_EQ(watch.requests.front().at, corner);
    user.Screenshot(u"ext_bar_flat_in_composition"_s);
    user.Frame()->removeEventFilter(&watch);
}

}  // namespace
