#include "mail/text_viewer.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/html_safety.h"
#include "platform/desktop_opener.h"
#include "resources/string_ids.h"

#include <QMimeDatabase>

using namespace Qt::StringLiterals;

QString FindExecutableForExtension(const QString& extension)
{
    QString suffix = extension;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    if (suffix.isEmpty() || suffix.contains(u'/'))
        return {};
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(u"file."_s + suffix);
    if (types.isEmpty())
        return {};
    return platform::DefaultProgramForMimeType(types.first().name());
}

void OpenWithTextViewer(const QString& path)
{
    const QString program = FindExecutableForExtension(TextFileNormalExt);
    if (program.isEmpty())
        return;
    if (WarningSecurity2 && !HtmlFileHasActiveContent(path).isEmpty()
        && MessageBoxByStringId(ActiveContentViewerQuestionStringId, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDYES)
        return;
    platform::OpenFileWithProgram(program, path);
}
