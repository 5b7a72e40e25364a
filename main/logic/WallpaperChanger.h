#pragma once
// The one way the main program turns a picture file into the desktop
// wallpaper: the cycle engine asks, the changer prepares the picture with the
// current settings away from the window's thread and hands it to the desktop
// back on it.

#include "common/Settings.h"
#include "common/VslToolsWallpaper.h"

#include <functional>
#include <memory>
#include <string>

class BackgroundWork;
struct MainSettings;

namespace platform {
class Desktop;
}

class WallpaperChanger {
public:
    using Done = std::function<void(VslTools::WallpaperChange result)>;

    virtual ~WallpaperChanger() = default;
    // Starts the change; `done` hears once, on the window's thread, how it
    // went (perhaps before this returns). A picture that cannot be shown
    // leaves the desktop as it was; the result says why.
    virtual void ChangeWallpaper(const std::string& fullPath, Done done) = 0;
};

// The primary screen in physical pixels, asked at each change (screens come and go).
using ScreenSizeFunction = std::function<Settings::ScreenSize()>;

class DesktopWallpaperChanger final : public WallpaperChanger {
public:
    // `settings` and the screen are read as each change starts, so a
    // confirmed preference applies to the next one; they, `desktop` and
    // `work` outlive the changer. `systemFolder` ends with '/'.
    DesktopWallpaperChanger(const MainSettings& settings, ScreenSizeFunction screenSize, platform::Desktop& desktop,
        std::string systemFolder, BackgroundWork& work);

    void ChangeWallpaper(const std::string& fullPath, Done done) override;

private:
    const MainSettings& m_settings;
    ScreenSizeFunction m_screenSize;
    platform::Desktop& m_desktop;
    std::string m_systemFolder;
    BackgroundWork& m_work;
    // A change that ends after the changer is gone does nothing.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
