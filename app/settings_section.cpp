// The application's [Settings] load and save: the section's own values live in the foundation;
// the beep type and the frame's placement belong to the main frame.

#include "app/ini_sections.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/drawing_widgets.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/profile.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"

using namespace Qt::StringLiterals;

namespace {

int ButtonFaceColorref()
{
    const QColor face = GetSystemColor(SystemColor::ButtonFace);
    return face.red() | (face.green() << 8) | (face.blue() << 16);
}

IniValueWriter* InstalledIniValueWriter()
{
    // Installing puts the previous writer back; there is no other way to look at it.
    IniValueWriter* installed = SetIniValueWriter(nullptr);
    SetIniValueWriter(installed);
    return installed;
}

}  // namespace

void CTesmoApp::LoadSettingsSection()
{
    // First, since a refused TabPosition sounds the beep during the load. Its start value is the
    // default.
    BeepSoundType = platform::GetPrivateProfileInt(u"Settings", u"BeepSoundType", BeepSoundType, profilePath);
    LoadFrameSettings(profilePath, ButtonFaceColorref());
}

void CTesmoApp::SaveSettingsSection()
{
    const WindowPlacement* placement
        = SavedWindowPlacement.flags == kPlacementNotSaved ? nullptr : &SavedWindowPlacement;
    if (IniValueWriter* writer = InstalledIniValueWriter()) {
        SaveFrameSettings(*writer, placement);
        return;
    }
    IniSections direct(profilePath, false);
    SaveFrameSettings(direct, placement);
}
