// The application's own commands: a new message, opening files (the dialog, the recent files and
// the frequently used folders), the help, and the opening of documents for the rest of the program.

#include "app/app_command_neighbours.h"
#include "app/customize_command.h"
#include "app/default_client_command.h"
#include "app/display_font_command.h"
#include "app/free_conv_command.h"
#include "app/template_commands.h"
#include "editor/text/conv_maneger.h"
#include "app/account_settings_command.h"
#include "settings/account/account_settings_sheet.h"
#include "app/sorting_rule_pages.h"
#include "app/app_file_dialogs.h"
#include "app/query_command.h"
#include "rules/search/query_maneger.h"
#include "app/quick_search_command.h"
#include "app/protocol_log_command.h"
#include "app/queue_all_command.h"
#include "app/address_book_command.h"
#include "app/reject_lists_command.h"
#include "addressbook/adr_frame_window.h"
#include "app/recent_file_list.h"
#include "app/tesmo_app.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "mail/account_flags.h"
#include "platform/beep.h"
#include "platform/desktop_opener.h"
#include "platform/profile.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/protocol_logs.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"
#include "platform/seam.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QtEndian>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

AppCommandNeighbours neutralNeighbours;
platform::Seam<AppCommandNeighbours> appCommandNeighboursSeam{"AppCommandNeighbours", &neutralNeighbours};

// The longest path a document is opened with.
constexpr qsizetype kMaxDocumentPath = 4096;
// The help file's ending the framework gives it, and the one of the HTML help.
constexpr QStringView kClassicHelpEnding = u".hlp";
constexpr QStringView kHtmlHelpEnding = u".chm";
// The help requests that show something: a topic, the index, the contents; only the first and the
// last have an HTML help form.
constexpr int kHelpIndex = 3;

// The Open command's parameter block for the macro recorder: the path in UTF-16LE, a NUL, and the
// read-only flag as a 32-bit little-endian word.
QByteArray OpenParameterBlock(const QString& path, bool readOnly)
{
    QByteArray block(reinterpret_cast<const char*>(path.utf16()), path.size() * 2);
    block.append(2, '\0');
    const quint32 flag = qToLittleEndian<quint32>(readOnly ? 1 : 0);
    block.append(reinterpret_cast<const char*>(&flag), sizeof flag);
    return block;
}

}  // namespace

QString NthFrequentFolder(int index)
{
    int seen = 0;
    for (const QString& folder : FrequentlyUsedDirectory) {
        if (folder.isEmpty())
            continue;
        if (seen++ == index)
            return folder;
    }
    return {};
}

namespace {

int FrequentFolderCount()
{
    return int(std::count_if(FrequentlyUsedDirectory.begin(), FrequentlyUsedDirectory.end(),
                             [](const QString& folder) { return !folder.isEmpty(); }));
}

QString WithoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

// The path a document is opened with: one leading quote dropped, cut at the next quote, made
// absolute; a link is followed to the file it names.
QString DocumentPathOf(const QString& argument)
{
    QString path = argument.startsWith(u'"') ? argument.mid(1) : argument;
    path.truncate(kMaxDocumentPath);
    if (const qsizetype quote = path.indexOf(u'"'); quote >= 0)
        path.truncate(quote);
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : target;
}

// The file dialog with what the application keeps between dialogs: the filter chosen last, the
// folder (the frequent folder chosen for this dialog only, else the last one), the character
// code. OK keeps the filter, the read-only box and the character code chosen.
std::optional<FileDialogAnswer> RunFileDialog(CTesmoApp& app, FileDialogRequest& request)
{
    request.filter = TheAppCommandNeighbours().FileDialogFilter();
    request.filterIndex = app.fileDialogFilterIndex;
    if (request.open || UseDefaultExtension)
        request.defaultExtension = DefaultExtensionForFilter(app.fileDialogFilterIndex);
    request.initialFolder = app.frequentFolderOnce.isEmpty() ? app.lastDialogFolder : app.frequentFolderOnce;
    request.overwritePrompt = true;
    request.codeSelection = CodeSelection;
    std::optional<FileDialogAnswer> answer = TheFileDialogRunner().Run(request, app.mainFrame.get());
    app.frequentFolderOnce.clear();
    if (!answer)
        return answer;
    app.fileDialogFilterIndex = answer->filterIndex;
    app.openReadOnly = answer->readOnly ? 1 : 0;
    CodeSelection = answer->codeSelection;
    if (!answer->paths.isEmpty())
        app.lastDialogFolder = QFileInfo(answer->paths.first()).absolutePath();
    return answer;
}

}  // namespace

AppCommandNeighbours* SetAppCommandNeighbours(AppCommandNeighbours* neighbours)
{
    return appCommandNeighboursSeam.Set(neighbours);
}

AppCommandNeighbours& TheAppCommandNeighbours()
{
    return *appCommandNeighboursSeam.Get();
}

bool CTesmoApp::OnCommand(int id)
{
    // The mail window's new message is the frame's; the New command's composition is the same.
    if (id == kFileNewCommand) {
        OnFileNew();
    } else if (id == kNewMessageCommand) {
        TheAppCommandNeighbours().RecordMacroCommand(kMacroCommandKind, kNewMessageCommand, {});
        if (mainFrame)
            mainFrame->NewMessage(0);
    } else if (id == kFileOpenCommand) {
        OnFileOpen();
    } else if (id >= kFirstRecentFile && id <= kLastRecentFile) {
        OnOpenRecentFile(id);
    } else if (id >= FrequentFolderFirstCommand && id <= FrequentFolderLastCommand) {
        OnFrequentFolder(id - FrequentFolderFirstCommand,
                         QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    } else if (id == kHelpKeyCommand) {
        OnHelp();
    } else if (id == kHelpIndexCommand || id == kHelpFinderCommand) {
        OnHelpIndex();
        // ---- Quick search
    } else if (id == kQuickFindCommand) {
        RunQuickFindCommand(*this);
        // ---- (end of quick search)
        // ---- Query
    } else if (id == kQueryCommand || id == kShowQueryResultCommand) {
        RunQueryCommand(*this, id);
        // ---- (end of query)
    } else if (id == CConvManeger::kFreeConvCommand) {
        RunFreeConvCommand(*this);
    } else if (id == kRegisterBodiesCommand || id == kRegisterSubjectsCommand) {
        RunRegisterTemplatesCommand(*this, id);
    } else if (id == kCustomizeCommand) {
        RunCustomizeCommand(*this);
    } else if (id == kAddressBookCommand) {
        RunAddressBookCommand(*this);
    } else if (id == kRejectListCommand) {
        RunRejectListCommand(*this);
    } else if (id == kSpamListCommand) {
        RunSpamListCommand(*this);
    } else if (id == kAccountSettingsCommand) {
        RunAccountSettingsCommand();
    } else if (id == kSortingRulesCommand) {
        RunSortingRulesAlone();
    } else if (id == kDefaultClientCommand) {
        RunDefaultClientCommand();
    } else if (id == kDisplayFontCommand) {
        RunDisplayFontCommand();
    } else if (id == int(kNewAccountCommand)) {
        OnNewAccount();
    } else if (id == kQueueAllCompositionsCommand) {
        QueueAllCompositions();
    } else if (id == kSortingSettingsCommand) {
        OpenSortingRulesPage(QString());
    } else if (id == kFilterSettingsCommand) {
        OpenServerFilterPage();
    } else if (const std::optional<ProtocolLog> log = ProtocolLogOfCommand(id)) {
        ShowProtocolLog(*this, *log);
    } else {
        return false;
    }
    return true;
}

bool CTesmoApp::IsCommandEnabled(int id) const
{
    if (id == kFileNewCommand || id == kFileOpenCommand || id == kHelpKeyCommand || id == kHelpIndexCommand
        || id == kNewMessageCommand || id == kHelpFinderCommand)
        return true;
    // ---- Quick search: refused inside the command while it cannot run
    if (id == kQuickFindCommand)
        return true;
    // ---- (end of quick search)
    // ---- Query: refused while one runs
    if (id == kQueryCommand)
        return QueryRunningFlag == 0;
    if (id == kShowQueryResultCommand)
        return true;
    // ---- (end of query)
    // The reject and spam lists: refused inside the command while a transfer runs.
    if (id == kRejectListCommand || id == kSpamListCommand || id == kAddressBookCommand)
        return true;
    // The free conversion: its dialog opens even without a window to convert.
    if (id == CConvManeger::kFreeConvCommand)
        return true;
    // The template registrations work on the store, with or without a composition.
    if (id == kRegisterBodiesCommand || id == kRegisterSubjectsCommand || id == kCustomizeCommand)
        return true;
    // The account commands: refused inside the command while the list is busy.
    if (id == kAccountSettingsCommand || id == int(kNewAccountCommand) || id == kSortingRulesCommand
        || id == kSortingSettingsCommand || id == kFilterSettingsCommand)
        return true;
    if (id == kQueueAllCompositionsCommand)
        return CanQueueAllCompositions();
    // An empty log is told inside the command.
    if (ProtocolLogOfCommand(id))
        return true;
    if (id == kDefaultClientCommand || id == kDisplayFontCommand)
        return true;
    if (id >= kFirstRecentFile && id <= kLastRecentFile)
        return recentFileList && id - kFirstRecentFile < recentFileList->Entries().size();
    if (id >= FrequentFolderFirstCommand && id <= FrequentFolderLastCommand)
        return FrequentFolderCount() > id - FrequentFolderFirstCommand;
    return false;
}

QStringList CTesmoApp::RecentFileMenuTexts() const
{
    return recentFileList ? recentFileList->MenuTexts(QDir::currentPath()) : QStringList();
}

void CTesmoApp::OnFileNew()
{
    TheAppCommandNeighbours().RecordMacroCommand(kMacroCommandKind, kFileNewCommand, {});
    NewMessage(false);
}

void CTesmoApp::NewMessage(bool fromDrop)
{
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    CTesmoDoc* doc = neighbours.OpenComposition({});
    if (!doc) {
        platform::RefusalBeep();
        return;
    }
    neighbours.AddAccountAddresses(*doc, ActiveAccountIndex);
    // Files dropped on the window become its attachments: the folder's template stays out.
    if (fromDrop || !neighbours.InitNewMessageFromFolder(*doc))
        doc->InsertDefaultSignature();
    doc->UpdateAllViews(UpdateHintRelayout);
    if (fromDrop)
        platform::PostFrameMessage(WM_ACTIVATE_DROPPED_COMPOSER, 0, 0);
    else
        doc->ActivateViewFrame();
    doc->SetModifiedFlag(false);
    // Titled before its tab is made, so the tab reads 新規n rather than the document's file name.
    if (mainFrame)
        mainFrame->SetComposerTitle(doc, CMainFrame::TitleNew, nullptr, 0);
    neighbours.AddToTabBar(*doc);
    if (TheAccountManager().HasAccountFlag(ActiveAccountIndex, kFlagAllowHtml) && UseHtmlEditor && AutoHtmlEditor
        && !NotAutoNew)
        neighbours.StartHtmlEditor(*doc);
    else if (UseExternalEditor && AutoExternalEditor)
        neighbours.StartExternalEditor(*doc);
    neighbours.SendPluginEvent(kPluginEventNewMessage, doc);
}

CTesmoDoc* CTesmoApp::NewMessageForAutomation()
{
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    CTesmoDoc* doc = neighbours.OpenComposition({});
    if (!doc)
        return nullptr;
    doc->InsertDefaultSignature();
    doc->ActivateViewFrame();
    doc->SetModifiedFlag(false);
    neighbours.UpdateTabBarSelection();
    return doc;
}

void CTesmoApp::OnFileOpen()
{
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    QStringList paths;
    if (IsMacroRunning()) {
        QString path;
        bool readOnly = false;
        if (!neighbours.TakeMacroOpenParameters(path, readOnly) || path.isEmpty())
            return;
        paths << path;
        openReadOnly = readOnly ? 1 : 0;
    } else {
        paths = PromptOpenFileNames(StringTableText(OpenDialogTitleStringId));
    }
    for (const QString& path : paths) {
        neighbours.RecordMacroCommand(kMacroCommandKind, kFileOpenCommand, OpenParameterBlock(path, openReadOnly));
        if (CTesmoDoc* doc = OpenDocumentFile(path); doc && doc->IsTesmoDocument()) {
            neighbours.SetOpenReadOnly(*doc, openReadOnly != 0);
            doc->ActivateViewFrame();
        }
    }
}

bool CTesmoApp::OnOpenRecentFile(int id)
{
    const int index = id - kFirstRecentFile;
    if (!recentFileList || index < 0 || index >= recentFileList->Entries().size())
        return false;
    const QString path = recentFileList->Entries()[index];
    // A file deleted or moved since: its entry goes, rather than stay as a dead end.
    if (!QFileInfo(path).isFile()) {
        recentFileList->Remove(index);
        platform::RefusalBeep();
        return true;
    }
    OpenDocumentFile(path);
    return true;
}

void CTesmoApp::OnFrequentFolder(int index, bool controlHeld)
{
    const QString folder = NthFrequentFolder(index);
    if (folder.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    if (!QDir::setCurrent(folder))
        platform::RefusalBeep();
    frequentFolderOnce = WithoutTrailingSlash(folder);
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    if (CTesmoDoc* active = controlHeld ? neighbours.ActiveComposition() : nullptr)
        neighbours.SaveCompositionAs(*active);
    else
        OnFileOpen();
}

QString CTesmoApp::HelpFilePath() const
{
    QString path = helpFilePath.isEmpty()
                       ? ProgramPathWithExtension(ProgramFilePath(), kClassicHelpEnding.mid(1).toString())
                       : helpFilePath;
    if (EnHtmlHelp && path.size() > 4 && path.endsWith(kClassicHelpEnding, Qt::CaseInsensitive))
        path = path.chopped(kClassicHelpEnding.size()) + kHtmlHelpEnding.toString();
    return path;
}

void CTesmoApp::WinHelp(quintptr data, int command)
{
    // The desktop's viewer opens the help file whole: it cannot be sent to a topic.
    (void)data;
    const bool shown = command == kHelpContext || command == kHelpContents || (!EnHtmlHelp && command == kHelpIndex);
    if (!shown)
        return;
    if (!platform::OpenWithDesktop(HelpFilePath()))
        platform::RefusalBeep();
}

void CTesmoApp::OnHelp()
{
    // F1 given to a command in the key table runs that command instead.
    if (TheAppCommandNeighbours().IsF1Assigned())
        return;
    WinHelp(0, kHelpContents);
}

void CTesmoApp::OnHelpIndex()
{
    WinHelp(0, EnHtmlHelp ? kHelpContents : kHelpIndex);
}

bool CTesmoApp::OnIdle(int count)
{
    (void)count;
    return false;
}

CTesmoDoc* CTesmoApp::OpenDocumentFile(const QString& argument)
{
    if (!CanAllocateGlobal(0))
        return nullptr;
    const QString path = DocumentPathOf(argument);
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    if (CTesmoDoc* open = neighbours.FindOpenComposition(path)) {
        open->ActivateViewFrame();
        if (mainFrame)
            mainFrame->activateWindow();
        return open;
    }
    CTesmoDoc* doc = neighbours.OpenComposition(path);
    if (!doc)
        return nullptr;
    if (LongTitle && !path.isEmpty())
        doc->SetTitle(path);
    AddToRecentFileList(path);
    return doc;
}

CTesmoDoc* CTesmoApp::OpenFileFromList(const QString& path)
{
    return OpenDocumentFile(path);
}

QStringList CTesmoApp::PromptOpenFileNames(const QString& title)
{
    FileDialogRequest request;
    request.open = true;
    request.title = title;
    request.multipleSelection = true;
    request.fileMustExist = true;
    const std::optional<FileDialogAnswer> answer = RunFileDialog(*this, request);
    if (!answer)
        return {};
    QStringList paths;
    for (const QString& path : answer->paths) {
        if (paths.size() == kMaxOpenFileNames)
            break;
        paths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

QString CTesmoApp::PromptSaveFileName(const QString& title, const QString& fileName, int* openMode, int* codeChoice)
{
    FileDialogRequest request;
    request.open = false;
    request.title = title;
    request.fileName = fileName;
    const std::optional<FileDialogAnswer> answer = RunFileDialog(*this, request);
    if (!answer || answer->paths.isEmpty())
        return {};
    if (openMode)
        *openMode = answer->openMode;
    if (codeChoice)
        *codeChoice = answer->codeSelection;
    return QDir::cleanPath(QFileInfo(answer->paths.first()).absoluteFilePath());
}

int CTesmoApp::GetProfileInt(const QString& section, const QString& key, int defaultValue) const
{
    return platform::GetPrivateProfileInt(section, key, defaultValue, profilePath);
}

QString CTesmoApp::GetProfileString(const QString& section, const QString& key, const QString& defaultText) const
{
    return platform::GetPrivateProfileString(section, key, defaultText, profilePath);
}

bool CTesmoApp::WriteProfileInt(const QString& section, const QString& key, int value)
{
    return WriteProfileString(section, key, QString::number(value));
}

bool CTesmoApp::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    return platform::WritePrivateProfileString(section, key, value, profilePath);
}

void CTesmoApp::LoadStdProfileSettings(int count)
{
    recentFileList = std::make_shared<CRecentFileList>(count);
    recentFileList->ReadList(profilePath);
}

bool CTesmoApp::SaveStdProfileSettings()
{
    return !recentFileList || recentFileList->WriteList(profilePath);
}

void CTesmoApp::AddToRecentFileList(const QString& path)
{
    if (recentFileList)
        recentFileList->Add(path);
}
