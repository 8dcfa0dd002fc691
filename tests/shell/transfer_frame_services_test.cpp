// The protocol clients reach the frame's hang-up request and refusal beep through what the shell
// installs: a stop that came from the disconnect command must read as a hang-up in every client.

#include "shell/main_frame.h"
#include "shell/transfer_frame_services.h"
#include "support/beep_counter.h"
#include "transport/imap_client.h"
#include "transport/nntp_client.h"
#include "transport/pop3_client.h"
#include "transport/smtp_client.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferFrameServices, EveryClientSeesTheHangUpRequestAndBeeps)
{
    InstallTransferFrameServices();
    Pop3FrameHooks* pop3 = SetPop3FrameHooks(nullptr);
    SmtpFrameServices* smtp = SetSmtpFrameServices(nullptr);
    ImapFrameServices* imap = SetImapFrameServices(nullptr);
    NntpFrameServices* nntp = SetNntpFrameServices(nullptr);
    ASSERT_NE(pop3, nullptr);
    ASSERT_NE(nntp, nullptr);
    ASSERT_NE(smtp, nullptr);
    ASSERT_NE(imap, nullptr);

    DisconnectRequestFlag = 1;
    EXPECT_TRUE(pop3->DisconnectRequested());
    EXPECT_TRUE(smtp->DisconnectRequested());
    EXPECT_TRUE(imap->DisconnectRequested());
    EXPECT_TRUE(nntp->DisconnectRequested());
    imap->ClearDisconnectRequest();
    EXPECT_EQ(DisconnectRequestFlag, 0);
    EXPECT_FALSE(pop3->DisconnectRequested());
    DisconnectRequestFlag = 1;
    smtp->ClearDisconnectRequest();
    EXPECT_EQ(DisconnectRequestFlag, 0);
    DisconnectRequestFlag = 1;
    nntp->ClearDisconnectRequest();
    EXPECT_EQ(DisconnectRequestFlag, 0);

    BeepCounter counter;
    pop3->Beep();
    imap->Beep();
    nntp->Beep();
    EXPECT_EQ(::beeps, 3);
}

}  // namespace
