/*
 * Keeps one process-wide service pointer and plays the scripted service that can stand behind it.
 * A dial takes the front outcome of the queue, gives out a handle and replays the outcome's
 * notices, on the caller's thread or a new one. One mutex guards the script, the handle lists and
 * the notice threads, and it is released before any notice is delivered. An accepted dial stays
 * active until HangUp, even when its last notice carries an error.
 */
#include "platform/dialup.h"

#include <atomic>

namespace platform {
namespace {
// Not owned: nothing here deletes the service, so whoever installs one keeps it alive while it may
// be used.
std::atomic<DialupService*> OverrideService{nullptr};
}  // namespace

DialupService* LoadDialupService()
{
    return OverrideService.load();
}

DialupService* SetDialupServiceOverride(DialupService* service)
{
    return OverrideService.exchange(service);
}

ScriptedDialupService::Outcome ScriptedDialupService::Connects()
{
    return Outcome{0, {{RASCS_AuthNotify, 0}, {RASCS_LogonNetwork, 0}, {RASCS_Connected, 0}}};
}

ScriptedDialupService::Outcome ScriptedDialupService::FailsWith(unsigned error)
{
    // The dial itself is accepted: FailsWith(676) makes Dial return 0 and then report (5, 0) and
    // (5, 676).
    return Outcome{0, {{RASCS_AuthNotify, 0}, {RASCS_AuthNotify, error}}};
}

ScriptedDialupService::Outcome ScriptedDialupService::RefusedWith(unsigned error)
{
    return Outcome{error, {}};
}

ScriptedDialupService::~ScriptedDialupService()
{
    // Destroying a std::thread that was not joined would end the program.
    WaitForNotices();
}

void ScriptedDialupService::SetEntries(const QStringList& entries)
{
    std::lock_guard lock(mutex_);
    entries_ = entries;
}

void ScriptedDialupService::QueueOutcome(const Outcome& outcome)
{
    std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
}

void ScriptedDialupService::SetErrorText(unsigned error, const QString& text)
{
    std::lock_guard lock(mutex_);
    errorTexts_.emplace_back(error, text);
}

quintptr ScriptedDialupService::AddForeignConnection()
{
    std::lock_guard lock(mutex_);
    const quintptr handle = nextHandle_++;
    active_.append(handle);
    return handle;
}

void ScriptedDialupService::NotifyOnOwnThread(bool own)
{
    std::lock_guard lock(mutex_);
    ownThread_ = own;
}

void ScriptedDialupService::WaitForNotices()
{
    // Taken out under the lock but joined without it: a notice may call back into this service,
    // and would wait forever for a mutex held here.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(noticeThreads_);
    }
    for (std::thread& thread : threads)
        thread.join();
}

int ScriptedDialupService::DialCount() const
{
    std::lock_guard lock(mutex_);
    return dialCount_;
}

DialParams ScriptedDialupService::LastDialParams() const
{
    std::lock_guard lock(mutex_);
    return lastParams_;
}

QList<quintptr> ScriptedDialupService::HungUp() const
{
    std::lock_guard lock(mutex_);
    return hungUp_;
}

QList<quintptr> ScriptedDialupService::ActiveConnections() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

QStringList ScriptedDialupService::EnumEntries()
{
    std::lock_guard lock(mutex_);
    return entries_;
}

unsigned ScriptedDialupService::Dial(const DialParams& params, DialNotify notify, quintptr* connection)
{
    Outcome outcome = Connects();
    quintptr handle = 0;
    bool ownThread = false;
    {
        std::lock_guard lock(mutex_);
        ++dialCount_;
        lastParams_ = params;
        if (!outcomes_.empty()) {
            outcome = outcomes_.front();
            outcomes_.pop_front();
        }
        // A refused dial uses up a handle too, but never becomes active: if the first dial is
        // refused, 0x100 is written and GetConnectStatus(0x100) gives 6.
        handle = nextHandle_++;
        if (connection)
            *connection = handle;
        if (outcome.immediateError != 0)
            return outcome.immediateError;
        // The connection is known to the service from the dial on, as the system's is.
        active_.append(handle);
        ownThread = ownThread_;
    }
    // Captures copies, so a notice thread needs nothing of this call's locals after Dial returns.
    auto deliver = [notify, notices = outcome.notices] {
        for (const auto& [state, error] : notices) {
            if (notify)
                notify(state, error);
        }
    };
    if (ownThread) {
        std::lock_guard lock(mutex_);
        noticeThreads_.emplace_back(deliver);
    } else {
        // All notices arrive before Dial returns; the connection handle is already written by
        // then.
        deliver();
    }
    return 0;
}

unsigned ScriptedDialupService::HangUp(quintptr connection)
{
    std::lock_guard lock(mutex_);
    // Recorded even for an unknown or repeated handle, so tests see each call.
    hungUp_.append(connection);
    active_.removeAll(connection);
    return 0;
}

QString ScriptedDialupService::ErrorString(unsigned error)
{
    std::lock_guard lock(mutex_);
    for (const auto& [code, text] : errorTexts_) {
        if (code == error)
            return text;
    }
    return {};
}

unsigned ScriptedDialupService::EnumConnections(QList<quintptr>* connections)
{
    std::lock_guard lock(mutex_);
    if (connections)
        *connections = active_;
    return 0;
}

unsigned ScriptedDialupService::GetConnectStatus(quintptr connection)
{
    std::lock_guard lock(mutex_);
    return active_.contains(connection) ? 0 : ERROR_INVALID_HANDLE_STATUS;
}

}  // namespace platform
