#pragma once
// The small questions many commands and views ask before they act: the system version, whether
// the current account is a plug-in or IMAP4 account, whether a folder is the outbox or a remote
// IMAP4 folder, whether a job or a macro runs. Gathered here so that every caller gets the same
// answer.
//
// The answers come from the account table, the shell's busy tests, the macro player and the
// start-up password prompt, which live above this layer: they install StateTestServices at
// start-up, and tests install a fake. Without an installed service there are no accounts and no
// jobs.

#include <QString>
#include <QtGlobal>

class StateTestServices {
public:
    virtual ~StateTestServices() = default;

    // The account table. A free slot has no flags and no folder.
    virtual bool IsNewsAccount(int /*slot*/) const { return false; }
    virtual bool IsWebBoardAccount(int /*slot*/) const { return false; }
    virtual bool IsImap4Account(int /*slot*/) const { return false; }
    virtual bool IsPluginAccount(int /*slot*/) const { return false; }
    // The slot whose account folder holds the path, or -1 (outside every account, or a free slot).
    virtual int AccountIndexOfFolder(const QString& /*path*/) const { return -1; }
    // The account's folder, ending in '/'.
    virtual QString AccountFolderPath(int /*slot*/) const { return {}; }
    // The current account's outbox ("送信/待ち.ctx" in its folder).
    virtual QString CurrentOutboxPath() const { return {}; }
    // The folder's IMAP4 state file says it is a remote folder that can be selected.
    virtual bool IsSelectableRemoteImapFolder(const QString& /*path*/) const { return false; }

    // The shell: its busy test for a kind of command (0 any, 1 receive, 2 send), its online
    // IMAP4 operation test, the receive-marked flag, the main window's state.
    virtual int IsBusy(int /*kind*/) const { return 0; }
    virtual bool IsOnlineOperationBusy(bool /*receive*/) const { return false; }
    virtual bool ReceiveMarkedFlag() const { return false; }
    virtual bool IsMainWindowMinimizedOrInTray() const { return false; }
    // The start-up password prompt in restore mode: true when the user may go on.
    virtual bool AskStartupPassword() { return true; }

    // The macro player runs a macro.
    virtual bool IsMacroPlaying() const { return false; }
    // Unloads the spelling engine's library when it was loaded.
    virtual void FreeSpellEngineLibrary() {}
};

// Installs the services; null brings back the empty ones. Returns the previous ones (null when
// none were installed).
StateTestServices* SetStateTestServices(StateTestServices* services);

// The system. This is no Windows system: it is neither of the old families, and it has what the
// Windows-Vista-or-later branches use.
bool IsOldWin9x();
bool IsWindowsNT4();
bool IsWindowsVistaOrLater();
// major << 16 | minor from the shared library's DllGetVersion entry point, called with a 20-byte
// version block; 0 when the library, the entry point or the call fails. The library is unloaded
// again.
quint32 GetDllVersion(const QString& fileName);
void FreeSpellEngineLibrary();

// Accounts and folders.
bool IsCurrentAccountPlugin();
bool IsMailAccount(int slot);
bool IsCurrentAccountImap();
bool IsOutboxFolder(const QString& folderPath);
bool IsRemoteImapFolder(const QString& folderPath);
bool WarnIfImapFolderBusy(const QString& folderPath);
bool CheckImapAccountAccess(int slot);
bool CheckImapFolderAccess(const QString& folderPath);

// Jobs, macros and the window.
bool IsMacroRunning();
bool CheckPasswordOnRestore();

// "IMAP4アカウントでは、通信中には実行できません。"
constexpr int kImapBusyMessageId = 59866;
