// The wiring test: after the program's real start-up, every seam of the linked program is
// installed by its owner (the first table: interface and the owner's class as the seam names it),
// or waits for the part of the program that will own it (the second table, which only shrinks:
// whoever builds an owner installs it in the wiring root and moves its seam to the first table),
// or is one of the few that are given where they are used (the third table, with the reason).
// A seam in neither table fails, naming it; so does an entry that names no seam.
#include "journey.h"

#include "platform/seam.h"

#include <map>
#include <set>
#include <string>

namespace {

// Installed at start-up, by these owners.
const std::map<std::string, std::string> InstalledOwners = {
    {"AccountRuleBlockMeasure", "(anonymous namespace)::SortingRuleMeasure"},
    {"AccountTableServices", "(anonymous namespace)::TemplateAccountServices"},
    {"AddressDropTargets", "(anonymous namespace)::EditAdrDropTargets"},
    {"AdminAccountTable", "(anonymous namespace)::AccountTableForProfile"},
    {"AppCommandNeighbours", "(anonymous namespace)::TemplateCommandNeighbours"},
    {"AutoForwardListServices", "(anonymous namespace)::AutoForwardListWindows"},
    {"AutoForwardQueue", "CAutoFwdManeger"},
    {"CompositionFrameNeighbours", "(anonymous namespace)::TemplateFrameNeighbours"},
    {"CompositionSendNeighbours", "(anonymous namespace)::FrameSendNeighbours"},
    {"CompositionServices", "(anonymous namespace)::TemplateCompositionServices"},
    {"CurrentAccountRuleStore", "GlobalRuleStoreSync"},
    {"DataFileServices", "(anonymous namespace)::ProgramDataFileServices"},
    {"DialupWindows", "(anonymous namespace)::DialupWindowHost"},
    {"DistAddressGroups", "(anonymous namespace)::BookSenderGroups"},
    {"DocumentNeighbours", "(anonymous namespace)::TemplateDocumentNeighbours"},
    {"EditFrameKeyTranslation", "EditFrameKeyTable"},
    {"EditorDisplaySource", "WorkspaceEditorDisplay"},
    {"EditFrameNeighbours", "EditFrameOfMainWindow"},
    {"FileDialogRunner", "(anonymous namespace)::EditorFileDialogRunner"},
    {"FindBoxes", "FrameFindBoxes"},
    {"NewAdrDialogRunner", "NewAdrDialogWindow"},
    {"FolderPropertyNeighbours", "TemplateFolderPropertyNeighbours"},
    {"FolderPropertyPageServices", "FolderPropertyPageOwners"},
    {"FolderViews", "ListWindowServices"},
    {"FrameCompositionServices", "(anonymous namespace)::TemplateFrameCompositions"},
    {"FrameMessageTargets", "MailWindowMessageTargets"},
    {"FrameServices", "(anonymous namespace)::AccountFrameServices"},
    {"FrameShutdownServices", "FrameTray"},
    {"ImapFolderServices", "(anonymous namespace)::TreeImapFolders"},
    {"ImapFrameServices", "(anonymous namespace)::ImapFrameOfShell"},
    {"ImapFrameViews", "(anonymous namespace)::MailWindowImapViews"},
    {"ImapMonitorHost", "(anonymous namespace)::FrameImapMonitorHost"},
    {"InstanceRequestHandler", "(anonymous namespace)::AppInstanceRequests"},
    {"JobBodies", "(anonymous namespace)::MainFrameJobBodies"},
    {"JobEffects", "TransferIconAnimation"},
    {"ListNeighbours", "(anonymous namespace)::ListServerOperations"},
    {"MailCommandTargets", "MailWindowCommandTargets"},
    {"MailFrameServices", "(anonymous namespace)::MainFrameMailServices"},
    {"MailListServices", "ListWindowServices"},
    {"MailRulesServices", "(anonymous namespace)::AutoForwardMailRules"},
    {"MailTransportServices", "(anonymous namespace)::AccountJobTransport"},
    {"MainWindowServices", "MailWindowOfFrame"},
    {"MarkPageServices", "ListMarkPageServices"},
    {"MailboxImportServices", "(anonymous namespace)::FrameMailboxImport"},
    {"MenuServices", "FrameMenuServices"},
    {"MessageExportServices", "ListExportServices"},
    {"MessageListServices", "ListWindowServices"},
    {"MessageViewChildren", "EditorViewChildren"},
    {"MessageViewNeighbours", "MailWindowViewNeighbours"},
    {"MessageViewParts", "EditorMessageViewParts"},
    {"NavigationTargets", "(anonymous namespace)::MailWindowNavigationTargets"},
    {"NewMailWindows", "(anonymous namespace)::PopupWindowHost"},
    {"NewsViewServices", "(anonymous namespace)::MailWindowNewsViews"},
    {"NewsgroupWindowServices", "(anonymous namespace)::NewsgroupWindowOfShell"},
    {"NntpFrameServices", "(anonymous namespace)::NntpFrameOfShell"},
    {"OpeningServices", "FrameOpeningServices"},
    {"OutboxServices", "CMailReservedSendServices"},
    {"OutgoingServices", "(anonymous namespace)::CurrentAccountOutgoing"},
    {"PeriodicReceiveServices", "(anonymous namespace)::ListPeriodicReceive"},
    {"QueryResultViews", "MailWindowQueryViews"},
    {"Pop3FrameHooks", "(anonymous namespace)::Pop3FrameOfShell"},
    {"QueuePostServices", "NewsClientPostServices"},
    {"ReceiveServices", "(anonymous namespace)::TreeReceiveServices"},
    {"ReplyServices", "(anonymous namespace)::BookReplyServices"},
    {"ReservedBoxServices", "CMailReservedSendServices"},
    {"RuleListDialogs", "AppRuleListDialogs"},
    {"SelectiveReceiveServices", "(anonymous namespace)::RemoteFolderSelection"},
    {"ServerFilterServices", "SortingServerFilter"},
    {"SmtpFrameServices", "(anonymous namespace)::SmtpFrameOfShell"},
    {"SpamAddressBook", "(anonymous namespace)::BookSpamAddresses"},
    {"StartupExitServices", "(anonymous namespace)::AccountStartupServices"},
    {"StartupPasswordPrompt", "PasswordDialogPrompt"},
    {"StateTestServices", "ProgramStateTests"},
    {"StoreRulesStep", "SortingRulesStep"},
    {"StoredMessageViews", "(anonymous namespace)::MailWindowStoredViews"},
    {"StoreViewUpdates", "ListWindowServices"},
    {"ThreadExportSource", "ListThreadExportSource"},
    {"ToolDialogServices", "ToolDialogOwners"},
    {"TreeNeighbours", "MailWindowTreeNeighbours"},
};

// Not installed yet: the part of the program whose code will own each.
const std::map<std::string, std::string> WaitingForPart = {
    {"AccountPagePlugins", "10.101"},   {"AppStartupNeighbours", "10.107"}, {"BextPageServices", "11.117"},
    {"ComposerPluginHost", "10.101"},   {"DeliveryUploader", "9.141"},      {"MacroLanguageHooks", "10.106"},
    {"MacroListSource", "10.105"},      {"MenuMetricsSource", "4.215"},     {"BoardListSource", "9.103"},
    {"FramePluginHost", "10.101"},      {"BoardListQueries", "9.122"},      {"BoardReceiver", "9.121"},
    {"ViewerSettingsDialog", "10.152"},
};

// Not installed process-wide after start-up, by design: given by their owner where they are used,
// or running the code's own behaviour when nothing is installed (tests replace them).
const std::map<std::string, std::string> NotInstalledAtStart = {
    {"AutoForwardSmtp", "the program's SMTP session is the default; tests replace it"},
    {"CextPageServices", "the account settings command, while its sheet is open"},
    {"DialUpStatusQuery", "the dial-up library's loader; Linux has no dial-up service"},
    {"HtmlDisplayHooks", "each mail window, to its own reading view"},
    {"ImapFrameSteps", "the IMAP4 client and the monitor's sessions are the default; tests replace them"},
    {"ImapReplayOperations", "the frame's own online operations are the default; tests replace them"},
    {"IniValueWriter", "the shell in its direct ini mode; otherwise the profile file is written"},
    {"NewsFrameSteps", "the real news client is the default; tests replace it"},
    {"Pop3Sessions", "none: the receive bodies run their own POP3 sessions"},
};

// The program on a data folder of one account; no server is needed to start it.
class Wiring : public Journey {
protected:
    // Prepares the start-up folder before the test body runs. Google Test does not run the body
    // once a skip or a fatal failure is recorded here, so StartProgram is not reached without the
    // demo data.
    void SetUp() override
    {
        // Comes first because the base class may skip or fail the test, and that result decides
        // whether anything further is prepared.
        Journey::SetUp();
        // GTEST_SKIP and the ASSERT macros only return from the function they stand in. A skip or
        // failure inside the base SetUp therefore comes back here as an ordinary return and has to
        // be asked for.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        // Fatal on purpose: without a written folder the start-up would be judged on the wrong
        // state. The error text goes into the failure message.
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
    }
    bool NeedsServers() const override { return false; }
};

// Takes the seams as the program registers them and looks each one up in the tables. An entry that
// matches no seam goes unnoticed here, because the loop never meets it; the next test covers that
// direction.
TEST_F(Wiring, EverySeamIsInstalledByItsOwnerOrWaitsForItsPart)
{
    // Has to run before the loop, since the owners install their objects during start-up. Read
    // earlier, the seams of the first table would still report nothing.
    StartProgram();
    for (const platform::SeamBase* seam : platform::AllSeams()) {
        const std::string name = seam->Name();
        // An empty text means that nothing is installed; the branches below rest on that. It is
        // read once, so the check and its message speak of the same value.
        const std::string installed = seam->InstalledType();
        const auto owner = InstalledOwners.find(name);
        const auto part = WaitingForPart.find(name);
        // Each lookup counts as 0 or 1, so the sum is the number of tables that hold the name.
        // "FolderViews" gives 1 + 0 + 0 = 1; a name copied to the first table but left in the
        // second gives 2; an unknown name gives 0 and falls through to the last branch.
        const int tables = int(owner != InstalledOwners.end()) + int(part != WaitingForPart.end())
                           + int(NotInstalledAtStart.contains(name));
        // Must be asked first. Otherwise a name standing in two tables would be judged by
        // whichever branch matches first, and the contradiction between the entries would stay
        // hidden.
        if (tables > 1) {
            // ADD_FAILURE and the EXPECT macros do not end the test, so one run reports all the
            // seams that are out of place.
            ADD_FAILURE() << name << " stands in more than one table";
        } else if (NotInstalledAtStart.contains(name)) {
            // A seam given only where it is used must still be empty after start-up. If some
            // start-up code begins to install it, the test fails and the message names the class
            // found there.
            EXPECT_EQ(installed, "") << name << " is installed process-wide (by " << installed
                                     << "): move it to the owners' table";
        } else if (owner != InstalledOwners.end()) {
            // The comparison is exact text, with the "(anonymous namespace)::" prefix where the
            // table has it. Renaming an owner, or moving it into or out of an unnamed namespace,
            // therefore needs the same change in the table. A seam that nobody installed fails
            // here too, because its empty text differs from the listed class.
            EXPECT_EQ(installed, owner->second) << name << " is not installed by its owner";
        } else if (part != WaitingForPart.end()) {
            // This is what makes the second table shrink: as soon as an owner installs the seam,
            // the old entry fails until it is moved. The part number in the entry is not compared
            // with anything.
            EXPECT_EQ(installed, "") << name << " is installed now (by " << installed
                                     << "): move it to the owners' table";
        } else {
            // Reached when the count is 0, which is the case for a newly added seam. The message
            // tells whether something is installed already, and so which table the new entry
            // belongs in.
            ADD_FAILURE() << "the seam " << name << " is in neither table"
                          << (installed.empty() ? std::string(" (nothing installed)")
                                                : " (installed: " + installed + ")");
        }
    }
}

// The reverse direction: it goes from the tables to the seams and finds entries left behind when a
// seam is renamed or removed. Only names are compared and not what is installed, so the program is
// not started, though the fixture still writes its data folder.
TEST_F(Wiring, EveryEntryOfTheTablesNamesASeam)
{
    // Collected once, so that each entry of the three tables needs a single lookup.
    std::set<std::string> seams;
    for (const platform::SeamBase* seam : platform::AllSeams())
        seams.insert(seam->Name());
    // With no seam registered every entry below would fail and say nothing useful, so the test is
    // skipped instead. GTEST_SKIP also returns from the test body.
    if (seams.empty())
        GTEST_SKIP() << "no seam is registered in this program yet";
    // The list holds pointers, so the maps are not copied, and the three must share one map type
    // for the list to be deduced. A further table has to be added both here and to the count in
    // the test above.
    for (const auto* table : {&InstalledOwners, &WaitingForPart, &NotInstalledAtStart}) {
        // The value is printed for orientation only: it is the owner's class, the part number or
        // the reason, depending on the table.
        for (const auto& [name, value] : *table)
            EXPECT_TRUE(seams.contains(name)) << name << " (" << value << ") names no seam of the program";
    }
}

}  // namespace
