#pragma once
// Diagnostics for failures the user is not shown (a wallpaper that did not
// change, a thumbnail, a desktop that refused the picture): with
// VISTRELLO_DEBUG=1 in the environment each leaves one line on stderr, so
// "the wallpaper never changes on my desktop" can be diagnosed. Without it
// nothing is written. The variable is read once, at the first call.

#include <string_view>

namespace platform {

// Writes "<program>: <line>" and a line break in one write, so lines from
// several threads never interleave. Safe on any thread; never throws.
void DebugLog(std::string_view line) noexcept;

// Whether VISTRELLO_DEBUG=1 asks for those lines.
bool DebugLogEnabled() noexcept;

} // namespace platform
