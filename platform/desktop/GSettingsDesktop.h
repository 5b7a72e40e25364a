#pragma once
// GNOME and its family, Cinnamon and MATE: the background schema of each,
// written through GSettings (GIO), which hands it to the desktop.

#include "platform/desktop/WallpaperFileRotation.h"

namespace platform {

enum class GSettingsFlavour { Gnome, Cinnamon, Mate };

class GSettingsDesktop : public Desktop {
public:
    GSettingsDesktop(GSettingsFlavour flavour, const SessionEnvironment& env);
    // Throws DesktopError when the schema is not installed, a key has an
    // unexpected type or the name cannot be stored.
    void SetWallpaper(const WallpaperRequest& request) override;

private:
    void Write(const std::string& path, WallpaperStyle style, std::uint32_t background);

    GSettingsFlavour m_flavour;
    WallpaperFileRotation m_files;
};

} // namespace platform
