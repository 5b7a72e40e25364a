#pragma once
// The one way the main program turns a picture file into the desktop
// wallpaper: the cycle engine asks, the changer prepares the picture with the
// current settings and hands it to the desktop.

#include "common/Settings.h"

#include <functional>
#include <string>

struct MainSettings;

namespace platform {
class Desktop;
}

class WallpaperChanger {
public:
    virtual ~WallpaperChanger() = default;
    // Reports nothing: a picture that cannot be shown leaves the desktop as it was.
    virtual void ChangeWallpaper(const std::string& fullPath) = 0;
};

// The primary screen in physical pixels, asked at each change (screens come and go).
using ScreenSizeFunction = std::function<Settings::ScreenSize()>;

class DesktopWallpaperChanger final : public WallpaperChanger {
public:
    // `settings` is read at each change, so a confirmed preference applies to
    // the next one; it and `desktop` outlive the changer. `systemFolder` ends with '/'.
    // `notDecoded` hears of each picture that did not decode.
    DesktopWallpaperChanger(const MainSettings& settings, ScreenSizeFunction screenSize, platform::Desktop& desktop,
        std::string systemFolder, std::function<void(const std::string&)> notDecoded = {});

    void ChangeWallpaper(const std::string& fullPath) override;
    // The picture the desktop took last; empty before the first.
    const std::string& LastChanged() const { return m_lastChanged; }

private:
    const MainSettings& m_settings;
    ScreenSizeFunction m_screenSize;
    platform::Desktop& m_desktop;
    std::string m_systemFolder;
    std::function<void(const std::string&)> m_notDecoded;
    std::string m_lastChanged;
};
