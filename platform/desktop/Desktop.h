#pragma once
// Hands a prepared picture to the desktop of the running session, which
// redraws it; one backend per kind of desktop (DesktopSession chooses).

#include <cstdint>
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
// overflow cut off (the "KeepAspect" setting). Fit: scaled with its
// proportions kept until it touches the screen's edges, the rest of the
// screen in the background colour.
enum class WallpaperStyle { Centre, Stretch, Fill, Fit };

struct WallpaperRequest {
    // The picture file to show (WallPaper.bmp or the original picture).
    std::string Path;
    WallpaperStyle Style = WallpaperStyle::Centre;
    // The same picture already decoded, when the caller has it; backends that
    // draw it themselves use it instead of decoding the file again. May be null.
    const Bitmap* Picture = nullptr;
    // The colour around the picture where it leaves the screen uncovered,
    // 0xRRGGBB; desktops with a background colour of their own are given it.
    std::uint32_t Background = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows the picture. Throws DesktopError when the desktop did not take it;
    // the caller owns the request and the picture, which need not outlive the call.
    virtual void SetWallpaper(const WallpaperRequest& request) = 0;
};

} // namespace platform
