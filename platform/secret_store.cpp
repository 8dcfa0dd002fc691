#include "platform/secret_store.h"

#include "platform/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

// How often a waiting caller looks at the program's clock.
constexpr std::chrono::milliseconds kClockLookInterval{10};

// One request at a time goes to the installed store. state says what the latest one is doing:
// Waiting while its caller waits, Unanswered once its caller has given up on it.
struct Front {
    enum class State { Idle, Waiting, Unanswered };
    std::mutex lock;
    std::condition_variable changed;
    SecretStore* store = nullptr;
    State state = State::Idle;
    quint64 serial = 0;
    std::optional<SecretAnswer> answer;
    // What the installed store is known to hold under a key, by its own answers in this run: the
    // secret it took or gave, or nullopt after it said it holds nothing.
    std::map<QString, std::optional<QString>> known;
};

Front& TheFront()
{
    static Front front;
    return front;
}

void Answered(quint64 id, const SecretRequest& request, const SecretAnswer& answer);

// Starts a request nobody waits for; the front stays unanswered until it is answered.
void StartUnwaited(std::unique_lock<std::mutex>& held, const SecretRequest& request)
{
    Front& front = TheFront();
    SecretStore* store = front.store;
    if (store == nullptr)
        return;
    const quint64 id = ++front.serial;
    front.state = Front::State::Unanswered;
    held.unlock();
    store->Start(request, [id, request](const SecretAnswer& answer) { Answered(id, request, answer); });
}

void Answered(quint64 id, const SecretRequest& request, const SecretAnswer& answer)
{
    Front& front = TheFront();
    std::unique_lock held(front.lock);
    if (id != front.serial)
        return;
    if (front.state == Front::State::Waiting) {
        front.answer = answer;
        front.changed.notify_all();
        return;
    }
    if (front.state != Front::State::Unanswered)
        return;
    front.state = Front::State::Idle;
    front.changed.notify_all();
    // Its caller went on without this answer: a write that landed after all would leave the
    // secret in the keyring beside the file's copy that the caller wrote instead.
    if (request.kind == SecretRequest::Kind::Write && answer.result == SecretResult::Done)
        StartUnwaited(held, {SecretRequest::Kind::Remove, request.key, {}});
}

void Remember(Front& front, const SecretRequest& request, const SecretAnswer& answer)
{
    const bool removed = request.kind == SecretRequest::Kind::Remove && answer.result == SecretResult::Done;
    if (answer.result == SecretResult::NotFound || removed)
        front.known[request.key] = std::nullopt;
    else if (answer.result == SecretResult::Done)
        front.known[request.key] = request.kind == SecretRequest::Kind::Write ? request.secret : answer.secret;
    else
        front.known.erase(request.key);
}

SecretAnswer Ask(const SecretRequest& request)
{
    Front& front = TheFront();
    std::unique_lock held(front.lock);
    const qint64 deadline = MonotonicMilliseconds() + kSecretAnswerTimeoutMs;
    while (front.state == Front::State::Waiting) {
        if (MonotonicMilliseconds() >= deadline)
            return {SecretResult::NoAnswer, {}};
        front.changed.wait_for(held, kClockLookInterval);
    }
    if (front.store == nullptr)
        return {SecretResult::NoService, {}};
    if (front.state == Front::State::Unanswered)
        return {SecretResult::NoAnswer, {}};
    // A save of unchanged settings asks nothing: the keyring already holds what it would store.
    if (const auto known = front.known.find(request.key); known != front.known.end()) {
        if (request.kind == SecretRequest::Kind::Write && known->second == request.secret)
            return {SecretResult::Done, {}};
        if (request.kind == SecretRequest::Kind::Remove && !known->second)
            return {SecretResult::NotFound, {}};
    }
    SecretStore* store = front.store;
    const quint64 id = ++front.serial;
    front.state = Front::State::Waiting;
    front.answer.reset();
    held.unlock();
    store->Start(request, [id, request](const SecretAnswer& answer) { Answered(id, request, answer); });
    held.lock();
    while (!front.answer) {
        if (front.serial != id)  // another store was installed meanwhile
            return {SecretResult::NoAnswer, {}};
        if (MonotonicMilliseconds() >= deadline) {
            front.state = Front::State::Unanswered;
            front.known.erase(request.key);  // it may still land
            front.changed.notify_all();
            return {SecretResult::NoAnswer, {}};
        }
        front.changed.wait_for(held, kClockLookInterval);
    }
    SecretAnswer answer = std::move(*front.answer);
    front.answer.reset();
    Remember(front, request, answer);
    front.state = Front::State::Idle;
    front.changed.notify_all();
    return answer;
}

}  // namespace

SecretStore* InstallSecretStore(SecretStore* store)
{
    Front& front = TheFront();
    std::lock_guard held(front.lock);
    ++front.serial;
    front.state = Front::State::Idle;
    front.answer.reset();
    front.known.clear();
    front.changed.notify_all();
    return std::exchange(front.store, store);
}

SecretResult WriteSecret(const QString& key, const QString& secret)
{
    return Ask({SecretRequest::Kind::Write, key, secret}).result;
}

SecretAnswer ReadSecret(const QString& key)
{
    return Ask({SecretRequest::Kind::Read, key, {}});
}

SecretResult RemoveSecret(const QString& key)
{
    return Ask({SecretRequest::Kind::Remove, key, {}}).result;
}

// ---- qtkeychain

namespace {

constexpr QLatin1StringView kKeychainService{"korvi"};

SecretResult ResultOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretResult::Done;
    case QKeychain::EntryNotFound:
        return SecretResult::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretResult::NoService;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        break;
    }
    return SecretResult::Refused;
}

}  // namespace

// qtkeychain queues its jobs in one queue for the whole process, which belongs to the thread that
// ran the first job and hears there that a job finished. Had that thread ended, the queue would
// never hear of a finish again and every later request, from any store, would go unanswered. So
// the keyring's thread runs for the rest of the process once started, and every store uses it.
QObject& KeyringThreadContext()
{
    static QObject* const context = [] {
        auto* thread = new QThread;  // never ended: see above
        thread->setObjectName(QStringLiteral("keyring"));
        auto* made = new QObject;
        made->moveToThread(thread);
        thread->start();
        return made;
    }();
    return *context;
}

struct KeychainSecretStore::Worker {
    // Cleared when the store goes: its requests still open are then never answered.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

KeychainSecretStore::KeychainSecretStore() : worker_(std::make_unique<Worker>()) {}

KeychainSecretStore::~KeychainSecretStore()
{
    *worker_->alive = false;
}

void KeychainSecretStore::Start(const SecretRequest& request, SecretAnswerSink answer)
{
    QMetaObject::invokeMethod(
        &KeyringThreadContext(),
        [request, answer = std::move(answer), alive = worker_->alive] {
            const QString service = kKeychainService;
            QKeychain::Job* job = nullptr;
            switch (request.kind) {
            case SecretRequest::Kind::Write: {
                auto* write = new QKeychain::WritePasswordJob(service);
                write->setTextData(request.secret);
                job = write;
                break;
            }
            case SecretRequest::Kind::Read:
                job = new QKeychain::ReadPasswordJob(service);
                break;
            case SecretRequest::Kind::Remove:
                job = new QKeychain::DeletePasswordJob(service);
                break;
            }
            // Never the library's plain-file fallback: a secret goes to a keyring or nowhere.
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            job->setKey(request.key);
            QObject::connect(job, &QKeychain::Job::finished, [answer, alive](QKeychain::Job* done) {
                if (!*alive)
                    return;
                SecretAnswer result{ResultOf(done->error()), {}};
                if (result.result == SecretResult::Done)
                    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                        result.secret = read->textData();
                answer(result);
            });
            job->start();
        },
        Qt::QueuedConnection);
}

// ---- The stand-in

void MemorySecretStore::Start(const SecretRequest& request, SecretAnswerSink answer)
{
    std::unique_lock held(lock_);
    ++requests_;
    if (mode_ == Mode::Silent) {
        held_.emplace_back(request, std::move(answer));
        return;
    }
    const SecretAnswer result = Answer(request);
    held.unlock();
    answer(result);
}

SecretAnswer MemorySecretStore::Answer(const SecretRequest& request)
{
    const bool refuses
        = mode_ == Mode::Refuses || (mode_ == Mode::RefusesWrites && request.kind == SecretRequest::Kind::Write);
    if (refuses)
        return {SecretResult::Refused, {}};
    switch (request.kind) {
    case SecretRequest::Kind::Write:
        secrets_[request.key] = request.secret;
        return {SecretResult::Done, {}};
    case SecretRequest::Kind::Read: {
        const auto found = secrets_.find(request.key);
        if (found == secrets_.end())
            return {SecretResult::NotFound, {}};
        return {SecretResult::Done, found->second};
    }
    case SecretRequest::Kind::Remove:
        return {secrets_.erase(request.key) != 0 ? SecretResult::Done : SecretResult::NotFound, {}};
    }
    return {};
}

void MemorySecretStore::SetMode(Mode mode)
{
    std::lock_guard held(lock_);
    mode_ = mode;
}

void MemorySecretStore::AnswerHeld()
{
    std::unique_lock held(lock_);
    std::deque<std::pair<SecretRequest, SecretAnswerSink>> requests = std::move(held_);
    held_.clear();
    const Mode mode = std::exchange(mode_, Mode::Answers);
    std::vector<std::pair<SecretAnswer, SecretAnswerSink>> answers;
    for (auto& [request, sink] : requests)
        answers.emplace_back(Answer(request), std::move(sink));
    mode_ = mode;
    held.unlock();
    for (auto& [answer, sink] : answers)
        sink(answer);
}

std::map<QString, QString> MemorySecretStore::Secrets() const
{
    std::lock_guard held(lock_);
    return secrets_;
}

void MemorySecretStore::SetSecret(const QString& key, const QString& secret)
{
    std::lock_guard held(lock_);
    secrets_[key] = secret;
}

int MemorySecretStore::RequestCount() const
{
    std::lock_guard held(lock_);
    return requests_;
}

}  // namespace platform
