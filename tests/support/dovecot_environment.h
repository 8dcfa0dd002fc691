#pragma once
// One Dovecot on loopback for a whole test program: started before the first test, stopped after
// the last. A program that cannot run Dovecot leaves dovecot null and says why in dovecotError;
// its tests skip.

#include "support/dovecot_server.h"

#include <QString>
#include <gtest/gtest.h>

namespace peers {

inline DovecotServer* dovecot = nullptr;
inline QString dovecotError;

class DovecotEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!DovecotServer::CanRun(&dovecotError))
            return;
        dovecot = new DovecotServer;
        if (!dovecot->Start(&dovecotError)) {
            delete dovecot;
            dovecot = nullptr;
        }
    }
    void TearDown() override
    {
        delete dovecot;
        dovecot = nullptr;
    }
};

inline const auto* const dovecotEnvironment = ::testing::AddGlobalTestEnvironment(new DovecotEnvironment);

}  // namespace peers
