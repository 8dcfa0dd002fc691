/*
 * Lets the user edit tools, keywords and display options on three pages inside one modal dialog.
 * RunCustomizeCommand fills the pages from the live settings and leaves those settings alone until
 * the dialog returns OK. It then writes the pages back, saves up to two data files and refreshes
 * the open windows and menus. The item last shown is kept in a file-level variable for the next
 * opening.
 */
#include "app/customize_command.h"

#include "app/app_file_dialogs.h"
#include "app/tesmo_app.h"
#include "editor/keywords/keyword_sets.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_table.h"
#include "settings/customize/another_dialog.h"
#include "settings/customize/custom_dp_dialog.h"
#include "settings/customize/user_keyword_page.h"
#include "shell/frame_shutdown_services.h"
#include "shell/key_table.h"
#include "shell/main_frame.h"
#include "transport/worker_threads.h"

namespace {

// The item shown first at the next opening, for the run.
int lastCustomizeItem = 0;

// The editor's other display options as the page takes them.
void FillOtherPage(CAnotherDialog& page)
{
    page.m_compositionFont = SetCompositionFont;
    page.m_topMargin = TopMarginLM;
    page.m_leftMargin = LeftMarginLM;
    page.m_zenSpace = DisplayZenSpace;
    page.m_marksOnView = DispEnterOnView;
    page.m_tabPositionSwitch = EnableTabPosition;
    page.m_tabPositions = TabPosition;
}

// The page's values back into the settings; the open windows follow what changed.
void ApplyOtherPage(const CAnotherDialog& page)
{
    FrameCompositionServices& compositions = InstalledFrameCompositionServices();
    // Both comparisons must come before the assignments below: afterwards page and settings are
    // equal, and neither a reload nor a repaint would follow.
    const bool marginsChanged = page.m_topMargin != TopMarginLM || page.m_leftMargin != LeftMarginLM;
    const bool zenChanged = page.m_zenSpace != DisplayZenSpace || page.m_marksOnView != DispEnterOnView;
    TopMarginLM = page.m_topMargin;
    LeftMarginLM = page.m_leftMargin;
    SetCompositionFont = page.m_compositionFont;
    DisplayZenSpace = page.m_zenSpace;
    DispEnterOnView = page.m_marksOnView;
    EnableTabPosition = page.m_tabPositionSwitch;
    TabPosition = page.m_tabPositions;
    // New margins make the editors reload their settings, while changed space or line-end marks
    // only need a repaint.
    if (marginsChanged)
        compositions.ReloadEditorSettings();
    if (zenChanged)
        compositions.RepaintAllCompositions();
}

}  // namespace

QString ToolDialogOwners::ChooseCommandFile(QWidget* parent)
{
    FileDialogRequest request;
    request.open = true;
    request.title = StringTableText(ToolCommandChoiceStringId);
    request.filter = StringTableText(ToolProgramFilterStringId);
    request.fileMustExist = true;
    const std::optional<FileDialogAnswer> answer = TheFileDialogRunner().Run(request, parent);
    // A cancelled chooser and an answer without paths both give an empty string; of several paths
    // only the first counts.
    return answer && !answer->paths.isEmpty() ? answer->paths.first() : QString();
}

void RunCustomizeCommand(CTesmoApp& app)
{
    // The pages change what a running list operation reads.
    if (ListImapOperationFlag != 0 || ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    CMenuToolManeger& tools = TheMenuToolManager();
    CToolDialog toolPage;
    toolPage.m_tools = tools.tools;
    toolPage.m_toolCount = tools.toolCount;
    CUserKeyWordDlg keywordPage;
    CKeywordManeger::CopyKeywordSets(keywordPage.m_extSets, TheKeywordManager().Sets());
    CAnotherDialog otherPage;
    FillOtherPage(otherPage);

    // The dialog holds plain pointers to the pages. They are declared before it, so they are
    // destroyed after it and the pointers hold for its whole life.
    CCustomDP dialog(app.mainFrame.get());
    dialog.m_pages[kCustomizeUserToolItem] = &toolPage;
    dialog.m_pages[kCustomizeKeywordItem] = &keywordPage;
    dialog.m_pages[kCustomizeOtherItem] = &otherPage;
    dialog.lastItem = lastCustomizeItem;
    const int answer = dialog.DoModal();
    // Stored before the answer is tested, so a cancelled dialog also reopens at the item last
    // shown.
    lastCustomizeItem = dialog.lastItem;
    if (answer != platform::IDOK)
        return;

    // Skipped only when there were no tools before and there are none now. Removing the last tool
    // (live count 1, page count 0) still passes and clears the live list.
    if (tools.toolCount != 0 || toolPage.m_toolCount != 0) {
        tools.tools = toolPage.m_tools;
        tools.toolCount = toolPage.m_toolCount;
    }
    // OK on the dialog is not enough for the keywords: the page must also have set its own
    // confirmed flag.
    if (keywordPage.m_extConfirmed != 0)
        CKeywordManeger::CopyKeywordSets(TheKeywordManager().Sets(), keywordPage.m_extSets);
    ApplyOtherPage(otherPage);

    // Both files say themselves when they cannot be written.
    if (!DataFolders.dataFile.isEmpty())
        DataFile.SaveDataFile(DataFolders.dataFile, false);
    if (!app.secondDataFilePath.isEmpty())
        app.SaveSecondDataFile(app.secondDataFilePath, false);
    InstalledFrameCompositionServices().RepaintAllCompositions();
    // The tools' names and keys may have changed: the menus name their keys again, with pictures.
    TheAccTblManeger().SetMenuKeyTexts(false);
    if (app.mainFrame) {
        app.mainFrame->MakeMenusOwnerDrawn();
        app.mainFrame->update();
    }
}
