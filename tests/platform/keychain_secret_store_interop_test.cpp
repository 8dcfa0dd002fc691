// The desktop's keyring as the program reaches it, whatever this machine has: a keyring service,
// or none at all. Only reads of a key that nobody writes, so a real keyring is left as it was.
#include "platform/secret_store.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::SecretResult;

namespace {

TEST(KeychainSecretStoreTest, EveryStoreOfTheRunIsAnsweredNotOnlyTheFirst)
{
    // The program makes a new store at each restart in one process; every one of them must be
    // answered (a keyring's answer or "no keyring"), never left waiting for the timeout.
    const QString key = u"korvi/interop-test/never-written"_s;
    for (int store = 0; store < 3; ++store) {
        SCOPED_TRACE(store);
        platform::KeychainSecretStore keyring;
        const platform::ScopedSecretStore installed(&keyring);
        for (int request = 0; request < 2; ++request) {
            SCOPED_TRACE(request);
            const SecretResult result = platform::ReadSecret(key).result;
            EXPECT_NE(result, SecretResult::NoAnswer);
            EXPECT_NE(result, SecretResult::Done);
        }
    }
}

}  // namespace
