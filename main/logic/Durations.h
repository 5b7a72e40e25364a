#pragma once
// Spans of time as people read and type them. The interval is stored in
// seconds (older versions read it so); the preferences show it as a number
// and a unit, and the window's title counts down in hours and minutes.

#include <array>
#include <string>
#include <string_view>

class TextLookup;

enum class IntervalUnit { Seconds, Minutes, Hours, Days };

// The unit box's entries in English, in the order of IntervalUnit.
inline constexpr std::array<std::string_view, 4> kIntervalUnitNames {"seconds", "minutes", "hours", "days"};

struct IntervalInUnit {
    std::string Number;
    IntervalUnit Unit = IntervalUnit::Seconds;
    friend bool operator==(const IntervalInUnit&, const IntervalInUnit&) = default;
};

// The stored interval in the largest unit that shows it exactly; text that
// is not a valid interval stays as it is, in seconds, for OK to point out.
IntervalInUnit ShowInterval(std::string_view storedSeconds);
// The interval to store for what the boxes show: in seconds, the text as
// typed; in a larger unit, the seconds it makes, or text that no interval
// check accepts when it is no whole number or makes more seconds than fit.
std::string StoredInterval(std::string_view number, IntervalUnit unit);

// The countdown in the title: "9:59", "1:39:59", "2 d 03:12" (days count in
// hours and minutes). Nothing below zero.
std::string CountdownText(int seconds, const TextLookup& text);
