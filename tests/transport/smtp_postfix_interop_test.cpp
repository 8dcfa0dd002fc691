// The SMTP client against a real Postfix on 127.0.0.1, started from a throw-away configuration by
// the Postfix fixture, delivering into an mbox that the tests read back.
#include "support/postfix_server.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using postfixtest::Mailbox;
using postfixtest::PostfixOptions;
using postfixtest::PostfixServer;

constexpr const char* NeedsRoot = "the Postfix fixture runs its services as other users and needs root";

// The fixture itself: a message sent with a bare socket lands in the mbox whole, with the
// delivery agent's own header lines in front of it.
TEST(PostfixFixture, BareSocketMessageIsDeliveredIntoTheMbox)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << NeedsRoot;
    QTemporaryDir mailDir;
    ASSERT_TRUE(mailDir.isValid());
    const passwd* owner = ::getpwnam("dovecot");
    ASSERT_NE(owner, nullptr);
    const uid_t ownerUid = owner->pw_uid;
    QFile::setPermissions(mailDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
    ASSERT_TRUE(QDir(mailDir.path()).mkpath(QStringLiteral("taro")));
    ASSERT_EQ(::chown(QFile::encodeName(mailDir.filePath(QStringLiteral("taro"))).constData(), ownerUid, owner->pw_gid), 0);
    const QString mbox = mailDir.filePath(QStringLiteral("taro/inbox"));

    PostfixServer server(PostfixOptions{.mailboxes = {Mailbox{QStringLiteral("taro@example.test"), mbox}}});
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_GT(server.smtpPort(), 20000);
    EXPECT_GT(server.smtpsPort(), 20000);

    const QByteArray message = "From: hanako@example.org\r\nTo: taro@example.test\r\nSubject: fixture\r\n"
                               "Message-ID: <fixture-1@example.org>\r\n\r\nfirst line\r\n.leading dot\r\n";
    QByteArray transcript;
    ASSERT_TRUE(postfixtest::SendWithPlainSocket(server.smtpPort(), "hanako@example.org", "taro@example.test", message,
                                                 &transcript))
        << transcript.toStdString();
    ASSERT_TRUE(server.waitForDeliveries(1)) << server.logText().toStdString();

    const QList<QByteArray> messages = postfixtest::ReadMbox(mbox);
    ASSERT_EQ(messages.size(), 1);
    // mbox lines end in LF; the leading dot came back unstuffed. Postfix adds the missing Date.
    EXPECT_TRUE(messages[0].contains("Subject: fixture\nMessage-ID: <fixture-1@example.org>\n")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("\n\nfirst line\n.leading dot\n")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Delivered-To: taro@example.test\n"));
    EXPECT_EQ(QFileInfo(mbox).ownerId(), ownerUid);

    // A recipient outside the test mailboxes is refused at once, never sent on.
    EXPECT_FALSE(postfixtest::SendWithPlainSocket(server.smtpPort(), "hanako@example.org", "someone@example.com", message));
}

} // namespace
