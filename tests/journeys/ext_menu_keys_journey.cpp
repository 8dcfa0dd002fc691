// A key the user assigned to an extended menu: pressed in the mail window with an access key
// right after it, the item runs and no pop-up comes; pressed in a composition and left alone, the
// menu pops up at the caret once its delay is over, and its access key runs the other item.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "extensions/ext_menu_manager.h"
#include "foundation/frame_settings.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/mailer_settings.h"
#include "foundation/second_data_file.h"
#include "shell/key_table.h"
#include "support/fake_clock.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

constexpr quint16 kOpenFirstExtMenu = CMainFrame::ID_EXT_MENU_KEY_FIRST;

class ExtMenuKeysJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }
    void TearDown() override
    {
        Journey::TearDown();
        TheAccTblManeger().ResetToDefaults();
    }

    // Menu 1 "書く": a new message (N), a separator, the line ruler (L); half a second to choose.
    void WriteMenu()
    {
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        const ScopedSetting<std::array<ExtMenuRecord, kMaxExtMenus>> menus(TheExtMenuManager().menus);
        InstallExtMenuDataFileSections();
        for (ExtMenuRecord& record : TheExtMenuManager().menus)
            record = ExtMenuRecord();
        ExtMenuRecord& first = TheExtMenuManager().menus[0];
        first.title = u"書く"_s;
        first.delay = 500;
        first.count = 3;
        first.commands = {kFileNewCommand, kExtMenuSeparator, kLineRulerCommand};
        first.accessKeys = {'N', 0, 'L'};
        const QString secondFile = QFileInfo(ProgramPathWithExtension(programPath, u"daa"_s)).fileName();
        ASSERT_TRUE(DataFileA.SaveDataFileA(folder + u'/' + secondFile, false));
    }

    // The next pop-up menu: its rows noted and pictured, then the key pressed in it.
    void AnswerNextMenu(Qt::Key key)
    {
        auto* poll = new QTimer(user.Frame());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, key] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            popupAt = menu->pos();
            for (const QAction* action : menu->actions())
                popupRows << (action->isSeparator() ? u"-"_s : action->text());
            const QString pictures = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
            QDir().mkpath(pictures);
            popupShot = menu->grab().save(pictures + u"/ext_menu_popup_by_key.png"_s);
            QTest::keyClick(menu, key);
            // A key that chose nothing must not leave the run waiting on the menu.
            if (menu->isVisible())
                menu->close();
        });
        poll->start(5);
    }

    QStringList popupRows;
    QPoint popupAt;
    bool popupShot = false;
};

TEST_F(ExtMenuKeysJourney, AnAccessKeyInTimeRunsTheItemElseTheMenuPopsUp)
{
    ASSERT_NO_FATAL_FAILURE(WriteMenu());
    StartProgram();
    // Ctrl+K opens menu 1, as the key page would assign it.
    ASSERT_EQ(TheAccTblManeger().AddKeyAssignment(int(CAccTblManeger::kMenuCommandKey), 'K', CAccTblManeger::kCtrlHeld,
                                                  kOpenFirstExtMenu, {}),
              1);
    FakeClock clock(QDateTime::currentDateTime());

    // In the mail window: Ctrl+K, then N within the delay: a new message, no pop-up.
    ASSERT_TRUE(user.PressKey(Qt::Key_K, Qt::ControlModifier));
    EXPECT_EQ(user.Frame()->KeySequence().pending, 1);
    ASSERT_TRUE(user.PressKey(Qt::Key_N));
    ASSERT_TRUE(user.WaitFor([] { return TheAppCommandNeighbours().ActiveComposition() != nullptr; },
                             u"the new message from the menu's access key"_s));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(user.Frame()->KeySequence().pending, 0);

    // In the composition: Ctrl+K and a key of no item, which is swallowed; the delay runs out and
    // the menu pops up; L there turns the line ruler on.
    const int ruler = DisplayLineBar;
    ASSERT_TRUE(user.PressKey(Qt::Key_K, Qt::ControlModifier));
    ASSERT_TRUE(user.PressKey(Qt::Key_Z));
    EXPECT_EQ(user.Frame()->KeySequence().pending, 1);
    AnswerNextMenu(Qt::Key_L);
    clock.Advance(500);
    user.Frame()->FireDueTimers();
    ASSERT_TRUE(user.WaitFor([&] { return DisplayLineBar != ruler; }, u"the line ruler from the pop-up"_s));
    EXPECT_EQ(popupRows, (QStringList{popupRows.value(0), u"-"_s, popupRows.value(2)}));
    EXPECT_TRUE(popupRows.value(0).endsWith(u"(&N)"_s)) << popupRows.value(0).toStdString();
    EXPECT_TRUE(popupRows.value(2).endsWith(u"(&L)"_s)) << popupRows.value(2).toStdString();
    EXPECT_TRUE(popupShot);
    // The swallowed Z never reached the text.
    QString text;
    TheAppCommandNeighbours().ActiveComposition()->GetWholeText(text);
    EXPECT_FALSE(text.contains(u'z', Qt::CaseInsensitive)) << text.toStdString();
}

}  // namespace
