#include "common/VslTools.h"

#include "platform/desktop/Desktop.h"
#include "platform/registry/Registry.h"

namespace VslTools {

void ApplyWallpaper(const std::string& path, bool stretch, platform::Desktop& desktop, const platform::Bitmap* picture)
{
    if (auto key = platform::RegistryKey::Open(platform::kDesktopKey, true))
        key->WriteString(kWallpaperStyleValue, stretch ? "2" : "0");
    desktop.SetWallpaper({path, stretch ? platform::WallpaperStyle::Stretch : platform::WallpaperStyle::Centre, picture});
}

} // namespace VslTools
