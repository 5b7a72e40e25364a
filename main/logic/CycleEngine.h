#pragma once
// The cycle engine: which picture of the list becomes the wallpaper next, the
// one-step Previous history, and the interval countdown shown in the title.
// The window owns the timers and the commands and hands them in through
// CycleHost; pictures reach the desktop through a WallpaperChanger. Each
// request to apply a picture ends with one ChangeOutcome for whoever
// subscribed (the list view, the tray icon). Tests drive the engine tick by
// tick through all three.
//
// Cycles never nest. One busy flag is set before any work by every path that
// applies a picture (Cycle, Previous, an entry's double-click, Set as
// wallpaper) and cleared when its change has ended, and a request arriving
// while it is set is dropped: what a timer tick, a date rule or a command
// asks for while a picture is being prepared and applied is not applied.
// The change runs away from the window's thread, which goes on meanwhile.

#include "common/VslToolsWallpaper.h"
#include "common/WallpaperList.h"
#include "main/logic/RecentPictures.h"
#include "main/logic/ShuffleRound.h"
#include "main/logic/Subscribers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainSettingsStore;
class TextLookup;
class WallpaperChanger;

// What the engine needs of the window: its view and its timers.
class CycleHost {
public:
    virtual ~CycleHost() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // actCycle1 and miPrevious1 take these enabled states.
    virtual void CommandStatesApplied(bool cycleEnabled, bool previousEnabled) = 0;
    // tmrCycle1, the one-second countdown tick.
    virtual void SetCycleTimerRunning(bool running) = 0;
    // tmrStart1, the one-shot start delay.
    virtual void StopStartDelay() = 0;
    // The open preferences dialog shows it in its timer label; otherwise
    // nothing. `pausedNote` says why no change comes while the countdown
    // waits at 0 ("(paused: full screen)"); empty otherwise.
    virtual void ShowCountdown(int seconds, const std::string& pausedNote) = 0;
};

// What one request to apply a picture came to, reported once as it ends
// (the current entry may have moved even when nothing was applied).
struct ChangeOutcome {
    // The picture handed to the wallpaper changer; empty when none was (an
    // empty list, the current entry drawn again, a request that failed first).
    std::string Path;
    // How the change went; meaningful only with a Path.
    VslTools::WallpaperChange Result = VslTools::WallpaperChange::NotApplied;
    bool Applied() const { return !Path.empty() && Result == VslTools::WallpaperChange::Changed; }
};

// What holds an automatic change back while it lasts.
enum class PauseReason { FullScreen, OnBattery };
// Asked when an automatic change is due; none: nothing holds it back.
using PauseCheck = std::function<std::optional<PauseReason>()>;

// A position drawn uniformly from [0, count); count is never 0.
using PositionDraw = std::function<std::size_t(std::size_t count)>;

// The process's generator, seeded once from the system's entropy source.
// Draws are unbiased (rejection sampling, not a modulo).
std::size_t DrawUniformPosition(std::size_t count);

class CycleEngine {
public:
    // The engine reads Interval, Random and DisableCycling from `settings` and
    // keeps CurrIndex there; every argument outlives the engine.
    CycleEngine(WallpaperList& list, MainSettingsStore& settings, const TextLookup& text, CycleHost& host,
        WallpaperChanger& changer, PositionDraw drawPosition = DrawUniformPosition);

    // Window creation: no wallpaper file, no previous entry, the current entry
    // located from CurrIndex, and the first countdown tick due at once.
    void WindowCreated();

    // One cycle: the next entry in list order after CurrIndex, or a random
    // one (with NoRepeat, the next of the shuffle round).
    void Cycle();
    // Back to the previous entry; pressed again, forward to where it was.
    void Previous();
    // tmrCycle1's tick. One that cycles finishes when the change has ended:
    // the title says "Cycling..." meanwhile and the time the change takes
    // adds to the interval. While a pause holds, the countdown waits at 0
    // and says why; the change comes at the first tick after the pause.
    void CountdownTick();
    // The machine slept `seconds`: the countdown counts them as passed, so
    // an overdue change comes at the next tick, once.
    void TimeSkipped(std::int64_t seconds);
    // A calendar rule came due: a cycle, or, while a pause holds, one as
    // soon as it ends (RunWaitingCycle).
    void AutomaticCycle();
    // The cycle a rule asked for during a pause, once the pause has ended.
    void RunWaitingCycle();
    void SetPauseCheck(PauseCheck check) { m_pauseCheck = std::move(check); }
    // tmrStart1's tick: the countdown starts over from the full interval.
    void StartDelayElapsed();
    // Auto cycling switched off or on: no countdown stays frozen in the title.
    void AutoCyclingSwitched(bool disabled);

    // A double-click on an entry: it becomes the wallpaper and the current
    // entry; CurrIndex stays.
    void ApplyEntry(EntryId id);
    // Set as wallpaper (main window, preview window): any picture file; the
    // current and previous entries stay.
    void SetAsWallpaper(const std::string& fullPath);
    // Adding files: the first added file becomes the wallpaper file while
    // there is none yet (nothing is applied).
    void FileAdded(const std::string& fullPath);

    // Entries were removed: a current or previous entry that left the list
    // becomes none (Previous then does nothing; a sequential cycle locates
    // the current entry afresh from CurrIndex anyway).
    void EntriesRemoved();
    // Another list was loaded: ids of the old list mean nothing any more.
    void ListReplaced();

    // Stores the Previous target; the command is enabled exactly when there is one.
    void SetPrevious(EntryId id);
    // Interval set from outside (loading the settings, confirmed preferences).
    void SetCountdown(int seconds) { m_countdown = seconds; }

    int Countdown() const { return m_countdown; }
    // The pictures the desktop took lately, newest first.
    const RecentPictures& Recent() const { return m_recent; }
    const ShuffleRound& Round() const { return m_round; }
    // The entries the next `count` cycles would show in list order, as
    // things stand; none while Random picks them.
    std::vector<EntryId> NextInOrder(std::size_t count) const;
    // What a former run left: the round's shown pictures and the recent ones.
    void RestoreRound(std::vector<std::uint64_t> shownHashes) { m_round.Restore(m_list, std::move(shownHashes)); }
    void RestoreRecent(std::vector<std::string> paths) { m_recent.Restore(std::move(paths)); }
    const std::string& CurrentWallpaperFile() const { return m_currentWallpaperFile; }
    EntryId CurrentEntry() const { return m_current; }
    EntryId PreviousEntry() const { return m_previous; }
    bool Busy() const { return m_busy; }
    // Hears every request's outcome until the subscription goes.
    [[nodiscard]] Subscribers<ChangeOutcome>::Subscription OnChangeEnded(
        std::function<void(const ChangeOutcome&)> listener)
    {
        return m_changeEnded.Subscribe(std::move(listener));
    }
    // Hears the next request's outcome only.
    void OnNextChangeEnded(std::function<void(const ChangeOutcome&)> listener)
    {
        m_changeEnded.SubscribeOnce(std::move(listener));
    }
    bool CycleEnabled() const { return !m_busy; }
    bool PreviousEnabled() const { return m_previousEnabled && !m_busy; }

private:
    EntryId LocateFromCurrIndex() const;
    // The sequential cycle's next entry after `id` (the first after none or the last).
    EntryId EntryAfter(EntryId id) const;
    // A request's start: busy, then `start`; the request ends here unless
    // `start` began a change that is still under way.
    void RunRequest(const char* failure, const std::function<void()>& start);
    void EndRequest();
    void CycleUnguarded();
    void PreviousUnguarded();
    void PublishCommandStates();
    // Hands `path` to the changer; once the change has ended, `ended` sets
    // what follows from it and the request ends.
    void Change(const std::string& path, std::function<void()> ended = {});
    // The tick's second half: one second down, the title and the timer.
    void FinishTick();
    // The countdown at 0 and why it waits.
    void ShowPause(PauseReason reason);

    WallpaperList& m_list;
    MainSettingsStore& m_settings;
    const TextLookup& m_text;
    CycleHost& m_host;
    WallpaperChanger& m_changer;
    PositionDraw m_drawPosition;

    std::string m_currentWallpaperFile;
    EntryId m_current = kNoEntry;
    EntryId m_previous = kNoEntry;
    int m_countdown = 0;
    bool m_busy = false;
    bool m_previousEnabled = false;
    bool m_publishedCycleEnabled = true;
    bool m_publishedPreviousEnabled = false;
    // A change handed to the changer has not ended yet.
    bool m_changing = false;
    // Inside RunRequest's `start`: a change that ends there is ended by it.
    bool m_starting = false;
    // A tick that cycled waits for the change to end.
    bool m_tickWaiting = false;
    PauseCheck m_pauseCheck;
    // A calendar rule's cycle waits for a pause to end.
    bool m_ruleCycleWaiting = false;
    ChangeOutcome m_outcome;
    Subscribers<ChangeOutcome> m_changeEnded;
    ShuffleRound m_round;
    RecentPictures m_recent;
    // A change that ends after the engine is gone does nothing.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
