#pragma once
// The routines both programs share. Each group's implementation lives in a
// VslTools<Group>.cpp of its own.

#include "common/Settings.h"
#include "platform/graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Desktop;
}

namespace VslTools {

// --- Stream strings (list file) ---------------------------------------------

class ReadStream;
class WriteStream;

// ON-DISK: a 32-bit signed little-endian byte length, then the bytes as they
// are (no code-page conversion). Throws std::length_error for a string too
// long for the length field.
void WriteStreamString(WriteStream& stream, std::string_view text);
// The counterpart. A negative length, or one longer than what is left of the
// stream, is a short read: StreamReadError, and nothing is allocated for it.
std::string ReadStreamString(ReadStream& stream);

// --- Files and paths: FindFiles, ShortenPath -------------------------------

// Whether a file name matches a wildcard mask, letter case ignored: "*" any
// run, "?" one character (none before a dot or at the end), "*.*"
// everything, a trailing "." names without an extension.
bool MatchesMask(std::string_view name, std::string_view mask);

// The regular files (or links to them) below `folder` whose names match
// `mask`: the folder's own files first, in name order with letter case
// ignored, then each subfolder's results depth first. Folders whose names
// begin with "." are not entered; a folder reached a second time (through a
// link) is not listed again; a folder that cannot be read contributes
// nothing. An empty folder gives an empty list. Nothing is ever opened, so a
// FIFO never blocks.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask, bool recurse);
// How far a search has come: folders listed, files matched (by any mask).
struct SearchProgress {
    std::size_t Folders = 0;
    std::size_t Found = 0;
};
// Told after each folder; false ends the search there, with what was found so far.
using SearchMonitor = std::function<bool(const SearchProgress&)>;

// The same search for several masks over one walk of the tree: result i is
// exactly FindFiles(folder, masks[i], recurse). Safe on any thread.
std::vector<std::vector<std::string>> FindFiles(const std::string& folder, const std::vector<std::string>& masks,
    bool recurse, const SearchMonitor& monitor = {});

// Width of a text in pixels, in the font the caller draws with.
using TextWidthFunction = std::function<int(std::string_view)>;
// Replaces leading folders of `path` with "..." until it fits `width`; the
// file name is never shortened, so at worst the bare file name comes back.
std::string ShortenPath(const std::string& path, int width, const TextWidthFunction& textWidth);

// --- Shell: ShellOpen, StartProgram -------------------------------------------------------

// The shell's default action on a user's file or an address: `target` opens
// with the desktop's default application and is never executed, whatever it
// holds (a native program saved as "holiday.jpg" opens in the picture
// viewer, if at all). `parameters` and `folder` as the shell takes them: the
// opener takes no parameters, a relative target is found in `folder`.
// `showCommand` (SW_ value) has no counterpart on Linux desktops and is not
// used. The result is ignored: nothing is reported when nothing opens.
void ShellOpen(std::string_view target, std::string_view parameters, std::string_view folder, int showCommand);

// Starts one of our own programs (the main program from the screensaver, the
// restart) with `parameters` split at blanks, never interpreted by a shell.
// Only a native executable at `program` starts; nothing else is started in
// its place. Failures are ignored like ShellOpen's.
void StartProgram(std::string_view program, std::string_view parameters);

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
    // A stretched picture keeps its proportions: it fills the screen and
    // the overflow is cut off, in WallPaper.bmp and by the desktop.
    bool KeepAspect = false;
};

// Turns the picture file into the desktop wallpaper: decodes it by extension,
// draws the mask frame or turns a BMP grey where the settings say, writes
// WallPaper.bmp into the System folder (which ends with '/') where needed,
// decides stretch or centre against `screen` (the primary screen in physical
// pixels) and hands the result to the desktop. Every failure is silent and
// leaves the desktop as it was; a missing or non-regular file changes nothing.
// The outcome tells a picture that does not decode from other failures.
enum class WallpaperChange { Changed, NoPictureFile, NotDecoded, NotApplied };
WallpaperChange ChangeWallpaper(const std::string& fileName, const std::string& systemFolder, const WallpaperSettings& settings,
    Settings::ScreenSize screen, platform::Desktop& desktop);

// The stretch-or-centre decision for a picture of width x height.
bool ShouldStretch(int width, int height, Settings::ScreenSize screen, const WallpaperSettings& settings);

// What a conversion wrote: the path of WallPaper.bmp and the picture in it.
// Width and Height are the picture file's own size, which the stretch
// decision is made on, even where Picture was decoded smaller.
struct PreparedWallpaper {
    std::string Path;
    platform::Bitmap Picture;
    int Width = 0;
    int Height = 0;
};

// The screen a wallpaper is shown on and the settings that decide whether it
// is stretched there.
struct WallpaperTarget {
    Settings::ScreenSize Screen;
    WallpaperSettings Settings;
};

// Decode the picture, frame a 1024 x 768 JPEG with the masks when useMask is
// set, and write WallPaper.bmp. Throw platform::PictureError on any failure,
// before WallPaper.bmp is touched unless writing it is what failed.
// With a `target`, a JPEG of more than four times the screen's pixels that
// will be stretched there anyway is decoded at the smallest DCT scale that
// still covers the screen: the same picture on screen, with memory and
// WallPaper.bmp bounded by the screen rather than by what the file declares.
PreparedWallpaper ConvertJpegToWallpaper(const std::string& fileName, const std::string& systemFolder, bool useMask,
    const std::optional<WallpaperTarget>& target = std::nullopt);
// With a `target` whose settings keep the proportions, a picture that will be
// stretched is cropped to the screen's proportions before it is written.
PreparedWallpaper ConvertPngToWallpaper(const std::string& fileName, const std::string& systemFolder,
    const std::optional<WallpaperTarget>& target = std::nullopt);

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
// already decoded. With keepAspect, stretching asks the desktop to fill the
// screen with the proportions kept (the stored style stays "2"). Throws
// platform::DesktopError when the desktop did not take it (ChangeWallpaper
// swallows that).
void ApplyWallpaper(const std::string& path, bool stretch, platform::Desktop& desktop,
    const platform::Bitmap* picture = nullptr, bool keepAspect = false);

} // namespace VslTools
