#pragma once
// The services that the mail manager's job state and store notices ask of the subsystems above
// it: the account table, the job object and the ring of recently received messages (transport),
// the main window (shell), the folder tree and the message list (views) and the rules. Each
// higher subsystem installs its implementation at start-up; tests install fakes. Nothing here
// includes a header of a higher subsystem.

#include <QString>

// The account table and the jobs of transport.
class MailTransportServices {
public:
    virtual ~MailTransportServices() = default;
    // The From text ("name <address>") of the active account.
    virtual QString MakeFromAddress() = 0;
};

// Installs the services (null: none); returns the ones installed before.
MailTransportServices* SetMailTransportServices(MailTransportServices* services);
MailTransportServices* TheMailTransportServices();
