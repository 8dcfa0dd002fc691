/*
 * Judges a message bodiless when its text names no attachment files, has a header, and holds at
 * most two characters or two line ends behind it.
 */
#include "mail/header_only_text.h"

#include "mail/mail_manager.h"

#include <QStringList>

bool IsHeaderOnlyText(const QString& text)
{
    const CMailManeger& manager = TheMailManager();
    QStringList files;
    if (manager.GetAttachmentFileList(text, &files) > 0)
        return false;
    const qsizetype headerEnd = manager.SplitHeaderBody(text);
    if (headerEnd <= 0)
        return false;
    const QStringView rest = QStringView(text).sliced(headerEnd);
    return rest.size() <= 2 || rest == u"\r\n\r\n";
}
