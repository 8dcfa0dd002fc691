// The five stored passwords (receive and news in the program data file; SMTP authentication,
// delivery service and dial-up in the account settings file) through the keyring and the files.

#include "foundation/password_store.h"

#include "foundation/account_paths.h"
#include "foundation/program_data_file.h"
#include "foundation/temporary_data_folder.h"
#include "platform/secret_store.h"
#include "support/modal_recorder.h"
#include "support/stepping_clock.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QDir>
#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace Qt::StringLiterals;
using platform::MemorySecretStore;

namespace {

// Load() and kTyped fill this by position, so the field order is part of the contract: swapping
// two members would silently swap two passwords.
struct Passwords {
    QString receive, news, smtp, delivery, dialup;
    bool operator==(const Passwords&) const = default;
};

// The five values differ from each other on purpose. The first test collects the keyring's secrets
// in a set, where equal passwords would merge, and a mix-up of two fields shows only if their
// texts differ.
const Passwords kTyped{u"pop-パス1"_s, u"news-パス2"_s, u"smtp-パス3"_s, u"配信-pass4"_s, u"dial-パス5"_s};

// GoogleTest finds this by argument-dependent lookup and prints the five texts when a comparison
// fails, so it must stay in the namespace of Passwords.
void PrintTo(const Passwords& p, std::ostream* os)
{
    const QString joined = QStringList{p.receive, p.news, p.smtp, p.delivery, p.dialup}.join(u'|');
    *os << joined.toStdString();
}

// Account 1 of a data folder, its program data file and its account settings file.
class PasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The account table is shared by the whole process, so it is blanked before and after each
        // test to keep one test's passwords out of the next.
        ResetTable();
        InstallAccountDataFileSections();
        QDir().mkpath(GetAccountFolderPath(0));
    }
    void TearDown() override { ResetTable(); }

    static void ResetTable()
    {
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < kMaxAccounts; ++i) {
            *table.Slot(i) = AccountTableSlot();
            *table.NewsRecord(i) = AccountNewsRecord();
        }
        table.ResetAccountSlot(0);
    }

    QString DataPath() const { return data.base() + u"korvi.dat"_s; }
    QString AccountPath() const { return GetAccountFolderPath(0) + AccountFileName; }

    // Receive and news passwords go through the shared account table, the other three through
    // local structures handed to the settings writer. A failed ASSERT in here only returns from
    // Save(); the calling test runs on.
    void Save(const Passwords& p)
    {
        CAccountManeger& table = TheAccountManager();
        table.Slot(0)->password = p.receive;
        table.NewsRecord(0)->newsPassword = p.news;
        AccountOptions options;
        options.smtpAuthPassword = p.smtp;
        options.deliveryPassword = p.delivery;
        AccountRuleBlocks rules;
        CDataFile dataFile;
        dataFile.dialup.password = p.dialup;
        ASSERT_TRUE(DataFile.SaveDataFile(DataPath(), false));
        ASSERT_EQ(WriteAccountSettingsFile(AccountPath(), {options, rules, dataFile}), 1);
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void.
    // After a failed read the result is still returned, and the caller's comparison fails as well.
    Passwords Load()
    {
        // Without this the receive and news passwords that Save() put in the table would still be
        // there, and a load that read nothing would look right.
        ResetTable();
        EXPECT_TRUE(LoadDataFile(DataPath()));
        AccountOptions options;
        AccountRuleBlocks rules;
        CDataFile dataFile;
        EXPECT_EQ(LoadAccountSettingsData(AccountPath(), {options, rules, dataFile}), AccountFileRead::Loaded);
        CAccountManeger& table = TheAccountManager();
        return {table.Slot(0)->password, table.NewsRecord(0)->newsPassword, options.smtpAuthPassword,
                options.deliveryPassword, dataFile.dialup.password};
    }

    // Markers in each file: (program data file, account settings file).
    std::pair<qsizetype, qsizetype> Markers() const
    {
        // The marker is searched for in its UTF-16 form. With all five passwords in the keyring
        // the counts are 2 (receive, news) and 3 (SMTP, delivery, dial-up).
        const QByteArray marker = Utf16(kKeyringPasswordMarker.toString());
        return {ReadAll(DataPath()).count(marker), ReadAll(AccountPath()).count(marker)};
    }

    // Looks only for the readable UTF-16 text. A password stored in scrambled form does not count
    // as plain, which is why this must be false even when the files hold the passwords.
    bool AnyPlainInFiles(const Passwords& p) const
    {
        const QByteArray both = ReadAll(DataPath()) + ReadAll(AccountPath());
        for (const QString& text : {p.receive, p.news, p.smtp, p.delivery, p.dialup})
            if (both.contains(Utf16(text)))
                return true;
        return false;
    }

    // Fixture members are built before SetUp() runs and destroyed after TearDown(), so the folder
    // exists for the whole test.
    TemporaryDataFolder data;
    ModalRecorder recorder;
};

TEST_F(PasswordStoreTest, EachPasswordIsInTheKeyringOrInTheFileNeverBoth)
{
    struct Case {
        const char* name;
        std::optional<MemorySecretStore::Mode> keyring;  // none: no keyring on the desktop
        bool inKeyring;
    };
    const Case cases[] = {
        {"keyring answers", MemorySecretStore::Mode::Answers, true},
        {"no keyring", std::nullopt, false},
        {"keyring refuses writes", MemorySecretStore::Mode::RefusesWrites, false},
        {"keyring refuses everything", MemorySecretStore::Mode::Refuses, false},
        {"keyring never answers", MemorySecretStore::Mode::Silent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty store, but the files stay from case to case: "no keyring" saves
        // over files in which "keyring answers" left its markers, and must end with none.
        MemorySecretStore store;
        {
            const SteppingClock clock(1000);
            if (c.keyring)
                store.SetMode(*c.keyring);
            // Installed for the inner block only. The Load() after that block therefore runs with
            // this store no longer in place.
            const platform::ScopedSecretStore installed(c.keyring ? &store : nullptr);
            Save(kTyped);
            EXPECT_FALSE(AnyPlainInFiles(kTyped));
            if (c.inKeyring) {
                EXPECT_EQ(Markers(), std::make_pair(qsizetype(2), qsizetype(3)));
                std::set<QString> secrets;
                for (const auto& [key, secret] : store.Secrets()) {
                    secrets.insert(secret);
                    EXPECT_TRUE(key.startsWith(u"korvi/"_s)) << qPrintable(key);
                    EXPECT_TRUE(key.contains(u"/Account1/"_s)) << qPrintable(key);
                }
                // The set shows that each password arrived, not under which key; the Load() that
                // follows proves that each one comes back to its own field.
                EXPECT_EQ(secrets, (std::set<QString>{kTyped.receive, kTyped.news, kTyped.smtp, kTyped.delivery,
                                                      kTyped.dialup}));
                EXPECT_EQ(Load(), kTyped);
            } else {
                EXPECT_EQ(Markers(), std::make_pair(qsizetype(0), qsizetype(0)));
                // A late answer of the silent keyring takes its write out again.
                store.SetMode(MemorySecretStore::Mode::Answers);
                // In the silent case the requests made by Save() are still held here. By now the
                // passwords are in the files, so a write that succeeds late must not leave a
                // second copy in the keyring.
                store.AnswerHeld();
                EXPECT_TRUE(store.Secrets().empty());
            }
        }
        if (!c.inKeyring) {  // the files alone give every password back
            EXPECT_EQ(Load(), kTyped);
        }
    }
    // Covers all five cases: falling back from the keyring to the files must not bring up a
    // message box.
    EXPECT_EQ(recorder.count(), 0);
}

TEST_F(PasswordStoreTest, KeyringThatCannotAnswerAtLoadGivesEmptyPasswordsAndKeepsTheMarkers)
{
    MemorySecretStore store;
    const platform::ScopedSecretStore installed(&store);
    Save(kTyped);
    ASSERT_EQ(Markers(), std::make_pair(qsizetype(2), qsizetype(3)));
    // A copy, not a reference: it is compared with the store later, and the last loop removes
    // entries from the store while walking through it.
    const std::map<QString, QString> kept = store.Secrets();

    struct Case {
        const char* name;
        MemorySecretStore::Mode mode;
    };
    for (const Case& c :
         {Case{"refuses", MemorySecretStore::Mode::Refuses}, Case{"never answers", MemorySecretStore::Mode::Silent}}) {
        SCOPED_TRACE(c.name);
        {
            const SteppingClock clock(1000);
            store.SetMode(c.mode);
            EXPECT_EQ(Load(), Passwords());
            // Saved again as loaded: the markers stay, and so do the keyring's secrets.
            Save(Passwords());
            // The same save of empty passwords removes the markers in
            // ClearedPasswordLeavesNeitherMarkerNorKeyringEntry. The difference is the failed load
            // before it: an empty password that could not be read must not be taken for one the
            // user cleared.
            EXPECT_EQ(Markers(), std::make_pair(qsizetype(2), qsizetype(3)));
        }
        store.SetMode(MemorySecretStore::Mode::Answers);
        store.AnswerHeld();
        EXPECT_EQ(store.Secrets(), kept);
        // Shows that nothing was lost, and also brings back a good load before the next mode is
        // tried.
        EXPECT_EQ(Load(), kTyped);
    }
    // A keyring that answers that it holds nothing has lost them: the files stop pointing there.
    for (const auto& entry : kept)
        ASSERT_EQ(platform::RemoveSecret(entry.first), platform::SecretResult::Done);
    // Empty as in the loop above, but this time the keyring did answer, so the save that follows
    // may drop the markers.
    EXPECT_EQ(Load(), Passwords());
    Save(Passwords());
    EXPECT_EQ(Markers(), std::make_pair(qsizetype(0), qsizetype(0)));
}

TEST_F(PasswordStoreTest, RefusedWriteMovesThePasswordToTheFileAndTakesTheOldCopyOut)
{
    MemorySecretStore store;
    const platform::ScopedSecretStore installed(&store);
    Save(kTyped);
    ASSERT_EQ(store.Secrets().size(), 5u);

    store.SetMode(MemorySecretStore::Mode::RefusesWrites);
    const Passwords changed{u"r2"_s, u"n2"_s, u"s2"_s, u"d2"_s, u"x2"_s};
    Save(changed);
    // This mode refuses new secrets but still lets old ones be removed. If the old ones stayed,
    // the keyring and the files would hold different passwords for the same field.
    EXPECT_TRUE(store.Secrets().empty());
    EXPECT_EQ(Markers(), std::make_pair(qsizetype(0), qsizetype(0)));
    EXPECT_FALSE(AnyPlainInFiles(changed));
    // Hides the first store until the test ends, so the changed passwords can only come from the
    // files.
    const platform::ScopedSecretStore none(nullptr);
    EXPECT_EQ(Load(), changed);
}

TEST_F(PasswordStoreTest, ClearedPasswordLeavesNeitherMarkerNorKeyringEntry)
{
    MemorySecretStore store;
    const platform::ScopedSecretStore installed(&store);
    Save(kTyped);
    // No load comes between the two saves, so these empty passwords are a real clearing.
    Save(Passwords());
    EXPECT_TRUE(store.Secrets().empty());
    EXPECT_EQ(Markers(), std::make_pair(qsizetype(0), qsizetype(0)));
    EXPECT_EQ(Load(), Passwords());
}

TEST(PasswordStoreKeys, EveryAccountFolderAndFieldHasItsOwnKey)
{
    const PasswordField fields[] = {PasswordField::Receive, PasswordField::News, PasswordField::SmtpAuth,
                                    PasswordField::Delivery, PasswordField::Dialup};
    // Equal keys merge in the set: 3 folders times 5 fields must leave 15. The first and third
    // folders differ only in the home directory, so a key made from the account's folder name
    // alone would give 10.
    std::set<QString> keys;
    for (const QString& folder : {u"/home/a/korvi/Account/Account1/"_s, u"/home/a/korvi/Account/Account2/"_s,
                                  u"/home/b/korvi/Account/Account1/"_s})
        for (PasswordField field : fields)
            keys.insert(PasswordSecretKey(folder, field));
    EXPECT_EQ(keys.size(), 15u);
    // The folder as the data file names it and as the account file's path gives it.
    EXPECT_EQ(PasswordSecretKey(u"/home/a/korvi/Account/Account1/"_s, PasswordField::Dialup),
              PasswordSecretKey(u"/home/a/korvi/Account/Account1"_s, PasswordField::Dialup));
    // With no folder there is no key at all, rather than one that several accounts could share.
    EXPECT_TRUE(PasswordSecretKey(QString(), PasswordField::Receive).isEmpty());
}

TEST(PasswordStoreMarker, OlderReadersTakeTheMarkerForAnEmptyPassword)
{
    const QString marker = kKeyringPasswordMarker.toString();
    EXPECT_EQ(UnscrambledPasswordForm(marker), QString());
    // The delivery password has a reader of its own, so it is checked apart from the general one.
    EXPECT_EQ(LoadDeliveryPassword(marker), QString());
    // No stored form is ever the marker, whatever the password.
    for (const QString& password : {u"a"_s, u"\u2117\u2117"_s, u"パスワード"_s, u"12345678901"_s})
        EXPECT_NE(ScrambledPasswordForm(password), marker) << qPrintable(password);
}

}  // namespace
