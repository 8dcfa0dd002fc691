#pragma once
// Two Dovecots with IMAP4 on loopback for a whole test program, one per hierarchy delimiter:
// slashServer ("/", no prefix) and dotServer (".", everything under "INBOX."). Both are started
// before the first test and stopped after the last; while they run, their certificate authorities
// are trusted by default. A program that cannot run them leaves both null and says why in
// imapDovecotError; its tests skip.

#include "support/dovecot_server.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace peers {

inline DovecotServer* slashServer = nullptr;
inline DovecotServer* dotServer = nullptr;
inline QString imapDovecotError;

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

class ImapDovecotEnvironment : public ::testing::Environment {
    std::unique_ptr<TrustedAuthority> slashTrust_, dotTrust_;

public:
    void SetUp() override
    {
        if (!DovecotServer::CanRunImap(&imapDovecotError))
            return;
        slashServer = new DovecotServer(DovecotLayout::MaildirSlash);
        dotServer = new DovecotServer(DovecotLayout::MaildirDotUnderInbox);
        if (!slashServer->Start(&imapDovecotError) || !dotServer->Start(&imapDovecotError)) {
            TearDown();
            return;
        }
        slashTrust_ = std::make_unique<TrustedAuthority>(slashServer->CaFile());
        dotTrust_ = std::make_unique<TrustedAuthority>(dotServer->CaFile());
    }
    void TearDown() override
    {
        dotTrust_.reset();
        slashTrust_.reset();
        delete slashServer;
        delete dotServer;
        slashServer = nullptr;
        dotServer = nullptr;
    }
};

inline const auto* const imapDovecotEnvironment = ::testing::AddGlobalTestEnvironment(new ImapDovecotEnvironment);

}  // namespace peers
