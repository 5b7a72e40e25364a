/*
 * Converts between stored seconds and the number and unit that people edit, and formats the
 * countdown. ShowInterval and StoredInterval work in opposite directions over one table of unit
 * lengths, and both hand text they cannot convert back unchanged.
 */
#include "main/logic/Durations.h"

#include "main/logic/Preferences.h"
#include "main/logic/TextLookup.h"

#include <cstdint>
#include <cstdio>

namespace {

// Indexed by the numeric value of IntervalUnit, so the order here must follow the enum.
constexpr std::array<std::int64_t, 4> kUnitSeconds {1, 60, 60 * 60, 24 * 60 * 60};

std::int64_t SecondsIn(IntervalUnit unit) { return kUnitSeconds[static_cast<std::size_t>(unit)]; }

} // namespace

IntervalInUnit ShowInterval(std::string_view storedSeconds)
{
    const auto seconds = IntervalSeconds(storedSeconds);
    // Zero divides evenly by every unit and would otherwise come out as 0 days.
    if (!seconds || *seconds == 0)
        return {std::string(storedSeconds), IntervalUnit::Seconds};
    // Largest unit first, so the first exact fit wins: 7200 fails for days and gives "2" hours,
    // while 90 fits none and stays in seconds.
    for (IntervalUnit unit : {IntervalUnit::Days, IntervalUnit::Hours, IntervalUnit::Minutes}) {
        if (*seconds % SecondsIn(unit) == 0)
            return {std::to_string(*seconds / SecondsIn(unit)), unit};
    }
    return {std::to_string(*seconds), IntervalUnit::Seconds};
}

std::string StoredInterval(std::string_view number, IntervalUnit unit)
{
    if (unit == IntervalUnit::Seconds)
        return std::string(number);
    const auto count = IntervalSeconds(number);
    if (!count)
        return std::string(number);
    // Past the largest interval: the figure itself, which the check refuses.
    return std::to_string(static_cast<std::int64_t>(*count) * SecondsIn(unit));
}

std::string CountdownText(int seconds, const TextLookup& text)
{
    const int left = seconds < 0 ? 0 : seconds;
    const int days = left / 86400;
    const int hours = left / 3600 % 24;
    const int minutes = left / 60 % 60;
    char clock[32];
    // From one day on the seconds are dropped: 184320 gives "2 d 03:12".
    if (days > 0) {
        std::snprintf(clock, sizeof clock, "%02d:%02d", hours, minutes);
        return std::to_string(days) + " " + text.TranslateText("d", kMainForm) + " " + clock;
    }
    if (hours > 0)
        std::snprintf(clock, sizeof clock, "%d:%02d:%02d", hours, minutes, left % 60);
    else
        std::snprintf(clock, sizeof clock, "%d:%02d", minutes, left % 60);
    return clock;
}
