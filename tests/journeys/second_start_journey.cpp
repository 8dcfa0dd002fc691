// A second start while the program runs: the user clicks a mailto: link while the program sits
// minimised. The link's start hands its request to the running program and ends at once; the
// running window comes to the front with a composition addressed and titled as the link asks. The
// first start was itself given a link and opened that composition as it came up.
#include "journey.h"

#include "support/child_process.h"

#include <QImage>

namespace {

// Long enough for the hand-over to be done well before the first run closes itself.
constexpr int kCloseAfterSeconds = 20;
constexpr int kUpWaitMs = 60000;
// The second start waits for the running program's answer at most kHandOverTimeoutMs (15 s).
constexpr int kSecondStartWaitMs = 30000;
constexpr int kCloseWaitMs = 120000;

class SecondStart : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The account is not used: nothing is sent or received.
        WriteMailAccount();
        // One program a user: the demo folder lets its own starts run side by side, a user's
        // profile does not.
        WriteProfile(u"Settings"_s, u"MultiInstance"_s, u"0"_s);
        program = QFileInfo(QStringLiteral(KORVI_PROGRAM)).absoluteFilePath();
        environment.set("QT_QPA_PLATFORM", u"offscreen"_s);
        environment.set("KORVI_CLOSE_AFTER_SECONDS", QString::number(kCloseAfterSeconds));
        environment.set("KORVI_DUMP_AT_CLOSE", home.path() + u"/dump"_s);
        options.outputFile = home.path() + u"/program.log"_s;
        options.errorFile = options.outputFile;
    }

    QStringList Arguments(const QString& link) const { return {u"/F"_s, base + u"/%DIDAVIREDUZIV%"_s, link}; }

    // The running program listens for later starts on a socket named after the program file, in
    // the user's run-time folder.
    QString InstanceSocket() const
    {
        return home.path() + u"/run/"_s + QFileInfo(program).completeBaseName() + u"51"_s;
    }

    QString Log() const
    {
        QFile log(options.outputFile);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // The lines of windows.txt the first run left at its close.
    QStringList WindowsAtClose() const
    {
        QFile windows(home.path() + u"/dump/windows.txt"_s);
        if (!windows.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(windows.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString program;
    peers::ChildOptions options;
};

TEST_F(SecondStart, AMailtoLinkHandsItsCompositionToTheRunningWindowWhichComesToTheFront)
{
    WriteProfile(u"Mailer"_s, u"StartWithMinimized"_s, u"1"_s);
    QString error;
    peers::ChildProcess first;
    ASSERT_TRUE(
        first.Start(program, Arguments(u"mailto:hanako@example.jp?subject=%E6%97%A5%E7%A8%8B"_s), options, &error))
        << error.toStdString();
    ASSERT_TRUE(user.WaitFor([&] { return QFileInfo::exists(InstanceSocket()) || !first.Running(); },
                             u"the first start to listen for later starts"_s, kUpWaitMs));
    ASSERT_TRUE(first.Running()) << "the first start ended\n" << Log().toStdString();

    peers::ChildProcess second;
    ASSERT_TRUE(
        second.Start(program, Arguments(u"mailto:taro@example.jp?subject=%E4%BC%9A%E8%AD%B0"_s), options, &error))
        << error.toStdString();
    ASSERT_TRUE(second.WaitForExit(kSecondStartWaitMs)) << "the second start did not end\n" << Log().toStdString();
    EXPECT_EQ(second.ExitCode(), 0) << Log().toStdString();

    ASSERT_TRUE(first.WaitForExit(kCloseWaitMs)) << "the first start did not close\n" << Log().toStdString();
    EXPECT_EQ(first.ExitCode(), 0) << Log().toStdString();
    // Minimised at its start, the window is back and active, the handed-over composition its
    // active child.
    EXPECT_EQ(WindowsAtClose(),
              (QStringList{u"main window\tshown\tactive"_s, u"composition\thanako@example.jp\t日程\tinactive"_s,
                           u"composition\ttaro@example.jp\t会議\tactive"_s}))
        << Log().toStdString();
    const QImage window(home.path() + u"/dump/main_window.png"_s);
    ASSERT_FALSE(window.isNull());
    const QString folder = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
    QDir().mkpath(folder);
    EXPECT_TRUE(window.save(folder + u"/second_start_handed_over.png"_s));
}

}  // namespace
