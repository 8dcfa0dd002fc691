#pragma once
// The show-log commands: the collected log of one protocol written to its file in the data folder
// and opened as a document.

#include <optional>

class CTesmoApp;
enum class ProtocolLog;

inline constexpr int kSmtpLogCommand = 35269;
inline constexpr int kPop3LogCommand = 35270;
inline constexpr int kNntpLogCommand = 35271;
inline constexpr int kImap4LogCommand = 35272;
inline constexpr int kSocketLogCommand = 430;

// The log a show-log command shows; none for other commands.
std::optional<ProtocolLog> ProtocolLogOfCommand(int id);

// An empty log gives message 59930 and writes nothing. Otherwise the whole log replaces its file
// (UTF-16LE, as the log files always were) and the file opens; a file that cannot be written is
// not opened. true when the file was written.
bool ShowProtocolLog(CTesmoApp& app, ProtocolLog log);
