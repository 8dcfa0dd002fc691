#pragma once
// The desktop's keyring (the freedesktop Secret Service, reached through qtkeychain), where the
// program keeps the passwords of its accounts whenever one answers.
//
// A keyring is a SecretStore: it takes a request and answers it once, on any thread and at any
// later time, or never (a daemon that hangs, an unlock prompt that nobody answers). The program
// asks through WriteSecret, ReadSecret and RemoveSecret, which hand one request at a time to the
// installed store and wait for its answer at most kSecretAnswerTimeoutMs by the program's clock.
// Once a request has gone unanswered, every later one fails at once until the store answers it,
// so a hung keyring costs one wait, not one per password. Without an installed store every
// request fails at once with NoService: the program then keeps its passwords in its files.
//
// Secrets pass through here as plain text and are never logged.

#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

enum class SecretResult {
    Done,       // written, read or removed
    NotFound,   // the keyring holds nothing under the key
    Refused,    // the keyring answered and refused (locked, access denied, any other error)
    NoService,  // no keyring on this desktop
    NoAnswer,   // the keyring did not answer in time
};

struct SecretAnswer {
    SecretResult result = SecretResult::NoService;
    QString secret;  // a read's secret when result is Done
};

struct SecretRequest {
    enum class Kind { Write, Read, Remove };
    Kind kind = Kind::Read;
    QString key;
    QString secret;  // the secret a write stores
};

using SecretAnswerSink = std::function<void(const SecretAnswer&)>;

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Starts the request. answer is called once when the keyring answers, on any thread, maybe
    // before Start returns, or never.
    virtual void Start(const SecretRequest& request, SecretAnswerSink answer) = 0;
};

// The longest wait for one answer. A keyring may first ask the user to unlock it, so the wait
// leaves room for typing a password; longer would look like a hang.
inline constexpr qint64 kSecretAnswerTimeoutMs = 20000;

// Installs the store the program asks (null: none); returns the previous one. Answers still due
// from the previous store are ignored.
SecretStore* InstallSecretStore(SecretStore* store);

// A store installed for the guard's lifetime; the previous one comes back on every exit path.
class ScopedSecretStore {
public:
    explicit ScopedSecretStore(SecretStore* store) : previous_(InstallSecretStore(store)) {}
    ~ScopedSecretStore() { InstallSecretStore(previous_); }
    ScopedSecretStore(const ScopedSecretStore&) = delete;
    ScopedSecretStore& operator=(const ScopedSecretStore&) = delete;

private:
    SecretStore* previous_;
};

// The requests, each bounded in time; they never throw.
SecretResult WriteSecret(const QString& key, const QString& secret);
SecretAnswer ReadSecret(const QString& key);
SecretResult RemoveSecret(const QString& key);

// The desktop's keyring through qtkeychain (service "korvi"). Its requests run on the keyring's
// thread, which has an event loop and, once started, runs as long as the process (every store of
// the run shares it), so a caller that waits for an answer never runs other events of its own
// thread meanwhile. A request still open when the store is destroyed is never answered.
class KeychainSecretStore : public SecretStore {
public:
    KeychainSecretStore();
    ~KeychainSecretStore() override;
    KeychainSecretStore(const KeychainSecretStore&) = delete;
    KeychainSecretStore& operator=(const KeychainSecretStore&) = delete;

    void Start(const SecretRequest& request, SecretAnswerSink answer) override;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

// A keyring in memory for tests. It answers at once, refuses writes or everything, or holds its
// requests unanswered until AnswerHeld. Thread-safe.
class MemorySecretStore : public SecretStore {
public:
    enum class Mode { Answers, RefusesWrites, Refuses, Silent };

    void Start(const SecretRequest& request, SecretAnswerSink answer) override;

    void SetMode(Mode mode);
    // Answers the requests held while silent, in order, as a store in Answers mode would.
    void AnswerHeld();
    std::map<QString, QString> Secrets() const;
    void SetSecret(const QString& key, const QString& secret);
    // The requests started so far.
    int RequestCount() const;

private:
    SecretAnswer Answer(const SecretRequest& request);

    mutable std::mutex lock_;
    Mode mode_ = Mode::Answers;
    std::map<QString, QString> secrets_;
    std::deque<std::pair<SecretRequest, SecretAnswerSink>> held_;
    int requests_ = 0;
};

}  // namespace platform
