#include "foundation/desktop_opening.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/desktop_opener.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "platform/seam.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

platform::Seam<OpeningServices> openingServicesSeam{"OpeningServices"};

// The file to open instead of an HTML target when CheckSecurityBase is on.
struct DisarmedTarget {
    QString path;           // what to open
    bool refused = false;   // the file cannot be shown safely: open nothing
    bool madeCopy = false;  // active content was disarmed into a copy
};

DisarmedTarget disarm(const QString& target)
{
    OpeningServices* services = openingServicesSeam.Installed();
    if (!services)
        return {QString(), true, false};
    bool failed = false;
    const QString copy = services->MakeSafeHtmlCopy(target, &failed);
    if (!copy.isEmpty())
        return {copy, false, true};
    if (failed)
        return {QString(), true, false};
    const QString referencing = services->CopyReferencingHtmlToWork(target);
    return {referencing.isEmpty() ? target : referencing, false, false};
}

void refuseTarget()
{
    if (OpeningServices* services = openingServicesSeam.Installed())
        services->MessageBeep();
}

// A target as the checks and the desktop both see it: a "file:" URL becomes its path, so that the
// checks read the very file the desktop would be given. Refused: a file address naming no file of
// this machine, a local file that cannot be read (what cannot be read cannot be shown harmless),
// and a file the desktop would run, which the attachment panes refuse to open as well.
struct LocalTarget {
    QString target;
    bool refused = false;
};

LocalTarget resolveLocalTarget(const QString& target)
{
    QString path = target;
    if (platform::IsFileUrl(target)) {
        path = platform::LocalPathOfTarget(target);
        if (path.isEmpty())
            return {QString(), true};
    }
    if (!path.startsWith(u'/'))
        return {path, false};
    const QFileInfo info(path);
    if (info.isDir())
        return {path, false};
    if (!info.isFile() || !info.isReadable() || platform::IsProgramFile(path))
        return {QString(), true};
    return {path, false};
}

void tellActiveContentIgnored()
{
    if (WarningHtmlSecurity)
        MessageBoxByStringId(ActiveContentIgnoredStringId, MB_OK | MB_ICONWARNING);
    else
        ShowNeutralizedHtmlStatus();
}

// The disarmed form of an HTML target, with its notice; empty when nothing may be opened.
QString checkedHtmlTarget(const QString& target)
{
    if (!CheckSecurityBase)
        return target;
    const DisarmedTarget disarmed = disarm(target);
    if (disarmed.refused) {
        refuseTarget();
        return {};
    }
    if (disarmed.madeCopy && !WarningSecurity1)
        tellActiveContentIgnored();
    return disarmed.path;
}

void openInBrowserOrDesktop(bool newBrowserWindow, const QString& target)
{
    const QString browser = newBrowserWindow ? GetDefaultBrowserPath() : QString();
    if (browser.isEmpty())
        platform::OpenWithDesktop(target);
    else
        platform::OpenWithProgram(browser, target);
}

}  // namespace

OpeningServices* SetOpeningServices(OpeningServices* services)
{
    return openingServicesSeam.Set(services);
}

void OpenFolderInExplorer(const QString& path)
{
    platform::OpenWithDesktop(PathIsFolder(path) ? path : GetPathFolder(path));
}

void OpenHtmlInBrowser(const QString& path)
{
    if (path.startsWith(u"http://"_s) || path.startsWith(u"ftp://"_s)) {
        OpenHtmlWithNeutralizing(path);
        return;
    }
    const LocalTarget local = resolveLocalTarget(path);
    if (local.refused) {
        refuseTarget();
        return;
    }
    const QString target = checkedHtmlTarget(local.target);
    if (target.isEmpty())
        return;
    OpeningServices* services = openingServicesSeam.Installed();
    if (WarningSecurity3 && (!services || !services->ConfirmExecutableLink(target)))
        return;
    platform::OpenWithDesktop(target);
}

void OpenHtmlWithNeutralizing(const QString& target)
{
    const LocalTarget local = resolveLocalTarget(target);
    if (local.refused) {
        refuseTarget();
        return;
    }
    const QString checked = checkedHtmlTarget(local.target);
    if (!checked.isEmpty())
        ShellOpenTarget(checked);
}

void OpenLinkTarget(const QString& target)
{
    if (target.isEmpty())
        return;
    OpeningServices* services = openingServicesSeam.Installed();
    if (services && services->OfferTargetToPlugins(target))
        return;
    OpenHtmlWithNeutralizing(target);
}

void ShellOpenTarget(const QString& target)
{
    openInBrowserOrDesktop(!UseExistingIE, target);
}

void ShellOpenFileOrUrl(const QString& target)
{
    openInBrowserOrDesktop(AdNewBrowser != 0, target);
}

QString GetDefaultBrowserPath()
{
    return platform::DefaultBrowserProgram();
}

bool ActivateBrowser()
{
    return true;
}

void ShowStatusText(const QString& text, int accountSlot)
{
    if (OpeningServices* services = openingServicesSeam.Installed())
        services->SetStatusMessage(text, accountSlot);
}

void ShowSafeHtmlStatus()
{
    ShowStatusText(StringTableText(SafeHtmlStatusStringId), -1);
}

void ShowNeutralizedHtmlStatus()
{
    ShowSafeHtmlStatus();
}
