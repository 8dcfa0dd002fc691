// The demo as the README starts it (./run.sh --demo --seconds N runs the demo's driver on the
// program): a newcomer who presses nothing sees the demo account's mail, because the account
// receives by itself once the program is up, and the seeded messages are listed when it closes.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "support/child_process.h"

#include <QImage>
#include <QMdiArea>

namespace {

// The periodic receive's first run comes ten seconds after the start.
constexpr int kDemoSeconds = 20;
constexpr int kDemoWaitMs = 180000;

using Demo = Journey;

TEST_F(Demo, TheDemoAccountReceivesByItselfAndShowsItsMail)
{
    const QString dump = home.path() + u"/dump"_s;
    environment.set("QT_QPA_PLATFORM", u"offscreen"_s);
    environment.set("KORVI_CLOSE_AFTER_SECONDS", QString::number(kDemoSeconds));
    environment.set("KORVI_DUMP_AT_CLOSE", dump);
    peers::ChildOptions options;
    options.outputFile = home.path() + u"/demo.log"_s;
    options.errorFile = options.outputFile;
    peers::ChildProcess demo;
    QString error;
    ASSERT_TRUE(demo.Start(QStringLiteral(KORVI_DEMO_PROGRAM),
                           {QFileInfo(QStringLiteral(KORVI_PROGRAM)).absoluteFilePath()}, options, &error))
        << error.toStdString();
    ASSERT_TRUE(demo.WaitForExit(kDemoWaitMs)) << "the demo did not close";
    QFile log(options.outputFile);
    const QString output = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    EXPECT_EQ(demo.ExitCode(), 0) << output.toStdString();

    QFile rows(dump + u"/message_list.txt"_s);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly)) << "the program left no list at its close\n" << output.toStdString();
    const QString listed = QString::fromUtf8(rows.readAll());
    for (const QString& subject : {u"来週の打ち合わせについて"_s, u"Welcome aboard"_s, u"資料を送ります"_s,
                                   u"Nightly build finished: all tests passed"_s, u"Re: 来週の打ち合わせについて"_s})
        EXPECT_TRUE(listed.contains(subject)) << subject.toStdString() << " not in\n" << listed.toStdString();
    EXPECT_EQ(listed.count(u'\n'), 5) << listed.toStdString();
    const QImage window(dump + u"/main_window.png"_s);
    ASSERT_FALSE(window.isNull());
    const QString folder = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
    QDir().mkpath(folder);
    EXPECT_TRUE(window.save(folder + u"/demo_at_close.png"_s));
}

// A new message opened from the menu and closed again leaves the mail window as the user had it:
// maximised over the whole area, not a small window in its corner.
TEST_F(Demo, AClosedCompositionLeavesTheMailWindowMaximised)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    CChildFrame* mail = user.MailWindow();
    ASSERT_NE(mail, nullptr);
    const auto fillsTheArea
        = [&] { return mail->isMaximized() && mail->geometry() == user.Frame()->MdiArea()->viewport()->rect(); };
    ASSERT_TRUE(user.WaitFor(fillsTheArea, u"the mail window to fill the area at the start"_s, 10000));

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([&] { return !user.OtherWindowTitles().isEmpty(); }, u"the composition to open"_s, 10000));
    ASSERT_TRUE(user.RunCommand(CloseCommandId));
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); }, u"the composition to close"_s, 10000));

    EXPECT_TRUE(user.WaitFor(fillsTheArea, u"the mail window to fill the area again"_s, 10000))
        << "maximised " << mail->isMaximized() << ", at " << mail->geometry().x() << "," << mail->geometry().y() << " "
        << mail->width() << "x" << mail->height();
    EXPECT_EQ(user.Frame()->MdiArea()->activeSubWindow(), mail);
    user.Screenshot(u"demo_after_composition"_s);
}

}  // namespace
