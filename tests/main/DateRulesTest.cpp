/*
 * Checks date rules from their making to their firing: a number and a kind-box index become a text
 * with three numbers, the rules go through an ini section, and a timer reads them back and calls a
 * request callback when one is due. The value -2 marks a number the rule doesn't use and also a
 * marker that hasn't fired. The fired state lives in the same ini section as the rules, so storage
 * and timer tests share one path. Timer tests replace the clock with a variable and pin the time
 * zone before computing local times.
 */
#include "main/logic/DateRules.h"

#include "main/logic/TextLookup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace {

using namespace std::chrono;

// The suffix depends on the whole string, not on the last digit or the numeric value: exactly "1",
// "2" and "3" get st, nd and rd. That is why "21" gives "21th" and "01" gives "01th". Stored rule
// texts carry these spellings.
TEST(DateRuleBuilding, Ordinal)
{
    const std::pair<const char*, const char*> cases[] = {{"1", "1st"}, {"2", "2nd"}, {"3", "3rd"}, {"4", "4th"},
        {"0", "0th"}, {"11", "11th"}, {"12", "12th"}, {"13", "13th"}, {"21", "21th"}, {"22", "22th"},
        {"23", "23th"}, {"31", "31th"}, {"01", "01th"}};
    for (const auto& [number, ordinal] : cases)
        EXPECT_EQ(Ordinal(number), ordinal) << number;
}

// Index 0 is monthly, 2 to 13 are the months, 15 is hourly, 16 is the first day of a month, and 1
// and 14 are separators whose three numbers all stay -2. A yearly rule's month is the index less
// one, so index 13 gives 12 for December.
TEST(DateRuleBuilding, EachKindOfTheKindBox)
{
    const TextLookup english(testsupport::MakeFolder("System"));
    const struct {
        const char* number;
        int index;
        const char* text;
        int day, month, hour;
    } cases[] = {
        {"6", 0, "6th of each month", 6, -2, -2},
        {"6", 1, "6th", -2, -2, -2},
        {"6", 2, "6th of January", 6, 1, -2},
        {"25", 13, "25th of December", 25, 12, -2},
        {"6", 14, "6th", -2, -2, -2},
        {"8", 15, "First minute of each 8th Hour", -2, -2, 8},
        {"6", 16, "First day of the 6th Month", -2, 6, -2},
        {"40", 0, "40th of each month", 40, -2, -2}, // no range check
    };
    for (const auto& c : cases) {
        const DateRule rule = BuildDateRule(c.number, c.index, kKindBoxEntries[static_cast<std::size_t>(c.index)], english);
        EXPECT_EQ(rule, (DateRule{c.text, {c.day, c.month, c.hour}})) << c.text;
    }
    // The three strings stand for empty input, trailing letters and a value too large for int. The
    // overflow must also surface as invalid_argument; out_of_range is kept for a kind index
    // outside 0 to 16, so callers can tell the two apart.
    for (const char* bad : {"", "12a", "99999999999"})
        EXPECT_THROW(BuildDateRule(bad, 0, "of each month", english), std::invalid_argument) << bad;
    for (const int index : {-1, 17})
        EXPECT_THROW(BuildDateRule("6", index, "x", english), std::out_of_range) << index;
}

// Phrases come from the word list while the month or unit name comes from the entry passed in.
// Index 0 therefore ignores its empty entry and still yields "6th jeden Monats", whereas index 2
// joins "6th", the translated "of" and "Januar".
TEST(DateRuleBuilding, TranslatedRulesAreRecognisedByTheirNumbers)
{
    const std::string system = testsupport::MakeFolder("System");
    testsupport::WriteFile(system + "deutsch.lng",
        "[WordList#PrefForm]\r\nof each month=jeden Monats\r\nof=im\r\nFirst day of the=Erster Tag im\r\n"
        "First minute of each=Erste Minute jeder\r\n");
    TextLookup german(system);
    german.SetLanguage("deutsch");
    const struct {
        int index;
        const char* entry; // the kind box shows translated entries
        const char* text;
        DateRuleKind kind;
    } cases[] = {
        // No English phrase left: the numbers the rule uses tell its kind.
        {0, "", "6th jeden Monats", DateRuleKind::Monthly},
        {2, "Januar", "6th im Januar", DateRuleKind::Yearly},
        {16, "Monat", "Erster Tag im 6th Monat", DateRuleKind::FirstDay},
        {15, "Stunde", "Erste Minute jeder 6th Stunde", DateRuleKind::Hourly},
    };
    for (const auto& c : cases) {
        const DateRule rule = BuildDateRule("6", c.index, c.entry, german);
        EXPECT_EQ(rule.Text, c.text);
        EXPECT_EQ(RecogniseKind(rule.Text, rule.Info), c.kind) << c.text;
    }
}

// The order of the phrase tests matters because " of " also occurs in the monthly, first-day and
// hourly texts; tested first, it would turn them into yearly rules. Month and hour match in either
// case, but "of" must be lower case, so "6th Of each month" is no rule. The default TDateInfo
// gives the numbers no say here.
TEST(DateRuleKinds, RecognisedByEnglishPhrasesInOrder)
{
    const std::pair<const char*, DateRuleKind> cases[] = {
        {"6th of each month", DateRuleKind::Monthly},
        {"First day of the 6th Month", DateRuleKind::FirstDay},
        {"First day of the 6th MONTH", DateRuleKind::FirstDay},
        {"First minute of each 8th Hour", DateRuleKind::Hourly},
        {"First minute of each 8th hour", DateRuleKind::Hourly},
        {"6th of January", DateRuleKind::Yearly},
        // A translated entry with " of " left in it falls to the yearly test.
        {"First day of the 6th Monat", DateRuleKind::Yearly},
        {"First minute of each 8th Stunde", DateRuleKind::Yearly},
        {"6th Of each month", DateRuleKind::None},
        {"6th", DateRuleKind::None},
        {"", DateRuleKind::None},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(RecogniseKind(text, TDateInfo{}), kind) << text;
}

// A kind is recognised only when exactly its own numbers are set: day alone, day with month, month
// alone or hour alone. Hour 0 counts as set, so the test can't be "greater than zero". Mixtures
// such as day 6 with hour 8 match no kind.
TEST(DateRuleKinds, WithoutAPhraseTheNumbersDecide)
{
    const std::pair<TDateInfo, DateRuleKind> cases[] = {
        {{6, -2, -2}, DateRuleKind::Monthly},
        {{6, 1, -2}, DateRuleKind::Yearly},
        {{-2, 6, -2}, DateRuleKind::FirstDay},
        {{-2, -2, 0}, DateRuleKind::Hourly},
        {{-2, -2, -2}, DateRuleKind::None}, // a separator
        {{-1, -1, -1}, DateRuleKind::None}, // keys missing
        {{6, -2, 8}, DateRuleKind::None},
        {{6, 1, 8}, DateRuleKind::None},
    };
    for (const auto& [numbers, kind] : cases)
        EXPECT_EQ(RecogniseKind("6e", numbers), kind) << numbers.Day << " " << numbers.Month << " " << numbers.Hour;
    // An English phrase still wins over the numbers.
    EXPECT_EQ(RecogniseKind("6th of January", TDateInfo{6, -2, -2}), DateRuleKind::Yearly);
}

// The range follows the kind: 1 to 31 monthly, the length of the month for yearly rules with
// February taken as 29, 0 to 23 for hours and 1 to 12 for first-day rules. Only plain digits pass,
// so "+6" fails while "006" is accepted. A bad index returns false here, where BuildDateRule
// throws. BuildDateRule itself does no range check, so this test has to come before it.
TEST(DateRuleBuilding, AddTakesOnlyNumbersTheKindCanUse)
{
    const struct {
        const char* number;
        int index;
        bool valid;
    } cases[] = {
        {"1", 0, true}, {"31", 0, true}, {"0", 0, false}, {"32", 0, false},
        {"29", 3, true}, {"30", 3, false}, // February
        {"31", 2, true}, {"31", 5, false}, // January, April
        {"0", 15, true}, {"23", 15, true}, {"24", 15, false},
        {"1", 16, true}, {"12", 16, true}, {"13", 16, false},
        {"6", 1, true}, {"6", 14, true}, // separators are listed, never fire
        {"", 0, false}, {"6a", 0, false}, {"-1", 15, false}, {"+6", 0, false},
        {"99999999999", 14, false}, {"006", 0, true},
        {"6", -1, false}, {"6", 17, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidRuleNumber(c.number, c.index), c.valid) << c.number << " at " << c.index;
}

// The path must stay declared above ini, since members are initialised in declaration order and
// ini is built from it. GoogleTest makes a new fixture object for each test, so the folder is
// requested anew each time.
class DateRuleStorageTest : public testing::Test {
protected:
    std::string path = testsupport::MakeFolder("System") + "Settings.ini";
    platform::IniFile ini{path};
};

TEST_F(DateRuleStorageTest, SavesExactlyTheKeysAndLoadsThemBack)
{
    const std::vector<DateRule> rules{{"6th of each month", {6, -2, -2}}, {"First minute of each 8th Hour", {-2, -2, 8}}};
    SaveDateRules(ini, rules);
    // Compares bytes, so key order, CRLF line ends and the explicit -2 for unused numbers are all
    // part of the stored format.
    EXPECT_EQ(testsupport::ReadFile(path),
        "[DefiniteDate]\r\nCount=2\r\n"
        "Cmd0=6th of each month\r\nDay0=6\r\nMonth0=-2\r\nHour0=-2\r\n"
        "Cmd1=First minute of each 8th Hour\r\nDay1=-2\r\nMonth1=-2\r\nHour1=8\r\n");
    EXPECT_EQ(LoadDateRules(ini), rules);

    // A shorter list leaves the old keys where they are, ignored.
    SaveDateRules(ini, {rules[1]});
    // Count alone ends the list: after the second save it is 1, so the surviving Cmd1 is not
    // loaded although it can still be read directly.
    EXPECT_EQ(LoadDateRules(ini), std::vector<DateRule>{rules[1]});
    EXPECT_EQ(ini.ReadString("DefiniteDate", "Cmd1", ""), "First minute of each 8th Hour");
}

// A rule is loaded for an index below Count that has at least one rule key, with an empty text and
// -2 standing in for missing values. Key names ignore case, as hour1 shows. With Count=2000000000,
// index 1999999999 is in range through its Day key, but Cmd01 is not an index spelling and
// LastChangeDay9 is a marker, so neither makes a rule. In the gap case stored index 3 ends up at
// position 1 of the result.
TEST_F(DateRuleStorageTest, LoadingTakesDefaultsAndSkipsIndicesWithoutKeys)
{
    const struct {
        const char* name;
        const char* section;
        std::vector<DateRule> rules;
    } cases[] = {
        {"defaults", "Count=2\r\nCmd0=6th of each month\r\nDay0=6\r\nhour1=4\r\n",
            {{"6th of each month", {6, -2, -2}}, {"", {-2, -2, 4}}}},
        {"keys past Count ignored", "Count=1\r\nCmd0=a\r\nCmd1=b\r\n", {{"a", {-2, -2, -2}}}},
        {"damaged count", "Count=2000000000\r\nCmd0=a\r\nCmd01=x\r\nLastChangeDay9=1\r\nDay1999999999=3\r\n",
            {{"a", {-2, -2, -2}}, {"", {3, -2, -2}}}},
        {"hex count", "Count=0x7fffffff\r\nCmd0=a\r\n", {{"a", {-2, -2, -2}}}},
        {"gap", "Count=5\r\nCmd0=a\r\nCmd3=b\r\n", {{"a", {-2, -2, -2}}, {"b", {-2, -2, -2}}}},
        {"negative count", "Count=-3\r\nCmd0=a\r\n", {}},
        {"no count", "Cmd0=a\r\n", {}},
        {"count not a number", "Count=many\r\nCmd0=a\r\n", {}},
    };
    for (const auto& c : cases) {
        // The same ini object is used while the file changes beneath it, so every load has to
        // reflect the current contents rather than values kept from an earlier case.
        testsupport::WriteFile(path, std::string("[DefiniteDate]\r\n") + c.section);
        EXPECT_EQ(LoadDateRules(ini), c.rules) << c.name;
    }
}

// Local time under a zone with daylight saving (switching on the last
// Sundays of March and October), whatever the machine's zone is.
class DateRuleTimerTest : public DateRuleStorageTest {
protected:
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. tzset is called explicitly since localtime_r isn't required to pick up a changed
    // TZ by itself.
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            m_savedTz = tz;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ differs from an empty one, hence the optional: without a saved value the
        // variable is removed, and tests that follow see the process as it was.
        if (m_savedTz)
            setenv("TZ", m_savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Turns a local wall-clock time into a time point, using the zone in force at the call, so it
    // belongs after SetUp. tm counts years from 1900 and months from 0. With tm_isdst at -1,
    // mktime works out summer time itself: 12:00 on 6 May 2023 becomes 10:00 UTC, while a January
    // noon becomes 11:00 UTC.
    static system_clock::time_point Local(int year, int month, int day, int hour, int minute = 0)
    {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return system_clock::from_time_t(std::mktime(&t));
    }

    // Tests move time by assigning this variable; the timer's clock callback reads it at each
    // call. It and requests are declared before timer so that they are initialised before the
    // callbacks could run.
    system_clock::time_point now;
    int requests = 0;
    DateRuleTimer timer{ini, [this] { ++requests; }, [this] { return now; }};

private:
    std::optional<std::string> m_savedTz;
};

// Steps through 2023 in real hours, so local time jumps from 1 to 3 on 26 March and shows hour 2
// twice on 29 October. That gives the hour-2 rule 365 - 1 = 364 firings, the repeated hour
// counting once. The 31st exists in seven months. A first-day rule fires in every month whatever
// its number, so 6 and 99 both give 12.
TEST_F(DateRuleTimerTest, SimulatedYearFiresOncePerOccurrence)
{
    struct Rule {
        DateRule rule;
        int expectedFirings; // 2023, every hour
    };
    const std::vector<Rule> rules{
        {{"6th of each month", {6, -2, -2}}, 12},
        {{"31th of each month", {31, -2, -2}}, 7},
        {{"0th of each month", {0, -2, -2}}, 0},
        {{"32th of each month", {32, -2, -2}}, 0},
        {{"25th of December", {25, 12, -2}}, 1},
        {{"First day of the 6th Month", {-2, 6, -2}}, 12},
        {{"First day of the 99th Month", {-2, 99, -2}}, 12},
        {{"First minute of each 24th Hour", {-2, -2, 24}}, 0},
        // Hour 2 is skipped on 26 March and comes twice on 29 October.
        {{"First minute of each 2nd Hour", {-2, -2, 2}}, 364},
        {{"6th", {-2, -2, -2}}, 0},
        // Translated: known by its numbers.
        {{"6th jeden Monats", {6, -2, -2}}, 12},
        {{"6th of each month", {6, -2, -2}}, 12},
    };
    std::vector<DateRule> stored;
    for (const auto& r : rules)
        stored.push_back(r.rule);
    SaveDateRules(ini, stored);

    // Which rules are in their fired state, from the markers as stored.
    std::string lastBytes;
    std::set<std::size_t> lastFired;
    // Rebuilds the set of fired rules from the ini file alone. A rule counts as fired when the
    // markers for its kind equal its own numbers; an absent marker reads as -2. If the bytes
    // haven't changed since the last call, the previous set is returned, which spares parsing on
    // most of the hourly steps.
    const auto firedRules = [&] {
        std::string bytes;
        platform::ReadWholeFile(path, bytes);
        if (bytes == lastBytes)
            return lastFired;
        std::map<std::string, int> markers;
        for (const auto& [key, value] : platform::IniText(bytes).SectionValues("DefiniteDate"))
            if (key.starts_with("LastChange"))
                markers[key] = std::stoi(value);
        const auto marker = [&](const char* prefix, std::size_t i) {
            const auto it = markers.find(prefix + std::to_string(i));
            return it == markers.end() ? -2 : it->second;
        };
        std::set<std::size_t> fired;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const auto& info = rules[i].rule.Info;
            // Each kind has its own marker key, and a yearly rule needs both day and month to
            // match. Keys are looked up whole, so LastChangeDay0 and LastChangeDayOfMonth0 can't
            // be confused.
            switch (RecogniseKind(rules[i].rule.Text, info)) {
            case DateRuleKind::Monthly: if (marker("LastChangeDayOfMonth", i) == info.Day) fired.insert(i); break;
            case DateRuleKind::Yearly: if (marker("LastChangeDay", i) == info.Day && marker("LastChangeMonth", i) == info.Month) fired.insert(i); break;
            case DateRuleKind::FirstDay: if (marker("LastChangeMonthFirstDay", i) == info.Month) fired.insert(i); break;
            case DateRuleKind::Hourly: if (marker("LastChangeHourFirstMin", i) == info.Hour) fired.insert(i); break;
            case DateRuleKind::None: break;
            }
        }
        lastBytes = std::move(bytes);
        lastFired = fired;
        return fired;
    };

    std::set<std::size_t> before;
    std::vector<int> firings(rules.size(), 0);
    std::set<std::tuple<std::size_t, int, int>> firedOnDay; // rule, month, day
    DateRuleTimer yearTimer(ini, [&] {
        // Rules fire in index order, each with its markers already written.
        const auto after = firedRules();
        std::vector<std::size_t> newly;
        // The callback isn't told which rule fired, so it is found as the one new member of the
        // fired set. Three rules are due on the 6th, and exactly one may appear per call, which
        // proves that markers are written rule by rule just before each request. The assertion
        // leaves only this lambda, keeping front() off an empty vector.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(newly));
        ASSERT_EQ(newly.size(), 1u);
        const std::size_t i = newly.front();
        ++firings[i];
        const std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        // emplace reports false when the same rule has already fired on that date, which would
        // catch a second firing in the repeated hour of 29 October.
        EXPECT_TRUE(firedOnDay.emplace(i, local.tm_mon + 1, local.tm_mday).second)
            << rules[i].rule.Text << " fired twice on " << local.tm_mon + 1 << "/" << local.tm_mday;
        if (rules[i].rule.Info.Hour >= 0) {
            EXPECT_EQ(local.tm_hour, rules[i].rule.Info.Hour);
        }
        // Advances the baseline within a tick, so that the next rule due in the same tick again
        // shows up as a single difference.
        before = after;
    }, [&] { return now; });

    // The end is exclusive. A tick at midnight on 1 January 2024 would fire the first-day rules a
    // thirteenth time.
    const auto end = Local(2024, 1, 1, 0);
    for (now = Local(2023, 1, 1, 0); now < end; now += hours(1)) {
        yearTimer.Tick();
        // Markers fall back to -2 without any callback, so the baseline must be refreshed after
        // each tick. Otherwise a rule fired on 6 January could still be in it on 6 February, and
        // its new firing would go unseen.
        before = firedRules();
    }
    for (std::size_t i = 0; i < rules.size(); ++i)
        EXPECT_EQ(firings[i], rules[i].expectedFirings) << rules[i].rule.Text;
    // The total of 364 doesn't say which day was left out; these two checks on rule 8 pin it to 26
    // March and not 29 October.
    EXPECT_TRUE(firedOnDay.count({8, 10, 29}));
    EXPECT_FALSE(firedOnDay.count({8, 3, 26}));
}

TEST_F(DateRuleTimerTest, FiringWritesTheRuleNumbersAndSurvivesARestart)
{
    SaveDateRules(ini, {{"6th of March", {6, 3, -2}}, {"First day of the 6th Month", {-2, 6, -2}},
                           {"First minute of each 0th Hour", {-2, -2, 0}}});
    now = Local(2023, 3, 6, 9);
    timer.Tick();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(ini.ReadString("DefiniteDate", "LastChangeDay0", ""), "6");
    EXPECT_EQ(ini.ReadString("DefiniteDate", "LastChangeMonth0", ""), "3");

    // Another run of the program later that day: still spent.
    DateRuleTimer restarted(ini, [this] { ++requests; }, [this] { return now; });
    now += hours(5);
    restarted.Tick();
    EXPECT_EQ(requests, 1);

    // Midnight on 1 April makes both the first-day and the hour-0 rule due, taking the count from
    // 1 to 3. The second tick at the same instant must add nothing.
    now = Local(2023, 4, 1, 0, 0);
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(ini.ReadString("DefiniteDate", "LastChangeMonthFirstDay1", ""), "6");
    // Outside their occurrences the markers are back at the unfired value.
    EXPECT_EQ(ini.ReadString("DefiniteDate", "LastChangeDay0", ""), "-2");
    EXPECT_EQ(ini.ReadString("DefiniteDate", "LastChangeMonth0", ""), "-2");
}

TEST_F(DateRuleTimerTest, TwoCopiesFireTwiceInOneTickAndADamagedCountChangesNothing)
{
    for (const char* count : {"2", "2000000000"}) {
        // Rewriting the file drops the markers, so the second round fires again although the timer
        // and the time are the same. The far index becomes a rule only under the larger count; its
        // hour is 3, so at 12:00 it isn't due and the result stays 2.
        testsupport::WriteFile(path, std::string("[DefiniteDate]\r\nCount=") + count
                + "\r\nCmd0=6th of each month\r\nDay0=6\r\nCmd1=6th of each month\r\nDay1=6\r\nHour1999999999=3\r\n");
        requests = 0;
        now = Local(2023, 5, 6, 12);
        timer.Tick();
        timer.Tick();
        EXPECT_EQ(requests, 2) << count;
    }
}

TEST_F(DateRuleTimerTest, FailedMarkerWriteSkipsTheTickAndTheRuleStaysDue)
{
    SaveDateRules(ini, {{"6th of each month", {6, -2, -2}}, {"First minute of each 12th Hour", {-2, -2, 12}}});
    const std::string folder = path.substr(0, path.rfind('/'));
    now = Local(2023, 5, 6, 12);
    // Write permission is taken from the folder, not the ini file, because saving the file depends
    // on being able to write in its folder.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        // Root isn't held back by mode bits, so without enforcement the write could succeed. The
        // inner scope limits this object to the one failing tick.
        testsupport::ScopedFilePermissionsEnforced enforced;
        EXPECT_THROW(timer.Tick(), platform::IniWriteError);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    // Both rules were due, yet neither request was made: the marker is stored before the callback,
    // and a failed write ends the tick. Since nothing was recorded, the next tick at the same time
    // fires both.
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(ini.ValueExists("DefiniteDate", "LastChangeDayOfMonth0"));

    timer.Tick();
    EXPECT_EQ(requests, 2);
}

// Between two ticks the timer looks for occurrences that began in the gap and fires a rule at most
// once, however many it missed: 6 May, 6 June and 6 July slept through give one request. Only
// dates and hours that really occurred count, so 31 April and the skipped hour 2 give none. A
// backward jump from 9:31 to 7:00 catches nothing up, though hour 8 lies between.
TEST_F(DateRuleTimerTest, AnOccurrenceThatBeganWhileAsleepOrAcrossAClockJumpFiresOnce)
{
    using std::chrono::minutes;
    using std::chrono::seconds;
    struct Case {
        const char* name;
        DateRule rule;
        // Ticks five seconds apart from the first time to the second, then
        // one tick at each later time (the machine woke, or the clock was set).
        std::vector<system_clock::time_point> times;
        int firings;
    };
    const Case cases[] = {
        {"slept over the rule's hour", {"First minute of each 8th Hour", {-2, -2, 8}},
            {Local(2023, 5, 6, 7, 50), Local(2023, 5, 6, 7, 51), Local(2023, 5, 6, 9, 10)}, 1},
        {"slept from inside one occurrence into the next", {"First minute of each 8th Hour", {-2, -2, 8}},
            {Local(2023, 5, 6, 8, 0), Local(2023, 5, 6, 8, 30), Local(2023, 5, 7, 8, 20), Local(2023, 5, 7, 8, 40)}, 1},
        {"slept over days, fires once not per day", {"6th of each month", {6, -2, -2}},
            {Local(2023, 5, 1, 12), Local(2023, 5, 1, 12, 1), Local(2023, 7, 20, 12)}, 1},
        {"the 31st of a month of 30 days never comes", {"31th of each month", {31, -2, -2}},
            {Local(2023, 4, 29, 12), Local(2023, 4, 29, 12, 1), Local(2023, 5, 2, 12)}, 0},
        {"the 31st of a month of 31 days does", {"31th of each month", {31, -2, -2}},
            {Local(2023, 3, 30, 12), Local(2023, 3, 30, 12, 1), Local(2023, 4, 2, 12)}, 1},
        {"the hour summer time leaves out", {"First minute of each 2nd Hour", {-2, -2, 2}},
            {Local(2023, 3, 26, 1, 30), Local(2023, 3, 26, 1, 31), Local(2023, 3, 26, 4, 0)}, 0},
        {"the hour winter time brings twice, once", {"First minute of each 2nd Hour", {-2, -2, 2}},
            {Local(2023, 10, 29, 1, 30), Local(2023, 10, 29, 1, 31), Local(2023, 10, 29, 4, 0)}, 1},
        {"a clock set back catches nothing up", {"First minute of each 8th Hour", {-2, -2, 8}},
            {Local(2023, 5, 6, 9, 30), Local(2023, 5, 6, 9, 31), Local(2023, 5, 6, 7, 0)}, 0},
        {"the first day of a month", {"First day of the 6th Month", {-2, 6, -2}},
            {Local(2023, 5, 31, 22), Local(2023, 5, 31, 22, 1), Local(2023, 6, 2, 9)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the file removes the previous case's markers, and the new timer starts with no
        // earlier tick, so no case can affect the next.
        std::remove(path.c_str());
        SaveDateRules(ini, {c.rule});
        DateRuleTimer fresh(ini, [this] { ++requests; }, [this] { return now; });
        requests = 0;
        for (now = c.times[0]; now <= c.times[1]; now += seconds(5))
            fresh.Tick();
        // Firings during the steady ticks are left out of the result. In the second case the 8:00
        // firing of 6 May falls here, and the 1 expected is the one on 7 May at 8:20; 8:40 belongs
        // to the same occurrence.
        const int before = requests;
        for (std::size_t i = 2; i < c.times.size(); ++i) {
            now = c.times[i];
            fresh.Tick();
            // The ticks that follow a catch-up fire nothing more.
            for (int tick = 0; tick < 12; ++tick) {
                now += seconds(5);
                fresh.Tick();
            }
        }
        EXPECT_EQ(requests - before, c.firings);
    }
}

// The list holds a start time and the rule's index in the input. Starting on 29 April at 10:07,
// that day's hour 8 is already past, so three days give 30 April, 1 May and 2 May.
TEST_F(DateRuleTimerTest, TheNextDaysListEachFiringInTimeOrder)
{
    const std::vector<DateRule> rules {{"First minute of each 8th Hour", {-2, -2, 8}}, {"6th of each month", {6, -2, -2}},
        {"6th", {-2, -2, -2}}, {"31th of each month", {31, -2, -2}}};
    const auto firings = FiringsAhead(rules, Local(2023, 4, 29, 10, 7), 3);
    const std::vector<RuleFiring> expected {{Local(2023, 4, 30, 8), 0}, {Local(2023, 5, 1, 8), 0},
        {Local(2023, 5, 2, 8), 0}};
    EXPECT_EQ(firings, expected) << "no 31st in April, no separator, an hourly rule at its hour";
    // Order follows time, not rule index: the monthly rule, index 1, begins at midnight on 6 May
    // and so precedes rule 0 at 8:00.
    const auto may = FiringsAhead(rules, Local(2023, 5, 5, 23), 1);
    EXPECT_EQ(may, (std::vector<RuleFiring> {{Local(2023, 5, 6, 0), 1}, {Local(2023, 5, 6, 8), 0}}));
}

} // namespace
