#include "transport/logon_dialog.h"

#include "platform/modal.h"
#include "support/modal_dialog_driver.h"
#include "transport/account_table.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QLineEdit* Edit(QWidget* dialog, int id)
{
    return dialog->findChild<QLineEdit*>(QString::number(id));
}

QLabel* Label(QWidget* dialog, int id)
{
    return dialog->findChild<QLabel*>(QString::number(id));
}

TEST(LogOnDialog, ShowsTheTemplateTextsWithoutAFlag)
{
    QString caption, label, focused;
    int userMax = 0;
    bool hidden = false;
    ModalDialogDriver driver([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        label = Label(dialog, 549)->text();
        userMax = Edit(dialog, 1037)->maxLength();
        hidden = Edit(dialog, 1038)->echoMode() == QLineEdit::Password;
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        dialog->reject();
    });
    CLogOnDialog dialog;
    EXPECT_EQ(dialog.pop3Flag + dialog.smtpFlag + dialog.imap4Flag, 0);
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.run = [&] { return dialog.DoModal(); };
    EXPECT_EQ(platform::RunModal(request), platform::IDCANCEL);
    EXPECT_EQ(caption, u"ログオン"_s);
    EXPECT_EQ(label, u"ユーザー名(&N):"_s);
    EXPECT_EQ(userMax, 256);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(focused, u"1037"_s);
}

TEST(LogOnDialog, FlagsSetTheCaptionAndTheUserIdLabel)
{
    struct Case {
        int pop3, smtp, imap4;
        QString caption;
    } cases[] = {
        {1, 0, 0, u"POP3"_s},  {0, 1, 0, u"SMTP"_s},
        {0, 0, 1, u"IMAP4"_s}, {1, 0, 1, u"IMAP4"_s},  // the last flag tested wins
        {1, 1, 0, u"SMTP"_s},
    };
    for (const Case& c : cases) {
        QString caption, label;
        ModalDialogDriver driver([&](QDialog* dialog) {
            caption = dialog->windowTitle();
            label = Label(dialog, 549)->text();
            dialog->reject();
        });
        CLogOnDialog dialog;
        dialog.pop3Flag = c.pop3;
        dialog.smtpFlag = c.smtp;
        dialog.imap4Flag = c.imap4;
        platform::ModalRequest request;
        request.kind = platform::ModalRequest::Kind::Dialog;
        request.run = [&] { return dialog.DoModal(); };
        platform::RunModal(request);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(label, u"ユーザーID(&I):"_s);
    }
}

TEST(LogOnDialog, APresetUserWithoutPasswordPutsTheFocusOnThePassword)
{
    QString focused, shownUser;
    ModalDialogDriver driver([&](QDialog* dialog) {
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        shownUser = Edit(dialog, 1037)->text();
        Edit(dialog, 1038)->setText(u"typed secret"_s);
        dialog->accept();
    });
    QString user = u"taro"_s;
    QString password;
    InstallLogOnDialogPrompt();
    ASSERT_TRUE(AskLogOn(LogOnKind::Pop3, user, password));
    EXPECT_EQ(focused, u"1038"_s);
    EXPECT_EQ(shownUser, u"taro"_s);
    EXPECT_EQ(user, u"taro"_s);
    EXPECT_EQ(password, u"typed secret"_s);
    SetLogOnPrompt(nullptr);
}

TEST(LogOnDialog, CancelKeepsTheCallersPair)
{
    ModalDialogDriver driver([](QDialog* dialog) {
        Edit(dialog, 1037)->setText(u"changed"_s);
        dialog->reject();
    });
    InstallLogOnDialogPrompt();
    QString user = u"u"_s;
    QString password = u"p"_s;
    EXPECT_FALSE(AskLogOn(LogOnKind::Imap4, user, password));
    EXPECT_EQ(user, u"u"_s);
    EXPECT_EQ(password, u"p"_s);
    EXPECT_EQ(driver.requests, 1);
    SetLogOnPrompt(nullptr);
}

TEST(LogOnDialog, AWorkersPromptIsShownOnTheInterfaceThread)
{
    ModalDialogDriver driver([](QDialog* dialog) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        Edit(dialog, 1037)->setText(u"worker user"_s);
        Edit(dialog, 1038)->setText(u"worker pw"_s);
        dialog->accept();
    });
    InstallLogOnDialogPrompt();
    QString user, password;
    bool answered = false;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answered = AskLogOn(LogOnKind::Pop3, user, password);
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(user, u"worker user"_s);
    EXPECT_EQ(password, u"worker pw"_s);
    SetLogOnPrompt(nullptr);
}

}  // namespace
