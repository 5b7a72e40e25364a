#pragma once
// Wallpaper preparation: ChangeWallpaper and the settings it works with, and
// applying the prepared picture to the desktop. The steps of the preparation,
// which work on decoded pictures, are in VslToolsWallpaperConvert.h.

#include "common/Settings.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
struct Bitmap;
class Desktop;
}

namespace VslTools {

// --- Wallpaper preparation: ChangeWallpaper ----------------------------------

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
    // A stretched picture keeps its proportions: it fills the screen and
    // the overflow is cut off, in WallPaper.bmp and by the desktop.
    bool KeepAspect = false;
};

// Turns the picture file into the desktop wallpaper: PrepareWallpaper, then
// ApplyPreparedWallpaper. Every failure is silent and leaves the desktop as
// it was; a missing or non-regular file changes nothing. The outcome tells a
// picture that does not decode from other failures.
enum class WallpaperChange { Changed, NoPictureFile, NotDecoded, NotApplied };
WallpaperChange ChangeWallpaper(const std::string& fileName, const std::string& systemFolder, const WallpaperSettings& settings,
    Settings::ScreenSize screen, platform::Desktop& desktop);

// A picture made ready for the desktop, not yet handed to it.
struct WallpaperPreparation {
    // Changed: ready to apply; otherwise why it is not.
    WallpaperChange Outcome = WallpaperChange::NotApplied;
    // The picture file asked for.
    std::string Source;
    // The file to hand over (WallPaper.bmp, or a BMP picture's own file) and
    // the picture in it.
    std::string Path;
    std::shared_ptr<const platform::Bitmap> Picture;
    bool Stretch = false;
    bool KeepAspect = false;
};

// The slow half, safe on any thread and touching only files: decodes the
// picture by extension, draws the mask frame or turns a BMP grey where the
// settings say, writes WallPaper.bmp into the System folder (which ends with
// '/') where needed and decides stretch or centre against `screen` (the
// primary screen in physical pixels).
WallpaperPreparation PrepareWallpaper(const std::string& fileName, const std::string& systemFolder,
    const WallpaperSettings& settings, Settings::ScreenSize screen);
// The quick half, on the thread that owns `desktop`: records the style and
// hands the prepared picture over. A preparation that failed changes nothing
// and its outcome comes back.
WallpaperChange ApplyPreparedWallpaper(const WallpaperPreparation& preparation, platform::Desktop& desktop);

// The stretch-or-centre decision for a picture of width x height.
bool ShouldStretch(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings);

// --- Applying the wallpaper: ApplyWallpaper ---------------------------------

// ON-DISK: "WallpaperStyle" under "Control Panel\Desktop": "2" stretch, "0" centre.
inline constexpr std::string_view kWallpaperStyleValue = "WallpaperStyle";

// Records the style in the registry store, then hands the picture to the
// desktop, which redraws it. `picture`, when given, is the same picture
// already decoded. With keepAspect, stretching asks the desktop to fill the
// screen with the proportions kept (the stored style stays "2"). Throws
// platform::DesktopError when the desktop did not take it (ChangeWallpaper
// swallows that).
void ApplyWallpaper(const std::string& path, bool stretch, platform::Desktop& desktop,
    const platform::Bitmap* picture = nullptr, bool keepAspect = false);

} // namespace VslTools
