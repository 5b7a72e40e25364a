#include "main/logic/CycleEngine.h"

#include "main/logic/MainSettings.h"
#include "main/logic/TextLookup.h"
#include "main/logic/WallpaperChanger.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// The window as the engine sees it: timers are flags the test advances, the
// desktop records what it was given.
struct FakeWindow : CycleHost, WallpaperChanger {
    std::vector<std::string> applied;
    std::vector<std::string> titles;
    std::vector<int> shownCountdowns;
    std::string shownNote;
    bool cycleTimerRunning = false;
    bool startDelayRunning = false;
    bool cycleCommandEnabled = true;
    bool previousCommandEnabled = false;
    // Runs while the changer has the picture.
    std::function<void()> duringApply;
    VslTools::WallpaperChange result = VslTools::WallpaperChange::Changed;
    // A change ends before ChangeWallpaper returns, unless held: a held one
    // is under way until EndChange.
    bool holdChanges = false;
    Done held;

    void ChangeWallpaper(const std::string& fullPath, Done done) override
    {
        applied.push_back(fullPath);
        if (duringApply)
            duringApply();
        if (holdChanges)
            held = std::move(done);
        else
            done(result);
    }
    void EndChange() { std::exchange(held, nullptr)(result); }
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void CommandStatesApplied(bool cycle, bool previous) override
    {
        cycleCommandEnabled = cycle;
        previousCommandEnabled = previous;
    }
    void SetCycleTimerRunning(bool running) override { cycleTimerRunning = running; }
    void StopStartDelay() override { startDelayRunning = false; }
    void ShowCountdown(int seconds, const std::string& pausedNote) override
    {
        shownCountdowns.push_back(seconds);
        shownNote = pausedNote;
    }
};

class CycleEngineTest : public testing::Test {
protected:
    // Entries "a.jpg", "b.jpg", ... whose files exist.
    void MakeEntries(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = std::string(1, static_cast<char>('a' + i)) + ".jpg";
            testsupport::WriteFile(pictures + name, "picture");
            list.Append(TListItemInfo{name, pictures + name, {}});
        }
    }
    // "a".."z" for an applied path, "-" for none.
    std::string Name(EntryId id) const
    {
        const ListEntry* e = list.Find(id);
        return e ? e->Info.FileName.substr(0, 1) : "-";
    }
    std::string Applied() const
    {
        std::string names;
        for (const auto& path : window.applied)
            names += path.substr(pictures.size(), 1);
        return names;
    }
    // Advances one second of the window's timers: the countdown tick while
    // it runs, and the start delay when `second` is its fifth.
    void RunSecond(int second)
    {
        if (window.cycleTimerRunning)
            engine.CountdownTick();
        if (second == 5 && window.startDelayRunning)
            engine.StartDelayElapsed();
    }

    // The window's side of the settings: the timers it starts and stops.
    struct WindowEffects : SettingsEffects {
        CycleEngineTest& test;
        explicit WindowEffects(CycleEngineTest& t) : test(t) {}
        void DisableCyclingApplied(bool disabled) override { test.window.cycleTimerRunning = !disabled; }
        void ShowTrayApplied(bool) override {}
        void IntervalApplied(int seconds) override { test.engine.SetCountdown(seconds); }
        void StartDelayRequested() override { test.window.startDelayRunning = true; }
    };

    std::string systemFolder = testsupport::MakeFolder("System");
    std::string pictures = testsupport::MakeFolder("Pictures");
    WallpaperList list;
    platform::IniFile ini{systemFolder + "Settings.ini"};
    WindowEffects effects{*this};
    MainSettingsStore settings{ini, effects};
    TextLookup text{systemFolder};
    FakeWindow window;
    std::deque<std::size_t> draws;
    // Draws beyond `draws`, when set: seeded, so a failure repeats.
    std::optional<std::mt19937> randomDraws;
    CycleEngine engine{list, settings, text, window, window, [this](std::size_t count) {
                           if (draws.empty() && randomDraws)
                               return std::uniform_int_distribution<std::size_t>(0, count - 1)(*randomDraws);
                           const std::size_t r = draws.front();
                           draws.pop_front();
                           EXPECT_LT(r, count);
                           return r;
                       }};
};

TEST_F(CycleEngineTest, CommandSequences)
{
    struct Case {
        const char* name;
        int entries;
        bool random;
        int currIndex;
        std::vector<std::size_t> draws;
        const char* commands; // C cycle, P previous
        const char* applied;  // entries handed to ChangeWallpaper, in order
        const char* current;
        const char* previous;
        int finalCurrIndex;
    };
    const Case cases[] = {
        {"empty list", 0, false, 0, {}, "CPC", "", "-", "-", 0},
        {"one entry sequential", 1, false, 0, {}, "CCP", "", "a", "a", 0},
        {"two entries alternate", 2, false, 0, {}, "CCC", "bab", "b", "a", 1},
        {"CurrIndex beyond the end", 3, false, 7, {}, "C", "a", "a", "-", 0},
        {"negative CurrIndex counts as the first", 3, false, -4, {}, "C", "b", "b", "a", 1},
        {"sequential wraps after the last", 3, false, 2, {}, "C", "a", "a", "c", 0},
        {"random draws", 3, true, 0, {2, 0, 1}, "CCC", "cab", "b", "a", 1},
        {"random repeats the current entry", 3, true, 0, {1, 1}, "CC", "b", "b", "b", 1},
        {"Previous after a repeated draw stays", 3, true, 0, {1, 1}, "CCP", "b", "b", "b", 1},
        {"Previous twice returns", 3, false, 0, {}, "CCPP", "bcbc", "c", "b", 2},
        {"Previous then Cycle continues after", 4, false, 0, {}, "CCPC", "bcbd", "d", "c", 3},
        {"Previous before any cycle", 3, false, 0, {}, "P", "", "a", "-", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        engine.ListReplaced();
        window.applied.clear();
        MakeEntries(c.entries);
        settings.SetRandom(c.random);
        // The Part's random pick: the current entry may come again.
        settings.SetNoRepeat(false);
        settings.SetCurrIndex(c.currIndex);
        draws.assign(c.draws.begin(), c.draws.end());
        engine.WindowCreated();
        for (const char* command = c.commands; *command; ++command)
            *command == 'C' ? engine.Cycle() : engine.Previous();
        EXPECT_EQ(Applied(), c.applied);
        EXPECT_EQ(Name(engine.CurrentEntry()), c.current);
        EXPECT_EQ(Name(engine.PreviousEntry()), c.previous);
        EXPECT_EQ(settings.Values().CurrIndex, c.finalCurrIndex);
        EXPECT_TRUE(draws.empty());
        EXPECT_TRUE(window.cycleCommandEnabled);
    }
}

TEST_F(CycleEngineTest, WallpaperFileFollowsEveryPath)
{
    MakeEntries(3);
    settings.SetRandom(false);
    engine.WindowCreated();
    EXPECT_EQ(engine.CurrentWallpaperFile(), "");
    EXPECT_FALSE(window.previousCommandEnabled);

    engine.FileAdded(pictures + "added.jpg");
    engine.FileAdded(pictures + "later.jpg");
    EXPECT_EQ(engine.CurrentWallpaperFile(), pictures + "added.jpg");

    // Double-click: applied and current, CurrIndex kept.
    engine.ApplyEntry(list.At(2).Id());
    EXPECT_EQ(engine.CurrentWallpaperFile(), pictures + "c.jpg");
    EXPECT_EQ(Name(engine.CurrentEntry()), "c");
    EXPECT_EQ(Name(engine.PreviousEntry()), "a");
    EXPECT_TRUE(window.previousCommandEnabled);
    EXPECT_EQ(settings.Values().CurrIndex, 0);

    // Set as wallpaper: any file; the entries stay.
    engine.SetAsWallpaper("/elsewhere/x.png");
    EXPECT_EQ(engine.CurrentWallpaperFile(), "/elsewhere/x.png");
    EXPECT_EQ(Name(engine.CurrentEntry()), "c");
    EXPECT_EQ(Name(engine.PreviousEntry()), "a");
    EXPECT_EQ(window.applied, (std::vector<std::string>{pictures + "c.jpg", "/elsewhere/x.png"}));

    // The next sequential cycle still goes by CurrIndex.
    engine.Cycle();
    EXPECT_EQ(window.applied.back(), pictures + "b.jpg");
}

TEST_F(CycleEngineTest, EveryRequestReportsOneOutcome)
{
    using Result = VslTools::WallpaperChange;
    MakeEntries(2);
    settings.SetRandom(true);
    settings.SetNoRepeat(false);
    engine.WindowCreated();
    std::vector<std::pair<std::string, bool>> heard;
    auto subscription = engine.OnChangeEnded([&](const ChangeOutcome& outcome) {
        // Reported once the request is over: the commands are usable again.
        EXPECT_FALSE(engine.Busy());
        heard.emplace_back(outcome.Path, outcome.Applied());
    });

    draws = {1};
    engine.Cycle();
    window.result = Result::NotDecoded;
    engine.SetAsWallpaper(pictures + "broken.jpg");
    // The current entry drawn again: nothing handed to the changer.
    draws = {1};
    engine.Cycle();
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{
                         {pictures + "b.jpg", true}, {pictures + "broken.jpg", false}, {"", false}}));

    // Gone with its subscription.
    subscription.Cancel();
    engine.SetAsWallpaper(pictures + "a.jpg");
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(CycleEngineTest, RandomWithoutRepeatsShowsEveryPictureOncePerRoundAndRemembersThem)
{
    MakeEntries(4);
    settings.SetRandom(true);
    engine.WindowCreated();
    randomDraws.emplace(7);
    // The picture on the desktop at start (a, at CurrIndex 0) counts as shown
    // in the first round; each later round shows all four.
    for (int change = 0; change < 11; ++change)
        engine.Cycle();
    const std::string applied = Applied();
    ASSERT_EQ(applied.size(), 11u);
    const auto sorted = [](std::string round) {
        std::sort(round.begin(), round.end());
        return round;
    };
    EXPECT_EQ(sorted(applied.substr(0, 3)), "bcd") << applied;
    EXPECT_EQ(sorted(applied.substr(3, 4)), "abcd") << applied;
    EXPECT_EQ(sorted(applied.substr(7, 4)), "abcd") << applied;
    EXPECT_NE(applied[3], applied[2]) << "no repeat across the seam";
    EXPECT_NE(applied[7], applied[6]) << "no repeat across the seam";
    // Shown pictures are the recent ones, newest first.
    EXPECT_EQ(engine.Recent().Paths().front(), window.applied.back());
}

TEST_F(CycleEngineTest, MissingPictureIsCycledToAndKept)
{
    MakeEntries(3);
    settings.SetRandom(false);
    ASSERT_EQ(std::remove((pictures + "b.jpg").c_str()), 0);
    engine.WindowCreated();
    engine.Cycle();
    EXPECT_EQ(Applied(), "b");
    EXPECT_EQ(engine.CurrentWallpaperFile(), pictures + "b.jpg");
    EXPECT_EQ(settings.Values().CurrIndex, 1);
    EXPECT_EQ(list.Count(), 3u);
    engine.Cycle();
    EXPECT_EQ(Applied(), "bc");
}

TEST_F(CycleEngineTest, CountdownTitlesFromTheIntervalDown)
{
    MakeEntries(2);
    settings.SetRandom(false);
    settings.SetInterval(600);
    window.cycleTimerRunning = true;
    engine.WindowCreated();
    std::string titleWhileApplying;
    window.duringApply = [&] { titleWhileApplying = window.titles.back(); };

    engine.CountdownTick();
    EXPECT_EQ(window.titles, (std::vector<std::string>{"Vistrello - 0:00"}));
    window.titles.clear();
    for (int tick = 0; tick < 601; ++tick)
        engine.CountdownTick();
    // Cycling, 599 down to 0, cycling again, 599.
    ASSERT_EQ(window.titles.size(), 603u);
    EXPECT_EQ(window.titles[0], "Vistrello - Cycling...");
    for (int n = 599; n >= 0; --n)
        EXPECT_EQ(window.titles[static_cast<std::size_t>(600 - n)],
            "Vistrello - " + std::to_string(n / 60) + ":" + (n % 60 < 10 ? "0" : "") + std::to_string(n % 60));
    EXPECT_EQ(window.titles[601], "Vistrello - Cycling...");
    EXPECT_EQ(window.titles[602], "Vistrello - 9:59");
    EXPECT_EQ(titleWhileApplying, "Vistrello - Cycling...");
    EXPECT_EQ(Applied(), "ba");
    EXPECT_EQ(window.shownCountdowns.back(), 599);
    EXPECT_TRUE(window.cycleTimerRunning);

    // The cycling title and the days' unit come from the language file.
    testsupport::WriteFile(systemFolder + "deutsch.lng",
        "[WordList#MainForm]\r\nd=T\r\nVistrello - Cycling...=Vistrello - Wechsel...\r\n");
    text.SetLanguage("deutsch");
    engine.SetCountdown(0);
    engine.CountdownTick();
    EXPECT_EQ(window.titles[window.titles.size() - 2], "Vistrello - Wechsel...");
    EXPECT_EQ(window.titles.back(), "Vistrello - 9:59");
    engine.SetCountdown(2 * 86400 + 3 * 3600 + 12 * 60 + 1);
    engine.CountdownTick();
    EXPECT_EQ(window.titles.back(), "Vistrello - 2 T 03:12");
}

TEST_F(CycleEngineTest, ATickThatCyclesFinishesOnceTheChangeHasEnded)
{
    MakeEntries(2);
    settings.SetRandom(false);
    settings.SetInterval(60);
    window.cycleTimerRunning = true;
    engine.WindowCreated();
    engine.SetCountdown(0);
    window.holdChanges = true;
    engine.CountdownTick();
    // Under way: the title says so, and the time it takes adds to the interval.
    EXPECT_EQ(window.titles.back(), "Vistrello - Cycling...");
    EXPECT_FALSE(window.cycleTimerRunning);
    EXPECT_TRUE(engine.Busy());
    window.EndChange();
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(window.titles.back(), "Vistrello - 0:59");
    EXPECT_TRUE(window.cycleTimerRunning);
    EXPECT_EQ(Applied(), "b");
}

TEST_F(CycleEngineTest, APauseHoldsAutomaticChangesBackAndTheyComeWhenItEnds)
{
    MakeEntries(3);
    settings.SetRandom(false);
    settings.SetInterval(60);
    window.cycleTimerRunning = true;
    engine.WindowCreated();
    std::optional<PauseReason> pause = PauseReason::FullScreen;
    engine.SetPauseCheck([&] { return pause; });

    engine.SetCountdown(0);
    engine.CountdownTick();
    engine.CountdownTick();
    EXPECT_EQ(Applied(), "");
    EXPECT_EQ(window.titles.back(), "Vistrello - 0:00 (paused: full screen)");
    EXPECT_EQ(window.shownNote, "(paused: full screen)");
    EXPECT_TRUE(window.cycleTimerRunning);
    // A calendar rule waits too; a command does not.
    engine.AutomaticCycle();
    EXPECT_EQ(Applied(), "");
    engine.Cycle();
    EXPECT_EQ(Applied(), "b");

    pause = PauseReason::OnBattery;
    engine.CountdownTick();
    EXPECT_EQ(window.titles.back(), "Vistrello - 0:00 (paused: on battery)");
    // The pause ends: the rule's cycle and the interval's, one each, and no more.
    pause.reset();
    engine.CountdownTick();
    EXPECT_EQ(Applied(), "bca");
    EXPECT_EQ(window.titles.back(), "Vistrello - 0:59");
    engine.CountdownTick();
    EXPECT_EQ(Applied(), "bca");
    EXPECT_EQ(window.shownNote, "");
}

TEST_F(CycleEngineTest, TimeTheMachineSleptCountsAndAnOverdueChangeComesOnce)
{
    MakeEntries(3);
    settings.SetRandom(false);
    settings.SetInterval(600);
    window.cycleTimerRunning = true;
    engine.WindowCreated();
    engine.SetCountdown(500);
    engine.TimeSkipped(3 * 600);
    engine.CountdownTick();
    engine.CountdownTick();
    EXPECT_EQ(Applied(), "b") << "once, not once per missed interval";
    EXPECT_EQ(engine.Countdown(), 598);
    engine.TimeSkipped(100);
    EXPECT_EQ(engine.Countdown(), 498);
}

TEST_F(CycleEngineTest, IntervalZeroCyclesOnEveryTick)
{
    MakeEntries(3);
    settings.SetRandom(false);
    settings.SetInterval(0);
    engine.WindowCreated();
    engine.SetCountdown(0);
    for (int tick = 0; tick < 4; ++tick)
        engine.CountdownTick();
    EXPECT_EQ(Applied(), "bcab");
    EXPECT_EQ(window.titles.back(), "Vistrello - 0:00");
}

TEST_F(CycleEngineTest, StartDelay)
{
    // Window creation: the settings are loaded (which may start the delay),
    // then the countdown is set to 1. The window then runs for some seconds.
    struct Case {
        const char* name;
        bool disableCycling;
        const char* interval;
        int enableCyclingAtSecond; // 0: never
        int seconds;
        const char* applied;
        int countdown;
    };
    const Case cases[] = {
        // First cycle on the second tick; the delay is stopped by it.
        {"cycling on", false, "600", 0, 10, "b", 591},
        // Back to the full interval after five seconds: enabling waits it out.
        {"cycling off, interval above 60", true, "61", 10, 70, "", 0},
        {"cycling off, interval above 60, one more tick", true, "61", 10, 71, "b", 60},
        // Countdown stays 1: enabling cycles on the second tick.
        {"cycling off, interval 60", true, "60", 10, 11, "b", 59},
        {"cycling off, interval 60, first tick", true, "60", 10, 10, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        engine.ListReplaced();
        window = FakeWindow{};
        MakeEntries(2);
        settings.SetCurrIndex(0);
        testsupport::WriteFile(ini.FileName(), std::string("[Options]\r\nRandom=0\r\nDisableCycling=")
                + (c.disableCycling ? "1" : "0") + "\r\nInterval=" + c.interval + "\r\n");
        settings.LoadSettings();
        engine.WindowCreated();

        for (int second = 1; second <= c.seconds; ++second) {
            if (second == c.enableCyclingAtSecond)
                settings.SetDisableCycling(false);
            RunSecond(second);
        }
        EXPECT_EQ(Applied(), c.applied);
        EXPECT_EQ(engine.Countdown(), c.countdown);
        EXPECT_FALSE(window.startDelayRunning);
    }
}

TEST_F(CycleEngineTest, RequestsWhileApplyingAreDropped)
{
    MakeEntries(3);
    settings.SetRandom(false);
    engine.WindowCreated();
    engine.Cycle(); // b, so Previous has a target
    window.applied.clear();

    const std::function<void()> requests[] = {
        [&] { engine.Cycle(); },
        [&] { engine.Previous(); },
        [&] { engine.ApplyEntry(list.At(0).Id()); },
        [&] { engine.SetAsWallpaper(pictures + "a.jpg"); },
        [&] { engine.SetCountdown(0), engine.CountdownTick(); },
    };
    // Each request comes once while the changer has the picture and once
    // while the change is under way, the window's thread free meanwhile.
    const std::function<void()>* queuedForApply = nullptr;
    bool commandsDisabledWhileApplying = false;
    window.duringApply = [&] {
        commandsDisabledWhileApplying = !window.cycleCommandEnabled && !window.previousCommandEnabled;
        if (const auto* request = std::exchange(queuedForApply, nullptr))
            (*request)();
    };
    window.holdChanges = true;
    for (const auto& request : requests) {
        queuedForApply = &request;
        commandsDisabledWhileApplying = false;
        engine.Cycle();
        EXPECT_TRUE(commandsDisabledWhileApplying);
        request();
        EXPECT_FALSE(window.cycleCommandEnabled) << "busy until the change has ended";
        window.EndChange();
    }
    // Each cycle applied exactly its own picture: c, a, b, c, a.
    EXPECT_EQ(Applied(), "cabca");
    EXPECT_TRUE(window.cycleCommandEnabled);
    EXPECT_TRUE(window.previousCommandEnabled);
}

TEST_F(CycleEngineTest, FailedApplyIsDroppedAndTheCommandsComeBack)
{
    MakeEntries(3);
    settings.SetRandom(false);
    engine.WindowCreated();
    window.duringApply = [] { throw std::runtime_error("desktop gone"); };
    EXPECT_NO_THROW(engine.Cycle());
    EXPECT_TRUE(window.cycleCommandEnabled);
    EXPECT_TRUE(window.previousCommandEnabled);
    window.duringApply = nullptr;
    engine.Cycle();
    EXPECT_EQ(Applied(), "bb");
    EXPECT_EQ(settings.Values().CurrIndex, 1);
}

TEST_F(CycleEngineTest, DisablingCyclingDuringATickCycleSticks)
{
    MakeEntries(2);
    settings.SetRandom(false);
    window.cycleTimerRunning = true;
    engine.WindowCreated();
    engine.SetCountdown(0);
    window.holdChanges = true;
    engine.CountdownTick();
    settings.SetDisableCycling(true);
    window.cycleTimerRunning = false;
    window.EndChange();
    EXPECT_EQ(Applied(), "b");
    EXPECT_FALSE(window.cycleTimerRunning);
    EXPECT_EQ(window.titles.back(), "Vistrello") << "no countdown frozen in the title";
}

TEST_F(CycleEngineTest, RemovedEntriesLeaveNoCurrentOrPrevious)
{
    MakeEntries(4);
    settings.SetRandom(false);
    engine.WindowCreated();
    engine.Cycle();
    engine.Cycle(); // current c, previous b
    list.Remove(list.At(1).Id());
    list.Remove(list.At(1).Id());
    engine.EntriesRemoved();
    EXPECT_EQ(engine.CurrentEntry(), kNoEntry);
    EXPECT_EQ(engine.PreviousEntry(), kNoEntry);
    EXPECT_FALSE(window.previousCommandEnabled);
    engine.Previous();
    EXPECT_EQ(Applied(), "bc");
    // Sequential cycling goes on from CurrIndex (2, now past the end: the first).
    engine.Cycle();
    EXPECT_EQ(Applied(), "bca");

    // A new list's ids may repeat the old ones; nothing carries over.
    engine.ListReplaced();
    EXPECT_EQ(engine.CurrentEntry(), kNoEntry);
    EXPECT_EQ(engine.PreviousEntry(), kNoEntry);
}

TEST_F(CycleEngineTest, RandomSourceCoversEveryPosition)
{
    std::set<std::size_t> seen;
    for (int draw = 0; draw < 500; ++draw) {
        const std::size_t r = DrawUniformPosition(5);
        ASSERT_LT(r, 5u);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(DrawUniformPosition(1), 0u);
}

} // namespace
