#pragma once
// What the frame's plug-in commands reach of the plug-in host: whether plug-ins are loaded, which
// commands they own, their manager dialog and their events. The plug-in host installs it; with
// none installed no plug-in is loaded, so the plug-in commands are disabled and only beep.

#include <QtGlobal>

class FramePluginHost {
public:
    virtual ~FramePluginHost() = default;
    virtual bool PluginsLoaded() { return false; }
    // The command belongs to a loaded plug-in (a protocol plug-in's only while it serves the account).
    virtual bool OwnsCommand(int id, int accountIndex)
    {
        (void)id, (void)accountIndex;
        return false;
    }
    virtual void RunCommand(int id) { (void)id; }
    // The manager dialog over the plug-in list; on OK the list is written back.
    virtual void RunManagerDialog() {}
    // One event to the plug-ins for the account; their answer.
    virtual int DispatchPluginEvent(int accountIndex, int event, qintptr word1, qintptr word2)
    {
        (void)accountIndex, (void)event, (void)word1, (void)word2;
        return 0;
    }
};
// Null restores the neutral host; returns the previous one (null for the neutral one).
FramePluginHost* SetFramePluginHost(FramePluginHost* host);
FramePluginHost& InstalledFramePluginHost();
