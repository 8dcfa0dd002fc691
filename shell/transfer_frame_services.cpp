/*
 * Connects the POP3, SMTP, IMAP and NNTP clients and the newsgroup window to the main frame
 * through small adapter objects. The protocol adapters pass stop-button changes to the frame and
 * answer hang-up questions from one shared word, DisconnectRequestFlag. The newsgroup adapter
 * hands list reading and sorting to the frame. The frame is looked up afresh on each call, so the
 * adapters hold no pointer to it and can be installed before it exists.
 */
#include "shell/transfer_frame_services.h"

#include "addressbook/book_entry_adding.h"
#include "platform/beep.h"
#include "shell/main_frame.h"
#include "transport/imap_client.h"
#include "transport/newsgroup_editing.h"
#include "transport/nntp_client.h"
#include "transport/pop3_client.h"
#include "transport/smtp_client.h"

namespace {

// Sessions run on worker threads too: the frame's EnableStopButtons only records the state for an
// inline session, and the hang-up request is an atomic word.
void EnableFrameStopButtons(int enable)
{
    // With no frame the request is dropped, since there are no buttons to change.
    if (CMainFrame* frame = TheMainFrame())
        frame->EnableStopButtons(enable);
}

// Reads the hang-up request but, unlike the other three protocol adapters, has no call to clear
// it.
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
    // All four protocol adapters read this same word, so clearing it here withdraws the request
    // for the others too.
    void ClearDisconnectRequest() override { DisconnectRequestFlag = 0; }
};

class ImapFrameOfShell final : public ImapFrameServices {
public:
    void EnableStopButtons(int enable) override { EnableFrameStopButtons(enable); }
    bool DisconnectRequested() override { return DisconnectRequestFlag != 0; }
    void ClearDisconnectRequest() override { DisconnectRequestFlag = 0; }
    void Beep() override { platform::RefusalBeep(); }
};

class NntpFrameOfShell final : public NntpFrameServices {
public:
    void EnableStopButtons(int enable) override { EnableFrameStopButtons(enable); }
    bool DisconnectRequested() override { return DisconnectRequestFlag != 0; }
    void ClearDisconnectRequest() override { DisconnectRequestFlag = 0; }
    void Beep() override { platform::RefusalBeep(); }
};

// The newsgroup window's list files are the frame's to read and sort. Registering addresses
// needs the address book's new-address command, which the program does not have yet: nothing is
// registered.
class NewsgroupWindowOfShell final : public NewsgroupWindowServices {
public:
    QString ReadAllGroupsListText(int accountIndex) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->ReadAllGroupsListText(accountIndex) : QString();
    }
    QString ReadRecentGroupsListText(int accountIndex) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->ReadRecentGroupsListText(accountIndex) : QString();
    }
    // With no frame, the caller's text is left as it was.
    void SortAllGroupsListFile(int accountIndex, QString* text) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->SortAllGroupsListFile(accountIndex, text);
    }
    void SortRecentGroupsListFile(int accountIndex, QString* text) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->SortRecentGroupsListFile(accountIndex, text);
    }
    // The spans view the lists' own storage without copying, so they hold only while both lists
    // live unchanged.
    void AddAddressToBook(const QStringList& names, const QStringList& addresses) override
    {
        ::AddAddressToBook(std::span<const QString>(names.constData(), size_t(names.size())),
                           std::span<const QString>(addresses.constData(), size_t(addresses.size())));
    }
};

}  // namespace

void InstallTransferFrameServices()
{
    // Static storage keeps the adapters alive after this function returns, so the pointers given
    // to the setters stay valid.
    static Pop3FrameOfShell pop3;
    static SmtpFrameOfShell smtp;
    static ImapFrameOfShell imap;
    SetPop3FrameHooks(&pop3);
    SetSmtpFrameServices(&smtp);
    SetImapFrameServices(&imap);
    static NntpFrameOfShell nntp;
    static NewsgroupWindowOfShell newsgroupWindow;
    SetNntpFrameServices(&nntp);
    SetNewsgroupWindowServices(&newsgroupWindow);
}
