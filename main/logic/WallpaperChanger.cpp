#include "main/logic/WallpaperChanger.h"

#include "main/logic/MainSettings.h"

DesktopWallpaperChanger::DesktopWallpaperChanger(const MainSettings& settings, ScreenSizeFunction screenSize,
    platform::Desktop& desktop, std::string systemFolder)
    : m_settings(settings)
    , m_screenSize(std::move(screenSize))
    , m_desktop(desktop)
    , m_systemFolder(std::move(systemFolder))
{
}

VslTools::WallpaperChange DesktopWallpaperChanger::ChangeWallpaper(const std::string& fullPath)
{
    return VslTools::ChangeWallpaper(fullPath, m_systemFolder, m_settings.Wallpaper, m_screenSize(), m_desktop);
}
