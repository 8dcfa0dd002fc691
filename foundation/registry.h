#pragma once
// The program's registry: a per-user setup key that holds the data folder's path, and the
// registration as the desktop's mail client and handler of mailto: links.
//
// Keys are groups of one ini file, $XDG_CONFIG_HOME/korvi/registry.ini (~/.config when unset),
// each named by its path below the maker's key with '/' between the levels: the setup key is the
// group [Setup] and the program's sub-key [Setup/<executable name>]. A value is a line
// name=data in its key's group; a key's default value is named "@" and a binary value reads "hex:"
// followed by its bytes ("EditFlags=hex:02,00,00,00"), as registry exports write them.
//
// The registration is a desktop entry in $XDG_DATA_HOME/applications (~/.local/share when unset)
// for x-scheme-handler/mailto, made the desktop's default handler of mailto: links.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// An open key: the path of its group below the maker's key.
struct RegistryKey {
    QString path;
};

inline constexpr QStringView kSetupKeyName = u"Setup";
// The value of the program's sub-key that holds the data folder chosen at log-on.
inline constexpr QStringView kDataFolderPathValueName = u"DataFolderPath";
// The name a key's default value is stored under.
inline constexpr QStringView kDefaultValueName = u"@";
inline constexpr QStringView kEditFlagsValueName = u"EditFlags";

// The registration: the desktop entry's file, its name and description, and the scheme it handles.
inline constexpr QStringView kMailClientEntryFileName = u"ZizidA.desktop";
inline constexpr QStringView kMailClientName = u"ZizidA";
inline constexpr QStringView kMailClientDescription = u"radeve";
inline constexpr QStringView kMailtoMimeType = u"x-scheme-handler/mailto";

// $XDG_CONFIG_HOME/korvi/registry.ini.
QString RegistryFilePath();

// The setup key, created when missing; nothing when the registry file cannot be written.
std::optional<RegistryKey> OpenSetupRegKey();
// The sub-key below the setup key, created when missing; nothing when it cannot be.
std::optional<RegistryKey> CreateSetupSubKey(QStringView subKey);
// With a name and data: sets the value name = data in the sub-key (created when missing). With a
// name and no data: deletes the value. Without a name: deletes the sub-key itself. False when
// the file cannot be written or what is to be deleted does not exist.
bool SetSetupRegValue(QStringView subKey, const std::optional<QString>& name, const std::optional<QString>& data);

// Sets the string value (the default value when valueName is empty) of the key root/subKey, which
// must exist unless create is set.
bool SetRegStringValue(const RegistryKey& root, QStringView subKey, QStringView data, QStringView valueName,
                       bool create);
// Sets the 4-byte binary value "EditFlags" (little-endian) of the key root/subKey likewise.
bool SetEditFlags(const RegistryKey& root, QStringView subKey, quint32 flags, bool create);

// The Exec value that opens a mailto: link with the program: the program path (quoted when it
// must be), the option /A and the link as an argument of its own, then /T=n for an account
// number n above 0. Empty when the path cannot stand in an Exec value.
QString MailtoExecLine(QStringView programPath, int accountNum);
// Writes the desktop entry for the running program and makes it the desktop's mailto: handler;
// true only when every step succeeded.
bool RegisterAsMailClient(int accountNum);
