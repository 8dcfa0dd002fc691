// The application's start-up and shut-down over a throw-away data folder: the steps in their
// order (recorded through the interfaces of the later parts and of the account table), the mail
// window made with its panes, the account table read from the data file, a failing step and its
// message, and a refused password that still saves what was loaded.

#include "app/child_frame_window.h"
#include "app/startup_neighbours.h"
#include "app/tesmo_app.h"
#include "editor/template/template_store.h"
#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/startup_password.h"
#include "platform/profile.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/program_steps.h"
#include "shell/main_frame.h"
#include "support/demo_data_folder.h"
#include "support/modal_recorder.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/scoped_install.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every step of a later part and of the account table, one line each, in the order called.
class RecordingSteps final : public AppStartupNeighbours, public StartupExitServices {
public:
    // Shared by the registered steps and the interface overrides, so calls that arrive by either
    // way land in one sequence and their order against each other can be compared.
    QStringList steps;

    // The program's list of steps, each replaced by one that records it while the recorder lives.
    RecordingSteps()
    {
        // The line is computed when the step runs, not when it is registered, so it shows the
        // program path of that moment. For bin/korvi the extension becomes daa and then key, which
        // gives "key table korvi.key".
        Record(ProgramStep::LoadKeyTable, [] {
            // The key table's file beside the second data file.
            return u"key table "_s
                   + QFileInfo(
                         ProgramPathWithExtension(ProgramPathWithExtension(ProgramFilePath(), u"daa"_s), u"key"_s))
                         .fileName();
        });
        Record(ProgramStep::LoadCabinet, [] { return u"workspace"_s; });
        Record(ProgramStep::LayOutMailWindow, [] { return u"lay out mail window"_s; });
        // Notes the menu switch as the step finds it: "menus 1" for any value but zero, otherwise
        // "menus 0".
        Record(ProgramStep::BuildMenus, [] { return u"menus %1"_s.arg(EnBitmapMenu != 0); });
        Record(ProgramStep::BuildAddressIndex, [] { return u"address index"_s; });
        Record(ProgramStep::StartPgp, [] { return u"pgp"_s; });
        Record(ProgramStep::EndPgp, [] { return u"end pgp"_s; });
        Record(ProgramStep::LoadPlugins, [] { return u"plug-ins"_s; });
        Record(ProgramStep::UnloadPlugins, [] { return u"unload plug-ins"_s; });
        Record(ProgramStep::LoadSpellChecker, [] { return u"spelling"_s; });
        Record(ProgramStep::UnloadSpellChecker, [] { return u"unload spelling"_s; });
        Record(ProgramStep::AddToolBarTips, [] { return u"tool tips"_s; });
    }
    // Takes the steps off from the last to the first. The vector's own destructor fixes no order
    // for its elements, so the loop states it.
    ~RecordingSteps() override
    {
        while (!registered_.empty())
            registered_.pop_back();
    }

    // The start test compares the whole list and expects no macro line, so a macro run without
    // being asked for would fail it.
    void RunMacro(const QString& name) override { steps << u"macro "_s + name; }

    // Accepts every index and leaves the output argument untouched, so a caller goes on with the
    // value it passed in. It adds no line to the list.
    bool GetValidAccountIndex(int, int&) override { return true; }
    void LoadAccountSettingsFile() override { steps << u"account settings"_s; }
    void SaveAccountSettingsFile() override { steps << u"save account settings"_s; }
    void LoadRejectList() override { steps << u"refusal list"_s; }
    void SaveRejectList() override { steps << u"save refusal list"_s; }

private:
    // Wraps a function that makes the line into a step that appends it. The step keeps a pointer
    // to this recorder, so it must not stay registered after the recorder is gone.
    void Record(ProgramStep step, std::function<QString()> line)
    {
        registered_.push_back(std::make_unique<RegisteredStep>(step, [this, line] { steps << line(); }));
    }
    std::vector<std::unique_ptr<RegisteredStep>> registered_;
};

// Answers the start-up password with a fixed yes or no.
class FixedPasswordAnswer final : public StartupPasswordPrompt {
public:
    explicit FixedPasswordAnswer(bool accept) : accept_(accept) {}
    // Ignores both the parent and the text it is given; the answer depends only on the value set
    // at construction.
    bool Ask(QObject*, const QString&) override { return accept_; }

private:
    bool accept_;
};

// Prepares the folders, the environment and the recorder, but leaves making and starting the
// application to each test, because the tests differ in command line, data files and the result
// they expect.
class TesmoAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path() + u'/';
        QDir().mkpath(root + u"bin"_s);
        QDir().mkpath(root + u"run"_s);
        // A run-time folder named by XDG_RUNTIME_DIR has to be open to its owner only; Qt checks
        // this and complains about looser rights.
        QFile::setPermissions(root + u"run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from default inputs, so that nothing an earlier start left there takes part; only
        // the program path is then filled in.
        DataFolderInput = DataFolderInputs();
        DataFolderInput.programFilePath = root + u"bin/korvi"_s;
        // All three base folders point into the temporary folder, which keeps the run away from
        // the configuration and data of the user who runs the tests.
        environment.set("XDG_CONFIG_HOME", root + u"config"_s);
        environment.set("XDG_DATA_HOME", root + u"data"_s);
        environment.set("XDG_RUNTIME_DIR", root + u"run"_s);
        // The command line from Pattern() names mail/ followed by the user-name token, so the data
        // folder to prepare is the one that carries the logon name.
        dataFolder = root + u"mail/"_s + LogonUserName() + u'/';
        QDir().mkpath(dataFolder);
        // The previous owners are kept and put back in TearDown in reverse order. A test may
        // replace the services in between; TearDown still restores what was there before SetUp.
        previousNeighbours = SetAppStartupNeighbours(&recorder);
        previousServices = SetStartupExitServices(&recorder);
    }
    void TearDown() override
    {
        SetStartupExitServices(previousServices);
        SetAppStartupNeighbours(previousNeighbours);
    }

    QString Pattern() const { return u"/F "_s + root + u"mail/%DIDAVIREDUZIV%"_s; }
    QString ProfilePath() const { return dataFolder + u"korvi.ini"_s; }

    // Members are built before SetUp runs, so the scoped settings below hold the values from
    // before the test. They are destroyed in reverse order, so the folder goes last, after the
    // environment and the settings are back.
    QTemporaryDir temp;
    QString root;
    QString dataFolder;
    ScopedEnvironment environment;
    ScopedSetting<DataFolderInputs> input{DataFolderInput};
    ScopedSetting<QString> adminFolder{AdminFolder};
    ScopedSetting<AdministrationProfile> profile{AdminProfile};
    ScopedSetting<AdminLockFlags> locks{AdminLocks};
    ScopedSetting<QString> password{StartupPassword};
    ScopedSetting<int> usedCount{UsedCount};
    RecordingSteps recorder;
    AppStartupNeighbours* previousNeighbours = nullptr;
    StartupExitServices* previousServices = nullptr;
};

TEST_F(TesmoAppTest, StartsInOrderWithTheMailWindowAndSavesAtTheExit)
{
    {
        // The inner block ends the application before the recorded lines are compared, so the list
        // covers its whole life.
        CTesmoApp app;
        app.commandLineText = Pattern();
        ModalRecorder boxes;
        ASSERT_TRUE(app.InitInstance()) << boxes.texts().join(u'\n').toStdString();
        ASSERT_NE(app.mailWindow, nullptr);
        EXPECT_NE(app.mailWindow->Tree(), nullptr);
        EXPECT_NE(app.mailWindow->List(), nullptr);
        EXPECT_NE(app.mailWindow->View(), nullptr);
        EXPECT_EQ(TheMainFrame(), app.mainFrame.get());
        // A later start with nothing to open brings the minimised window forward.
        app.mainFrame->showMinimized();
        // The open command carries an empty file name. It must still count as handled, and its
        // visible effect is that the window minimised above is no longer so.
        EXPECT_TRUE(app.OnDDECommand(u"[open(\"\")]"_s, 1));
        EXPECT_FALSE(app.mainFrame->isMinimized());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    // The first eleven lines belong to the start and the last five to the exit. The exit ends PGP,
    // the plug-ins and the spelling in the order they were started, not in reverse.
    const QStringList expected = {
        u"key table korvi.key"_s,
        u"account settings"_s,
        u"refusal list"_s,
        u"workspace"_s,
        u"lay out mail window"_s,
        u"menus 1"_s,  // owner-drawn menus are on by default
        u"address index"_s,
        u"pgp"_s,
        u"plug-ins"_s,
        u"spelling"_s,
        u"tool tips"_s,
        u"save account settings"_s,
        u"save refusal list"_s,
        u"end pgp"_s,
        u"unload plug-ins"_s,
        u"unload spelling"_s,
    };
    // Compares the whole list, so a missing, extra or moved step fails the test; a new recorded
    // step needs its line above.
    EXPECT_EQ(recorder.steps, expected);
    // The exit wrote the profile: the start was counted and the mail window kept its sizes.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"UsedCount", 0, ProfilePath()), 1);
    // The read's fallback is 0, so 130 can only come from a value that was written to the profile.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Mailer", u"RegListHeightPix", 0, ProfilePath()), 130);
}

TEST_F(TesmoAppTest, TheAccountTableComesFromTheDataFile)
{
    // Name and port are set to values of the test's own, so the checks at the end compare against
    // what was put into the file.
    peers::DemoAccount account;
    account.accountName = u"仕事用 Work"_s;
    account.password = u"not-used"_s;
    account.pop3Port = 11010;
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(dataFolder, DataFolderInput.programFilePath, account, &error))
        << error.toStdString();
    // A fresh process has no owner for the data file's account sections until the start-up
    // installs them.
    for (const ForeignSection section :
         {ForeignSection::AccountSlotsFirst, ForeignSection::AccountFlagsFirst, ForeignSection::AccountRecordsFirst,
          ForeignSection::AccountSlotsSecond, ForeignSection::AccountFlagsSecond, ForeignSection::AccountRecordsSecond})
        InstallDataFileSection(section, nullptr);
    // Has to come before the reset below: it holds the slot as it was and puts it back at the end,
    // while the reset makes sure that the name and port found later were loaded.
    ScopedSetting<AccountTableSlot> slot{*TheAccountManager().Slot(0)};
    TheAccountManager().ResetAccountSlot(0);
    SetStartupExitServices(nullptr);

    CTesmoApp app;
    app.commandLineText = Pattern();
    ModalRecorder boxes;
    ASSERT_TRUE(app.InitInstance()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(TheAccountManager().GetAccountName(0), account.accountName);
    EXPECT_EQ(TheAccountManager().Slot(0)->receivePort, account.pop3Port);
    app.ExitInstance();
}

TEST_F(TesmoAppTest, AFailingEarlyStepShowsItsMessageAndTheExitWritesNothing)
{
    CTesmoApp app;
    // The folder really exists, so the refusal is about the option's missing user-name token and
    // not about a missing folder.
    QDir().mkpath(root + u"mail/fixed"_s);
    app.commandLineText = u"/F "_s + root + u"mail/fixed"_s;  // no user-name token
    ModalRecorder boxes;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app.startFailed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().first(), StringTableText(DataFolderOptionInvalidStringId));
    // The exit is called even after a failed start. It must then run none of the recorded steps
    // and leave no profile, neither in the user's folder nor in the one named by the option.
    app.ExitInstance();
    EXPECT_TRUE(recorder.steps.isEmpty());
    EXPECT_FALSE(QFile::exists(ProfilePath()));
    EXPECT_FALSE(QFile::exists(root + u"mail/fixed/korvi.ini"_s));
}

TEST_F(TesmoAppTest, ARefusedPasswordEndsTheStartButSavesWhatWasLoaded)
{
    // A start-up password has to be set for the start to ask; the prompt installed below then
    // answers no.
    StartupPassword = u"himitsu"_s;
    FixedPasswordAnswer refuse(false);
    // Declared after the prompt it installs, so it is undone first and the installed pointer never
    // outlives the object.
    const ScopedInstall installedPrompt(SetStartupPasswordPrompt, &refuse);
    {
        CTesmoApp app;
        app.commandLineText = Pattern();
        ModalRecorder boxes;
        EXPECT_FALSE(app.InitInstance());
        // A refusal returns false like a failure but leaves startFailed unset. That is the
        // difference from the test above, where the exit writes nothing; here it saves, and the
        // start is counted.
        EXPECT_FALSE(app.startFailed);
        EXPECT_EQ(app.mainFrame, nullptr);
        app.ExitInstance();
    }
    EXPECT_TRUE(recorder.steps.contains(u"save account settings"_s));
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"UsedCount", 0, ProfilePath()), 1);
}

// ---- Template store: the start-up loads the six title indexes, the exit writes them back
TEST_F(TesmoAppTest, TheTemplateTitlesAreLoadedAtTheStartAndSavedAtTheExit)
{
    peers::DemoAccount account;
    account.accountName = u"Work"_s;
    account.password = u"not-used"_s;
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(dataFolder, DataFolderInput.programFilePath, account, &error))
        << error.toStdString();
    ScopedSetting<AccountTableSlot> slot{*TheAccountManager().Slot(0)};
    // Holds the whole store, since the test adds a title to the shared object and later tests must
    // not see it.
    ScopedSetting<CTemplateManeger> store{TheTemplateManager()};
    SetStartupExitServices(nullptr);
    // Count, then each title in UTF-16LE with a two-byte zero.
    const auto index = [](const QStringList& titles) {
        // Only the lowest of the four count bytes is filled, which is enough for these short
        // lists. An empty list gives four zero bytes; the two titles below give 4 + 6 + 18 = 28
        // bytes.
        QByteArray bytes(4, '\0');
        bytes[0] = char(titles.size());
        for (const QString& title : titles) {
            for (QChar c : title)
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            bytes.append(2, '\0');
        }
        return bytes;
    };
    const QString templates = dataFolder + u"Template/"_s;
    ASSERT_TRUE(QDir().mkpath(templates));
    // Only this index exists before the start, so the start also has to get along without the
    // others.
    QFile subjects(templates + u"subject.inx"_s);
    ASSERT_TRUE(subjects.open(QIODevice::WriteOnly));
    subjects.write(index({u"挨拶"_s, u"Greeting"_s}));
    subjects.close();

    CTesmoApp app;
    app.commandLineText = Pattern();
    ModalRecorder boxes;
    ASSERT_TRUE(app.InitInstance()) << boxes.texts().join(u'\n').toStdString();
    CTemplateManeger& loaded = TheTemplateManager();
    ASSERT_EQ(loaded.subjects.count, 2);
    EXPECT_EQ(loaded.subjects.titles[1], u"Greeting"_s);
    // The new title goes to index 2 and the count rises to 3 in one step. Both are needed, as the
    // file begins with the count and the check below expects three titles.
    loaded.subjects.titles[loaded.subjects.count++] = u"追加"_s;
    app.ExitInstance();

    ASSERT_TRUE(subjects.open(QIODevice::ReadOnly));
    EXPECT_EQ(subjects.readAll(), index({u"挨拶"_s, u"Greeting"_s, u"追加"_s}));
    // This index was not there at the start; the exit creates it with a count of zero.
    QFile forward(templates + u"forward.inx"_s);
    ASSERT_TRUE(forward.open(QIODevice::ReadOnly));
    EXPECT_EQ(forward.readAll(), index({}));
}
// ---- (end of template store)

}  // namespace

// Qt's own texts (here a standard button's) follow the program's language while it runs, and are
// Qt's own again once it has ended.
TEST_F(TesmoAppTest, QtsOwnTextsAreInTheProgramsLanguage)
{
    // Makes a new button box on each call, so the text comes from the translations installed at
    // that moment and not from an earlier button.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    struct Case {
        const char* name;
        int english;
        QString whileRunning;
    };
    const Case cases[] = {
        {"Japanese interface", 0, u"キャンセル"_s},
        {"English interface", 1, u"Cancel"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The language has to be set before InitInstance, and it is put back at the end of each
        // round.
        const ScopedSetting<int> english(EnglishUiSwitch, c.english);
        // Checks the starting point. In the second round it also shows that the first one left no
        // translation behind.
        ASSERT_EQ(cancelText(), u"Cancel"_s);
        CTesmoApp app;
        app.commandLineText = Pattern();
        ModalRecorder boxes;
        ASSERT_TRUE(app.InitInstance()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(cancelText(), c.whileRunning);
        EXPECT_EQ(app.ExitInstance(), 0);
        // Checked while the application object still exists, so it is ExitInstance that has to
        // take the translation away, not the destructor.
        EXPECT_EQ(cancelText(), u"Cancel"_s);
    }
}
