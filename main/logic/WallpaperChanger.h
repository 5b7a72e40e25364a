#pragma once
// The one way the main program turns a picture file into the desktop
// wallpaper: the cycle engine asks, the changer prepares the picture with the
// current settings and hands it to the desktop.

#include "common/Settings.h"
#include "common/VslToolsWallpaper.h"

#include <functional>
#include <string>

struct MainSettings;

namespace platform {
class Desktop;
}

class WallpaperChanger {
public:
    virtual ~WallpaperChanger() = default;
    // A picture that cannot be shown leaves the desktop as it was; the
    // result says why.
    virtual VslTools::WallpaperChange ChangeWallpaper(const std::string& fullPath) = 0;
};

// The primary screen in physical pixels, asked at each change (screens come and go).
using ScreenSizeFunction = std::function<Settings::ScreenSize()>;

class DesktopWallpaperChanger final : public WallpaperChanger {
public:
    // `settings` is read at each change, so a confirmed preference applies to
    // the next one; it and `desktop` outlive the changer. `systemFolder` ends with '/'.
    DesktopWallpaperChanger(const MainSettings& settings, ScreenSizeFunction screenSize, platform::Desktop& desktop,
        std::string systemFolder);

    VslTools::WallpaperChange ChangeWallpaper(const std::string& fullPath) override;

private:
    const MainSettings& m_settings;
    ScreenSizeFunction m_screenSize;
    platform::Desktop& m_desktop;
    std::string m_systemFolder;
};
