/*
 * Lets the user choose the display font and applies it to the open program. The cabinet's record
 * is turned into a QFont for the dialog, and the chosen font is taken back into a copy of that
 * record. The copy is recorded for macros, then compared with the old record to decide whether
 * anything needs refreshing.
 */
#include "app/display_font_command.h"

#include "app/app_command_neighbours.h"
#include "app/tesmo_cabinet.h"
#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "views/message/tesmo_view.h"

namespace {

// The block's font as the dialog starts from it: a height in points, or from 101 up in
// hundredths of a pixel.
QFont DialogFontOf(const LogFontRecord& block)
{
    QFont font = FontFromRecord(block);
    // The sign is dropped before the unit is chosen: 12 or -12 gives 12 points, 1600 gives 16
    // pixels. Zero keeps the size FontFromRecord set.
    const int height = std::abs(block.height);
    if (height >= kHundredthsOfPointFrom)
        font.setPixelSize(std::max(height / 100, 1));
    else if (height > 0)
        font.setPointSize(height);
    return font;
}

}  // namespace

void RunDisplayFontCommand()
{
    CTesmoCabinet& cabinet = TheCabinet();
    const LogFontRecord before = cabinet.DisplaySettingsBlock();
    QFont font = DialogFontOf(before);
    if (!ChooseScreenFont(font, EnablePropFont == 0, TheMainFrame()))
        return;
    LogFontRecord block = before;
    if (TakeChosenFont(font, true, block))
        platform::RefusalBeep();
    char bytes[LogFontRecord::kSize];
    DataFileWriter out(bytes);
    block.Write(out);
    // Recorded before the comparison, so confirming the same font still enters the macro.
    TheAppCommandNeighbours().RecordMacroCommand(kMacroCommandKind, kDisplayFontCommand, out.Written().toByteArray());
    if (block == before)
        return;
    // Stored first, so the reload and the workspace save below work with the new record.
    cabinet.SetDisplaySettingsBlock(block);
    InstalledFrameCompositionServices().ReloadEditorSettings();
    if (CMainFrame* frame = TheMainFrame()) {
        if (QWidget* view = frame->GetActiveComposerView())
            view->setFocus(Qt::OtherFocusReason);
        frame->update();
        frame->SaveWorkspaceNow();
    }
}
