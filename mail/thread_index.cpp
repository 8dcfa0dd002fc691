#include "mail/thread_index.h"

#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"

#include <algorithm>
#include <span>

bool ThreadIndexExists(const QString& folder)
{
    return !folder.isEmpty() && FileExists(GetThreadInfoPath(folder));
}

WideBuffer ReadThreadIndexText(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return ReadWholeFileToWideBuffer(GetThreadInfoPath(folder), MaxReceiveMailLen, false, false);
}

QStringList ReadThreadIndex(const QString& folder, int* count, int minimum, bool* lastLineEnded)
{
    *count = 0;
    if (lastLineEnded)
        *lastLineEnded = false;
    const WideBuffer file = ReadThreadIndexText(folder);
    if (!file)
        return {};
    const QStringView text(file.data(), file.length());
    if (lastLineEnded)
        *lastLineEnded = text.endsWith(u'\n') || text.endsWith(u'\r');
    const qsizetype lines = CountTextLines(text);
    if (lines == 0)
        return {};
    QStringList entries(std::max<qsizetype>(lines, minimum));
    GetTextLines(text, std::span<QString>(entries.data(), size_t(lines)), 0);
    *count = int(lines);
    return entries;
}
