/*
 * Asks for a target file and has the list write its selected messages there. The last folder,
 * format and separator prefill the dialog and are updated once a path is chosen.
 */
#include "app/export_messages_command.h"

#include "foundation/mailer_settings.h"
#include "mail/save_mail_dialog.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/reg_list.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

void RunExportCommand(CRegList& list)
{
    if (list.GetSelectedCount() == 0)
        return;
    CSaveMailDialog dialog(StringTableText(ExportTitleStringId), InitialSaveMailDir, u"すべてのファイル(*.*) (*)"_s,
                           &list);
    dialog.m_format = SaveMailType;
    dialog.m_separator = SaveSepType;
    if (platform::RunModalDialog(u"CSaveMailDialog"_s, [&dialog] { return dialog.DoModal(); }) != platform::IDOK)
        return;
    const QString path = dialog.GetPathName();
    if (path.isEmpty())
        return;
    // Remembered before the write, so the next export starts from these choices even when this one
    // fails.
    InitialSaveMailDir = QFileInfo(path).absolutePath();
    SaveMailType = dialog.m_format;
    SaveSepType = dialog.m_separator;
    if (!list.SaveSelectionToFile(path, dialog.m_format, dialog.m_separator))
        platform::RefusalBeep();
}
