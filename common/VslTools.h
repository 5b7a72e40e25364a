#pragma once
// The routines both programs share. Each group's implementation lives in a
// VslTools<Group>.cpp of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Desktop;
struct Bitmap;
}

namespace VslTools {

// --- Stream strings (list file) ---------------------------------------------

// --- Files and paths: FindFiles, ShortenPath -------------------------------

// --- Shell: ShellOpen -------------------------------------------------------

// The shell's default action on `target`: a program starts with `parameters`
// (split at blanks, never interpreted by a shell) in `folder`; anything else
// (a picture, a web or mailto address) opens with the desktop's default
// application. Empty parameters or folder mean none. `showCommand` (SW_ value)
// has no counterpart on Linux desktops and is not used. The result is ignored:
// nothing is reported when the target cannot be opened.
void ShellOpen(std::string_view target, std::string_view parameters, std::string_view folder, int showCommand);

// --- Wallpaper preparation: ChangeWallpaper and its helpers ----------------

// --- Applying the wallpaper: ApplyWallpaper ---------------------------------

// ON-DISK: "WallpaperStyle" under "Control Panel\Desktop": "2" stretch, "0" centre.
inline constexpr std::string_view kWallpaperStyleValue = "WallpaperStyle";

// Records the style in the registry store, then hands the picture to the
// desktop, which redraws it. `picture`, when given, is the same picture
// already decoded. Throws platform::DesktopError when the desktop did not
// take it (ChangeWallpaper swallows that).
void ApplyWallpaper(const std::string& path, bool stretch, platform::Desktop& desktop,
    const platform::Bitmap* picture = nullptr);

} // namespace VslTools
