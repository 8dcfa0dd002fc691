#pragma once
// The dial-up connection service: dial an entry with a notification call-back, hang up, list
// the entries and the active connections, the text of an error and the status of a connection.
// Linux has no such service: the system form reports none, so the program runs without dial-up
// and every job goes straight to its server. ScriptedDialupService plays a service from a
// script, so that the dial window's redial and countdown logic can run in tests.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Connection states and errors that the program tells apart.
constexpr unsigned RASCS_AuthNotify = 5;
constexpr unsigned RASCS_LogonNetwork = 12;
constexpr unsigned RASCS_PAUSED = 0x1000;
constexpr unsigned RASCS_DONE = 0x2000;
constexpr unsigned RASCS_Connected = RASCS_DONE;
constexpr unsigned ERROR_LINE_BUSY = 676;
constexpr unsigned ERROR_NO_CARRIER = 679;
constexpr unsigned ERROR_INVALID_HANDLE_STATUS = 6;

// The notification of a dial in progress: state and error (0 = none). It may come on any thread.
using DialNotify = void (*)(unsigned state, unsigned error);

struct DialParams {
    QString entryName;
    QString userName;
    QString password;
    QString domain;
};

class DialupService {
public:
    virtual ~DialupService() = default;
    virtual QStringList EnumEntries() = 0;
    // 0 when the dial was accepted (its outcome follows through notify), else the error; the
    // connection handle is written either way once the service made one.
    virtual unsigned Dial(const DialParams& params, DialNotify notify, quintptr* connection) = 0;
    virtual unsigned HangUp(quintptr connection) = 0;
    // The error's text; empty when the service has none.
    virtual QString ErrorString(unsigned error) = 0;
    // 0 and the active connections, or an error.
    virtual unsigned EnumConnections(QList<quintptr>* connections) = 0;
    // 0 while the connection is known; ERROR_INVALID_HANDLE_STATUS once it is gone.
    virtual unsigned GetConnectStatus(quintptr connection) = 0;
};

// The service found on this system, or null. With a test service installed, that one; else
// null, for Linux has no dial-up service.
DialupService* LoadDialupService();
// Installs the service that LoadDialupService gives (tests); returns the previous one.
DialupService* SetDialupServiceOverride(DialupService* service);

// A dial-up service played from a script. Thread-safe; the notifications of a dial come on the
// dialling thread, or on a thread of their own with NotifyOnOwnThread.
class ScriptedDialupService : public DialupService {
public:
    struct Outcome {
        unsigned immediateError = 0;                         // Dial's own result
        std::vector<std::pair<unsigned, unsigned>> notices;  // (state, error) in order
    };
    static Outcome Connects();
    static Outcome FailsWith(unsigned error);    // a notice with the error
    static Outcome RefusedWith(unsigned error);  // Dial itself fails

    ScriptedDialupService() = default;
    ~ScriptedDialupService() override;

    void SetEntries(const QStringList& entries);
    // Outcomes of the next dials in order; once used up every dial connects.
    void QueueOutcome(const Outcome& outcome);
    void SetErrorText(unsigned error, const QString& text);
    // A connection that another program made.
    quintptr AddForeignConnection();
    void NotifyOnOwnThread(bool own);
    // Waits until notifications sent on their own thread are delivered.
    void WaitForNotices();

    int DialCount() const;
    DialParams LastDialParams() const;
    QList<quintptr> HungUp() const;
    QList<quintptr> ActiveConnections() const;

    QStringList EnumEntries() override;
    unsigned Dial(const DialParams& params, DialNotify notify, quintptr* connection) override;
    unsigned HangUp(quintptr connection) override;
    QString ErrorString(unsigned error) override;
    unsigned EnumConnections(QList<quintptr>* connections) override;
    unsigned GetConnectStatus(quintptr connection) override;

private:
    mutable std::mutex mutex_;
    QStringList entries_;
    std::deque<Outcome> outcomes_;
    std::vector<std::pair<unsigned, QString>> errorTexts_;
    QList<quintptr> active_;
    QList<quintptr> hungUp_;
    quintptr nextHandle_ = 0x100;
    int dialCount_ = 0;
    DialParams lastParams_;
    bool ownThread_ = false;
    std::vector<std::thread> noticeThreads_;
};

}  // namespace platform
