/*
 * Checks the calls that write, read and remove secrets through whichever store is installed. A
 * store kept in memory plays the keyring; its mode makes it answer, refuse or stay silent, and its
 * request count shows which calls really reached it. The tests cover three things the calls do
 * beyond passing requests on: they give up after a time limit, they clean up after answers that
 * come late, and they skip requests whose outcome is already known. A silent store holds its
 * requests until the test has it answer them.
 */
#include "platform/secret_store.h"

#include "support/stepping_clock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;
using platform::MemorySecretStore;
using platform::SecretResult;

namespace {

TEST(SecretStoreTest, WithoutAStoreEveryRequestFailsAtOnce)
{
    // Having no store has a result of its own, so a caller can tell it from a secret that does not
    // exist.
    const platform::ScopedSecretStore none(nullptr);
    EXPECT_EQ(platform::WriteSecret(u"k"_s, u"s"_s), SecretResult::NoService);
    EXPECT_EQ(platform::ReadSecret(u"k"_s).result, SecretResult::NoService);
    EXPECT_EQ(platform::RemoveSecret(u"k"_s), SecretResult::NoService);
}

TEST(SecretStoreTest, StandInKeepsReadsAndRemovesByKey)
{
    MemorySecretStore store;
    // Declared after the store and so destroyed before it: the store is alive for as long as it is
    // installed.
    const platform::ScopedSecretStore installed(&store);
    EXPECT_EQ(platform::ReadSecret(u"a"_s).result, SecretResult::NotFound);
    EXPECT_EQ(platform::WriteSecret(u"a"_s, u"パスワード"_s), SecretResult::Done);
    EXPECT_EQ(platform::WriteSecret(u"b"_s, u"other"_s), SecretResult::Done);
    // A second write under the same key replaces the first value, as the read below shows.
    EXPECT_EQ(platform::WriteSecret(u"a"_s, u"パスワード2"_s), SecretResult::Done);
    const platform::SecretAnswer read = platform::ReadSecret(u"a"_s);
    EXPECT_EQ(read.result, SecretResult::Done);
    EXPECT_EQ(read.secret, u"パスワード2"_s);
    EXPECT_EQ(platform::RemoveSecret(u"a"_s), SecretResult::Done);
    EXPECT_EQ(platform::RemoveSecret(u"a"_s), SecretResult::NotFound);
    EXPECT_EQ(platform::ReadSecret(u"a"_s).result, SecretResult::NotFound);
    // Comparing the whole map also shows that removing "a" left "b" alone.
    EXPECT_EQ(store.Secrets(), (std::map<QString, QString>{{u"b"_s, u"other"_s}}));
}

TEST(SecretStoreTest, RefusingStandInsAnswerRefused)
{
    struct Case {
        const char* name;
        MemorySecretStore::Mode mode;
        SecretResult write, read, remove;
    };
    // A store that refuses writes still answers the rest: after the failed write, "old" can be
    // read and removed.
    const Case cases[] = {
        {"refuses writes", MemorySecretStore::Mode::RefusesWrites, SecretResult::Refused, SecretResult::Done,
         SecretResult::Done},
        {"refuses everything", MemorySecretStore::Mode::Refuses, SecretResult::Refused, SecretResult::Refused,
         SecretResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySecretStore store;
        // The secret is put straight into the store, so there is a key to find even where writes
        // are refused.
        store.SetSecret(u"k"_s, u"old"_s);
        store.SetMode(c.mode);
        const platform::ScopedSecretStore installed(&store);
        EXPECT_EQ(platform::WriteSecret(u"k"_s, u"new"_s), c.write);
        EXPECT_EQ(platform::ReadSecret(u"k"_s).result, c.read);
        EXPECT_EQ(platform::RemoveSecret(u"k"_s), c.remove);
    }
}

TEST(SecretStoreTest, UnansweredRequestFailsAtTheTimeoutAndLaterOnesAtOnce)
{
    MemorySecretStore store;
    store.SetSecret(u"k"_s, u"secret"_s);
    store.SetMode(MemorySecretStore::Mode::Silent);
    const platform::ScopedSecretStore installed(&store);
    const SteppingClock clock(1000);

    EXPECT_EQ(platform::ReadSecret(u"k"_s).result, SecretResult::NoAnswer);
    // It waited out the whole bound by the program's clock, and not much more.
    EXPECT_GE(clock.Now(), platform::kSecretAnswerTimeoutMs);
    EXPECT_LE(clock.Now(), platform::kSecretAnswerTimeoutMs + 3000);
    // The request did reach the store once; it was the answer that never came.
    EXPECT_EQ(store.RequestCount(), 1);

    // While that request is open, the keyring is taken as hung: nothing more is sent or waited for.
    const qint64 before = clock.Now();
    EXPECT_EQ(platform::WriteSecret(u"k"_s, u"x"_s), SecretResult::NoAnswer);
    EXPECT_EQ(platform::ReadSecret(u"k"_s).result, SecretResult::NoAnswer);
    EXPECT_LE(clock.Now() - before, 4000);
    EXPECT_EQ(store.RequestCount(), 1);

    // Once it answers, requests go through again.
    store.SetMode(MemorySecretStore::Mode::Answers);
    // The answer to the request that timed out ends the state in which calls fail at once. The
    // mode is changed first, so that the read below gets an answer too.
    store.AnswerHeld();
    const platform::SecretAnswer read = platform::ReadSecret(u"k"_s);
    EXPECT_EQ(read.result, SecretResult::Done);
    EXPECT_EQ(read.secret, u"secret"_s);
}

TEST(SecretStoreTest, WriteThatLandsAfterItsTimeoutIsTakenOutAgain)
{
    MemorySecretStore store;
    store.SetMode(MemorySecretStore::Mode::Silent);
    const platform::ScopedSecretStore installed(&store);
    {
        // The test clock lives just for the write that times out, so the limit passes without a
        // real wait of that length.
        const SteppingClock clock(1000);
        ASSERT_EQ(platform::WriteSecret(u"k"_s, u"secret"_s), SecretResult::NoAnswer);
    }
    // The caller kept the secret elsewhere; the late write must not leave a second copy.
    store.SetMode(MemorySecretStore::Mode::Answers);
    // Answering the held write makes a removal go out at once. The store must already be back in
    // its answering mode, or it would hold the removal as well and the secret would stay.
    store.AnswerHeld();
    EXPECT_TRUE(store.Secrets().empty());
    // Two requests: the late write and the removal that follows it.
    EXPECT_EQ(store.RequestCount(), 2);
    EXPECT_EQ(platform::WriteSecret(u"k"_s, u"again"_s), SecretResult::Done);
}

TEST(SecretStoreTest, SecondCallerWaitsForTheFirstAnswerInsteadOfFailing)
{
    MemorySecretStore store;
    store.SetMode(MemorySecretStore::Mode::Silent);
    const platform::ScopedSecretStore installed(&store);
    // Both start with a value the test does not expect, so a thread that never stored its result
    // would be noticed.
    SecretResult first = SecretResult::NoService;
    SecretResult second = SecretResult::NoService;
    std::thread a([&] { first = platform::WriteSecret(u"a"_s, u"1"_s); });
    // Waits until the first write has reached the store. Otherwise the second thread might get in
    // first, and the count below would prove nothing.
    while (store.RequestCount() < 1)
        std::this_thread::yield();
    std::thread b([&] { second = platform::WriteSecret(u"b"_s, u"2"_s); });
    // Gives the second thread time to arrive. If it is slower than this, the check below still
    // passes and merely proves less. Unlike a request that has timed out, the first one is still
    // within its limit, so the second caller waits instead of failing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store.RequestCount(), 1);  // b waits its turn
    store.SetMode(MemorySecretStore::Mode::Answers);
    store.AnswerHeld();
    // The results are plain variables written by the threads, so they may be read only after both
    // joins.
    a.join();
    b.join();
    EXPECT_EQ(first, SecretResult::Done);
    EXPECT_EQ(second, SecretResult::Done);
    EXPECT_EQ(store.Secrets(), (std::map<QString, QString>{{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}}));
}

TEST(SecretStoreTest, UnchangedSecretsAreNotAskedForAgain)
{
    MemorySecretStore store;
    const platform::ScopedSecretStore installed(&store);
    // Three ways to learn the state of a key: a write that was done, a removal that found nothing,
    // and a read that found nothing.
    ASSERT_EQ(platform::WriteSecret(u"a"_s, u"パスワード"_s), SecretResult::Done);
    ASSERT_EQ(platform::RemoveSecret(u"b"_s), SecretResult::NotFound);
    ASSERT_EQ(platform::ReadSecret(u"c"_s).result, SecretResult::NotFound);
    const int asked = store.RequestCount();

    // Saving the same settings again: what the keyring holds is already known.
    EXPECT_EQ(platform::WriteSecret(u"a"_s, u"パスワード"_s), SecretResult::Done);
    EXPECT_EQ(platform::RemoveSecret(u"b"_s), SecretResult::NotFound);
    // Nobody has removed "c" yet; that it is absent is known from the read.
    EXPECT_EQ(platform::RemoveSecret(u"c"_s), SecretResult::NotFound);
    EXPECT_EQ(store.RequestCount(), asked);

    // A changed secret, and a removal of a held one, still go to the keyring.
    EXPECT_EQ(platform::WriteSecret(u"a"_s, u"new"_s), SecretResult::Done);
    EXPECT_EQ(platform::WriteSecret(u"c"_s, u"x"_s), SecretResult::Done);
    EXPECT_EQ(platform::RemoveSecret(u"c"_s), SecretResult::Done);
    // Three requests: the changed "a", the new "c" and the removal of "c".
    EXPECT_EQ(store.RequestCount(), asked + 3);
    EXPECT_EQ(store.Secrets(), (std::map<QString, QString>{{u"a"_s, u"new"_s}}));

    // Another store knows nothing of these answers.
    MemorySecretStore other;
    const platform::ScopedSecretStore replaced(&other);
    // The same write was just answered from memory for the first store. Here it must be sent,
    // because what is known belongs to one store and not to the key.
    EXPECT_EQ(platform::WriteSecret(u"a"_s, u"new"_s), SecretResult::Done);
    EXPECT_EQ(other.RequestCount(), 1);
}

TEST(SecretStoreTest, RequestThatTimedOutIsAskedAgainLater)
{
    MemorySecretStore store;
    const platform::ScopedSecretStore installed(&store);
    // Makes the key known as absent. If that knowledge outlived the timed-out write, the removal
    // at the end would be answered without a request.
    ASSERT_EQ(platform::RemoveSecret(u"k"_s), SecretResult::NotFound);
    store.SetMode(MemorySecretStore::Mode::Silent);
    {
        const SteppingClock clock(1000);
        ASSERT_EQ(platform::WriteSecret(u"k"_s, u"s"_s), SecretResult::NoAnswer);
    }
    store.SetMode(MemorySecretStore::Mode::Answers);
    store.AnswerHeld();  // the late write lands and is taken out again
    // The late answers leave the key's state unknown: a removal is sent, not assumed.
    const int asked = store.RequestCount();
    // The result is NotFound whether or not the store is asked, so only the request count tells
    // the two apart.
    EXPECT_EQ(platform::RemoveSecret(u"k"_s), SecretResult::NotFound);
    EXPECT_EQ(store.RequestCount(), asked + 1);
}

}  // namespace
