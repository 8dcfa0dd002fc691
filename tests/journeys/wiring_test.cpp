// The wiring test: after the program's real start-up, every seam of the linked program is
// installed by its owner (the first table: interface and the owner's class as the seam names it),
// or waits for the part of the program that will own it (the second table, which only shrinks:
// whoever builds an owner installs it in the wiring root and moves its seam to the first table).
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
    {"AdminAccountTable", "(anonymous namespace)::AccountTableForProfile"},
    {"AppCommandNeighbours", "(anonymous namespace)::TemplateCommandNeighbours"},
    {"AutoForwardListServices", "(anonymous namespace)::AutoForwardListWindows"},
    {"AutoForwardQueue", "CAutoFwdManeger"},
    {"CextPageServices", "(anonymous namespace)::ProgramCextPageServices"},
    {"CompositionFrameNeighbours", "(anonymous namespace)::TemplateFrameNeighbours"},
    {"CompositionSendNeighbours", "(anonymous namespace)::FrameSendNeighbours"},
    {"CompositionServices", "(anonymous namespace)::TemplateCompositionServices"},
    {"CurrentAccountRuleStore", "GlobalRuleStoreSync"},
    {"DialupWindows", "(anonymous namespace)::DialupWindowHost"},
    {"DistAddressGroups", "(anonymous namespace)::BookSenderGroups"},
    {"DocumentNeighbours", "(anonymous namespace)::TemplateDocumentNeighbours"},
    {"FindHistoryOwner", "CFindReplaceManegerA"},
    {"FolderViews", "ListWindowServices"},
    {"FrameCompositionServices", "(anonymous namespace)::TemplateFrameCompositions"},
    {"FrameMessageTargets", "(anonymous namespace)::MailWindowMessageTargets"},
    {"FrameServices", "(anonymous namespace)::AccountFrameServices"},
    {"HtmlDisplayHooks", "ListHtmlDisplayHooks"},
    {"ImapFolderServices", "(anonymous namespace)::FrameImapFolderHost"},
    {"ImapFrameServices", "(anonymous namespace)::ImapFrameOfShell"},
    {"ImapMonitorHost", "(anonymous namespace)::FrameImapMonitorHost"},
    {"InstanceRequestHandler", "(anonymous namespace)::AppInstanceRequests"},
    {"JobBodies", "(anonymous namespace)::MainFrameJobBodies"},
    {"ListNeighbours", "CChildFrame::FrameListNeighbours"},
    {"MailListServices", "ListWindowServices"},
    {"MailRulesServices", "(anonymous namespace)::AutoForwardMailRules"},
    {"MessageViewParts", "EditorMessageViewParts"},
    {"NewMailWindows", "(anonymous namespace)::PopupWindowHost"},
    {"NewsViewServices", "(anonymous namespace)::MailWindowNewsViews"},
    {"NewsgroupWindowServices", "(anonymous namespace)::NewsgroupWindowOfShell"},
    {"NntpFrameServices", "(anonymous namespace)::NntpFrameOfShell"},
    {"OutboxServices", "CMailReservedSendServices"},
    {"Pop3FrameHooks", "(anonymous namespace)::Pop3FrameOfShell"},
    {"QueuePostServices", "NewsClientPostServices"},
    {"ReceiveServices", "(anonymous namespace)::TreeReceiveServices"},
    {"ReplyServices", "(anonymous namespace)::BookReplyServices"},
    {"ReservedBoxServices", "CMailReservedSendServices"},
    {"ServerFilterServices", "SortingServerFilter"},
    {"SmtpFrameServices", "(anonymous namespace)::SmtpFrameOfShell"},
    {"SpamAddressBook", "(anonymous namespace)::BookSpamAddresses"},
    {"StartupExitServices", "(anonymous namespace)::AccountStartupServices"},
    {"StartupPasswordPrompt", "PasswordDialogPrompt"},
    {"StoreRulesStep", "SortingRulesStep"},
    {"StoreViewUpdates", "ListWindowServices"},
};

// Not installed yet: the part of the program whose code will own each.
const std::map<std::string, std::string> WaitingForPart = {
    {"AccountPagePlugins", "10.101"},
    {"AccountTableServices", "6.171"},
    {"AppStartupNeighbours", "4.201"},
    {"AutoForwardSmtp", "3.130"},
    {"BextPageServices", "11.117"},
    {"DataFileServices", "1.133"},
    {"DeliveryUploader", "9.141"},
    {"EditorDisplaySource", "11.116"},
    {"FolderPropertyNeighbours", "6.171"},
    {"FolderPropertyPageServices", "6.172"},
    {"FrameBars", "4.138"},
    {"FrameShutdownServices", "4.102"},
    {"ImapFrameSteps", "3.157"},
    {"ImapFrameViews", "5.117"},
    {"ImapReplayOperations", "3.157"},
    {"JobEffects", "4.232"},
    {"MailFrameServices", "4.210"},
    {"MailTransportServices", "3.117"},
    {"MailboxImportServices", "5.121"},
    {"MainWindowServices", "4.109"},
    {"MarkPageServices", "5.109"},
    {"MenuServices", "4.134"},
    {"MessageExportServices", "5.109"},
    {"MessageListServices", "5.101"},
    {"MessageViewChildren", "6.118"},
    {"MessageViewNeighbours", "5.140"},
    {"NewsFrameSteps", "4.137"},
    {"OpeningServices", "2.161"},
    {"OutgoingServices", "10.140"},
    {"PeriodicReceiveServices", "4.117"},
    {"SelectiveReceiveServices", "4.117"},
    {"StateTestServices", "1.121"},
    {"StoredMessageViews", "5.131"},
    {"ThreadExportSource", "4.217"},
    {"TreeNeighbours", "5.130"},
};

// The program on a data folder of one account; no server is needed to start it.
class Wiring : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
    }
    bool NeedsServers() const override { return false; }
};

TEST_F(Wiring, EverySeamIsInstalledByItsOwnerOrWaitsForItsPart)
{
    StartProgram();
    for (const platform::SeamBase* seam : platform::AllSeams()) {
        const std::string name = seam->Name();
        const std::string installed = seam->InstalledType();
        const auto owner = InstalledOwners.find(name);
        const auto part = WaitingForPart.find(name);
        if (owner != InstalledOwners.end() && part != WaitingForPart.end()) {
            ADD_FAILURE() << name << " stands in both tables";
        } else if (owner != InstalledOwners.end()) {
            EXPECT_EQ(installed, owner->second) << name << " is not installed by its owner";
        } else if (part != WaitingForPart.end()) {
            EXPECT_EQ(installed, "") << name << " is installed now (by " << installed
                                     << "): move it to the owners' table";
        } else {
            ADD_FAILURE() << "the seam " << name << " is in neither table"
                          << (installed.empty() ? std::string(" (nothing installed)")
                                                : " (installed: " + installed + ")");
        }
    }
}

TEST_F(Wiring, EveryEntryOfTheTablesNamesASeam)
{
    std::set<std::string> seams;
    for (const platform::SeamBase* seam : platform::AllSeams())
        seams.insert(seam->Name());
    if (seams.empty())
        GTEST_SKIP() << "no seam is registered in this program yet";
    for (const auto* table : {&InstalledOwners, &WaitingForPart}) {
        for (const auto& [name, value] : *table)
            EXPECT_TRUE(seams.contains(name)) << name << " (" << value << ") names no seam of the program";
    }
}

}  // namespace
