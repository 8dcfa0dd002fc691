/*
 * Tests how a later start of the program hands its command line to the instance already running,
 * from the text of a request up to whole processes. A command line becomes one or more request
 * strings. These travel over a local socket named in the run-time folder, and OnDDECommand turns
 * each into calls on the installed InstanceRequestHandler. The first tests check each stage alone,
 * with a recording handler or a server in a temporary folder. The later ones run two probe
 * processes against each other, then starts that are refused and must say so in a box.
 */
#include "app/data_folder_setup.h"
#include "app/single_instance.h"
#include "app/tesmo_app.h"
#include "foundation/admin_profile.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/event_pump.h"
#include "support/modal_recorder.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr QChar kSep(kRequestFieldSeparator);

// The parameters run address, file, macro, flags, while a four-field request carries address,
// macro, flags, file.
CTesmoApp::CommandLineBlock LaterStartCommandLine(QString address, QString file, QString macro = {}, int flags = 0)
{
    CTesmoApp::CommandLineBlock block;
    block.address = std::move(address);
    block.fileArgument = std::move(file);
    block.macroName = std::move(macro);
    block.flags = flags;
    return block;
}

TEST(SingleInstanceTest, LaterStartHandsOverItsCommandLine)
{
    constexpr int E = CTesmoApp::CommandLineBlock::kAttachFlag;
    constexpr int S = CTesmoApp::CommandLineBlock::kSendFlag;
    // Without /E each absolute path travels as a request of its own; with /E, or with an address,
    // everything goes into one request of four fields. Relative names are completed with this
    // process's current folder, because the receiver may have another one.
    const struct {
        const char* name;
        CTesmoApp::CommandLineBlock block;
        // {QString()} is a list holding one empty string, not an empty list: a start with nothing
        // to open still sends a request, which the running instance answers by restoring its
        // window.
        QStringList expected;
    } cases[] = {
        {"nothing: one empty request", LaterStartCommandLine({}, {}), {QString()}},
        {"only /S: one empty request", LaterStartCommandLine({}, {}, {}, S), {QString()}},
        {"three paths: three requests",
         LaterStartCommandLine({}, u"/a/1.txt /b/2.txt /c/3.txt"_s),
         {u"/a/1.txt"_s, u"/b/2.txt"_s, u"/c/3.txt"_s}},
        {"relative name with a blank: one, in this start's folder",
         LaterStartCommandLine({}, u"my file.txt"_s),
         {QDir::current().absoluteFilePath(u"my file.txt"_s)}},
        {"relative name with /E: made absolute in the four fields",
         LaterStartCommandLine({}, u"a.txt"_s, {}, E),
         {kSep + QString() + kSep + QString::number(E) + kSep + QDir::current().absoluteFilePath(u"a.txt"_s)}},
        {"files with /E: the four fields",
         LaterStartCommandLine({}, u"/a/1.txt /b/2.txt"_s, {}, E),
         {kSep + QString() + kSep + QString::number(E) + kSep + u"/a/1.txt /b/2.txt"_s}},
        {"mailto with a macro and /T: one four-field request",
         LaterStartCommandLine(u"mailto:a@b.jp"_s, {}, u"SendID"_s, 3),
         {u"mailto:a@b.jp"_s + kSep + u"SendID"_s + kSep + u"3"_s + kSep}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HandOverArguments(c.block, true), c.expected) << c.name;
    EXPECT_EQ(MakeOpenRequest(u"/a/1.txt"_s), u"[open(\"/a/1.txt\")]"_s);
}

// Records what the running instance is asked to do, one line a call.
class RecordingHandler : public InstanceRequestHandler {
public:
    // The call is logged even when it is refused, so a refusal shows up as a lone "restore" entry.
    bool RestoreMainWindow() override
    {
        calls << u"restore"_s;
        return restores;
    }
    bool IsMainWindowMinimized() override { return minimized; }
    void PostMainFrameCommand(int id) override { calls << u"post "_s + QString::number(id); }
    void OpenDocumentFile(const QString& path) override { calls << u"open "_s + path; }
    bool HasAttachableComposition() override { return composing; }
    void AttachFilesToComposition(const QStringList& paths) override { calls << u"attach "_s + paths.join(u'|'); }
    // Logged as address|files|attach|ccBcc with the flags as 0 or 1. For example "compose
    // |/a/1.txt /b/2.txt|1|1" has no address, and the files are still one blank-separated text,
    // not split as they are for AttachFilesToComposition.
    void OpenComposerForMailto(const QString& address, const QString& files, bool attach, bool ccBcc) override
    {
        calls << u"compose %1|%2|%3|%4"_s.arg(address, files).arg(int(attach)).arg(int(ccBcc));
    }
    void SelectAccountRoot(int index) override { calls << u"account "_s + QString::number(index); }
    void RunMacro(const QString& name) override { calls << u"macro "_s + name; }
    bool OtherCommand(const QString& command) override
    {
        calls << u"other "_s + command;
        return false;
    }

    // Answers the tests choose for the running program. Run() clears only the calls, so a changed
    // answer holds for the remaining steps of that test.
    bool restores = true;
    bool minimized = false;
    bool composing = false;
    QStringList calls;
};

// Installs the recording handler for the length of one test. TearDown must put the previous one
// back, because the handler dies with the fixture and the installed pointer would dangle.
class RequestTest : public ::testing::Test {
protected:
    void SetUp() override { previous = SetInstanceRequestHandler(&handler); }
    void TearDown() override { SetInstanceRequestHandler(previous); }

    // Wraps the argument as an open request, gives it to a fresh CTesmoApp and returns the calls
    // it caused. Nothing carries over in the app object between runs; only the settings and the
    // handler's answers do.
    QStringList Run(const QString& argument)
    {
        handler.calls.clear();
        CTesmoApp app;
        app.OnDDECommand(MakeOpenRequest(argument), 1);
        return handler.calls;
    }

    RecordingHandler handler;
    InstanceRequestHandler* previous = nullptr;
    ScopedSetting<int> prior{PriorAttachmentForCommandLine, 0};
    ScopedSetting<int> changeAccount{EnInitialChangeAccount, 0};
    // With this at 1, the last field of each expected "compose" entry is 1.
    ScopedSetting<int> ccBcc{EnInvokingCcBcc, 1};
    // The id a macro name from outside has to carry: with "ID9", the name "ListID9" runs the macro
    // List, while plain "List" is refused.
    ScopedSetting<QString> macroId{MacroExecId, u"ID9"_s};
};

// The steps build on one another: composing, once set, stays set to the end, which does not matter
// to the last two requests because they carry no files.
TEST_F(RequestTest, RunningInstanceCarriesOutEachRequest)
{
    constexpr int E = CTesmoApp::CommandLineBlock::kAttachFlag;
    constexpr int S = CTesmoApp::CommandLineBlock::kSendFlag;
    // Joins the fields in request order: address, macro, flags as a decimal number, files.
    const auto four = [](const QString& a, const QString& m, int flags, const QString& f) {
        return a + kSep + m + kSep + QString::number(flags) + kSep + f;
    };
    EXPECT_EQ(Run({}), QStringList{u"restore"_s});
    EXPECT_EQ(Run(u"/a/1.txt"_s), (QStringList{u"restore"_s, u"open /a/1.txt"_s}));
    // The flags value 2 selects account index 1, one less than the number, and does so after the
    // composer has opened. The requests with flags 0 select no account.
    EXPECT_EQ(Run(four(u"mailto:a@b"_s, {}, 2, {})),
              (QStringList{u"restore"_s, u"compose mailto:a@b||0|1"_s, u"account 1"_s}));
    EXPECT_EQ(Run(four({}, {}, E, u"/a/1.txt /b/2.txt"_s)),
              (QStringList{u"restore"_s, u"compose |/a/1.txt /b/2.txt|1|1"_s}));
    // /E and /S with no composition open start one; with one open the files go to it.
    EXPECT_EQ(Run(four({}, {}, E | S, u"/a/1.txt /b/2.txt"_s)),
              (QStringList{u"restore"_s, u"compose |/a/1.txt /b/2.txt|1|1"_s}));
    handler.composing = true;
    EXPECT_EQ(Run(four({}, {}, E | S, u"/a/1.txt /b/2.txt"_s)),
              (QStringList{u"restore"_s, u"attach /a/1.txt|/b/2.txt"_s}));
    // A macro alone runs without bringing the window forward; a minimised one is restored.
    handler.minimized = true;
    // The minimised window is restored by a posted command instead of RestoreMainWindow, so there
    // is no "restore" entry, and the command is posted before the macro runs.
    EXPECT_EQ(Run(four({}, u"ListID9"_s, 0, {})), (QStringList{u"post 33730"_s, u"macro List"_s}));
    // A quote inside the address stays part of it.
    handler.minimized = false;
    EXPECT_EQ(Run(four(u"\"Taro\" <t@a.jp>"_s, {}, 0, {})),
              (QStringList{u"restore"_s, u"compose \"Taro\" <t@a.jp>||0|1"_s}));
}

// Each step changes one setting or answer and leaves the earlier ones in force, so the order of
// the steps matters.
TEST_F(RequestTest, SettingsAndARefusedRestoreShapeTheRequest)
{
    const auto four = [](const QString& a, const QString& m, int flags, const QString& f) {
        return a + kSep + m + kSep + QString::number(flags) + kSep + f;
    };
    EnInitialChangeAccount = 1;
    // With EnInitialChangeAccount on, the account is selected before the composer opens as well as
    // after it, hence the two equal entries.
    EXPECT_EQ(Run(four(u"mailto:a@b"_s, {}, 2, {})),
              (QStringList{u"restore"_s, u"account 1"_s, u"compose mailto:a@b||0|1"_s, u"account 1"_s}));
    // With PriorAttachmentForCommandLine a plain path becomes an attachment of a new message.
    PriorAttachmentForCommandLine = 1;
    EXPECT_EQ(Run(u"/a/1.txt"_s), (QStringList{u"restore"_s, u"compose |/a/1.txt|1|1"_s}));
    // The password asked on restore was refused: nothing more happens.
    handler.restores = false;
    EXPECT_EQ(Run(u"/a/1.txt"_s), QStringList{u"restore"_s});
    // Turns the plain path back into a document to open, so that the refusal is checked on both
    // routes, attaching and opening.
    PriorAttachmentForCommandLine = 0;
    EXPECT_EQ(Run(u"/a/1.txt"_s), QStringList{u"restore"_s});
}

// Covers both refusals: the name lacks the configured id, and no id is configured at all. The
// lists stay empty, without even a "restore", so a refused macro leaves the window alone.
TEST_F(RequestTest, MacroFromOutsideNeedsTheMacroId)
{
    const QString request = kSep + u"List"_s + kSep + u"0"_s + kSep;
    ModalRecorder boxes;
    EXPECT_EQ(Run(request), QStringList());
    // With no id configured a macro cannot be run from outside, even under the name that would
    // otherwise work. The second message therefore quotes the whole "ListID9".
    MacroExecId.clear();
    EXPECT_EQ(Run(kSep + u"ListID9"_s + kSep + u"0"_s + kSep), QStringList());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts()[0], StringTableText(MacroWithoutMacroIdStringId).replace(u"%1"_s, u"List"_s));
    EXPECT_EQ(boxes.texts()[1], StringTableText(MacroNeedsMacroIdStringId).replace(u"%1"_s, u"ListID9"_s));
}

TEST_F(RequestTest, OtherCommandsGoToTheDefaultHandler)
{
    // Calls the app directly, because Run() would wrap the text in a well-formed open request.
    CTesmoApp app;
    // A different verb and an open request cut off before its closing quote both reach
    // OtherCommand unchanged, and its false comes back as the result.
    EXPECT_FALSE(app.OnDDECommand(u"[print(\"/a\")]"_s, 1));
    EXPECT_FALSE(app.OnDDECommand(u"[open(\"/a"_s, 1));
    EXPECT_EQ(handler.calls, (QStringList{u"other [print(\"/a\")]"_s, u"other [open(\"/a"_s}));
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Ends in a slash because the instance name is appended to it directly.
        folder = temp.path() + u'/';
    }

    // Sends the requests one after the other from a thread of their own, as a later start does,
    // while this thread serves them.
    std::vector<bool> SendFromAnotherThread(const QStringList& requests)
    {
        // Written by the client thread and read here only after the join, so it needs no lock.
        std::vector<bool> results;
        std::atomic<bool> done = false;
        std::thread client([&] {
            for (const QString& request : requests)
                results.push_back(SendRequestToRunningInstance(folder, u"probe51"_s, request, 5000));
            done = true;
        });
        // The server answers from this thread's event loop. Joining straight away would stop that
        // loop while the client still waits for its answers.
        PumpEventsUntil([&] { return done.load(); });
        client.join();
        return results;
    }

    QTemporaryDir temp;
    QString folder;
};

TEST_F(ServerTest, RequestsArriveWholeAndInOrder)
{
    QStringList received;
    RunningInstance first;
    ASSERT_TRUE(first.Start(folder, u"probe51"_s, [&](const QString& command) { received << command; }));
    ASSERT_TRUE(first.IsListening());
    // The mask keeps the permission bits of group and others: mode 0600 passes, while 0660 would
    // leave 060 and fail.
    EXPECT_EQ(ModeOf(folder + u"probe51"_s) & 077, 0u);

    // Of two at once exactly one holds the instance, while the first lives.
    RunningInstance second;
    // The refusal also works inside one process, so no second program is needed to check it.
    EXPECT_FALSE(second.Start(folder, u"probe51"_s, {}));

    // Chosen for what could be damaged on the way: non-ASCII letters with a blank, an empty
    // argument, and field separators inside the text.
    const QStringList requests = {MakeOpenRequest(u"/a/日本語 1.txt"_s), MakeOpenRequest({}),
                                  MakeOpenRequest(u"mailto:a@b"_s + kSep + u"m"_s + kSep + u"3"_s + kSep)};
    EXPECT_EQ(SendFromAnotherThread(requests), std::vector<bool>(3, true));
    EXPECT_EQ(received, requests);
}

TEST_F(ServerTest, RequestsWaitWhileHeldAndAreCarriedOutOnRelease)
{
    QStringList received;
    RunningInstance first;
    ASSERT_TRUE(first.Start(folder, u"probe51"_s, [&](const QString& command) { received << command; }));
    first.HoldRequests(true);
    // -1 means that the sender has no answer yet; afterwards it holds the returned bool as 0 or 1.
    std::atomic<int> result = -1;
    std::thread client(
        [&] { result = SendRequestToRunningInstance(folder, u"probe51"_s, MakeOpenRequest(u"/a/held.txt"_s), 10000); });
    // A while for the request to arrive: it is not carried out, and its sender still waits.
    EXPECT_FALSE(PumpEventsUntil([&] { return !received.isEmpty() || result != -1; }, 300));
    first.HoldRequests(false);
    EXPECT_TRUE(PumpEventsUntil([&] { return result != -1; }, 10000));
    client.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(received, QStringList{MakeOpenRequest(u"/a/held.txt"_s)});
}

TEST_F(ServerTest, PeerOfAnotherUserIsDropped)
{
    QStringList received;
    RunningInstance first;
    // The server serves another user than the one this test runs as.
    ASSERT_TRUE(first.Start(
        folder, u"probe51"_s, [&](const QString& command) { received << command; }, ::geteuid() + 1));
    // The sender learns of the refusal as a failed request, and the callback never sees the text.
    EXPECT_EQ(SendFromAnotherThread({MakeOpenRequest(u"/a"_s)}), std::vector<bool>{false});
    EXPECT_TRUE(received.isEmpty());

    EXPECT_TRUE(IsPeerAllowed(::geteuid(), ::geteuid()));
    EXPECT_FALSE(IsPeerAllowed(::geteuid() + 1, ::geteuid()));
    // A peer whose user cannot be determined is refused like a stranger.
    EXPECT_FALSE(IsPeerAllowed(std::nullopt, ::geteuid()));
    // Both ends of a socket pair belong to this process, so the user reported for the peer must be
    // our own.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(LocalPeerUid(pair[0]), std::optional<uid_t>(::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    // A bad descriptor yields no user at all, which IsPeerAllowed refuses as checked above.
    EXPECT_EQ(LocalPeerUid(-1), std::nullopt);
}

TEST_F(ServerTest, NoServerMeansTheRequestFails)
{
    // Nothing listens in the fresh folder, so the sender must return false.
    EXPECT_FALSE(SendRequestToRunningInstance(folder, u"nobody51"_s, MakeOpenRequest({}), 100));
}

TEST(RuntimeFolderTest, PrivateFolderWhenTheRuntimeFolderIsUnset)
{
    ScopedEnvironment environment;
    QTemporaryDir temp;
    // The fallback folder is made below TMPDIR, so this keeps it inside the test's own temporary
    // folder.
    environment.set("TMPDIR", temp.path());
    environment.unset("XDG_RUNTIME_DIR");
    const QString folder = InstanceRuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(temp.path() + u'/'));
    EXPECT_EQ(ModeOf(folder), mode_t(0700));
    // Someone else's folder of that name (here: one anyone may enter) is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    // The folder from the first call now exists with mode 0777. It is neither used nor tightened
    // again; the empty string reports the failure.
    EXPECT_EQ(InstanceRuntimeFolder(), QString());

    environment.set("XDG_RUNTIME_DIR", temp.path() + u"/run"_s);
    EXPECT_EQ(InstanceRuntimeFolder(), temp.path() + u"/run/"_s);
}

// Two processes of the probe program.
class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path() + u'/';
        QDir().mkpath(root + u"run"_s);
        ::chmod(QFile::encodeName(root + u"run"_s).constData(), 0700);
        // Must match the place the probe derives from XDG_DATA_HOME, since Snapshot() reads there.
        dataFolder = root + u"data/korvi/"_s + LogonUserName() + u'/';
    }

    // Probes of one test share their run-time, data and configuration folders, which is how they
    // find each other, and stay apart from the user's real ones. Where a test hands over requests,
    // the count given to the running probe equals the number it will receive.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, int requests, bool multi = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, root + u"run"_s);
        environment.insert(u"XDG_DATA_HOME"_s, root + u"data"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, root + u"config"_s);
        environment.insert(u"KORVI_PROBE_REQUESTS"_s, QString::number(requests));
        environment.insert(u"KORVI_PROBE_MULTI"_s, multi ? u"1"_s : u"0"_s);
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(KORVI_INSTANCE_PROBE), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }
    // Returns only the output not yet read: lines consumed by WaitForLine() are missing here.
    static QStringList Finish(QProcess& process)
    {
        EXPECT_TRUE(process.waitForFinished(20000));
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Output arrives in arbitrary pieces, so they are collected until the whole line with its line
    // break is there. All that was read is consumed. Returns false when no more output comes in
    // time or the process ends first.
    static bool WaitForLine(QProcess& process, const QByteArray& line)
    {
        QByteArray seen;
        while (!seen.contains(line + '\n')) {
            if (!process.waitForReadyRead(20000))
                return false;
            seen += process.readAllStandardOutput();
        }
        return true;
    }

    // Every file and folder below the data folder with its size and change times.
    QStringList Snapshot() const
    {
        QStringList entries;
        // Hidden and System entries are included so that dot files, sockets and broken links count
        // as well.
        QDirIterator it(dataFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info {};
            ::lstat(QFile::encodeName(path).constData(), &info);
            // The change time reveals a write that left the size, and even the modification time,
            // as before. Together with lstat this describes a link itself, not its target.
            entries << u"%1 %2 %3.%4 %5.%6"_s.arg(path)
                           .arg(info.st_size)
                           .arg(info.st_mtim.tv_sec)
                           .arg(info.st_mtim.tv_nsec)
                           .arg(info.st_ctim.tv_sec)
                           .arg(info.st_ctim.tv_nsec);
        }
        // The directory iterator promises no order, and two snapshots are compared as lists.
        entries.sort();
        return entries;
    }

    QTemporaryDir temp;
    QString root;
    QString dataFolder;
};

TEST_F(ProbeTest, OfTwoStartsAtOnceExactlyOneRuns)
{
    // Which process wins varies from run to run, so the race is repeated. Both processes have
    // ended before the next round starts.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto a = Start({}, 1);
        auto b = Start({}, 1);
        const QStringList outA = Finish(*a);
        const QStringList outB = Finish(*b);
        const bool aRan = outA.contains(u"running"_s);
        // True only if exactly one printed "running"; none and both fail alike.
        EXPECT_NE(aRan, outB.contains(u"running"_s))
            << outA.join(u',').toStdString() << " / " << outB.join(u',').toStdString();
        const QStringList& ran = aRan ? outA : outB;
        const QStringList& handed = aRan ? outB : outA;
        // The winner's "restore" comes from the loser's single empty request.
        EXPECT_EQ(ran, (QStringList{u"running"_s, u"restore"_s}));
        EXPECT_EQ(handed, QStringList{u"handed-over"_s});
        // Exit codes are not negative here, so a sum of 0 means that both are 0.
        EXPECT_EQ(a->exitCode() + b->exitCode(), 0);
    }
}

TEST_F(ProbeTest, LaterStartHandsOverAndTouchesNoFileOfTheDataFolder)
{
    // Four requests follow: one for each of the three paths and one for the mailto address.
    auto first = Start({}, 4);
    // The snapshot must wait until the first instance is up, or files it creates while starting
    // would look like the work of the later start.
    ASSERT_TRUE(WaitForLine(*first, "running"));
    const QStringList before = Snapshot();
    ASSERT_FALSE(before.isEmpty());

    auto paths = Start({u"/a/1.txt"_s, u"/b/2.txt"_s, u"/c/3.txt"_s}, 0);
    EXPECT_EQ(Finish(*paths), QStringList{u"handed-over"_s});
    auto mailto = Start({u"/A"_s, u"mailto:a@b.jp"_s, u"/T=2"_s}, 0);
    EXPECT_EQ(Finish(*mailto), QStringList{u"handed-over"_s});
    // Compared while the first instance still waits for nothing more than its own end, before
    // Finish() collects its output.
    EXPECT_EQ(Snapshot(), before);

    // "running" is absent because WaitForLine() has already read it.
    EXPECT_EQ(Finish(*first),
              (QStringList{u"restore"_s, u"open:/a/1.txt"_s, u"restore"_s, u"open:/b/2.txt"_s, u"restore"_s,
                           u"open:/c/3.txt"_s, u"restore"_s, u"compose:mailto:a@b.jp|"_s}));
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(ProbeTest, WithMultiInstanceTheDataFolderStillHasOneRun)
{
    auto first = Start({}, 1, true);
    ASSERT_TRUE(WaitForLine(*first, "running"));
    auto second = Start({}, 1, true);
    EXPECT_TRUE(second->waitForFinished(20000));
    // In this mode the second start does not hand over. It fails on the data folder and names that
    // folder on its error output.
    EXPECT_EQ(second->exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError())
                    .contains(StringTableText(DataFolderInUseStringId).replace(u"%1"_s, dataFolder)));
    // The second start sent no request, so the first would go on waiting for its one.
    first->kill();
    first->waitForFinished();
}

// A start that may not run, with the program's boxes on the screen as a user's start has them.
class RefusedStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path() + u'/';
        QDir().mkpath(root + u"bin"_s);
        QDir().mkpath(root + u"run"_s);
        ::chmod(QFile::encodeName(root + u"run"_s).constData(), 0700);
        environment.set("XDG_CONFIG_HOME", root + u"config"_s);
        environment.set("XDG_DATA_HOME", root + u"data"_s);
        environment.set("XDG_RUNTIME_DIR", root + u"run"_s);
        DataFolderInput = DataFolderInputs();
        DataFolderInput.programFilePath = root + u"bin/korvi"_s;
        dataFolder = root + u"mail/"_s + LogonUserName() + u'/';
        // The folder has to exist before a test can lock a file inside it.
        ASSERT_TRUE(QDir().mkpath(dataFolder));
    }

    // Starts the program on the data folder; the texts of the boxes it showed, each answered with
    // its default button once it was up.
    QStringList StartAndReadBoxes(CTesmoApp& app)
    {
        // Expected to resolve to dataFolder, where the last part of the path is the logon user's
        // name.
        app.commandLineText = u"/F "_s + root + u"mail/%DIDAVIREDUZIV%"_s;
        app.consoleMessageBoxes = false;
        QStringList shown;
        QTimer poll;
        // InitInstance() does not return while a box is up, but the box runs an event loop of its
        // own in which this timer still fires. With no modal widget both casts give null and the
        // tick does nothing.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The text is read first, because the click closes the box.
                shown << box->text();
                box->defaultButton()->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                // An unexpected dialog is noted by its class and dismissed, so the comparison
                // fails with a name instead of the test hanging.
                shown << u"dialog "_s + dialog->metaObject()->className();
                dialog->reject();
            }
        });
        poll.start(10);
        started = app.InitInstance();
        poll.stop();
        app.ExitInstance();
        return shown;
    }

    QString InUseText() const { return StringTableText(DataFolderInUseStringId).replace(u"%1"_s, dataFolder); }

    QTemporaryDir temp;
    QString root;
    QString dataFolder;
    bool started = false;
    // As members, this and the scoped settings below are in place before SetUp() changes the
    // globals, and outlive the test body.
    ScopedEnvironment environment;
    ScopedSetting<DataFolderInputs> input{DataFolderInput};
    ScopedSetting<DataFolderPaths> folders{DataFolders};
    ScopedSetting<QString> adminFolder{AdminFolder};
    ScopedSetting<AdministrationProfile> profile{AdminProfile};
    ScopedSetting<AdminLockFlags> locks{AdminLocks};
};

TEST_F(RefusedStartTest, ADataFolderHeldByAnotherRunIsSaidInABoxOnTheScreen)
{
    // Another run of the program, in another session (another run-time folder), holds the folder.
    DataFolderLock other;
    // The run-time folder holds no instance, so the start gets past the hand-over and fails on the
    // lock in the data folder.
    ASSERT_TRUE(other.TryLock(dataFolder + QString::fromUtf16(kDataFolderLockFileName)));
    CTesmoApp app;
    EXPECT_EQ(StartAndReadBoxes(app), QStringList{InUseText()});
    EXPECT_FALSE(started);
    EXPECT_FALSE(app.handedOver);
}

// Holds the program's instance like a running program but closes every connection unanswered,
// as a program that hangs or dies while it is asked would.
class SilentInstance {
public:
    // Takes the instance lock first, so that a start finds the name in use, then listens on the
    // socket where that start will try to deliver its request.
    explicit SilentInstance(const QString& runtimeFolder)
    {
        lock_.TryLock(runtimeFolder + u"korvi51.lock"_s);
        const QByteArray path = QFile::encodeName(runtimeFolder + u"korvi51"_s);
        // Zeroed, so the path copied below is terminated; it must be shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Kept as a flag because a constructor cannot use ASSERT_TRUE; the test checks Listening()
        // before going on.
        listening_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                     && ::listen(listener_, 4) == 0;
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd waiting{listener_, POLLIN, 0};
                // Waits at most 20 ms at a time so that stop_ is noticed; a bare accept would
                // block for good once no one connects.
                if (::poll(&waiting, 1, 20) == 1) {
                    const int peer = ::accept(listener_, nullptr, nullptr);
                    if (peer >= 0) {
                        // Counted before the close: when the peer sees its connection end,
                        // Accepted() already includes it.
                        ++accepted_;
                        ::close(peer);
                    }
                }
            }
        });
    }
    ~SilentInstance()
    {
        // The thread must have ended before the listener is closed, since it still polls that
        // descriptor.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    bool Listening() const { return listening_; }
    int Accepted() const { return accepted_; }

private:
    DataFolderLock lock_;
    int listener_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<int> accepted_ = 0;
    std::thread thread_;
};

TEST_F(RefusedStartTest, AHandOverThatTheRunningProgramDoesNotTakeIsSaidInABox)
{
    SilentInstance running(root + u"run/"_s);
    ASSERT_TRUE(running.Listening());
    CTesmoApp app;
    EXPECT_EQ(StartAndReadBoxes(app), QStringList{InUseText()});
    EXPECT_FALSE(started);
    // Not taken: this start failed, it did not hand over.
    EXPECT_FALSE(app.handedOver);
    // The start sends one empty request and does not try again after the connection is dropped.
    EXPECT_EQ(running.Accepted(), 1);
}

}  // namespace
