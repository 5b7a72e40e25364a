/*
 * Stores the wallpaper style and then passes the picture to the desktop, in that order; a key that
 * does not open skips only the first step.
 */
#include "common/VslToolsWallpaper.h"

#include "platform/desktop/Desktop.h"
#include "platform/registry/Registry.h"

namespace VslTools {

void ApplyWallpaper(const std::string& path, platform::WallpaperStyle style, platform::Desktop& desktop,
    const platform::Bitmap* picture, std::uint32_t background)
{
    using platform::WallpaperStyle;
    // Fill is stored like Stretch; Fit and Centre become "0".
    const bool stretch = style == WallpaperStyle::Stretch || style == WallpaperStyle::Fill;
    if (auto key = platform::RegistryKey::Open(platform::kDesktopKey, true))
        key->WriteString(kWallpaperStyleValue, stretch ? "2" : "0");
    desktop.SetWallpaper({path, style, picture, background});
}

} // namespace VslTools
