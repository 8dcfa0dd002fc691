#pragma once
// Opening a link, an HTML file or a folder from the program: HTML goes through its disarmed copy
// first, and everything reaches the desktop through platform/desktop_opener, which hands over
// exactly one argument and never a file the desktop would run.
//
// Settings read: CheckSecurityBase, WarningSecurity1, WarningSecurity3, WarningHtmlSecurity,
// UseExistingIE, AdNewBrowser.

#include <QString>

// What opening needs from the layers above the foundation. The mail layer installs the HTML
// checks, the main frame the rest; tests install fakes.
class OpeningServices {
public:
    virtual ~OpeningServices() = default;
    // The disarmed copy of an HTML file, or empty; failed is set when it could not be written.
    virtual QString MakeSafeHtmlCopy(const QString& path, bool* failed) = 0;
    // The work copy of an HTML file that refers to its sibling attachments, or empty.
    virtual QString CopyReferencingHtmlToWork(const QString& path) = 0;
    // False when the target is a link to a program and the user declines to open it.
    virtual bool ConfirmExecutableLink(const QString& target) = 0;
    // Offers the target to the plug-ins (event 1500 with the current account); true when one of
    // them took it.
    virtual bool OfferTargetToPlugins(const QString& target) = 0;
    // The first pane of the main frame's status bar; the account's name goes in front for a slot
    // of 0 or more.
    virtual void SetStatusMessage(const QString& text, int accountSlot) = 0;
    // The beep of a refused command (BeepSoundType).
    virtual void MessageBeep() = 0;
};

// Installs the services; returns the previous ones. Until some are installed, HTML that should be
// disarmed is not opened at all, and the rest does nothing.
OpeningServices* SetOpeningServices(OpeningServices* services);

// The folder of the path (the path itself when it is a folder), in the desktop's file manager.
void OpenFolderInExplorer(const QString& path);
// An HTML file or web page, disarmed as the settings say; the executable-link question with
// WarningSecurity3.
void OpenHtmlInBrowser(const QString& path);
// The shared opener of HTML files and links.
void OpenHtmlWithNeutralizing(const QString& target);
// A link from a message: the plug-ins first, then OpenHtmlWithNeutralizing.
void OpenLinkTarget(const QString& target);
// The target in a new window of the default browser (UseExistingIE off and a browser known), else
// with the desktop's handler.
void ShellOpenTarget(const QString& target);
// The same with AdNewBrowser deciding.
void ShellOpenFileOrUrl(const QString& target);
// The program of the desktop's default web browser, or empty.
QString GetDefaultBrowserPath();
// Always TRUE: there is no browser to wake over DDE, which is what its failure to start answers.
bool ActivateBrowser();

void ShowStatusText(const QString& text, int accountSlot);
// String 59713 in the status bar; the two names are kept for their two callers.
void ShowSafeHtmlStatus();
void ShowNeutralizedHtmlStatus();
