#pragma once
// One Dovecot on loopback for a whole test program, started the first time a test reaches for it
// (each test runs in a process of its own, and many never do) and stopped after the last test. A
// program that cannot run Dovecot gets null and the reason in dovecotError; its tests skip.

#include "support/dovecot_server.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace peers {

inline QString dovecotError;

// The process's default trust with one more authority, for as long as it lives.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const QString& caFile) : saved_(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = saved_;
        trusting.addCaCertificates(QSslCertificate::fromPath(caFile));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedAuthority() { QSslConfiguration::setDefaultConfiguration(saved_); }
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;

private:
    QSslConfiguration saved_;
};

// A Dovecot of one layout, started on first use; with imap, only where dovecot-imapd is installed;
// with trusted, its authority trusted by default while it runs. Used as a pointer to the server.
class LazyDovecot {
public:
    LazyDovecot(DovecotLayout layout, bool imap, QString* error, bool trusted = false)
        : layout_(layout), imap_(imap), trusted_(trusted), error_(error)
    {}
    LazyDovecot(const LazyDovecot&) = delete;
    LazyDovecot& operator=(const LazyDovecot&) = delete;

    DovecotServer* get() const
    {
        if (!tried_) {
            tried_ = true;
            if (imap_ ? !DovecotServer::CanRunImap(error_) : !DovecotServer::CanRun(error_))
                return nullptr;
            auto server = std::make_unique<DovecotServer>(layout_);
            if (!server->Start(error_))
                return nullptr;
            server_ = std::move(server);
            if (trusted_)
                trust_ = std::make_unique<TrustedAuthority>(server_->CaFile());
        }
        return server_.get();
    }
    operator DovecotServer*() const { return get(); }
    DovecotServer* operator->() const { return get(); }
    DovecotServer& operator*() const { return *get(); }
    void Stop()
    {
        trust_.reset();
        server_.reset();
    }

private:
    DovecotLayout layout_;
    bool imap_;
    bool trusted_;
    QString* error_;
    mutable bool tried_ = false;
    mutable std::unique_ptr<DovecotServer> server_;
    mutable std::unique_ptr<TrustedAuthority> trust_;
};

inline LazyDovecot dovecot{DovecotLayout::Mbox, false, &dovecotError};

// Stops whichever servers were started after the last test, while the application still exists.
class DovecotEnvironment : public ::testing::Environment {
public:
    static void AtEnd(std::function<void()> stop) { Stops().push_back(std::move(stop)); }
    void TearDown() override
    {
        for (auto it = Stops().rbegin(); it != Stops().rend(); ++it)
            (*it)();
        dovecot.Stop();
    }

private:
    static std::vector<std::function<void()>>& Stops()
    {
        static std::vector<std::function<void()>> stops;
        return stops;
    }
};

inline const auto* const dovecotEnvironment = ::testing::AddGlobalTestEnvironment(new DovecotEnvironment);

}  // namespace peers
