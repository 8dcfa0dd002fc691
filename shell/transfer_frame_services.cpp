#include "shell/transfer_frame_services.h"

#include "platform/beep.h"
#include "shell/main_frame.h"
#include "transport/imap_client.h"
#include "transport/pop3_client.h"
#include "transport/smtp_client.h"

namespace {

// Sessions run on worker threads too: the frame's EnableStopButtons only records the state for an
// inline session, and the hang-up request is an atomic word.
void EnableFrameStopButtons(int enable)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->EnableStopButtons(enable);
}

class Pop3FrameOfShell final : public Pop3FrameHooks {
public:
    void EnableStopButtons(int enable) override { EnableFrameStopButtons(enable); }
    void Beep() override { platform::RefusalBeep(); }
    bool DisconnectRequested() override { return DisconnectRequestFlag != 0; }
};

class SmtpFrameOfShell final : public SmtpFrameServices {
public:
    void EnableStopButtons(int enable) override { EnableFrameStopButtons(enable); }
    bool DisconnectRequested() override { return DisconnectRequestFlag != 0; }
    void ClearDisconnectRequest() override { DisconnectRequestFlag = 0; }
};

class ImapFrameOfShell final : public ImapFrameServices {
public:
    void EnableStopButtons(int enable) override { EnableFrameStopButtons(enable); }
    bool DisconnectRequested() override { return DisconnectRequestFlag != 0; }
    void ClearDisconnectRequest() override { DisconnectRequestFlag = 0; }
    void Beep() override { platform::RefusalBeep(); }
};

}  // namespace

void InstallTransferFrameServices()
{
    static Pop3FrameOfShell pop3;
    static SmtpFrameOfShell smtp;
    static ImapFrameOfShell imap;
    SetPop3FrameHooks(&pop3);
    SetSmtpFrameServices(&smtp);
    SetImapFrameServices(&imap);
}
