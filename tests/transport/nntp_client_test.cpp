// The news client's commands and replies against a scripted fake news server on 127.0.0.1.
#include "nntp_fake_server.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using nntptest::FakeNewsServer;
using nntptest::MakeGroup;
using nntptest::ServeNntp;
using sockettest::ScriptedServer;

// The fake itself: a raw dialogue, so that the client's tests can trust what it answers.
TEST(NntpFakeServer, AnswersTheReaderCommands)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 3, 2));
    news.next = false;
    news.authRequiredFor = {"HEAD"};
    QByteArray got;
    {
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.Port());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write("GROUP fj.test\r\nNEXT\r\nHEAD 3\r\nXOVER 3-\r\nQUIT\r\n");
        while (client.waitForReadyRead(2000))
            got += client.readAll();
        server.Wait();
    }
    EXPECT_TRUE(got.startsWith("200 "));
    EXPECT_TRUE(got.contains("211 2 3 4 fj.test\r\n"));
    EXPECT_TRUE(got.contains("500 "));
    EXPECT_TRUE(got.contains("480 "));
    EXPECT_TRUE(got.contains("224 ") && got.contains("\r\n4\tArticle 4\t"));
    EXPECT_TRUE(got.endsWith(".\r\n205 closing connection\r\n"));
}

}  // namespace
