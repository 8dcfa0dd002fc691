#pragma once
// A tray for tests while it lives: icons are made (or, with `available` false, refused) and the
// test clicks the last one made; its tip is read back.

#include "platform/tray_icon.h"

#include <QIcon>

class ScriptedTray {
public:
    class Icon final : public platform::TrayIcon {
    public:
        explicit Icon(Handler handler) : handler_(std::move(handler)) {}
        ~Icon() override
        {
            if (current == this)
                current = nullptr;
        }
        void SetIcon(const QIcon& icon) override { icon_ = icon; }
        void SetToolTip(const QString& tip) override { tip_ = tip; }
        QString ToolTip() const override { return tip_; }
        void Activate(Activation activation) { handler_(activation); }

    private:
        Handler handler_;
        QIcon icon_;
        QString tip_;
    };

    explicit ScriptedTray(bool trayAvailable = true) : previous_(platform::SetTrayIconFactory(&Make))
    {
        available = trayAvailable;
        current = nullptr;
    }
    ~ScriptedTray() { platform::SetTrayIconFactory(previous_); }
    ScriptedTray(const ScriptedTray&) = delete;
    ScriptedTray& operator=(const ScriptedTray&) = delete;

    // The icon shown now, null when none.
    static Icon* Shown() { return current; }

    static inline bool available = true;
    static inline Icon* current = nullptr;

private:
    static std::unique_ptr<platform::TrayIcon> Make(platform::TrayIcon::Handler handler)
    {
        if (!available)
            return nullptr;
        auto icon = std::make_unique<Icon>(std::move(handler));
        current = icon.get();
        return icon;
    }
    platform::TrayIconFactory previous_;
};
