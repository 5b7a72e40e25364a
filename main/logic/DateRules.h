#pragma once
// Calendar rules: cycle on a day of every month, a day of a named month, the
// first day of a month, or at the start of an hour. A rule is its display text
// plus three numbers; the timer recognises the kind from English phrases in
// the text, so the text is data, not only a caption.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}
class TextLookup;

// ON-DISK: section "DefiniteDate" of Settings.ini. Keys are a prefix and the
// rule's index in decimal ("Cmd0", "LastChangeDay12"); other programs and
// older versions of this one read them, so names and values never change.
namespace DateRuleKeys {
inline constexpr std::string_view kSection = "DefiniteDate";
inline constexpr std::string_view kCount = "Count";
inline constexpr std::string_view kCmd = "Cmd";
inline constexpr std::string_view kDay = "Day";
inline constexpr std::string_view kMonth = "Month";
inline constexpr std::string_view kHour = "Hour";
// Firing markers: a firing writes the rule's own number into them.
inline constexpr std::string_view kLastChangeDayOfMonth = "LastChangeDayOfMonth";
inline constexpr std::string_view kLastChangeDay = "LastChangeDay";
inline constexpr std::string_view kLastChangeMonth = "LastChangeMonth";
inline constexpr std::string_view kLastChangeMonthFirstDay = "LastChangeMonthFirstDay";
inline constexpr std::string_view kLastChangeHourFirstMin = "LastChangeHourFirstMin";

std::string Indexed(std::string_view prefix, long long index);
} // namespace DateRuleKeys

// A number the rule does not use; also what an unfired marker reads as.
inline constexpr std::int32_t kUnusedNumber = -2;

struct TDateInfo {
    std::int32_t Day = kUnusedNumber;
    std::int32_t Month = kUnusedNumber; // 1-12 for a yearly rule; the chosen number for a first-day rule
    std::int32_t Hour = kUnusedNumber;
    friend bool operator==(const TDateInfo&, const TDateInfo&) = default;
};

// One line of the rule list.
struct DateRule {
    std::string Text;
    TDateInfo Info;
    friend bool operator==(const DateRule&, const DateRule&) = default;
};

// The kind box's entries in English, by index: 0 "of each month", 1 and 14
// separators, 2-13 the months, 15 "Hour", 16 "Month".
inline constexpr std::array<std::string_view, 17> kKindBoxEntries{"of each month", "--", "January", "February",
    "March", "April", "May", "June", "July", "August", "September", "October", "November", "December", "--", "Hour",
    "Month"};

// "1st", "2nd", "3rd", and "th" after any other text ("11th", "21th").
std::string Ordinal(std::string_view numberText);

// Builds the rule the "Add" button appends. `kindEntry` is the kind box's
// entry as shown (translated); the joining phrases go through TranslateText.
// Throws std::invalid_argument when the number text is not a 32-bit integer,
// std::out_of_range when the index names no entry.
DateRule BuildDateRule(std::string_view numberText, int kindIndex, std::string_view kindEntry, const TextLookup& text);

// Whether "Add" may build a rule from the number box's text and the kind box's
// index: a day that month can have (1-31 for every month), a month 1-12 for
// a first-day rule, an hour 0-23; a separator takes any number. Never for
// text that is not digits or for no kind.
bool IsValidRuleNumber(std::string_view numberText, int kindIndex);

// The rule editor's load and save. Loading reads the rules below "Count",
// empty texts included, skipping indices that have no rule key at all (only
// a damaged section has them; a damaged count cannot mean billions of empty
// lines). Saving writes "Count" and the four keys of each rule in one write
// (all of them or none) and removes nothing. Throws platform::IniWriteError.
std::vector<DateRule> LoadDateRules(const platform::IniFile& settings);
void SaveDateRules(platform::IniFile& settings, const std::vector<DateRule>& rules);

enum class DateRuleKind { None, Monthly, FirstDay, Hourly, Yearly };

// The kind as the timer sees it: English phrases tested in a fixed order;
// when none matches (a rule made under a translated language), the numbers
// it uses: day only monthly, day and month yearly, month only first-day,
// hour only hourly.
DateRuleKind RecogniseKind(std::string_view ruleText, const TDateInfo& numbers);

// When occurrences of the rule (its day, or its hour) begin after `from` and
// by `to`, in local time, at most `limit` of them: the first day of a month,
// a 31st in a month of 31 days, never an hour that a change of summer time
// leaves out.
std::vector<std::chrono::system_clock::time_point> OccurrenceStarts(DateRuleKind kind, const TDateInfo& rule,
    std::chrono::system_clock::time_point from, std::chrono::system_clock::time_point to, std::size_t limit);
bool OccurrenceBegan(DateRuleKind kind, const TDateInfo& rule, std::chrono::system_clock::time_point from,
    std::chrono::system_clock::time_point to);

// One firing a rule would make: when, and the rule's index in the list.
struct RuleFiring {
    std::chrono::system_clock::time_point When;
    std::size_t Rule = 0;
    friend bool operator==(const RuleFiring&, const RuleFiring&) = default;
};
// The firings the rules would make in the `days` days after `from`, in time
// order: what the calendar preview shows.
std::vector<RuleFiring> FiringsAhead(
    const std::vector<DateRule>& rules, std::chrono::system_clock::time_point from, int days);

// tmrDefiniteDate1: evaluates the stored rules, reading them afresh each tick.
//
// A rule fires at most once per occurrence of its day or hour: firing writes
// its number into its marker, which keeps it silent while the marker holds
// that number. It is re-armed by the first tick outside the occurrence, which
// writes the unfired value -2 back into a marker holding the rule's number, so
// it fires again at the next occurrence. A restart inside an occurrence
// therefore does not fire twice.
class DateRuleTimer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    DateRuleTimer(platform::IniFile& settings, std::function<void()> requestCycle,
        Clock clock = [] { return std::chrono::system_clock::now(); });

    // One tick. When a firing marker cannot be written, IniWriteError leaves
    // here, the rest of the tick is skipped and no cycle is requested: the
    // rule is due again at the next tick.
    // Ticks further apart than half a minute (the machine slept, the clock
    // was set forward) catch up: a rule whose occurrence began in between
    // fires once, on this tick.
    void Tick();

private:
    platform::IniFile& m_settings;
    std::function<void()> m_requestCycle;
    Clock m_clock;
    std::optional<std::chrono::system_clock::time_point> m_lastTick;
};
