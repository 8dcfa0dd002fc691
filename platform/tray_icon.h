#pragma once
// The desktop's notification-area icon. The program's own icon lives in the desktop's tray; where
// the desktop has none, no icon is made. Tests install a scripted tray whose icons they click.

#include <QString>

#include <functional>
#include <memory>

class QIcon;

namespace platform {

class TrayIcon {
public:
    // What the user did on the icon.
    enum class Activation { Click, DoubleClick, Context, Middle };
    using Handler = std::function<void(Activation)>;
    virtual ~TrayIcon() = default;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& tip) = 0;
    virtual QString ToolTip() const = 0;
};

// Makes a shown icon that reports to handler; null when there is no tray.
using TrayIconFactory = std::unique_ptr<TrayIcon> (*)(TrayIcon::Handler handler);

// Installs the factory (null: the desktop's tray) and returns the one installed before.
TrayIconFactory SetTrayIconFactory(TrayIconFactory factory);
// The installed factory, null while the desktop's tray serves.
TrayIconFactory InstalledTrayIconFactory();

}  // namespace platform
