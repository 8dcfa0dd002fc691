#pragma once
// The owners that the mail store, the transport, the program data file and the message list
// reach upward in the running program: the account table's services (signatures from the template
// store, the tree's account order, the frame's account notices), the mail store's view of
// accounts, jobs and the main window (the ring of received messages, IMAP4 uploads from worker
// threads), the outgoing assembly's current account, the data file's administrator's accounts and
// dial-up state, the periodic receive's view of the list, the selective receive's remote folder
// in the tree and the list, and the list's server operations on IMAP4 folders (the seen flag
// carried to the server, the body of a message stored as its header fetched when it is
// selected). The wiring root holds one MailWiring for as long as the program runs; it installs
// them all and puts back what was installed before when it goes.

#include <memory>

class CTesmoApp;

class MailWiring {
public:
    explicit MailWiring(CTesmoApp& app);
    ~MailWiring();
    MailWiring(const MailWiring&) = delete;
    MailWiring& operator=(const MailWiring&) = delete;

private:
    struct Owners;
    std::unique_ptr<Owners> owners_;
};
