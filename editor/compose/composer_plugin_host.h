#pragma once
// The plug-in host as the composer reaches it: the header bar offers its buttons to the plug-ins
// before it acts (the address pickers, the subject button, the extra header, the signature and the
// attachments), and a plug-in that answers 1 has done the work itself. The plug-in host installs
// its own; without it no plug-in is loaded, every offer answers 0 and the bar goes on. The events
// are the bar's (header_bar_rules.h).

#include <QtGlobal>

// A plug-in's answer that it did the work.
inline constexpr int PluginHandledAnswer = 1;

class ComposerPluginHost {
public:
    virtual ~ComposerPluginHost() = default;
    // Sends the event to the loaded plug-ins for the account; their answer (0 when none took it).
    virtual int DispatchPluginEvent(int accountIndex, int event, qintptr wParam, qintptr lParam)
    {
        (void)accountIndex, (void)event, (void)wParam, (void)lParam;
        return 0;
    }
};
// Null restores the host without plug-ins; returns the previous one.
ComposerPluginHost* SetComposerPluginHost(ComposerPluginHost* host);
ComposerPluginHost& TheComposerPluginHost();
