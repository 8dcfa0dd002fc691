#include "foundation/diagnostics.h"

#include "foundation/data_folder.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "platform/clock.h"
#include "platform/seam.h"

#include <QFile>
#include <atomic>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

platform::Seam<MenuMetricsSource> menuMetricsSourceSeam{"MenuMetricsSource"};

// The kernel's id of the calling thread, the number the system's tools show for it.
QString CurrentThreadName()
{
    return u"0x"_s + QString::number(qint64(gettid()), 16);
}

// Cuts a trace file above the limit down to its last kept bytes, from the first character after
// the first line feed among them. The file holds UTF-16LE, so a line feed is the byte pair 0A 00 at
// an even distance from the end; the cut keeps whole characters.
void TrimTraceFile(const QString& path)
{
    QFile file(path);
    if (file.size() <= kTraceLogSizeLimit || !file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    qint64 from = size - kTraceLogKeptBytes;
    from += (size - from) % 2;
    if (!file.seek(from))
        return;
    QByteArray tail = file.readAll();
    file.close();
    for (qsizetype i = 0; i + 1 < tail.size(); i += 2) {
        if (tail[i] == '\n' && tail[i + 1] == '\0') {
            tail.remove(0, i + 2);
            break;
        }
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(tail);
}

}  // namespace

QString MakeLogLinePrefix(const QString& name)
{
    return u"["_s + name + u"]["_s + platform::CurrentLocalDateTime().time().toString(u"HH:mm:ss") + u"] "_s;
}

void WriteTraceLog(const QString& text)
{
    if (MoreTraceInfo == 0)
        return;
    const CCriticSec guard(TraceLogLock);
    if (text.isEmpty() || DataFolders.supportFolder.isEmpty())
        return;
    const QString line = MakeLogLinePrefix(CurrentThreadName()) + text + u"\r\n"_s;
    const QString path = DataFolders.supportFolder + QString::fromUtf16(kTraceLogFileName);
    TrimTraceFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
}

quint64 GetAvailablePageFile()
{
    QFile meminfo(u"/proc/meminfo"_s);
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    quint64 kilobytes = 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:") || line.startsWith("SwapFree:"))
            kilobytes += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toULongLong();
    }
    return kilobytes * 1024;
}

MenuMetricsSource* SetMenuMetricsSource(MenuMetricsSource* source)
{
    return menuMetricsSourceSeam.Set(source);
}

bool GetMenuMetrics(int* menuHeight, int* menuWidth, LogFontRecord* menuFont)
{
    MenuMetricsSource* source = menuMetricsSourceSeam.Installed();
    return source != nullptr && source->GetMenuMetrics(menuHeight, menuWidth, menuFont);
}
