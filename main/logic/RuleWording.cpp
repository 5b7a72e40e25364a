#include "main/logic/RuleWording.h"

#include "main/logic/TextLookup.h"

#include <cstdio>
#include <initializer_list>

namespace {

// The text with each "%1", "%2", ... replaced by the value of that number.
std::string Fill(std::string_view pattern, std::initializer_list<std::string> values)
{
    std::string filled;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const auto index = static_cast<std::size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && index < values.size()) {
            filled += values.begin()[index];
            ++i;
        } else {
            filled += pattern[i];
        }
    }
    return filled;
}

} // namespace

std::string EnglishOrdinal(int number)
{
    const int lastTwo = number % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (number % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return std::to_string(number) + suffix;
}

std::string DescribeRule(const DateRule& rule, const TextLookup& text)
{
    const auto phrase = [&](std::string_view english) { return text.TranslateText(english, kPrefForm); };
    const TDateInfo& numbers = rule.Info;
    // Each pattern may use %1, the day as a number, and %2, the day as an
    // English ordinal; languages write their own ordinals around %1.
    switch (RecogniseKind(rule.Text, numbers)) {
    case DateRuleKind::Monthly:
        return Fill(phrase("On the %2 of every month"), {std::to_string(numbers.Day), EnglishOrdinal(numbers.Day)});
    case DateRuleKind::Yearly: {
        const bool named = numbers.Month >= 1 && numbers.Month <= 12;
        const std::string month = named ? phrase(kKindBoxEntries[static_cast<std::size_t>(numbers.Month) + 1])
                                        : std::to_string(numbers.Month);
        return Fill(phrase("On %1 %3 every year"), {std::to_string(numbers.Day), EnglishOrdinal(numbers.Day), month});
    }
    case DateRuleKind::FirstDay:
        // The timer fires on the first of every month, whatever number the
        // rule was made with.
        return phrase("On the first day of every month");
    case DateRuleKind::Hourly: {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:00", numbers.Hour);
        return Fill(phrase("Every day at %1"), {time});
    }
    case DateRuleKind::None: break;
    }
    return rule.Text;
}
