#include "transport/communication_error_dialog.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/protocol_logs.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

template <typename Control>
Control* control(QWidget* dialog, int id)
{
    return dialog->findChild<Control*>(QString::number(id));
}

QString longLog(int lines)
{
    QString log;
    for (int i = 1; i <= lines; ++i)
        log += QStringLiteral("+OK line %1\r\n").arg(i);
    return log;
}

// Runs every dialog request for real and closes the dialog once it is up, after looking at it.
class RunAndInspect {
public:
    explicit RunAndInspect(std::function<void(QWidget*)> inspect) : inspect_(std::move(inspect))
    {
        previous_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            ++requests;
            QTimer::singleShot(0, [this] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (!dialog)
                    return;
                QApplication::processEvents();
                inspect_(dialog);
                ++inspected;
                static_cast<QDialog*>(dialog)->accept();
            });
            return request.run ? request.run() : platform::IDCANCEL;
        });
    }
    ~RunAndInspect() { platform::SetModalHook(previous_); }

    int requests = 0;
    int inspected = 0;

private:
    std::function<void(QWidget*)> inspect_;
    platform::ModalHook previous_;
};

TEST(CComErrorDialog, ShowsTheMessageAndBothLogsScrolledToTheirEnds)
{
    CComErrorDialog dialog(nullptr);
    dialog.m_message = QStringLiteral("pop.example.jp への接続エラーが発生しました。");
    dialog.m_logLabel = QStringLiteral("Pop3ﾛｸﾞ(&P)");
    dialog.m_protocolLog = longLog(400);
    dialog.m_socketLog = QString();
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Korvi"));
    EXPECT_EQ(control<QLabel>(&dialog, 746)->text(), dialog.m_message);
    EXPECT_EQ(control<QLabel>(&dialog, 749)->text(), QStringLiteral("Pop3ﾛｸﾞ(&P)"));
    auto* protocolLog = control<QPlainTextEdit>(&dialog, 747);
    auto* socketLog = control<QPlainTextEdit>(&dialog, 748);
    ASSERT_TRUE(protocolLog && socketLog);
    EXPECT_TRUE(protocolLog->toPlainText().endsWith(QStringLiteral("+OK line 400\n")));
    EXPECT_FALSE(protocolLog->toPlainText().contains(u'\r'));
    // The long log opens at its end; the empty one is simply empty.
    QScrollBar* bar = protocolLog->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(socketLog->toPlainText().isEmpty());
    EXPECT_TRUE(control<QPushButton>(&dialog, 1) != nullptr);
    EXPECT_TRUE(control<QPushButton>(&dialog, 9) != nullptr);
    EXPECT_TRUE(control<QLabel>(&dialog, 744) != nullptr);
}

TEST(CComErrorDialog, HelpButtonOpensItsHelpContext)
{
    static int openedContext = 0;
    SetApplicationHelp([](int context) { openedContext = context; });
    CComErrorDialog dialog(nullptr);
    control<QPushButton>(&dialog, 9)->click();
    EXPECT_EQ(openedContext, 99280);
    SetApplicationHelp(nullptr);
}

TEST(CComErrorDialog, ClientsReachItThroughTheModalEntry)
{
    InstallCommunicationErrorDialogs();
    QString shownMessage;
    QString shownSocketLog;
    RunAndInspect runner([&](QWidget* dialog) {
        shownMessage = control<QLabel>(dialog, 746)->text();
        shownSocketLog = control<QPlainTextEdit>(dialog, 748)->toPlainText();
    });
    ShowComErrorDialog({QStringLiteral("送信エラーが発生しました。"), QStringLiteral("Smtpﾛｸﾞ(&P)"),
                        QStringLiteral("220 ready\r\n"), QStringLiteral("Connect smtp.example.jp 25\r\n")});
    EXPECT_EQ(runner.requests, 1);
    EXPECT_EQ(runner.inspected, 1);
    EXPECT_EQ(shownMessage, QStringLiteral("送信エラーが発生しました。"));
    EXPECT_EQ(shownSocketLog, QStringLiteral("Connect smtp.example.jp 25\n"));
}

TEST(CMoreErrorDialog, OpensOnlyWithMoreErrorInfo)
{
    InstallCommunicationErrorDialogs();
    const ScopedSetting moreErrorInfo(MoreErrorInfo);
    {
        MoreErrorInfo = 0;
        ModalRecorder recorder;
        for (int number = 1; number <= 7; ++number)
            ShowErrorNumberReport(number, QStringLiteral("RETR 1"));
        EXPECT_EQ(recorder.count(), 0);
    }
    MoreErrorInfo = 1;
    QString shown;
    QString title;
    RunAndInspect runner([&](QWidget* dialog) {
        shown = control<QPlainTextEdit>(dialog, 912)->toPlainText();
        title = dialog->windowTitle();
    });
    ShowErrorNumberReport(3, QStringLiteral("RETR 5"));
    EXPECT_EQ(runner.inspected, 1);
    EXPECT_EQ(title, QStringLiteral("詳細エラー(保守用)"));
    EXPECT_EQ(shown, QStringLiteral("エラー番号 : 3\n\nRETR 5"));
}

TEST(CMoreErrorDialog, EditHoldsAtMostItsLimit)
{
    CMoreErrorDialog dialog(nullptr);
    dialog.m_text = QString(30000, u'x');
    dialog.OnInitDialog();
    auto* text = control<QPlainTextEdit>(&dialog, 912);
    EXPECT_EQ(text->toPlainText().size(), CMoreErrorDialog::MaxTextLength);
    text->appendPlainText(QStringLiteral("more"));
    EXPECT_LE(text->toPlainText().size(), CMoreErrorDialog::MaxTextLength);
}

}  // namespace
