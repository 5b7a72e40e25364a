/*
 * Splits a wallpaper change in two: the work given to BackgroundWork prepares the picture, and the
 * continuation it returns applies the result to the desktop and reports it through `done`.
 */
#include "main/logic/WallpaperChanger.h"

#include "main/logic/BackgroundWork.h"
#include "main/logic/MainSettings.h"

DesktopWallpaperChanger::DesktopWallpaperChanger(const MainSettings& settings, ScreenSizeFunction screenSize,
    platform::Desktop& desktop, std::string systemFolder, BackgroundWork& work)
    : m_settings(settings)
    , m_screenSize(std::move(screenSize))
    , m_desktop(desktop)
    , m_systemFolder(std::move(systemFolder))
    , m_work(work)
{
}

void DesktopWallpaperChanger::ChangeWallpaper(const std::string& fullPath, Done done)
{
    // Folder, settings and screen size are copied now, so a preference changed while the picture
    // is prepared does not mix into this change.
    m_work.Run([this, alive = std::weak_ptr(m_alive), path = fullPath, folder = m_systemFolder,
                   settings = m_settings.Wallpaper, screen = m_screenSize(),
                   done = std::move(done)]() -> BackgroundWork::Continuation {
        auto preparation = std::make_shared<VslTools::WallpaperPreparation>(
            VslTools::PrepareWallpaper(path, folder, settings, screen));
        return [this, alive, preparation, done] {
            // Must come before m_desktop, which is reached through `this`; `done` is not called
            // either.
            if (alive.expired())
                return;
            done(VslTools::ApplyPreparedWallpaper(*preparation, m_desktop));
        };
    });
}
