/*
 * Runs the import dialog and hands the chosen files, one by one, to the importer that fits their
 * form. OnImport turns the remembered form into a filter entry for the dialog, turns the answered
 * entry back into a form and stores it, and that stored value steers ImportFileOfIndex for each
 * file. The target folder is settled once before the loop, so the whole batch goes to one place.
 * The loop ends at the first failure or at Esc.
 */
#include "app/import_command.h"

#include "app/app_file_dialogs.h"
#include "app/escape_key_watch.h"
#include "foundation/account_records.h"
#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/import_message_files.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The stored form of each filter entry, from entry 1.
constexpr std::array kIndexOfFilter = {kImportIndexEml,         kImportIndexWideMailbox,    kImportIndexSourceMailbox,
                                       kImportIndexUnixMailbox, kImportIndexUnixMailboxMbx, kImportIndexUnixMailboxAny};

}  // namespace

QString ImportTargetFolder()
{
    if (CFolderTree* tree = TheFolderTree(); tree && tree->EnsureImportFolder())
        return CFolderTree::MakeImportFolderPath();
    return TheAccountManager().GetInboxFolderPath(CurrentAccountIndex);
}

int ImportFilterOfIndex(int importIndex)
{
    // The entry is the position in the table plus one: form 10 stands at position 2 and gives
    // entry 3.
    for (size_t i = 0; i < kIndexOfFilter.size(); ++i)
        if (kIndexOfFilter[i] == importIndex)
            return int(i) + 1;
    return 1;
}

int ImportIndexOfFilter(int filter)
{
    // The range is tested first because the entry becomes an array index; 0 or 7 falls back to the
    // eml form.
    return filter >= 1 && filter <= int(kIndexOfFilter.size()) ? kIndexOfFilter[size_t(filter - 1)] : kImportIndexEml;
}

bool ImportFileOfIndex(const QString& path, int importIndex, const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    const QString separator = kReceiveLogSeparator.toString();
    switch (importIndex) {
    case kImportIndexEml:
        return ImportMessageFilesToFolder({path}, kImportKindEmlFile, folder, separator, -1);
    case kImportIndexWideMailbox:
        return manager.ImportMessageFiles(path, kImportWideText, separator, folder, true);
    case kImportIndexSourceMailbox:
        return manager.ImportMessageFiles(path, kImportSeparatedBytes, separator, folder, true);
    default:
        // Forms 2, 3 and 4 differ in the dialog's filter but are read alike.
        return manager.ImportMessageFiles(path, kImportUnixMailbox, separator, folder, true);
    }
}

void OnImport()
{
    FileDialogRequest request;
    request.open = true;
    request.title = StringTableText(ImportTitleStringId);
    request.filter = StringTableText(ImportFilterStringId);
    request.filterIndex = ImportFilterOfIndex(InitialImportIndex);
    request.initialFolder = InitialImportDir;
    request.multipleSelection = true;
    request.fileMustExist = true;
    const std::optional<FileDialogAnswer> answer = TheFileDialogRunner().Run(request, TheMainFrame());
    if (!answer || answer->paths.isEmpty())
        return;
    // Stored before the loop, which takes the form from here; the choice is remembered even when
    // the import then fails.
    InitialImportIndex = ImportIndexOfFilter(answer->filterIndex);
    InitialImportDir = QFileInfo(answer->paths.first()).absolutePath();
    const QString folder = ImportTargetFolder();
    // Lets pending repaints run before the long loop, while user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WaitCursor wait;
    EscapeKeyWatch escape;
    for (const QString& path : answer->paths) {
        // Esc stops between files; the files imported so far stay.
        if (escape.Pressed())
            break;
        if (!ImportFileOfIndex(path, InitialImportIndex, folder)) {
            // A message file's import beeps by itself.
            if (InitialImportIndex != kImportIndexEml)
                platform::RefusalBeep();
            break;
        }
    }
    // Reached after a stopped loop too, since files imported before the stop are already in the
    // folder.
    if (CRegList* list = TheRegList(); list && list->IsShowingFolder(folder))
        list->LoadFolderList(folder, true);
}
