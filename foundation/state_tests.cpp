/*
 * Answers questions about accounts, folders and running work by combining global settings with one
 * replaceable services object. Every lookup of that object goes through CurrentStateTestServices,
 * so no function here keeps its own copy. Folder questions first turn the path into an account
 * slot, where a negative slot means that the path lies outside every account. The access checks
 * return true when the caller may go on, whereas the busy warning returns true when it has stopped
 * the user with a message.
 */
#include "foundation/state_tests.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/text_search.h"
#include "platform/seam.h"

#include <QLibrary>
#include <cstdint>

namespace {

// Defined before the seam, which takes its address: objects in one file are initialised in order
// of definition.
StateTestServices emptyServices;
platform::Seam<StateTestServices> stateTestServicesSeam{"StateTestServices", &emptyServices};

StateTestServices& CurrentStateTestServices()
{
    return *stateTestServicesSeam.Get();
}

// The version block DllGetVersion fills: its size first, then major, minor, build and platform.
struct DllVersionInfo {
    std::uint32_t size = sizeof(DllVersionInfo);
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t platformId = 0;
};
// The library writes through this layout, so the five 4-byte fields must stay free of padding.
static_assert(sizeof(DllVersionInfo) == 20);
using DllGetVersionEntry = std::int32_t (*)(DllVersionInfo*);

// The part of a path inside its account folder; empty outside every account.
QString PartInsideAccount(const QString& path)
{
    const int slot = CurrentStateTestServices().AccountIndexOfFolder(path);
    if (slot < 0)
        return {};
    // Cuts off the account folder by length alone. The account folder itself therefore also gives
    // an empty part.
    return path.mid(CurrentStateTestServices().AccountFolderPath(slot).size());
}

bool IsImapFolderPath(const QString& path, int* slot)
{
    *slot = CurrentStateTestServices().AccountIndexOfFolder(path);
    return *slot >= 0 && CurrentStateTestServices().IsImap4Account(*slot);
}

}  // namespace

StateTestServices* SetStateTestServices(StateTestServices* services)
{
    return stateTestServicesSeam.Set(services);
}

bool IsOldWin9x()
{
    return false;
}

bool IsWindowsNT4()
{
    return false;
}

bool IsWindowsVistaOrLater()
{
    return true;
}

quint32 GetDllVersion(const QString& fileName)
{
    QLibrary library(fileName);
    if (!library.load())
        return 0;
    quint32 version = 0;
    if (auto entry = reinterpret_cast<DllGetVersionEntry>(library.resolve("DllGetVersion"))) {
        DllVersionInfo info;
        // A negative result means failure and leaves 0. Version 5.80 packs to 0x00050050, so
        // packed values compare in version order.
        if (entry(&info) >= 0)
            version = info.major << 16 | (info.minor & 0xFFFF);
    }
    library.unload();
    return version;
}

void FreeSpellEngineLibrary()
{
    CurrentStateTestServices().FreeSpellEngineLibrary();
}

bool IsCurrentAccountPlugin()
{
    return CurrentStateTestServices().IsPluginAccount(ActiveAccountIndex);
}

bool IsMailAccount(int slot)
{
    // Mail is decided by exclusion, so an IMAP account counts as mail too.
    return !CurrentStateTestServices().IsNewsAccount(slot) && !CurrentStateTestServices().IsWebBoardAccount(slot);
}

bool IsCurrentAccountImap()
{
    return CurrentStateTestServices().IsImap4Account(ActiveAccountIndex);
}

bool IsOutboxFolder(const QString& folderPath)
{
    if (folderPath.isEmpty())
        return false;
    // Comparing only the parts inside the accounts lets the same folder of another account match
    // the current outbox. Equal lengths and a match at position 0 together mean equal texts.
    const QString inside = PartInsideAccount(folderPath);
    const QString outboxInside = PartInsideAccount(CurrentStateTestServices().CurrentOutboxPath());
    // Letters compare without case the way every path comparison of the program does: ASCII only.
    return !inside.isEmpty() && inside.size() == outboxInside.size() && FindNoCase(inside, outboxInside) == 0;
}

bool IsRemoteImapFolder(const QString& folderPath)
{
    int slot = -1;
    return EnImap4Online != 0 && IsImapFolderPath(folderPath, &slot)
           && CurrentStateTestServices().IsSelectableRemoteImapFolder(folderPath);
}

bool WarnIfImapFolderBusy(const QString& folderPath)
{
    int slot = -1;
    if (folderPath.isEmpty() || !IsImapFolderPath(folderPath, &slot) || CurrentStateTestServices().IsBusy(0) == 0)
        return false;
    MessageBoxById(kImapBusyMessageId, MB_OK | MB_ICONWARNING);
    return true;
}

bool CheckImapAccountAccess(int slot)
{
    // An account that is not IMAP, or an idle program, needs no further check.
    if (!CurrentStateTestServices().IsImap4Account(slot) || CurrentStateTestServices().IsBusy(0) == 0)
        return true;
    if (EnImap4DwsOnCom == 0)
        return false;
    return CurrentStateTestServices().IsOnlineOperationBusy(true);
}

bool CheckImapFolderAccess(const QString& folderPath)
{
    const int slot = CurrentStateTestServices().AccountIndexOfFolder(folderPath);
    // A folder outside every account has no account that could refuse it.
    return slot < 0 || CheckImapAccountAccess(slot);
}

bool IsMacroRunning()
{
    const bool playing = CurrentStateTestServices().IsMacroPlaying();
    if (CheckMacroCom == 0 || !playing)
        return playing;
    // With the check on, a playing macro does not count while CommunicatingFlag is set, unless the
    // marked flag is set as well.
    return CurrentStateTestServices().ReceiveMarkedFlag() || CommunicatingFlag == 0;
}

bool CheckPasswordOnRestore()
{
    // With the icon always in the tray, a window that is neither minimized nor hidden there is not
    // being restored, so nothing is asked.
    if (TrayIconAlways != 0 && !CurrentStateTestServices().IsMainWindowMinimizedOrInTray())
        return true;
    return CurrentStateTestServices().AskStartupPassword();
}
