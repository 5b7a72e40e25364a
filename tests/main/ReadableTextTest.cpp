// Rules and spans of time in words: what the rule list, the calendar preview,
// the interval's unit box and the title show.

#include "main/logic/Durations.h"
#include "main/logic/Preferences.h"
#include "main/logic/RuleWording.h"
#include "main/logic/TextLookup.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Each row is checked twice, once per lookup, so a rule's wording has to come from its numbers and
// the word list and not from the text it was created with.
TEST(RuleWording, SaysWhatTheTimerDoesInTheLanguageShown)
{
    const std::string system = testsupport::MakeFolder("System");
    // The left side of each entry is the English text used as the key. German takes the bare
    // number through %1 where English takes the ordinal through %2, so rule 6 reads "6th" in one
    // and "6." in the other. May has an entry of its own because the month is translated before it
    // goes into %3.
    testsupport::WriteFile(system + "deutsch.lng",
        "[WordList#PrefForm]\r\nOn the %2 of every month=Am %1. jedes Monats\r\nMay=Mai\r\n"
        "On %1 %3 every year=Am %1. %3 jedes Jahres\r\nEvery day at %1=Jeden Tag um %1\r\n");
    // No language is set on this one, so the keys themselves come back as the English wording.
    TextLookup english(system);
    TextLookup german(system);
    german.SetLanguage("deutsch");
    // Rules are built with the English lookup on purpose: the German column then shows that the
    // stored text is not simply handed back.
    const auto rule = [&](int number, int kind, const char* entry) {
        return BuildDateRule(std::to_string(number), kind, entry, english);
    };
    // The word list has no German for "On the first day of every month", so that row expects the
    // English key in both columns.
    const struct {
        DateRule rule;
        const char* english;
        const char* german;
    } cases[] = {
        {rule(6, 0, ""), "On the 6th of every month", "Am 6. jedes Monats"},
        {rule(21, 0, ""), "On the 21st of every month", "Am 21. jedes Monats"},
        {rule(12, 0, ""), "On the 12th of every month", "Am 12. jedes Monats"},
        {rule(1, 6, "May"), "On 1 May every year", "Am 1. Mai jedes Jahres"},
        {rule(20, 15, "Hour"), "Every day at 20:00", "Jeden Tag um 20:00"},
        {rule(7, 15, "Hour"), "Every day at 07:00", "Jeden Tag um 07:00"},
        // Fires on the first of every month: the number only marks the firing.
        {rule(5, 16, "Month"), "On the first day of every month", "On the first day of every month"},
        // A rule made under another language, known by its numbers.
        {DateRule {"6. jeden Monats", {6, kUnusedNumber, kUnusedNumber}}, "On the 6th of every month", "Am 6. jedes Monats"},
        // A separator never fires: its own text.
        {rule(3, 1, "--"), "3rd", "3rd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeRule(c.rule, english), c.english) << c.rule.Text;
        EXPECT_EQ(DescribeRule(c.rule, german), c.german) << c.rule.Text;
    }
}

TEST(RuleWording, EnglishOrdinals)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, and 111 shows that the last two
    // digits decide, not the whole number.
    const std::pair<int, const char*> cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
        {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}, {111, "111th"}};
    for (const auto& [number, ordinal] : cases)
        EXPECT_EQ(EnglishOrdinal(number), ordinal);
}

TEST(Durations, TheIntervalIsShownInTheLargestUnitThatKeepsItExact)
{
    // 5400 seconds is one and a half hours, so it drops to 90 minutes. 2147483647 leaves 7 seconds
    // over after whole minutes and stays in seconds. Zero would fit every unit and is shown in
    // seconds.
    const struct {
        const char* stored;
        IntervalInUnit shown;
    } cases[] = {
        {"600", {"10", IntervalUnit::Minutes}},
        {"10800", {"3", IntervalUnit::Hours}},
        {"172800", {"2", IntervalUnit::Days}},
        {"90", {"90", IntervalUnit::Seconds}},
        {"5400", {"90", IntervalUnit::Minutes}},
        {"0", {"0", IntervalUnit::Seconds}},
        {"2147483647", {"2147483647", IntervalUnit::Seconds}},
        // Not an interval: as it stands, for OK to point out.
        {"", {"", IntervalUnit::Seconds}},
        {"12x", {"12x", IntervalUnit::Seconds}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowInterval(c.stored), c.shown) << c.stored;
        // Showing and storing must be inverses, even for text that is no number, or opening and
        // confirming the box would change the setting.
        EXPECT_EQ(StoredInterval(c.shown.Number, c.shown.Unit), c.stored) << "and back";
    }
}

TEST(Durations, AnIntervalPastTheLargestIsRefusedWhateverItsUnit)
{
    // 24855 days are 2147472000 seconds, the last whole day within a signed 32-bit number.
    EXPECT_EQ(StoredInterval("24855", IntervalUnit::Days), "2147472000");
    // One day more gives 2147558400 and 35791395 minutes give 2147483700, both past 2147483647.
    // The refusal is read from IntervalSeconds, so whatever text StoredInterval returns here must
    // not parse as an interval.
    for (const auto& [number, unit] : {std::pair {"24856", IntervalUnit::Days}, {"35791395", IntervalUnit::Minutes},
             {"2147483647", IntervalUnit::Hours}, {"-3", IntervalUnit::Hours}, {"", IntervalUnit::Minutes}})
        EXPECT_FALSE(IntervalSeconds(StoredInterval(number, unit))) << number;
}

TEST(Durations, TheCountdownReadsAsAClock)
{
    const TextLookup english(testsupport::MakeFolder("System"));
    // From one day on the seconds are dropped: 184379 is 2 days, 3 hours, 12 minutes and 59
    // seconds, shown as "2 d 03:12". A negative rest counts as zero.
    const std::pair<int, const char*> cases[] = {{0, "0:00"}, {59, "0:59"}, {600, "10:00"}, {3599, "59:59"},
        {3600, "1:00:00"}, {5999, "1:39:59"}, {86399, "23:59:59"}, {86400, "1 d 00:00"}, {184379, "2 d 03:12"},
        {-1, "0:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CountdownText(seconds, english), text) << seconds;
}

} // namespace
