#pragma once
// One INN on loopback for a whole test program, started the first time a test reaches for it
// (each test runs in a process of its own, and many never do) and stopped after the last test. A
// program that cannot run INN gets null and the reason in innError; its tests skip. Tests share
// the server, so each makes groups and Message-IDs of its own.

#include "support/inn_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace peers {

inline QString innError;

class LazyInn {
public:
    LazyInn() = default;
    LazyInn(const LazyInn&) = delete;
    LazyInn& operator=(const LazyInn&) = delete;

    InnServer* get() const
    {
        if (!tried_) {
            tried_ = true;
            if (!InnServer::CanRun(&innError))
                return nullptr;
            auto server = std::make_unique<InnServer>();
            if (!server->Start(&innError))
                return nullptr;
            server_ = std::move(server);
        }
        return server_.get();
    }
    operator InnServer*() const { return get(); }
    InnServer* operator->() const { return get(); }
    void Stop() { server_.reset(); }

private:
    mutable bool tried_ = false;
    mutable std::unique_ptr<InnServer> server_;
};

inline LazyInn inn;

class InnEnvironment : public ::testing::Environment {
public:
    void TearDown() override { inn.Stop(); }
};

inline const auto* const innEnvironment = ::testing::AddGlobalTestEnvironment(new InnEnvironment);

}  // namespace peers
