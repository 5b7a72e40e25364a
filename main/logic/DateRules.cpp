#include "main/logic/DateRules.h"

#include "common/Settings.h"
#include "main/logic/TextLookup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <limits>
#include <ctime>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace DateRuleKeys {
std::string Indexed(std::string_view prefix, long long index)
{
    return std::string(prefix) + std::to_string(index);
}
} // namespace DateRuleKeys

using namespace DateRuleKeys;

namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The index a rule key names ("Cmd12" -> 12), as the readers spell keys:
// decimal without leading zeros.
std::optional<long long> RuleKeyIndex(std::string_view key)
{
    for (const auto prefix : {kCmd, kDay, kMonth, kHour}) {
        if (!platform::StartsWithIgnoringAsciiCase(key, prefix))
            continue;
        const auto digits = key.substr(prefix.size());
        if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoll(std::string(digits));
    }
    return std::nullopt;
}

// The section read once per tick and looked up by name: a tick reads many
// keys, and each read through IniFile would read and parse the whole file.
class SectionSnapshot {
public:
    explicit SectionSnapshot(const platform::IniFile& file)
        : m_file(file)
    {
        Reread();
    }

    void Reread()
    {
        std::string bytes;
        platform::ReadWholeFile(m_file.FileName(), bytes);
        m_values.clear();
        for (auto& [key, value] : platform::IniText(bytes).SectionValues(kSection))
            m_values.emplace(platform::AsciiLowercase(key), std::move(value));
    }

    std::string Text(std::string_view key, std::string_view def) const
    {
        const auto it = m_values.find(platform::AsciiLowercase(key));
        return it != m_values.end() ? it->second : std::string(def);
    }

    int Integer(std::string_view key, int def) const
    {
        const auto it = m_values.find(platform::AsciiLowercase(key));
        int value;
        return it != m_values.end() && platform::ParseIniInteger(it->second, value) ? value : def;
    }

    // The indices below "Count" that have any rule key, in order. An index
    // without one could only be an empty rule, so a damaged count (or one key
    // with a huge index) costs nothing.
    std::vector<long long> RuleIndices() const
    {
        const int count = Integer(kCount, 0);
        std::set<long long> indices;
        for (const auto& entry : m_values)
            if (const auto index = RuleKeyIndex(entry.first); index && *index < count)
                indices.insert(*index);
        return {indices.begin(), indices.end()};
    }

private:
    const platform::IniFile& m_file;
    // Key names match without regard to letter case, as every INI reader's
    // do: they are held in lower case.
    std::unordered_map<std::string, std::string> m_values;
};

struct LocalNow {
    int Day;   // 1-31
    int Month; // 1-12
    int Hour;  // 0-23
};

std::optional<LocalNow> ToLocal(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return std::nullopt;
    return LocalNow{local.tm_mday, local.tm_mon + 1, local.tm_hour};
}

struct Marker {
    std::string Key;
    int RuleValue; // what a firing writes
};

} // namespace

std::string Ordinal(std::string_view numberText)
{
    const std::string number(numberText);
    if (number == "1")
        return number + "st";
    if (number == "2")
        return number + "nd";
    if (number == "3")
        return number + "rd";
    return number + "th";
}

DateRule BuildDateRule(std::string_view numberText, int kindIndex, std::string_view kindEntry, const TextLookup& text)
{
    const std::string ordinal = Ordinal(numberText);
    const auto number = Settings::StrictToInt(numberText);
    if (!number)
        throw std::invalid_argument("'" + std::string(numberText) + "' is not a valid integer value");
    if (kindIndex < 0 || kindIndex >= static_cast<int>(kKindBoxEntries.size()))
        throw std::out_of_range("no rule kind at index " + std::to_string(kindIndex));

    const auto phrase = [&](std::string_view english) { return text.TranslateText(english, kPrefForm); };
    const std::string entry(kindEntry);
    DateRule rule;
    if (kindIndex == 0) {
        rule.Text = ordinal + " " + phrase("of each month");
        rule.Info.Day = *number;
    } else if (kindIndex >= 2 && kindIndex <= 13) {
        rule.Text = ordinal + " " + phrase("of") + " " + entry;
        rule.Info.Day = *number;
        rule.Info.Month = kindIndex - 1;
    } else if (kindIndex == 15) {
        rule.Text = phrase("First minute of each") + " " + ordinal + " " + entry;
        rule.Info.Hour = *number;
    } else if (kindIndex == 16) {
        rule.Text = phrase("First day of the") + " " + ordinal + " " + entry;
        rule.Info.Month = *number;
    } else {
        rule.Text = ordinal; // a separator: listed and stored, never fires
    }
    return rule;
}

std::vector<DateRule> LoadDateRules(const platform::IniFile& settings)
{
    const SectionSnapshot snapshot(settings);
    std::vector<DateRule> rules;
    for (const long long i : snapshot.RuleIndices()) {
        DateRule rule;
        rule.Text = snapshot.Text(Indexed(kCmd, i), "");
        rule.Info.Day = snapshot.Integer(Indexed(kDay, i), kUnusedNumber);
        rule.Info.Month = snapshot.Integer(Indexed(kMonth, i), kUnusedNumber);
        rule.Info.Hour = snapshot.Integer(Indexed(kHour, i), kUnusedNumber);
        rules.push_back(std::move(rule));
    }
    return rules;
}

void SaveDateRules(platform::IniFile& settings, const std::vector<DateRule>& rules)
{
    platform::IniBatch batch;
    batch.WriteInteger(kSection, kCount, static_cast<int>(rules.size()));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto index = static_cast<long long>(i);
        batch.WriteString(kSection, Indexed(kCmd, index), rules[i].Text)
            .WriteInteger(kSection, Indexed(kDay, index), rules[i].Info.Day)
            .WriteInteger(kSection, Indexed(kMonth, index), rules[i].Info.Month)
            .WriteInteger(kSection, Indexed(kHour, index), rules[i].Info.Hour);
    }
    settings.Write(batch);
}

bool IsValidRuleNumber(std::string_view numberText, int kindIndex)
{
    if (numberText.empty() || numberText.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto number = Settings::StrictToInt(numberText);
    if (!number)
        return false;
    constexpr std::array<int, 12> kDaysInMonth{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (kindIndex == 0)
        return *number >= 1 && *number <= 31;
    if (kindIndex >= 2 && kindIndex <= 13)
        return *number >= 1 && *number <= kDaysInMonth[static_cast<std::size_t>(kindIndex - 2)];
    if (kindIndex == 15)
        return *number <= 23;
    if (kindIndex == 16)
        return *number >= 1 && *number <= 12;
    return kindIndex == 1 || kindIndex == 14;
}

DateRuleKind RecogniseKind(std::string_view ruleText, const TDateInfo& numbers)
{
    // The untranslated phrases first, in this order: older files and other
    // readers know rules by them.
    if (Contains(ruleText, " of each month"))
        return DateRuleKind::Monthly;
    if (Contains(ruleText, "First day of the ") && platform::ContainsIgnoringAsciiCase(ruleText, "month"))
        return DateRuleKind::FirstDay;
    if (Contains(ruleText, "First minute of each ") && platform::ContainsIgnoringAsciiCase(ruleText, "hour"))
        return DateRuleKind::Hourly;
    if (Contains(ruleText, " of "))
        return DateRuleKind::Yearly;

    const bool day = numbers.Day >= 0;
    const bool month = numbers.Month >= 0;
    const bool hour = numbers.Hour >= 0;
    if (day && !month && !hour)
        return DateRuleKind::Monthly;
    if (day && month && !hour)
        return DateRuleKind::Yearly;
    if (!day && month && !hour)
        return DateRuleKind::FirstDay;
    if (!day && !month && hour)
        return DateRuleKind::Hourly;
    return DateRuleKind::None;
}

DateRuleTimer::DateRuleTimer(platform::IniFile& settings, std::function<void()> requestCycle, Clock clock)
    : m_settings(settings)
    , m_requestCycle(std::move(requestCycle))
    , m_clock(std::move(clock))
{
}

namespace {

// Ticks further apart than this mean the machine slept or the clock jumped:
// occurrences that began in between are caught up.
constexpr auto kGap = std::chrono::seconds(30);
// Occurrences last an hour at least: a step this short meets each of them.
constexpr auto kGapStep = std::chrono::minutes(15);

bool Occurring(DateRuleKind kind, const TDateInfo& rule, const LocalNow& now)
{
    switch (kind) {
    case DateRuleKind::Monthly: return now.Day == rule.Day;
    case DateRuleKind::Yearly: return now.Day == rule.Day && now.Month == rule.Month;
    // Any month's first day: the rule's number is only what its marker holds.
    case DateRuleKind::FirstDay: return now.Day == 1;
    case DateRuleKind::Hourly: return now.Hour == rule.Hour;
    case DateRuleKind::None: break;
    }
    return false;
}

std::vector<Marker> MarkersOf(DateRuleKind kind, const TDateInfo& rule, long long index)
{
    switch (kind) {
    case DateRuleKind::Monthly: return {{Indexed(kLastChangeDayOfMonth, index), rule.Day}};
    case DateRuleKind::Yearly:
        return {{Indexed(kLastChangeDay, index), rule.Day}, {Indexed(kLastChangeMonth, index), rule.Month}};
    case DateRuleKind::FirstDay: return {{Indexed(kLastChangeMonthFirstDay, index), rule.Month}};
    case DateRuleKind::Hourly: return {{Indexed(kLastChangeHourFirstMin, index), rule.Hour}};
    case DateRuleKind::None: break;
    }
    return {};
}

} // namespace

std::vector<std::chrono::system_clock::time_point> OccurrenceStarts(DateRuleKind kind, const TDateInfo& rule,
    std::chrono::system_clock::time_point from, std::chrono::system_clock::time_point to, std::size_t limit)
{
    // Local quarter hours fall on UTC quarter hours (every offset in use is
    // a multiple of 15 minutes), so the steps land on the hour an hourly rule names.
    const auto firstStep = std::chrono::floor<std::chrono::minutes>(from);
    auto t = firstStep - std::chrono::minutes(firstStep.time_since_epoch().count() % 15) + kGapStep;
    std::vector<std::chrono::system_clock::time_point> starts;
    auto previous = ToLocal(from);
    while (previous && starts.size() < limit) {
        const auto step = std::min(std::chrono::system_clock::time_point(t), to);
        const auto now = ToLocal(step);
        if (!now)
            break;
        if (Occurring(kind, rule, *now) && !Occurring(kind, rule, *previous))
            starts.push_back(step);
        previous = now;
        if (step >= to)
            break;
        t += kGapStep;
    }
    return starts;
}

bool OccurrenceBegan(DateRuleKind kind, const TDateInfo& rule, std::chrono::system_clock::time_point from,
    std::chrono::system_clock::time_point to)
{
    return !OccurrenceStarts(kind, rule, from, to, 1).empty();
}

std::vector<RuleFiring> FiringsAhead(
    const std::vector<DateRule>& rules, std::chrono::system_clock::time_point from, int days)
{
    const auto to = from + std::chrono::hours(24) * days;
    std::vector<RuleFiring> firings;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const DateRuleKind kind = RecogniseKind(rules[i].Text, rules[i].Info);
        if (kind == DateRuleKind::None)
            continue;
        for (const auto when : OccurrenceStarts(kind, rules[i].Info, from, to, std::numeric_limits<std::size_t>::max()))
            firings.push_back({when, i});
    }
    std::stable_sort(firings.begin(), firings.end(),
        [](const RuleFiring& a, const RuleFiring& b) { return a.When < b.When; });
    return firings;
}

void DateRuleTimer::Tick()
{
    tzset(); // a changed time zone counts from this tick
    const auto nowTime = m_clock();
    const auto lastTick = std::exchange(m_lastTick, nowTime);
    const bool gap = lastTick && nowTime - *lastTick > kGap;
    SectionSnapshot snapshot(m_settings);
    for (const long long i : snapshot.RuleIndices()) {
        const TDateInfo rule{snapshot.Integer(Indexed(kDay, i), -1), snapshot.Integer(Indexed(kMonth, i), -1),
            snapshot.Integer(Indexed(kHour, i), -1)};
        const DateRuleKind kind = RecogniseKind(snapshot.Text(Indexed(kCmd, i), ""), rule);
        if (kind == DateRuleKind::None)
            continue;
        const auto now = ToLocal(nowTime);
        if (!now)
            continue;
        const bool occurring = Occurring(kind, rule, *now);
        const std::vector<Marker> markers = MarkersOf(kind, rule, i);
        const bool armed = std::all_of(markers.begin(), markers.end(),
            [&](const Marker& m) { return snapshot.Integer(m.Key, kUnusedNumber) != m.RuleValue; });
        // Across a gap the markers are stale (no tick re-armed them): an
        // occurrence that began in it fires once, whatever they hold.
        const bool caughtUp = gap && OccurrenceBegan(kind, rule, *lastTick, nowTime);
        if (caughtUp || (occurring && armed)) {
            // Markers first: a firing that meets a running cycle is spent.
            // Outside an occurrence they stay armed for the next one.
            platform::IniBatch batch;
            for (const auto& m : markers)
                batch.WriteInteger(kSection, m.Key, occurring ? m.RuleValue : kUnusedNumber);
            m_settings.Write(batch);
            m_requestCycle();
            // The cycle may have let a closing rule editor save.
            snapshot.Reread();
        } else if (!occurring) {
            for (const auto& m : markers) {
                if (m.RuleValue == kUnusedNumber || snapshot.Integer(m.Key, kUnusedNumber) != m.RuleValue)
                    continue;
                try {
                    m_settings.WriteInteger(kSection, m.Key, kUnusedNumber);
                } catch (const platform::IniWriteError&) {
                    // Re-arming is tried again on the next tick; no message
                    // every five seconds for it.
                }
            }
        }
    }
}
