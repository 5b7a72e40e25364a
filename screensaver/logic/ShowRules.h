#pragma once
// The screensaver's own rules: how long a picture stays, when it is
// stretched, and when the mouse ends the show.

#include "common/Settings.h"
#include "platform/graphics/Fill.h"

#include <climits>
#include <cstdint>
#include <optional>

namespace Saver {

using Settings::ScreenSize;

// Every picture stays at least this long.
inline constexpr int kMinShowIntervalMs = 2000;
// The longest interval a timer takes.
inline constexpr int kMaxTimerIntervalMs = INT_MAX;

// Seconds per picture as the timer's milliseconds: at least 2000, at most
// the timer's maximum, never overflowing on the way.
int ShowIntervalMs(int seconds);

struct StretchSettings {
    bool StretchLarger = true;
    bool StretchSmaller = false;
    ScreenSize LargerThan{1024, 768};
    ScreenSize SmallerThan{1024, 768};
    // "KeepAspect", as the main program's wallpapers.
    bool KeepAspect = true;
};

// Stretch a picture larger than the screen and than the larger-than size in
// some direction (StretchLarger), or one smaller than the screen in some
// direction and larger than the smaller-than size in both (StretchSmaller).
// Anything else is shown at its own size from the top-left corner.
bool ShouldStretch(ScreenSize picture, ScreenSize screen, const StretchSettings& settings);

// Where a stretched picture is drawn, relative to the screen's top-left
// corner: the whole screen, or with KeepAspect the picture covering it with
// its proportions kept, centred, the overflow past the edges.
platform::PictureArea StretchArea(ScreenSize picture, ScreenSize screen, const StretchSettings& settings);

// Ends the show once the pointer is more than 3 pixels away from the first
// position seen. The origin never moves, so small moves add up.
class MouseOrigin {
public:
    // True when this position ends the show.
    bool MovedAway(int x, int y);

private:
    std::optional<std::pair<int, int>> m_origin;
};

} // namespace Saver
