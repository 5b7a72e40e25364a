#pragma once
// Desktops that take the picture from a service of their own: the Plasma
// shell and xfconf over D-Bus, pcmanfm(-qt), sway's IPC socket and swaybg.
// Each hands the service a fresh file name per change (see
// WallpaperFileRotation) and throws DesktopError when the service refused
// the picture or could not be reached.

#include "platform/desktop/WallpaperFileRotation.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Plasma 5 and 6: a script for org.kde.PlasmaShell.evaluateScript that sets
// the image plugin, the picture and its fill mode on every desktop.
class PlasmaDesktop : public Desktop {
public:
    explicit PlasmaDesktop(const SessionEnvironment& env) : m_env(env), m_files(env) {}
    void SetWallpaper(const WallpaperRequest& request) override;
    // The script for one picture; the file name travels as an escaped string literal.
    static std::string Script(const std::string& path, WallpaperStyle style, std::uint32_t background = 0);

private:
    SessionEnvironment m_env;
    WallpaperFileRotation m_files;
};

// XFCE: xfconf's channel "xfce4-desktop", every backdrop that has a picture,
// or every connected monitor's first workspace when none has one yet.
class XfceDesktop : public Desktop {
public:
    explicit XfceDesktop(const SessionEnvironment& env) : m_env(env), m_files(env) {}
    void SetWallpaper(const WallpaperRequest& request) override;

private:
    SessionEnvironment m_env;
    WallpaperFileRotation m_files;
};

// LXQt through pcmanfm-qt's D-Bus interface; LXDE through `pcmanfm --set-wallpaper`.
class PcmanfmDesktop : public Desktop {
public:
    PcmanfmDesktop(bool qt, const SessionEnvironment& env) : m_qt(qt), m_env(env), m_files(env) {}
    void SetWallpaper(const WallpaperRequest& request) override;

private:
    bool m_qt;
    SessionEnvironment m_env;
    WallpaperFileRotation m_files;
};

// sway: an `output * bg` command over the socket in $SWAYSOCK, else through swaymsg.
class SwayDesktop : public Desktop {
public:
    explicit SwayDesktop(const SessionEnvironment& env) : m_env(env), m_files(env) {}
    void SetWallpaper(const WallpaperRequest& request) override;
    // The command for one picture: the path quoted for sway's parser and for
    // the shell-style expansion sway applies to it. Throws DesktopError for a
    // path that cannot be quoted safely.
    static std::string Command(const std::string& path, WallpaperStyle style, std::uint32_t background = 0);

private:
    SessionEnvironment m_env;
    WallpaperFileRotation m_files;
};

// Other compositors with the layer-shell protocol: swaybg, one child at a
// time. A new picture starts a new swaybg; the one before is ended a moment
// later, once the new one has drawn, so no bare frame shows between the two.
// Ending the backend ends every swaybg it started: the program must destroy
// it when it ends.
class SwaybgDesktop : public Desktop {
public:
    explicit SwaybgDesktop(const SessionEnvironment& env) : m_env(env), m_files(env) {}
    ~SwaybgDesktop() override;
    SwaybgDesktop(const SwaybgDesktop&) = delete;
    SwaybgDesktop& operator=(const SwaybgDesktop&) = delete;
    void SetWallpaper(const WallpaperRequest& request) override;

private:
    // Ends `previous` once the new swaybg has had time to draw.
    void EndLater(pid_t previous);
    void EndDueChildren();

    SessionEnvironment m_env;
    WallpaperFileRotation m_files;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    pid_t m_current = 0;
    std::vector<std::pair<pid_t, std::chrono::steady_clock::time_point>> m_ending;
    bool m_closing = false;
    std::thread m_ender;
};

} // namespace platform
