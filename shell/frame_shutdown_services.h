#pragma once
// What the frame's autosave countdown, its editor-settings apply, its close and its end-of-session
// handler reach in the compositions, the address book, the tray, the IMAP4 monitor and the
// plug-ins. The subsystem that
// owns each installs it; with nothing installed a call does the neutral thing (no window open,
// nothing to save, nothing refused). Tests install fakes. Beside them, the words of the autosave
// countdown and the placement the frame keeps for the settings save.

#include "foundation/window_placement.h"

#include <QString>

// The autosave countdown: running while timer 6 counts the seconds since the last key.
extern int AutoSaveCountdownRunning;
extern int AutoSaveCountdownSeconds;
// A key typed into a composition: the countdown starts again from 0, so that an autosave waits
// for a pause in the typing.
void ResetAutoSaveCountdown();

// The placement kept when the frame closed: flags 0, or 2 when it was maximised, or
// kPlacementNotSaved (minimised at the close, or no close yet) when "WindowPos" stays as it is.
inline constexpr quint32 kPlacementNotSaved = 0xFFFFFFFFu;
inline constexpr quint32 kPlacementRestoreToMaximized = 2;
extern WindowPlacement SavedWindowPlacement;
// The exit's save of "WindowPos" into the ini profile: only a placement kept at the close is
// written. False when nothing was written.
bool SaveFramePlacement(const QString& profilePath);

class FrameCompositionServices {
public:
    virtual ~FrameCompositionServices() = default;
    // Every open composition saves itself when its own autosave rule says so.
    virtual void AutoSaveAllCompositions() {}
    // Mode 0 asks each open composition whether to save it and closes it; false at the first one
    // that refuses (the rest stay open).
    virtual bool CloseAllCompositions(int mode)
    {
        (void)mode;
        return true;
    }
    // Asks each modified composition whether to save it; false when one is cancelled.
    virtual bool SaveAllModified() { return true; }
    // Ends the compositions' external-editor state (htmlEditor: that of the HTML editor).
    virtual void EndExternalEditing(bool htmlEditor) { (void)htmlEditor; }
    // Each message composition (not a plain file) takes back its editor work file's text when the
    // file differs from it (htmlEditor: the HTML editor's file).
    virtual void TakeBackEditorFiles(bool htmlEditor) { (void)htmlEditor; }
    // Repaints every composition.
    virtual void RepaintAllCompositions() {}
    // Every composition's editor takes the editor display settings again.
    virtual void ReloadEditorSettings() {}
    // ---- The window list and the new message
    // The open compositions (the first 100 counted), and the n-th one's window brought to the
    // front with its view active; false for no such composition.
    virtual int CompositionCount() { return 0; }
    virtual bool ActivateComposition(int n)
    {
        (void)n;
        return false;
    }
    // Saves every modified composition; false when one is write-protected (it beeps).
    virtual bool SaveAllCompositions() { return true; }
    // The frame's new message (fromDrop: files are being dropped, only the signature goes in).
    virtual void NewMessage(bool fromDrop) { (void)fromDrop; }
    // The file shown around a line in the frame's jump window; false when nothing could be shown.
    virtual bool ShowFileAtLine(const QString& path, qint64 line)
    {
        (void)path, (void)line;
        return false;
    }
};

// What the frame's close asks that is not a step of its own (the steps are in the program's list,
// shell/program_steps.h): the address-book windows, the tray, the IMAP4 monitor, the plug-ins.
class FrameShutdownServices {
public:
    virtual ~FrameShutdownServices() = default;
    // Asks each open address-book window to close; false when one is still open afterwards.
    virtual bool CloseAddressBookWindows() { return true; }
    // The tray: the user chose the exit command (so a resident close ends the program), the Ctrl
    // key is held now, the icon is added (true when it is there), shown, and removed again.
    virtual bool ExitRequested() { return false; }
    virtual bool CtrlKeyHeld();
    virtual bool AddTrayIcon() { return false; }
    virtual bool TrayIconShown() { return false; }
    virtual void RestoreFromTray(int removeIcon) { (void)removeIcon; }
    // The IMAP4 monitor ends its sessions.
    virtual void StopImapMonitor();
    // The plug-ins' event with the account index.
    virtual void DispatchPluginEvent(int event, int accountIndex) { (void)event, (void)accountIndex; }
};

// Each installs its services (null: the neutral ones) and returns the previous ones (null for the
// neutral ones).
FrameCompositionServices* SetFrameCompositionServices(FrameCompositionServices* services);
FrameCompositionServices& InstalledFrameCompositionServices();
FrameShutdownServices* SetFrameShutdownServices(FrameShutdownServices* services);
FrameShutdownServices& InstalledFrameShutdownServices();
