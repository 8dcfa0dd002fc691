// The user's own links in the Help menu: "favor.txt" in the Template folder gives an item, a
// separator and a second item after the menu's own; choosing the first hands its address to the
// desktop, the PDF's item is there under its command.
#include "journey.h"

#include "support/recording_desktop_starter.h"

#include <QMenu>
#include <QMenuBar>

namespace {

class HelpLinks : public Journey {
protected:
    bool NeedsServers() const override { return false; }
};

TEST_F(HelpLinks, FavorTxtLinksAreInTheHelpMenuAndOpenOnTheDesktop)
{
    const QString manual = home.path() + u"/手順書.pdf"_s;
    ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString&) {
        QFile favor(DataFolders.templateFolder + u"favor.txt"_s);
        ASSERT_TRUE(QDir().mkpath(DataFolders.templateFolder));
        ASSERT_TRUE(favor.open(QIODevice::WriteOnly));
        const QString text = u"\uFEFFサポート\thttps://example.jp/\r\n//\r\n手順書\t"_s + manual + u"\r\n"_s;
        favor.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }));
    RecordingDesktopStarter desktop;
    StartProgram();

    QMenu* help = nullptr;
    for (QAction* top : user.Frame()->menuBar()->actions()) {
        if (top->menu() && top->text() == u"ヘルプ(&H)"_s)
            help = top->menu();
    }
    ASSERT_NE(help, nullptr);
    QStringList items;
    for (QAction* action : help->actions())
        items << (action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(items.mid(items.size() - 4), (QStringList{u"-"_s, u"サポート"_s, u"-"_s, u"手順書"_s}));

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FIRST_HELP_LINK));
    ASSERT_TRUE(user.WaitFor([&] { return !desktop.starts.isEmpty(); }, u"the browser to be started"_s));
    EXPECT_TRUE(desktop.starts.last().arguments.contains(u"https://example.jp/"_s));
    EXPECT_NE(user.Frame()->findChild<QAction*>(u"command-34692"_s), nullptr);
}

}  // namespace
