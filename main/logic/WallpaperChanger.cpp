#include "main/logic/WallpaperChanger.h"

#include "common/VslTools.h"
#include "main/logic/MainSettings.h"

DesktopWallpaperChanger::DesktopWallpaperChanger(const MainSettings& settings, ScreenSizeFunction screenSize,
    platform::Desktop& desktop, std::string systemFolder, std::function<void(const std::string&)> notDecoded)
    : m_settings(settings)
    , m_screenSize(std::move(screenSize))
    , m_desktop(desktop)
    , m_systemFolder(std::move(systemFolder))
    , m_notDecoded(std::move(notDecoded))
{
}

void DesktopWallpaperChanger::ChangeWallpaper(const std::string& fullPath)
{
    const auto outcome
        = VslTools::ChangeWallpaper(fullPath, m_systemFolder, m_settings.Wallpaper, m_screenSize(), m_desktop);
    if (outcome == VslTools::WallpaperChange::Changed)
        m_lastChanged = fullPath;
    else if (outcome == VslTools::WallpaperChange::NotDecoded && m_notDecoded)
        m_notDecoded(fullPath);
}
