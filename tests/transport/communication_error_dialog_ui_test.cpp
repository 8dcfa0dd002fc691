/*
 * Checks two error windows: one shows a communication error with its protocol and socket logs, the
 * other a numbered report that opens only when a setting asks for it. Some tests fill a dialog's
 * fields and call OnInitDialog directly; others go through the free functions after
 * InstallCommunicationErrorDialogs. In that second case a ModalDialogDriver reads the open dialog
 * and then accepts it, so that the modal call returns.
 */
#include "transport/communication_error_dialog.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "support/modal_dialog_driver.h"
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

using namespace Qt::StringLiterals;

namespace {

// The object name of a control is its decimal id. A wrong id and a wrong Control type both give
// null, so a caller that uses the result without a check depends on both being right.
template <typename Control>
Control* control(QWidget* dialog, int id)
{
    return dialog->findChild<Control*>(QString::number(id));
}

// Numbered lines with CR LF ends: the last number shows that the end of the log arrived, and the
// CRs give the test something that must be gone from the edit.
QString longLog(int lines)
{
    QString log;
    for (int i = 1; i <= lines; ++i)
        log += u"+OK line %1\r\n"_s.arg(i);
    return log;
}

TEST(CComErrorDialog, ShowsTheMessageAndBothLogsScrolledToTheirEnds)
{
    CComErrorDialog dialog(nullptr);
    dialog.m_message = u"pop.example.jp への接続エラーが発生しました。"_s;
    dialog.m_logLabel = u"Pop3ﾛｸﾞ(&P)"_s;
    dialog.m_protocolLog = longLog(400);
    dialog.m_socketLog = QString();
    dialog.OnInitDialog();
    dialog.show();
    // The range of the scroll bar is settled only after the window is shown and its events have
    // run; the scroll checks below depend on it.
    QApplication::processEvents();

    EXPECT_EQ(dialog.windowTitle(), u"Korvi"_s);
    EXPECT_EQ(control<QLabel>(&dialog, 746)->text(), dialog.m_message);
    EXPECT_EQ(control<QLabel>(&dialog, 749)->text(), u"Pop3ﾛｸﾞ(&P)"_s);
    auto* protocolLog = control<QPlainTextEdit>(&dialog, 747);
    auto* socketLog = control<QPlainTextEdit>(&dialog, 748);
    ASSERT_TRUE(protocolLog && socketLog);
    EXPECT_TRUE(protocolLog->toPlainText().endsWith(u"+OK line 400\n"_s));
    EXPECT_FALSE(protocolLog->toPlainText().contains(u'\r'));
    // The long log opens at its end; the empty one is simply empty.
    QScrollBar* bar = protocolLog->verticalScrollBar();
    // Without this check the next one would prove nothing: in a log too short to scroll, value and
    // maximum are both 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(socketLog->toPlainText().isEmpty());
    EXPECT_TRUE(control<QPushButton>(&dialog, 1) != nullptr);
    EXPECT_TRUE(control<QPushButton>(&dialog, 9) != nullptr);
    EXPECT_TRUE(control<QLabel>(&dialog, 744) != nullptr);
}

TEST(CComErrorDialog, HelpButtonOpensItsHelpContext)
{
    // Static, so that the handler can write to it without a capture.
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
    // The driver has to exist before the dialog is asked for, because the call that shows it
    // returns only once it is closed. The strings are copied inside the callback, while the
    // controls are still there.
    ModalDialogDriver runner(
        [&](QDialog* dialog) {
            shownMessage = control<QLabel>(dialog, 746)->text();
            shownSocketLog = control<QPlainTextEdit>(dialog, 748)->toPlainText();
        },
        ModalDialogDriver::Then::Accept);
    ShowComErrorDialog(
        {u"送信エラーが発生しました。"_s, u"Smtpﾛｸﾞ(&P)"_s, u"220 ready\r\n"_s, u"Connect smtp.example.jp 25\r\n"_s});
    EXPECT_EQ(runner.requests, 1);
    EXPECT_EQ(runner.inspected, 1);
    EXPECT_EQ(shownMessage, u"送信エラーが発生しました。"_s);
    EXPECT_EQ(shownSocketLog, u"Connect smtp.example.jp 25\n"_s);
}

TEST(CMoreErrorDialog, OpensOnlyWithMoreErrorInfo)
{
    InstallCommunicationErrorDialogs();
    const ScopedSetting moreErrorInfo(MoreErrorInfo);
    {
        // With the setting at 0 the report must open nothing, whichever of the seven numbers it is
        // given.
        MoreErrorInfo = 0;
        ModalRecorder recorder;
        for (int number = 1; number <= 7; ++number)
            ShowErrorNumberReport(number, u"RETR 1"_s);
        EXPECT_EQ(recorder.count(), 0);
    }
    MoreErrorInfo = 1;
    QString shown;
    QString title;
    ModalDialogDriver runner(
        [&](QDialog* dialog) {
            shown = control<QPlainTextEdit>(dialog, 912)->toPlainText();
            title = dialog->windowTitle();
        },
        ModalDialogDriver::Then::Accept);
    ShowErrorNumberReport(3, u"RETR 5"_s);
    EXPECT_EQ(runner.inspected, 1);
    EXPECT_EQ(title, u"詳細エラー(保守用)"_s);
    // The number stands on a line of its own, followed by an empty line and the text passed in.
    EXPECT_EQ(shown, u"エラー番号 : 3\n\nRETR 5"_s);
}

TEST(CMoreErrorDialog, EditHoldsAtMostItsLimit)
{
    CMoreErrorDialog dialog(nullptr);
    // Longer than the limit on purpose. The first check wants exactly MaxTextLength characters, so
    // a long text is cut and not refused; the second wants no more than that after an append to a
    // full edit, and leaves open how room is made.
    dialog.m_text = QString(30000, u'x');
    dialog.OnInitDialog();
    auto* text = control<QPlainTextEdit>(&dialog, 912);
    EXPECT_EQ(text->toPlainText().size(), CMoreErrorDialog::MaxTextLength);
    text->appendPlainText(u"more"_s);
    EXPECT_LE(text->toPlainText().size(), CMoreErrorDialog::MaxTextLength);
}

}  // namespace
