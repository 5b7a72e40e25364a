#include "common/VslToolsWallpaper.h"

#include "platform/desktop/Desktop.h"
#include "platform/registry/Registry.h"

namespace VslTools {

void ApplyWallpaper(
    const std::string& path, bool stretch, platform::Desktop& desktop, const platform::Bitmap* picture, bool keepAspect)
{
    if (auto key = platform::RegistryKey::Open(platform::kDesktopKey, true))
        key->WriteString(kWallpaperStyleValue, stretch ? "2" : "0");
    using platform::WallpaperStyle;
    const WallpaperStyle style = !stretch ? WallpaperStyle::Centre
        : keepAspect                      ? WallpaperStyle::Fill
                                          : WallpaperStyle::Stretch;
    desktop.SetWallpaper({path, style, picture});
}

} // namespace VslTools
