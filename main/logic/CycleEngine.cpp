/*
 * Runs wallpaper requests one at a time and counts down to the next automatic one. Cycle,
 * Previous, ApplyEntry and SetAsWallpaper go through RunRequest, which marks the engine busy;
 * Change then hands the picture to the changer, and its callback moves the current entry.
 * EndRequest closes the request, either straight from RunRequest or later from that callback. A
 * countdown tick stops the host's timer, and if its cycle is still under way, the rest of the tick
 * waits for EndRequest. Entries are remembered by id and looked up again at each use, since the
 * list may change in between.
 */
#include "main/logic/CycleEngine.h"

#include "main/logic/Durations.h"
#include "main/logic/MainSettings.h"
#include "main/logic/TextLookup.h"
#include "main/logic/WallpaperChanger.h"
#include "platform/system/DebugLog.h"

#include <algorithm>
#include <random>
#include <utility>

std::size_t DrawUniformPosition(std::size_t count)
{
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    // Needs a count of at least 1: for 0 the upper bound would wrap round to the largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

CycleEngine::CycleEngine(WallpaperList& list, MainSettingsStore& settings, const TextLookup& text, CycleHost& host,
    WallpaperChanger& changer, PositionDraw drawPosition)
    : m_list(list)
    , m_settings(settings)
    , m_text(text)
    , m_host(host)
    , m_changer(changer)
    , m_drawPosition(std::move(drawPosition))
{
}

void CycleEngine::WindowCreated()
{
    m_currentWallpaperFile.clear();
    SetPrevious(kNoEntry);
    m_current = LocateFromCurrIndex();
    // With 1 the first tick only counts down to 0 and shows it; the second tick finds 0 and
    // cycles.
    m_countdown = 1;
}

EntryId CycleEngine::EntryAfter(EntryId id) const
{
    const auto position = m_list.IndexOf(id);
    // An id that is not in the list has no position and leads to the first entry, as the last one
    // does: of three entries, position 2 is followed by position 0. The list must not be empty,
    // which both callers check beforehand.
    return position && *position + 1 < m_list.Count() ? m_list.At(*position + 1).Id() : m_list.At(0).Id();
}

std::vector<EntryId> CycleEngine::NextInOrder(std::size_t count) const
{
    std::vector<EntryId> next;
    if (m_settings.Values().Random || m_list.Empty())
        return next;
    // Starts from CurrIndex and not from m_current, just as a sequential cycle does, so the
    // forecast matches what Cycle will pick. It wraps and may repeat: three entries, CurrIndex 1
    // and a count of 4 give positions 2, 0, 1, 2.
    EntryId at = LocateFromCurrIndex();
    for (std::size_t i = 0; i < count; ++i)
        next.push_back(at = EntryAfter(at));
    return next;
}

EntryId CycleEngine::LocateFromCurrIndex() const
{
    // Stepping CurrIndex times from the first entry: a negative count takes no step.
    const int currIndex = m_settings.Values().CurrIndex;
    const std::size_t steps = currIndex < 0 ? 0 : static_cast<std::size_t>(currIndex);
    // A CurrIndex past the end, as after a list has shrunk, yields no entry, and EntryAfter then
    // begins again at the first.
    return steps < m_list.Count() ? m_list.At(steps).Id() : kNoEntry;
}

void CycleEngine::Cycle()
{
    if (!m_busy)
        RunRequest("cycle failed: ", [this] { CycleUnguarded(); });
}

void CycleEngine::RunRequest(const char* failure, const std::function<void()>& start)
{
    m_busy = true;
    m_outcome = {};
    PublishCommandStates();
    // The changer may call back before `start` returns. This flag makes that callback leave the
    // ending to this function, so EndRequest runs once per request and only after `start` is
    // through.
    m_starting = true;
    try {
        start();
    } catch (const std::exception& error) {
        // A failed request is dropped without a message; the commands stay usable.
        platform::DebugLog(failure + std::string(error.what()));
        m_previousEnabled = true;
        // Change sets this before it calls the changer, so an exception from there would otherwise
        // leave the request open and the engine busy for good.
        m_changing = false;
    }
    m_starting = false;
    if (!m_changing)
        EndRequest();
}

void CycleEngine::EndRequest()
{
    // Recorded before the outcome is published, so listeners already find the picture in Recent().
    if (m_outcome.Applied())
        m_recent.Shown(m_outcome.Path);
    m_busy = false;
    PublishCommandStates();
    m_changeEnded.Publish(m_outcome);
    // Completes the tick that CountdownTick left open. The interval starts only now, and
    // FinishTick takes the first second off it: an Interval of 60 shows 59.
    if (std::exchange(m_tickWaiting, false)) {
        m_countdown = m_settings.Values().Interval;
        FinishTick();
    }
}

void CycleEngine::Change(const std::string& path, std::function<void()> ended)
{
    m_outcome.Path = path;
    m_changing = true;
    // The callback holds only a weak reference to m_alive, which expires with the engine, and
    // tests it before touching any member.
    m_changer.ChangeWallpaper(path,
        [this, alive = std::weak_ptr(m_alive), ended = std::move(ended)](VslTools::WallpaperChange result) {
            if (alive.expired())
                return;
            m_outcome.Result = result;
            m_changing = false;
            try {
                // Runs whatever the result was, so the current entry moves on even when the
                // picture was not applied. An exception here is only logged, because the request
                // still has to end below.
                if (ended)
                    ended();
            } catch (const std::exception& error) {
                platform::DebugLog(std::string("after a change: ") + error.what());
            }
            if (!m_starting)
                EndRequest();
        });
}

void CycleEngine::CycleUnguarded()
{
    m_host.StopStartDelay();
    if (m_list.Empty())
        return;

    EntryId next;
    if (m_settings.Values().Random && m_settings.Values().NoRepeat) {
        next = m_round.Take(m_list, m_drawPosition, m_current);
    } else if (m_settings.Values().Random) {
        // The current entry may be drawn again; nothing is applied then.
        next = m_list.Entries().at(m_drawPosition(m_list.Count())).Id();
    } else {
        // Previous and ApplyEntry move m_current but not CurrIndex. Locating it afresh resumes the
        // sequence: with CurrIndex 4 and entry 9 applied by a double-click, the next cycle takes
        // position 5.
        m_current = LocateFromCurrIndex();
        next = EntryAfter(m_current);
    }

    const std::string path = m_list.Find(next)->Info.FullPath;
    m_currentWallpaperFile = path;
    SetPrevious(m_current);
    // Also met without Random: in a list of one, the entry after the current one is itself. The
    // request then ends with an empty Path.
    if (next == m_current)
        return;

    Change(path, [this, next] {
        m_previousEnabled = true;
        // The list may have been edited while the change ran, so the position is looked up now and
        // not before. If the entry has gone, CurrIndex keeps its old value.
        const auto position = m_list.IndexOf(next);
        m_current = position ? next : kNoEntry;
        if (position)
            m_settings.SetCurrIndex(static_cast<int>(*position));
    });
}

void CycleEngine::Previous()
{
    if (!m_busy)
        RunRequest("going back failed: ", [this] { PreviousUnguarded(); });
}

void CycleEngine::PreviousUnguarded()
{
    if (!m_previousEnabled)
        return;
    m_host.StopStartDelay();
    const ListEntry* target = m_list.Find(m_previous);
    if (!target)
        return;

    // Kept because SetPrevious overwrites m_previous. With A as previous and B as current, B
    // becomes previous at once and A becomes current when the change ends.
    const EntryId formerPrevious = m_previous;
    const std::string path = target->Info.FullPath;
    m_currentWallpaperFile = path;
    // Swapping: Previous pressed again goes back to what is shown now.
    SetPrevious(m_current);
    if (formerPrevious == m_current)
        return;
    // CurrIndex stays, so the next sequential cycle continues from where it was.
    Change(path, [this, formerPrevious] { m_current = m_list.Find(formerPrevious) ? formerPrevious : kNoEntry; });
}

void CycleEngine::CountdownTick()
{
    // Stopped while the tick's cycle runs, so the time it takes adds to the interval.
    m_host.SetCycleTimerRunning(false);
    // If this starts a change that is still running and the countdown is due as well, the Cycle
    // below is dropped and the tick waits for that one change.
    RunWaitingCycle();
    if (m_countdown <= 0) {
        if (const auto reason = m_pauseCheck ? m_pauseCheck() : std::nullopt) {
            ShowPause(*reason);
            return;
        }
        m_host.SetTitle(m_text.TranslateText("Vistrello - Cycling...", kMainForm));
        Cycle();
        // The timer stays stopped until EndRequest sees m_tickWaiting and finishes the tick.
        if (m_busy) {
            m_tickWaiting = true;
            return;
        }
        m_countdown = m_settings.Values().Interval;
    }
    FinishTick();
}

// Stands in for FinishTick while a pause holds: it must restart the timer itself, or no later tick
// would notice that the pause has ended.
void CycleEngine::ShowPause(PauseReason reason)
{
    m_countdown = 0;
    const std::string note = m_text.TranslateText(
        reason == PauseReason::FullScreen ? "(paused: full screen)" : "(paused: on battery)", kMainForm);
    const bool disabled = m_settings.Values().DisableCycling;
    if (!disabled)
        m_host.SetTitle("Vistrello - " + CountdownText(0, m_text) + " " + note);
    m_host.ShowCountdown(0, note);
    if (!disabled)
        m_host.SetCycleTimerRunning(true);
}

void CycleEngine::TimeSkipped(std::int64_t seconds)
{
    // Computed in 64 bits, so a long sleep cannot overflow before it is clamped: 30 left and 45
    // slept give 0, 30 left and 10 slept give 20.
    if (seconds > 0 && !m_settings.Values().DisableCycling)
        m_countdown = static_cast<int>(std::max<std::int64_t>(m_countdown - seconds, 0));
}

void CycleEngine::AutomaticCycle()
{
    if (m_pauseCheck && m_pauseCheck()) {
        // A flag and not a counter: several rules that come due during one pause lead to a single
        // cycle.
        m_ruleCycleWaiting = true;
        return;
    }
    Cycle();
}

void CycleEngine::RunWaitingCycle()
{
    // While another request is busy the flag stays set, since Cycle would drop the call and the
    // rule's change would be lost.
    if (m_ruleCycleWaiting && !m_busy && !(m_pauseCheck && m_pauseCheck())) {
        m_ruleCycleWaiting = false;
        Cycle();
    }
}

void CycleEngine::FinishTick()
{
    --m_countdown;
    // Auto cycling may have been switched off while the tick's cycle ran.
    const bool disabled = m_settings.Values().DisableCycling;
    if (disabled)
        AutoCyclingSwitched(true);
    else
        m_host.SetTitle("Vistrello - " + CountdownText(m_countdown, m_text));
    m_host.ShowCountdown(m_countdown, {});
    // With cycling disabled the timer is left stopped, so no further tick follows from here.
    if (!disabled)
        m_host.SetCycleTimerRunning(true);
}

void CycleEngine::AutoCyclingSwitched(bool disabled)
{
    // Switched on, the next tick shows the countdown again.
    if (disabled)
        m_host.SetTitle("Vistrello");
}

void CycleEngine::StartDelayElapsed()
{
    m_host.StopStartDelay();
    m_countdown = m_settings.Values().Interval;
}

void CycleEngine::ApplyEntry(EntryId id)
{
    const ListEntry* entry = m_list.Find(id);
    if (m_busy || !entry)
        return;
    const std::string path = entry->Info.FullPath;
    RunRequest("applying an entry failed: ", [this, id, path] {
        // Reported to the shuffle round even while Random is off. Unlike a cycle, this does not
        // compare with m_current, so choosing the current entry applies its picture again.
        m_round.Shown(m_list, id);
        m_currentWallpaperFile = path;
        SetPrevious(m_current);
        Change(path, [this, id] { m_current = m_list.Find(id) ? id : kNoEntry; });
    });
}

void CycleEngine::SetAsWallpaper(const std::string& fullPath)
{
    if (m_busy)
        return;
    RunRequest("setting a wallpaper failed: ", [this, fullPath] {
        m_currentWallpaperFile = fullPath;
        Change(fullPath);
    });
}

void CycleEngine::FileAdded(const std::string& fullPath)
{
    if (m_currentWallpaperFile.empty())
        m_currentWallpaperFile = fullPath;
}

void CycleEngine::EntriesRemoved()
{
    if (!m_list.Find(m_current))
        m_current = kNoEntry;
    if (m_previous != kNoEntry && !m_list.Find(m_previous))
        SetPrevious(kNoEntry);
}

void CycleEngine::ListReplaced()
{
    m_round.Reset();
    m_current = kNoEntry;
    if (m_previous != kNoEntry)
        SetPrevious(kNoEntry);
}

void CycleEngine::SetPrevious(EntryId id)
{
    m_previous = m_list.Find(id) ? id : kNoEntry;
    m_previousEnabled = m_previous != kNoEntry;
    PublishCommandStates();
}

void CycleEngine::PublishCommandStates()
{
    const bool cycleEnabled = CycleEnabled();
    const bool previousEnabled = PreviousEnabled();
    // The host hears only real changes. While busy both states are false, so SetPrevious can
    // publish in the middle of a request without a call reaching the host.
    if (cycleEnabled == m_publishedCycleEnabled && previousEnabled == m_publishedPreviousEnabled)
        return;
    m_publishedCycleEnabled = cycleEnabled;
    m_publishedPreviousEnabled = previousEnabled;
    m_host.CommandStatesApplied(cycleEnabled, previousEnabled);
}
