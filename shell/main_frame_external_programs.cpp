// The external viewer and the external editors as the frame runs them: the viewer command with its
// numbered copies in the Work folder, the switches that start the editors by themselves, and the
// take-back of what the editors changed when the user comes back to the program.

#include "shell/main_frame.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "shell/frame_services.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/program_steps.h"
#include "shell/viewer_settings.h"
#include "platform/seam.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The highest number of a viewer copy. After it the numbers start over at 1, so a copy's name is
// reused once 999 further ones have been made.
constexpr int kViewerCopyNumbers = 999;

ViewerSettingsDialog defaultViewerSettingsDialog;
// The default dialog is handed over at construction because TheViewerSettingsDialog dereferences
// the result of Get without a null test.
platform::Seam<ViewerSettingsDialog> viewerSettingsDialogSeam{"ViewerSettingsDialog", &defaultViewerSettingsDialog};

// The On and the Off command of an editor share one setting. Null means that the id is neither,
// which the callers use as their test for a switch command.
int* AutoSwitchOf(int id)
{
    switch (id) {
    case CMainFrame::ID_AUTO_EXTERNAL_EDITOR_ON:
    case CMainFrame::ID_AUTO_EXTERNAL_EDITOR_OFF:
        return &AutoExternalEditor;
    case CMainFrame::ID_AUTO_HTML_EDITOR_ON:
    case CMainFrame::ID_AUTO_HTML_EDITOR_OFF:
        return &AutoHtmlEditor;
    default:
        return nullptr;
    }
}

// Meaningful only for ids that AutoSwitchOf accepts: false stands for an Off command there, but
// also for any unrelated id.
bool IsOnSwitch(int id)
{
    return id == CMainFrame::ID_AUTO_EXTERNAL_EDITOR_ON || id == CMainFrame::ID_AUTO_HTML_EDITOR_ON;
}

}  // namespace

ViewerSettingsDialog* SetViewerSettingsDialog(ViewerSettingsDialog* dialog)
{
    return viewerSettingsDialogSeam.Set(dialog);
}

ViewerSettingsDialog& TheViewerSettingsDialog()
{
    return *viewerSettingsDialogSeam.Get();
}

bool CMainFrame::IsExternalProgramCommand(int id)
{
    return id == ID_OPEN_IN_VIEWER || AutoSwitchOf(id) != nullptr;
}

bool CMainFrame::OnExternalProgramCommand(int id)
{
    if (!IsExternalProgramCommand(id))
        return false;
    RecordFrameCommand(id);
    // The commands set a fixed value instead of toggling, so a repeated On leaves the switch on.
    if (int* autoSwitch = AutoSwitchOf(id)) {
        *autoSwitch = IsOnSwitch(id) ? 1 : 0;
        return true;
    }
    // Without a viewer the user is asked for one first. Cancelling leaves the stored settings
    // untouched; an accepted but empty path is stored, yet ends with a beep and opens nothing.
    if (ViewerPath.isEmpty()) {
        ViewerSettings settings{ViewerPath, ViewerParam, ViewerByDbclk};
        if (!TheViewerSettingsDialog().Ask(settings))
            return true;
        ViewerPath = settings.path;
        ViewerParam = settings.parameters;
        ViewerByDbclk = settings.byDoubleClick;
        if (ViewerPath.isEmpty()) {
            Beep();
            return true;
        }
    }
    // This must come before the call: OpenSelectionInViewer and OpenTextInViewer both return at
    // once while UseViewer is 0.
    UseViewer = 1;
    OpenSelectionInViewer();
    return true;
}

bool CMainFrame::OnUpdateExternalProgramCommand(int id, bool* checked) const
{
    // On is checked while the setting is nonzero and Off while it is zero. With the setting at 1,
    // On compares true with true and is checked, Off compares true with false and is not.
    if (const int* autoSwitch = AutoSwitchOf(id); autoSwitch && checked)
        *checked = (*autoSwitch != 0) == IsOnSwitch(id);
    return true;
}

// Each call uses up a number, whether or not a file is then written. After 7 comes 8 and the name
// $kov008.txt; after 999, or from a negative value, the next is $kov001.txt.
QString CMainFrame::MakeViewerCopyName()
{
    const int last = ViewerEditNo >= kViewerCopyNumbers || ViewerEditNo < 0 ? 0 : ViewerEditNo;
    ViewerEditNo = last + 1;
    return DataFolders.workFolder + u"$kov"_s + QString::number(ViewerEditNo).rightJustified(3, u'0') + u".txt"_s;
}

void CMainFrame::OpenTextInViewer(const QString& text)
{
    if (UseViewer == 0 || ViewerPath.isEmpty() || text.isEmpty())
        return;
    const QString copy = MakeViewerCopyName();
    // The path itself must name an existing file; a bare program name is not looked up in the
    // search path.
    if (!QFileInfo(ViewerPath).isFile()) {
        Beep();
        return;
    }
    // UTF-8, as the editors' work files: the viewers of this system read a text without a byte
    // order mark as UTF-8, and UTF-16 would reach them garbled.
    QSaveFile file(copy);
    const QByteArray bytes = text.toUtf8();
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier copy of
    // the same name intact. The commit must also precede the start, or the viewer could find an
    // old or missing file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Beep();
        return;
    }
    // No shell reads the command: the parameters are split as a command line, the copy is one
    // argument of its own whatever it holds.
    QStringList arguments = QProcess::splitCommand(ViewerParam);
    // The copy goes last, after the user's parameters: parameters of -r -n give the arguments -r,
    // -n and the path, and a blank in the path does not split it.
    arguments.append(copy);
    // The viewer runs detached: nothing waits for it, and it may outlive this program. The beep
    // reports only a failed start.
    if (!QProcess::startDetached(ViewerPath, arguments))
        Beep();
}

// Opens one viewer per selected message, in row order, each with a numbered copy of its own.
void CMainFrame::OpenSelectionInViewer()
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const int selected = targets.SelectedMessageCount();
    if (UseViewer == 0 || ViewerPath.isEmpty() || selected == 0)
        return;
    int count = selected;
    // Too large a selection is cut, not refused: five messages with a limit of three give a beep
    // and the first three. A negative limit counts as 0.
    if (count > UnitOpeningCount) {
        Beep();
        count = std::max(UnitOpeningCount, 0);
    }
    // Text marked in the view replaces the message only when a single message is selected; with
    // several it could not stand for all of them.
    const QString selection = selected == 1 ? targets.ViewSelectedText() : QString();
    int row = -1;
    for (int i = 0; i < count; ++i) {
        QString text;
        int item = -1;
        // The walk starts from -1 and passes each returned row back in to get the next one. A
        // negative row ends it early, even if count has not been reached.
        row = targets.ReadNextSelectedMessage(row, &text, &item);
        if (row < 0)
            break;
        if (!selection.isEmpty()) {
            OpenTextInViewer(selection);
            continue;
        }
        QString viewText;
        int headerLines = 0;
        TheMailManager().MakeViewText(text, &viewText, &headerLines, false);
        OpenTextInViewer(viewText);
    }
}

// The flag passed on tells the two editors apart: false for the text editor here, true for the
// HTML editor in ResetHtmlEditorLinks.
void CMainFrame::ResetExternalEditorLinks()
{
    if (UseExternalEditor != 0)
        InstalledFrameCompositionServices().EndExternalEditing(false);
}

void CMainFrame::ResetHtmlEditorLinks()
{
    if (UseHtmlEditor != 0)
        InstalledFrameCompositionServices().EndExternalEditing(true);
}

// Needs the editor both switched on and given a path; with either missing, the compositions are
// not asked to take anything back.
void CMainFrame::TakeBackExternalEdits()
{
    if (UseExternalEditor != 0 && !ExternalEditorPath.isEmpty())
        InstalledFrameCompositionServices().TakeBackExternalEdits(false);
}

void CMainFrame::TakeBackHtmlEdits()
{
    if (UseHtmlEditor != 0 && !HtmlEditorPath.isEmpty())
        InstalledFrameCompositionServices().TakeBackExternalEdits(true);
}

// Acts on coming to the front only. Each of the two calls tests its own editor's settings, so one
// editor being off does not hold back the other.
void CMainFrame::OnActivateApp(bool active)
{
    if (!active)
        return;
    TakeBackExternalEdits();
    TakeBackHtmlEdits();
}

void CMainFrame::SaveWorkspaceNow()
{
    TheProgramSteps().Run(ProgramStep::SaveCabinet);
}
