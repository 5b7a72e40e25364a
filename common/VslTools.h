#pragma once
// The routines both programs share. Each group's implementation lives in a
// VslTools<Group>.cpp of its own.

#include "common/Settings.h"
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Desktop;
}

namespace VslTools {

// --- Stream strings (list file) ---------------------------------------------

// --- Files and paths: FindFiles, ShortenPath -------------------------------

// --- Shell: ShellOpen -------------------------------------------------------

// --- Wallpaper preparation: ChangeWallpaper and its helpers ----------------

// ON-DISK: the prepared picture and the mask frame, relative to the System folder.
inline constexpr std::string_view kWallPaperFileName = "WallPaper.bmp";
inline constexpr std::string_view kBottomMaskFileName = "Images/Bottom.bmp";
inline constexpr std::string_view kRightMaskFileName = "Images/Right.bmp";

// The settings ChangeWallpaper works with, as the caller currently holds them.
struct WallpaperSettings {
    bool GreyScale = false;
    bool StretchLarger = true;
    bool StretchSmaller = false;
    Settings::ScreenSize LargerThan = Settings::SizeFromIndex(Settings::kFallbackSizeIndex);  // Res1
    Settings::ScreenSize SmallerThan = Settings::SizeFromIndex(Settings::kFallbackSizeIndex); // Res2
    bool UseMask = false;
};

// Turns the picture file into the desktop wallpaper: decodes it by extension,
// draws the mask frame or turns a BMP grey where the settings say, writes
// WallPaper.bmp into the System folder (which ends with '/') where needed,
// decides stretch or centre against `screen` (the primary screen in physical
// pixels) and hands the result to the desktop. Every failure is silent and
// leaves the desktop as it was; a missing or non-regular file changes nothing.
void ChangeWallpaper(const std::string& fileName, const std::string& systemFolder, const WallpaperSettings& settings,
    Settings::ScreenSize screen, platform::Desktop& desktop);

// The stretch-or-centre decision for a picture of width x height.
bool ShouldStretch(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings);

// What a conversion wrote: the path of WallPaper.bmp and the picture in it.
struct PreparedWallpaper {
    std::string Path;
    platform::Bitmap Picture;
};

// Decode the picture, frame a 1024 x 768 JPEG with the masks when useMask is
// set, and write WallPaper.bmp. Throw platform::PictureError on any failure,
// before WallPaper.bmp is touched unless writing it is what failed.
PreparedWallpaper ConvertJpegToWallpaper(const std::string& fileName, const std::string& systemFolder, bool useMask);
PreparedWallpaper ConvertPngToWallpaper(const std::string& fileName, const std::string& systemFolder);

// The mask frame: `bottom` opaque, then `right` with magenta (#FF00FF) as its
// transparent colour, each with its bottom-right corner on the picture's and
// clipped at the picture's edges. `picture` is 24-bit; the masks may have any
// depth (magenta is tested on their colours).
void DrawMaskFrame(platform::Bitmap& picture, const platform::Bitmap& bottom, const platform::Bitmap& right);

// Turns a 24-bit picture grey in place, (77 R + 151 G + 28 B) >> 8 into all
// three bytes; any other depth is left as it is.
void GreyscaleBitmap(platform::Bitmap& picture);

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
