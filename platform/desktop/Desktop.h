#pragma once
// Hands a prepared picture to the desktop of the running session, which
// redraws it; one backend per kind of desktop (DesktopSession chooses).

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

struct Bitmap;

class DesktopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fill: stretched with its proportions kept, covering the screen, the
// overflow cut off (the "KeepAspect" setting).
enum class WallpaperStyle { Centre, Stretch, Fill };

struct WallpaperRequest {
    // The picture file to show (WallPaper.bmp or the original picture).
    std::string Path;
    WallpaperStyle Style = WallpaperStyle::Centre;
    // The same picture already decoded, when the caller has it; backends that
    // draw it themselves use it instead of decoding the file again. May be null.
    const Bitmap* Picture = nullptr;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows the picture. Throws DesktopError when the desktop did not take it;
    // the caller owns the request and the picture, which need not outlive the call.
    virtual void SetWallpaper(const WallpaperRequest& request) = 0;
};

} // namespace platform
