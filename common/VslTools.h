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

// Whether a file name matches a wildcard mask by the Windows rules, letter
// case ignored: "*" any run, "?" one character (none before a dot or at the
// end), "*.*" everything, a trailing "." names without an extension.
bool MatchesMask(std::string_view name, std::string_view mask);

// The regular files (or links to them) below `folder` whose names match
// `mask`: the folder's own files first, in name order with letter case
// ignored, then each subfolder's results depth first. Folders whose names
// begin with "." are not entered; a folder reached a second time (through a
// link) is not listed again; a folder that cannot be read contributes
// nothing. An empty folder gives an empty list. Nothing is ever opened, so a
// FIFO never blocks.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view mask, bool recurse);
// The same search for several masks over one walk of the tree: result i is
// exactly FindFiles(folder, masks[i], recurse).
std::vector<std::vector<std::string>> FindFiles(const std::string& folder, const std::vector<std::string>& masks, bool recurse);

// Width of a text in pixels, in the font the caller draws with.
using TextWidthFunction = std::function<int(std::string_view)>;
// Replaces leading folders of `path` with "..." until it fits `width`; the
// file name is never shortened, so at worst the bare file name comes back.
std::string ShortenPath(const std::string& path, int width, const TextWidthFunction& textWidth);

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
