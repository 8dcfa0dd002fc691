// The throw-away INN that the news interop tests and the news benchmark build on, spoken to with
// Qt's own sockets (not the code under test): articles fed to innd come back through the
// readers, with their overview; reading asks for AUTHINFO; the TLS-only group shows over TLS
// from the connect and after STARTTLS, and not in the clear.
#include "support/inn_environment.h"
#include "support/ssl_line_talk.h"

#include <QSslSocket>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using peers::TrustingOnly;
using NntpTalk = peers::LineTalk;

// Both tests talk to the same server through peers::inn, so each creates a group under its own
// name and doesn't depend on what the other leaves behind.
class InnFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once, so the pointer isn't used when there is no server,
        // and the test body doesn't run either.
        if (!peers::inn)
            GTEST_SKIP() << peers::innError.toStdString();
        // Runs before each test, so adding the same user again must also succeed. The password
        // contains a blank, which the AUTHINFO PASS commands below send unquoted.
        ASSERT_TRUE(peers::inn->AddUser(u"hanako"_s, u"pass word"_s));
    }
};

TEST_F(InnFixture, FedArticlesComeBackWithTheirOverview)
{
    // The article numbers checked below start at 1, which holds only while nothing else is posted
    // to this group.
    const QString group = u"korvi.fixture.fed"_s;
    QString error;
    ASSERT_TRUE(peers::inn->CreateGroup(group, true, &error)) << error.toStdString();
    QList<QByteArray> articles;
    for (int i = 1; i <= 3; ++i)
        articles.append(peers::MakeTestArticle(group, i, 4096, u"fed"_s));
    // The result counts the articles taken, so the repeated one further down must give 0.
    ASSERT_EQ(peers::inn->FeedArticles(articles, &error), 3) << error.toStdString();
    // The same Message-ID again is refused.
    EXPECT_EQ(peers::inn->FeedArticles({articles[0]}), 0);

    int low = 0;
    int high = 0;
    ASSERT_TRUE(peers::inn->GroupRange(group, &low, &high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    const QList<QByteArray> overview = peers::inn->OverviewLines(group);
    ASSERT_EQ(overview.size(), 3);
    // An overview line starts with the article number and a tab; index 1 therefore holds article
    // 2.
    EXPECT_TRUE(overview[1].startsWith("2\t"));
    EXPECT_TRUE(overview[1].contains(peers::TestArticleId(2, u"fed"_s)));
    const QByteArray stored = peers::inn->ReadArticle(group, peers::TestArticleId(2, u"fed"_s));
    // NNTP doubles a dot at the start of a line in transit. Finding exactly one dot right after
    // the CRLF shows that the doubling was undone on the way back.
    EXPECT_TRUE(stored.contains("\r\n. A line that begins with a dot.\r\n"));
    EXPECT_TRUE(stored.contains("\r\nArticle 2.\r\n"));

    ASSERT_TRUE(peers::inn->RemoveArticle(peers::TestArticleId(2, u"fed"_s), &error)) << error.toStdString();
    const QList<QByteArray> left = peers::inn->OverviewLines(group);
    ASSERT_EQ(left.size(), 2);
    // Numbers aren't handed out again after a removal: articles 1 and 3 remain, so index 1 now
    // holds 3.
    EXPECT_TRUE(left[1].startsWith("3\t"));
}

TEST_F(InnFixture, ReadingAsksForAuthinfoAndTheSecureGroupNeedsTls)
{
    const QString secure = QString::fromLatin1(peers::kInnSecureGroupPrefix) + u".fixture"_s;
    ASSERT_TRUE(peers::inn->CreateGroup(secure));

    QSslSocket plain;
    NntpTalk talk(plain);
    plain.connectToHost(u"127.0.0.1"_s, peers::inn->ReaderPort());
    ASSERT_TRUE(plain.waitForConnected(10000));
    // The greeting has to be read before the first command, otherwise each reply would be taken
    // for the answer to the command after it.
    EXPECT_TRUE(talk.Line().startsWith("200 "));
    EXPECT_TRUE(talk.Command("GROUP " + secure.toUtf8()).startsWith("480"));
    EXPECT_TRUE(talk.Command("AUTHINFO USER hanako").startsWith("381"));
    EXPECT_TRUE(talk.Command("AUTHINFO PASS wrong").startsWith("481"));
    // The rejected password ends that login attempt, so the user name is sent again before the
    // right password.
    EXPECT_TRUE(talk.Command("AUTHINFO USER hanako").startsWith("381"));
    EXPECT_TRUE(talk.Command("AUTHINFO PASS pass word").startsWith("281"));
    // Even after a good login the group can't be selected in the clear. Only the success code 211
    // is ruled out, so the test doesn't depend on which refusal the server picks.
    EXPECT_FALSE(talk.Command("GROUP " + secure.toUtf8()).startsWith("211"));
    plain.disconnectFromHost();

    QSslSocket started;
    NntpTalk startedTalk(started);
    started.setSslConfiguration(TrustingOnly(peers::inn->CaFile()));
    started.connectToHost(u"127.0.0.1"_s, peers::inn->ReaderPort());
    ASSERT_TRUE(started.waitForConnected(10000));
    // Drops the greeting, so that the next line read is the answer to STARTTLS.
    startedTalk.Line();
    ASSERT_TRUE(startedTalk.Command("STARTTLS").startsWith("382"));
    // The handshake may start only after the 382 reply. The server sends no second greeting
    // afterwards, so the login follows directly, now encrypted.
    started.startClientEncryption();
    ASSERT_TRUE(started.waitForEncrypted(10000)) << started.errorString().toStdString();
    EXPECT_TRUE(startedTalk.Command("AUTHINFO USER hanako").startsWith("381"));
    EXPECT_TRUE(startedTalk.Command("AUTHINFO PASS pass word").startsWith("281"));
    EXPECT_TRUE(startedTalk.Command("GROUP " + secure.toUtf8()).startsWith("211"));

    QSslSocket tls;
    NntpTalk tlsTalk(tls);
    tls.setSslConfiguration(TrustingOnly(peers::inn->CaFile()));
    // This port speaks TLS from the first byte, so the greeting arrives only after the handshake.
    // Qt also checks the certificate against the host name given here.
    tls.connectToHostEncrypted(u"localhost"_s, peers::inn->ReaderTlsPort());
    ASSERT_TRUE(tls.waitForEncrypted(10000)) << tls.errorString().toStdString();
    EXPECT_TRUE(tlsTalk.Line().startsWith("200 "));
    EXPECT_TRUE(tlsTalk.Command("AUTHINFO USER hanako").startsWith("381"));
    EXPECT_TRUE(tlsTalk.Command("AUTHINFO PASS pass word").startsWith("281"));
    EXPECT_TRUE(tlsTalk.Command("GROUP " + secure.toUtf8()).startsWith("211"));
}

}  // namespace
