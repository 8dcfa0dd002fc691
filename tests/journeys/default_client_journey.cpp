// 標準の設定 from the settings menu: the user makes the program the desktop's mail program for
// their account; a desktop entry appears in the user's applications folder and the desktop opens
// mailto: links with it, passing the account chosen.
#include "journey.h"

#include "app/default_client_dialog.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The mail servers are not needed, as the test only changes settings and asks the desktop about
// them.
class DefaultClient : public Journey {
protected:
    bool NeedsServers() const override { return false; }
};

TEST_F(DefaultClient, TheSettingsMenuMakesTheProgramTheDesktopsMailProgram)
{
    // The query at the end runs this tool, so a machine without it skips the test instead of
    // failing it.
    if (QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    ScopedEnvironment homeEnvironment;
    // Set before the program starts; the xdg-mime process started below inherits it too, so it
    // looks in the test's home and not in that of whoever runs the test.
    homeEnvironment.set("HOME", home.path());
    ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString&) {}));
    StartProgram();

    QStringList accountLines;
    // Queued before the command that opens the dialog. The lambda fills accountLines by reference,
    // so the list can be checked after the dialog has been answered.
    user.AnswerNextModal(u"実行"_s, [&](QWidget* dialog) {
        auto* mailer = dialog->findChild<QCheckBox*>(QString::number(CDefaultClientDialog::kMailerCheckId));
        ASSERT_NE(mailer, nullptr);
        mailer->setChecked(true);
        auto* account = dialog->findChild<QComboBox*>(QString::number(CDefaultClientDialog::kAccountComboId));
        ASSERT_NE(account, nullptr);
        for (int i = 0; i < account->count(); ++i)
            accountLines.append(account->itemText(i));
        // Row 0 is the entry for the active account, so row 1 is the demo account; choosing it
        // shows that a particular account is passed on.
        account->setCurrentIndex(1);
    });
    ASSERT_TRUE(user.RunCommand(34790));
    ASSERT_TRUE(user.ModalAnswered(u"the default-client dialog"_s));
    // One line for the active account and one for the only account written, which also proves that
    // row 1 existed to be chosen.
    ASSERT_EQ(accountLines.size(), 2) << accountLines.join(u'|').toStdString();
    EXPECT_EQ(accountLines[0], u"アクティブなアカウント"_s);
    ASSERT_TRUE(user.WaitFor([] { return DoDefaultMailer == 1; }, u"the wish to be stored"_s, 10000));
    EXPECT_EQ(MailtoAccountNum, 1);

    QFile entry(home.path() + u"/share/applications/ZizidA.desktop"_s);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(u"MimeType=x-scheme-handler/mailto;\n"_s)) << text.toStdString();
    // The desktop replaces %u with the clicked mailto: link, and /T=1 carries the account chosen
    // above.
    EXPECT_TRUE(text.contains(u"Exec="_s + programPath + u" /A %u /T=1\n"_s)) << text.toStdString();
    QProcess query;
    query.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/mailto"_s});
    ASSERT_TRUE(query.waitForFinished(20000));
    // The tool ends its answer with a newline, hence the trim.
    EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), u"ZizidA.desktop"_s);
}

}  // namespace
