// Files dropped on the frame: attached to the composition or opened, by the modifier keys.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "shell/mail_command_targets.h"

bool DropAttachesFiles(bool ctrl, bool shift, bool preferAttachment)
{
    return preferAttachment ? !ctrl && !shift : ctrl && shift;
}

void CMainFrame::OnDropFiles(const QStringList& paths, Qt::KeyboardModifiers modifiers)
{
    activateWindow();
    bool attach = DropAttachesFiles((modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::ShiftModifier) != 0,
                                    PriorAttachmentForDragDrop != 0);
    if (!GetActiveComposerView()) {
        if (attach && AlwaysAttachForDD != 0 && commandRouter_)
            commandRouter_(ID_NEW_MESSAGE_COMMAND);
        attach = attach && AlwaysAttachForDD != 0 && GetActiveComposerView() != nullptr;
    }
    if (attach) {
        AddDroppedFilesToComposer(paths);
        return;
    }
    // Each name whole: a name cut at a length limit could open another file.
    MailCommandTargets& targets = InstalledMailCommandTargets();
    for (const QString& path : paths.mid(0, kMaxFilesPerDrop))
        targets.OpenFileAsComposer(path);
}
