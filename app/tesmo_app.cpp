// The application object's start-up and shut-down: the data folder, one instance, the settings and
// lists, the main frame and the mail window, and at the exit the save of what the start-up loaded.

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/editor_file_dialog_runner.h"
#include "app/ini_sections.h"
#include "app/input_password_dialog.h"
#include "app/mailto_composer.h"
#include "app/menu_bar.h"
#include "app/message_box_window.h"
#include "app/program_services.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "app/startup_neighbours.h"
#include "app/tesmo_app.h"
#include "editor/compose/edit_adr_drop_target_window.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/startup_password.h"
#include "platform/help.h"
#include "platform/profile.h"
#include "resources/string_ids.h"
#include "rules/reject/spam_manager.h"
#include "shell/main_frame.h"
#include "shell/program_steps.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QSslSocket>

using namespace Qt::StringLiterals;

StartupExitServices& AccountStartupExitServices();
void InstallDataFileSectionOwners();
std::unique_ptr<InstanceRequestHandler> MakeAppInstanceRequests(CTesmoApp& app);

namespace {

// How the main frame is first shown: normally (maximised without a kept placement), or minimised
// at once so that nothing of the mail is painted before the password is asked on restore.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;

// The compositions' documents and windows: installed with the main frame, gone before it.
std::unique_ptr<CompositionTemplate>& TheStartedCompositions()
{
    static std::unique_ptr<CompositionTemplate> compositions;
    return compositions;
}

// The dialogs' help buttons open the application's help at their topic.
CTesmoApp* HelpApplication = nullptr;
void OpenApplicationHelp(int context)
{
    if (HelpApplication)
        HelpApplication->WinHelp(quintptr(context), kHelpContext);
}

}  // namespace

bool CTesmoApp::LoadSecurityInterface(QString& error)
{
    if (QSslSocket::supportsSsl())
        return true;
    error = u"Error ocurred at security module loading.\r\n\r\nTLS is not available: "_s
            + QSslSocket::sslLibraryBuildVersionString();
    return false;
}

void CTesmoApp::InitSharedBuffers()
{
    secondDataFilePath = ProgramPathWithExtension(ProgramFilePath(), u"daa"_s);
    workFilePath = ProgramPathWithExtension(ProgramFilePath(), u"tm1"_s);
    RebaseToDataFolder(secondDataFilePath, DataFolderInput.multiUserDataFolder);
    RebaseToDataFolder(workFilePath, DataFolderInput.multiUserDataFolder);
    LoadSettingsSection();
    // ---- Reject and spam lists: read once after the settings, written back at shut-down.
    TheRejectManager().LoadList();
    TheSpamManager().LoadList();
    // ----
    LoadSecondDataFile(secondDataFilePath);
    if (!secondDataFilePath.isEmpty())
        TheProgramSteps().Run(ProgramStep::LoadKeyTable);
}

void CTesmoApp::ReleaseSharedBuffers()
{
    SaveSettingsSection();
    // ---- Reject and spam lists
    TheRejectManager().SaveList();
    TheSpamManager().SaveList();
    // ----
    if (!secondDataFilePath.isEmpty())
        SaveSecondDataFile(secondDataFilePath, true);
    if (!workFilePath.isEmpty())
        QFile::remove(workFilePath);
    runningInstance.reset();
}

bool CTesmoApp::InitInstance()
{
    messageBoxes = std::make_shared<InstalledMessageBoxes>(consoleMessageBoxes ? MessageBoxForm::Console
                                                                               : MessageBoxForm::Screen);
    AppStartupNeighbours& macros = TheAppStartupNeighbours();
    const ProgramSteps& steps = TheProgramSteps();
    secondDataFilePath.clear();
    workFilePath.clear();
    startFailed = false;
    startupDataLoaded = false;
    handedOver = false;

    // The data folder, the administration profile, the profile path and one instance: a start
    // that stops here has loaded nothing and must save nothing.
    const auto fail = [this] {
        startFailed = true;
        return false;
    };
    if (!PrepareUserFolder() || !RefuseClassicDataFolder() || !LoadAdministrationProfile())
        return fail();
    SetProfilePath();
    MultiInstance = platform::GetPrivateProfileInt(u"Settings", u"MultiInstance", 0, profilePath);
    ConvToLongFileName = platform::GetPrivateProfileInt(u"Settings", u"ConvToLongFileName", 1, profilePath);
    if (HandOverToRunningInstance(MultiInstance, ConvToLongFileName))
        return fail();
    if (!LockDataFolder() || !CheckDataFolderWritable())
        return fail();

    const auto SelectCommandLineAccount = [this] {
        if (const int account = commandLine.AccountNumber(); account > 0 && mailWindow && mailWindow->Tree())
            mailWindow->Tree()->SelectAccountRoot(account - 1);
    };
    {
        const WaitCursor waiting;
        // The account table's steps, unless a test recorded its own.
        if (StartupExitServices* previous = SetStartupExitServices(&AccountStartupExitServices()))
            SetStartupExitServices(previous);
        programServices = InstallProgramServices(*this);
        InitSharedBuffers();
        InstallQtTranslations(EnglishUiSwitch != 0);
        InstallDataFileSectionOwners();
        LoadStartupData();
        startupDataLoaded = true;
        LoadStdProfileSettings(RecentFileListCount);
        RegisterMailWindowTemplate();

        // The password before anything of the mail is shown.
        const bool passwordOnRestore = StartWithMinimized != 0 && ApplyPasswordAtRestore != 0;
        InstallPasswordDialogPrompt();
        if (!passwordOnRestore && !AskStartupPassword(nullptr, false))
            return false;

        mainFrame = std::make_shared<CMainFrame>();
        if (mainFrame->OnCreate() == -1)
            return false;
        // One left by a start that failed goes first, so that it cannot uninstall this one.
        TheStartedCompositions().reset();
        TheStartedCompositions() = InstallCompositionTemplate(*this);
        mainFrame->ShowAtStart(passwordOnRestore ? kShowMinimized : kShowNormal);
        instanceRequests = MakeAppInstanceRequests(*this);
        SetInstanceRequestHandler(instanceRequests.get());

        ParseCommandLine();
        steps.Run(ProgramStep::LoadCabinet);

        // The mail window: its view needs the editor's parts; the template's maker builds it.
        SetMessageViewParts(InstallMessageViewParts());
        InstallMailWindowFrame();
        if (!MailWindowTemplate || !MailWindowTemplate->createFrame)
            return false;
        mailWindow = qobject_cast<CChildFrame*>(MailWindowTemplate->createFrame());
        if (!mailWindow)
            return false;
        mainFrame->MdiArea()->addSubWindow(mailWindow);
        mailWindow->InitialUpdateFrame();
        steps.Run(ProgramStep::LayOutMailWindow);

        if (EnInitialChangeAccount != 0)
            SelectCommandLineAccount();
        if (!commandLine.address.isEmpty() || !commandLine.fileArgument.isEmpty()) {
            const bool asAttachments
                = PriorAttachmentForCommandLine != 0 || (commandLine.flags & CommandLineBlock::kAttachFlag) != 0;
            OpenComposerForMailto(commandLine.address, commandLine.fileArgument, asAttachments, EnInvokingCcBcc != 0);
        }
        InstallMenuBar(*this);
        InstallEditorFileDialog();
        // The address book's tree takes dropped entries through the editor's drop target.
        InstallEditAdrDropTargets();
        HelpApplication = this;
        SetApplicationHelp(OpenApplicationHelp);
        steps.Run(ProgramStep::BuildMenus);
        steps.Run(ProgramStep::BuildAddressIndex);
    }

    CheckDiskFreeSpace(false);
    steps.Run(ProgramStep::StartPgp);
    steps.Run(ProgramStep::LoadPlugins);
    steps.Run(ProgramStep::LoadSpellChecker);
    steps.Run(ProgramStep::AddToolBarTips);
    if (QString error; !LoadSecurityInterface(error))
        platform::ShowMessageBox(error, QString(), platform::MB_OK | platform::MB_ICONERROR);
    // A frame shown minimised for the password on restore is minimised already.
    if (!mainFrame->isMinimized())
        MinimizeMainWindowAtStart();
    if (EnInitialChangeAccount == 0)
        SelectCommandLineAccount();
    if (!commandLine.macroName.isEmpty()) {
        if (const QString macro = CheckMacroName(commandLine.macroName); !macro.isEmpty())
            macros.RunMacro(macro);
    } else if (EnableStartupMacro != 0 && !StartupMacroName.isEmpty()
               && !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        macros.RunMacro(StartupMacroName);
    }
    TakeLaterStartRequests();
    if (MoreTraceInfo != 0)
        MessageBoxByStringId(TraceModeStringId, MB_OK | MB_ICONINFORMATION);
    return true;
}

int CTesmoApp::ExitInstance()
{
    if (startFailed || !startupDataLoaded) {
        runningInstance.reset();
        dataFolderLock.reset();
        messageBoxes.reset();
        RemoveQtTranslations();
        return 0;
    }
    // The mail window keeps its pane sizes in the settings before they are written.
    if (mailWindow) {
        mailWindow->DestroyWindow();
        mailWindow = nullptr;
    }
    IniSections sections(profilePath, WriteIniDirectNew == 1);
    sections.LoadIniSections();
    IniValueWriter* previous = SetIniValueWriter(&sections);
    ReleaseSharedBuffers();
    SaveExitData();
    SetIniValueWriter(previous);
    sections.WriteIniSections();
    if (instanceRequests) {
        SetInstanceRequestHandler(nullptr);
        instanceRequests.reset();
    }
    // The recent files after the profile's own write, as their own section of it.
    SaveStdProfileSettings();
    const ProgramSteps& steps = TheProgramSteps();
    steps.Run(ProgramStep::EndPgp);
    steps.Run(ProgramStep::UnloadPlugins);
    steps.Run(ProgramStep::UnloadSpellChecker);
    if (HelpApplication == this) {
        SetApplicationHelp(nullptr);
        HelpApplication = nullptr;
    }
    TheStartedCompositions().reset();
    mainFrame.reset();
    programServices.reset();
    dataFolderLock.reset();
    messageBoxes.reset();
    RemoveQtTranslations();
    return 0;
}
