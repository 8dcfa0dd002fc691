#include "foundation/registry.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/paths.h"
#include "platform/desktop_entry.h"
#include "platform/profile.h"

#include <QStandardPaths>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString keyPath(const RegistryKey& root, QStringView subKey)
{
    if (root.path.isEmpty())
        return subKey.toString();
    if (subKey.isEmpty())
        return root.path;
    return root.path + u'/' + subKey.toString();
}

// A group name ends at the first ']' and at a line end, so a key holding either could not be
// read back under its name.
bool isUsableKeyPath(QStringView path)
{
    for (const QChar ch : path)
        if (ch == u']' || ch.unicode() < 0x20)
            return false;
    return !path.isEmpty();
}

// Loads the registry file, lets edit change it and writes it back whole; false when the file
// cannot be read or written or the edit declines. A file that cannot be read is never replaced.
bool EditRegistry(const std::function<bool(platform::ProfileFile&)>& edit)
{
    const QString path = RegistryFilePath();
    if (path.isEmpty() || !CreateFolderPath(GetPathFolder(path)))
        return false;
    bool readable = true;
    platform::ProfileFile profile = platform::ProfileFile::Load(path, &readable);
    if (!readable || !edit(profile))
        return false;
    return profile.Save(path);
}

bool OpenKey(const QString& path, bool create)
{
    if (!isUsableKeyPath(path))
        return false;
    return EditRegistry([&](platform::ProfileFile& profile) {
        if (!create && !profile.HasSection(path))
            return false;
        profile.AddSection(path);
        return true;
    });
}

bool SetValue(const QString& path, QStringView name, QStringView data, bool create)
{
    if (!isUsableKeyPath(path))
        return false;
    return EditRegistry([&](platform::ProfileFile& profile) {
        if (!create && !profile.HasSection(path))
            return false;
        profile.SetValue(path, name.isEmpty() ? kDefaultValueName : name, data);
        return true;
    });
}

QString BinaryValueText(quint32 value)
{
    QString text = u"hex:"_s;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += u',';
        text += QString::number((value >> (8 * i)) & 0xff, 16).rightJustified(2, u'0');
    }
    return text;
}

QString MailClientEntryText(const QString& execLine)
{
    return u"[Desktop Entry]\nType=Application\nName="_s + kMailClientName.toString() + u"\nComment="_s
           + kMailClientDescription.toString() + u"\nExec="_s + execLine + u"\nTerminal=false\nMimeType="_s
           + kMailtoMimeType.toString() + u";\nCategories=Network;Email;\n"_s;
}

}  // namespace

QString RegistryFilePath()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configHome.isEmpty() ? QString() : configHome + u"/korvi/registry.ini"_s;
}

std::optional<RegistryKey> OpenSetupRegKey()
{
    RegistryKey key{kSetupKeyName.toString()};
    if (!OpenKey(key.path, true))
        return std::nullopt;
    return key;
}

std::optional<RegistryKey> CreateSetupSubKey(QStringView subKey)
{
    const auto setup = OpenSetupRegKey();
    if (!setup || subKey.isEmpty())
        return std::nullopt;
    RegistryKey key{keyPath(*setup, subKey)};
    if (!OpenKey(key.path, true))
        return std::nullopt;
    return key;
}

bool SetSetupRegValue(QStringView subKey, const std::optional<QString>& name, const std::optional<QString>& data)
{
    if (subKey.isEmpty())
        return false;
    const QString path = keyPath(RegistryKey{kSetupKeyName.toString()}, subKey);
    if (!name) {
        return EditRegistry([&](platform::ProfileFile& profile) {
            if (!profile.HasSection(path))
                return false;
            profile.RemoveSection(path);
            return true;
        });
    }
    if (!data) {
        return EditRegistry([&](platform::ProfileFile& profile) {
            if (!profile.Value(path, *name))
                return false;
            profile.RemoveValue(path, *name);
            return true;
        });
    }
    return CreateSetupSubKey(subKey) && SetValue(path, *name, *data, true);
}

bool SetRegStringValue(const RegistryKey& root, QStringView subKey, QStringView data, QStringView valueName,
                       bool create)
{
    return SetValue(keyPath(root, subKey), valueName, data, create);
}

bool SetEditFlags(const RegistryKey& root, QStringView subKey, quint32 flags, bool create)
{
    return SetValue(keyPath(root, subKey), kEditFlagsValueName, BinaryValueText(flags), create);
}

QString MailtoExecLine(QStringView programPath, int accountNum)
{
    const QString program = platform::DesktopExecArgument(programPath);
    if (program.isEmpty())
        return {};
    QString line = program + u" /A %u"_s;
    if (accountNum > 0)
        line += u" /T="_s + QString::number(accountNum);
    return line;
}

bool RegisterAsMailClient(int accountNum)
{
    const QString execLine = MailtoExecLine(ProgramFilePath(), accountNum);
    const QString folder = platform::UserApplicationsFolder();
    if (execLine.isEmpty() || folder.isEmpty() || !CreateFolderPath(folder))
        return false;
    const QString entryName = kMailClientEntryFileName.toString();
    if (!WriteBufferToFile(folder + entryName, MailClientEntryText(execLine).toUtf8(), false))
        return false;
    return platform::SetDefaultDesktopHandler(entryName, kMailtoMimeType.toString());
}
