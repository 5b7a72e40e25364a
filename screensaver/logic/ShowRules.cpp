/*
 * Pure calculations on sizes, seconds and pointer positions; only MouseOrigin keeps state between
 * calls.
 */
#include "screensaver/logic/ShowRules.h"

#include <algorithm>

namespace Saver {

int ShowIntervalMs(int seconds)
{
    // Widened before multiplying: 3,000,000 seconds make 3,000,000,000 ms, beyond an int, and are
    // then clamped. Zero and negative seconds end up at 2000 ms.
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000;
    return static_cast<int>(std::clamp<std::int64_t>(ms, kMinShowIntervalMs, kMaxTimerIntervalMs));
}

bool ShouldStretch(ScreenSize picture, ScreenSize screen, const StretchSettings& settings)
{
    const int w = picture.Width;
    const int h = picture.Height;
    if (settings.StretchLarger && (w > screen.Width || h > screen.Height)
        && (w > settings.LargerThan.Width || h > settings.LargerThan.Height))
        return true;
    // With StretchSmaller on and the default sizes, 1200x800 on a 1920x1080 screen is stretched,
    // but 1200x700 is not, as its height is not above 768.
    return settings.StretchSmaller && (w < screen.Width || h < screen.Height)
        && (w > settings.SmallerThan.Width && h > settings.SmallerThan.Height);
}

platform::PictureArea StretchArea(ScreenSize picture, ScreenSize screen, const StretchSettings& settings)
{
    if (!settings.KeepAspect)
        return {0, 0, screen.Width, screen.Height};
    return platform::FillArea(picture.Width, picture.Height, screen.Width, screen.Height);
}

bool MouseOrigin::MovedAway(int x, int y)
{
    if (!m_origin) {
        m_origin.emplace(x, y);
        return false;
    }
    const std::int64_t dx = std::int64_t{x} - m_origin->first;
    const std::int64_t dy = std::int64_t{y} - m_origin->second;
    // Compares squares to avoid a root: an offset of (2, 2) gives 8 and stays, (3, 1) gives 10 and
    // ends the show.
    return dx * dx + dy * dy > 9;
}

} // namespace Saver
