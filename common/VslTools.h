#pragma once
// The routines both programs share. Each group's implementation lives in a
// VslTools<Group>.cpp of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VslTools {

// --- Stream strings (list file) ---------------------------------------------

// --- Files and paths: FindFiles, ShortenPath -------------------------------

// --- Shell: ShellOpen -------------------------------------------------------

// --- Wallpaper preparation: ChangeWallpaper and its helpers ----------------

// --- Applying the wallpaper: ApplyWallpaper ---------------------------------

} // namespace VslTools
