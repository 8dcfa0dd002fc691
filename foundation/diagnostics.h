#pragma once
// Diagnostics: the bracketed prefix of every log line, the program's own trace file of the send
// paths (written while MoreTraceInfo is on) and two queries of the system.

#include <QString>
#include <QtGlobal>

struct LogFontRecord;

// The trace file in the support folder.
inline constexpr char16_t kTraceLogFileName[] = u"mtrace.txt";
// A trace file above this many bytes is cut before the next line goes in...
constexpr qint64 kTraceLogSizeLimit = 204800;
// ...down to its last this many bytes, from the first line start among them.
constexpr qint64 kTraceLogKeptBytes = 40960;
// Callers refuse a message file larger than MaxReceiveMailLen while the available page file is at
// most twice its size plus this reserve.
constexpr quint64 kPageFileReserve = 1048576;

// "[" + name + "]" + "[" + the clock's local time as "%H:%M:%S" + "] ".
QString MakeLogLinePrefix(const QString& name);

// With MoreTraceInfo on, appends the prefix of "0x" + the calling thread's id in lower-case
// hexadecimal, the text and CR LF to the trace file (UTF-16LE, no byte-order mark), under the
// trace lock; a file above the limit is cut first. An empty text, or a file that cannot be read or
// written, leaves the trace as it is.
void WriteTraceLog(const QString& text);

// The bytes that could still be committed: available memory plus free swap (this system's
// page-file figure); 0 when the system does not say.
quint64 GetAvailablePageFile();

// The menu bar's height, a menu button's width and the menu font. The window layer, which alone
// can measure them, installs the source; without one, or when it cannot answer, the result is
// false and nothing is filled.
class MenuMetricsSource {
public:
    virtual ~MenuMetricsSource() = default;
    virtual bool GetMenuMetrics(int* menuHeight, int* menuWidth, LogFontRecord* menuFont) = 0;
};
// Installs the source (null: none); returns the one installed before.
MenuMetricsSource* SetMenuMetricsSource(MenuMetricsSource* source);
bool GetMenuMetrics(int* menuHeight, int* menuWidth, LogFontRecord* menuFont);
