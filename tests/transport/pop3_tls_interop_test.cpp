// The POP3 client's TLS modes against the fake POP3 server with a throw-away self-signed
// certificate made by the openssl program: TLS from the start and STLS after the greeting.
#include "transport/pop3_client.h"

#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "pop3_fake_server.h"
#include "support/test_certificates.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture around one POP3 job on account slot 0, with its files in a temporary data folder. The
// key and certificate are made once for the suite, because they serve every test alike, and the
// outcome is kept in made, which a test checks before it starts a server.
class Pop3Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        keys = new QTemporaryDir;
        made = peers::RunOpenssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                  u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, u"server.key"_s,
                                  u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=localhost"_s},
                                 keys->path(), nullptr);
    }
    static void TearDownTestSuite()
    {
        delete keys;
        keys = nullptr;
    }

    Pop3Tls() : settings(0)
    {
        // No user is there to close a box, so each one is answered with OK; the destructor puts
        // the earlier hook back.
        previousHook = platform::SetModalHook([](const platform::ModalRequest&) { return platform::IDOK; });
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        *slot = AccountTableSlot();
        slot->inUse = 1;
        // Both flags are cleared: the login is then by USER, and the second pass, which offers the
        // same two messages again, has them stored again.
        TheAccountManager().SetAccountFlag(0, false, kFlagApop | kFlagSkipReceived);
        job.accountIndex = 0;
        job.accountFolder = TheAccountManager().GetAccountFolderPath(0);
        QDir().mkpath(job.accountFolder + u"受信"_s);
        job.inboxFolder = job.accountFolder + u"受信.ctx"_s;
        job.options.deleteAfterReceive = 1;
        // The self-signed certificate is not trusted; the account accepts it.
        job.options.verifyCertificate = 0;
    }
    ~Pop3Tls() override { platform::SetModalHook(previousHook); }

    static QTemporaryDir* keys;
    static bool made;
    // Members are built before the constructor's body runs, so the account folder path is asked
    // for only when the temporary data folder exists.
    TemporaryDataFolder data;
    sockettest::SocketSettingsScope settings;
    platform::ModalHook previousHook;
    CComInfo job;
};

QTemporaryDir* Pop3Tls::keys = nullptr;
bool Pop3Tls::made = false;

TEST_F(Pop3Tls, ReceivesOverTlsFromTheStartAndAfterStls)
{
    ASSERT_TRUE(made) << "openssl could not make the test certificate";
    for (const bool fromStart : {true, false}) {
        SCOPED_TRACE(fromStart ? "TLS from the start" : "STLS");
        pop3test::FakeMailbox box;
        box.messages = {pop3test::MakeMessage(1), pop3test::MakeMessage(2)};
        box.tlsCertificate = keys->filePath(u"server.pem"_s);
        box.tlsKey = keys->filePath(u"server.key"_s);
        box.tlsFromStart = fromStart;
        job.options.receiveSecurity = fromStart ? 1 : 2;
        // The script works on box by reference, so box is declared first and outlives the server.
        sockettest::ScriptedServer server([&box](QSslSocket& s) { pop3test::ServePop3(s, box); });
        CPop3Maneger client;
        EXPECT_EQ(client.ReceiveAllMail(&job, u"localhost"_s, server.Port(), u"alice"_s, u"tanstaaf"_s), 1);
        // The script must have ended before box is read.
        server.Wait();
        EXPECT_TRUE(box.messages.empty());
        // With TLS from the start the handshake comes before any command, so USER is the first one
        // the server notes; otherwise STLS must come ahead of the login.
        EXPECT_EQ(box.commands.value(0), fromStart ? QByteArray("USER alice") : QByteArray("STLS"));
    }
    // Both passes store into the same inbox, two messages each.
    EXPECT_EQ(TheMailManager().CountFolderMessages(job.inboxFolder, nullptr), 4);
}

}  // namespace
