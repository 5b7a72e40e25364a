#pragma once
// Wallpaper preparation: ChangeWallpaper and the settings it works with, and
// applying the prepared picture to the desktop. The steps of the preparation,
// which work on decoded pictures, are in VslToolsWallpaperConvert.h.

#include "common/Settings.h"
#include "platform/desktop/Desktop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>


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
    bool KeepAspect = true;
    // The screen a picture leaves uncovered is black, not a colour taken
    // from the picture's edges.
    bool BlackBars = false;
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
    platform::WallpaperStyle Style = platform::WallpaperStyle::Centre;
    // The colour of the screen around the picture, 0xRRGGBB.
    std::uint32_t Background = 0;
};

// The slow half, safe on any thread and touching only files: decodes the
// picture by extension, upright as its orientation says, decides how it is
// shown against `screen` (the primary screen in physical pixels), and
// writes WallPaper.bmp into the System folder (which ends with '/') as it
// will look there: scaled down to the screen where larger, framed with the
// masks, grey where the settings say, with bars where it leaves the screen
// uncovered. Only a BMP picture shown as it is hands over its own file.
// The rows are scaled as they are decoded: no more than the result and a
// few rows is held, whatever size the file declares.
WallpaperPreparation PrepareWallpaper(const std::string& fileName, const std::string& systemFolder,
    const WallpaperSettings& settings, Settings::ScreenSize screen);
// The quick half, on the thread that owns `desktop`: records the style and
// hands the prepared picture over. A preparation that failed changes nothing
// and its outcome comes back.
WallpaperChange ApplyPreparedWallpaper(const WallpaperPreparation& preparation, platform::Desktop& desktop);

// The stretch-or-centre decision for a picture of width x height (upright):
// with StretchLarger off, a picture larger than the screen is never
// stretched; otherwise the three rules decide.
bool ShouldStretch(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings);

// How a picture of width x height (upright) is shown: stretched (Fill when
// the proportions are kept), fitted inside the screen when it is larger
// and not stretched, else centred at its own size.
platform::WallpaperStyle ChooseStyle(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings);

// --- Applying the wallpaper: ApplyWallpaper ---------------------------------

// ON-DISK: "WallpaperStyle" under "Control Panel\Desktop": "2" stretch
// (with or without the proportions kept), "0" centre (also fitted inside).
inline constexpr std::string_view kWallpaperStyleValue = "WallpaperStyle";

// Records the style in the registry store, then hands the picture to the
// desktop, which redraws it. `picture`, when given, is the same picture
// already decoded. Throws platform::DesktopError when the desktop did not
// take it (ChangeWallpaper swallows that).
void ApplyWallpaper(const std::string& path, platform::WallpaperStyle style, platform::Desktop& desktop,
    const platform::Bitmap* picture = nullptr, std::uint32_t background = 0);

} // namespace VslTools
