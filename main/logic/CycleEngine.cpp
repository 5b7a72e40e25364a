#include "main/logic/CycleEngine.h"

#include "main/logic/MainSettings.h"
#include "main/logic/TextLookup.h"
#include "main/logic/WallpaperChanger.h"
#include "platform/system/DebugLog.h"

#include <random>

std::size_t DrawUniformPosition(std::size_t count)
{
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

// Holds the busy flag for one request and shows it on the commands.
class CycleEngine::BusyScope {
public:
    explicit BusyScope(CycleEngine& engine)
        : m_engine(engine)
    {
        m_engine.m_busy = true;
        m_engine.m_outcome = {};
        m_engine.PublishCommandStates();
    }
    ~BusyScope()
    {
        m_engine.m_busy = false;
        m_engine.PublishCommandStates();
        m_engine.m_changeEnded.Publish(m_engine.m_outcome);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CycleEngine& m_engine;
};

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
    m_countdown = 1;
}

EntryId CycleEngine::LocateFromCurrIndex() const
{
    // Stepping CurrIndex times from the first entry: a negative count takes no step.
    const int currIndex = m_settings.Values().CurrIndex;
    const std::size_t steps = currIndex < 0 ? 0 : static_cast<std::size_t>(currIndex);
    return steps < m_list.Count() ? m_list.At(steps).Id() : kNoEntry;
}

void CycleEngine::Cycle()
{
    if (m_busy)
        return;
    BusyScope busy(*this);
    try {
        CycleUnguarded();
    } catch (const std::exception& error) {
        // A failed cycle is dropped without a message; the commands stay usable.
        platform::DebugLog(std::string("cycle failed: ") + error.what());
        m_previousEnabled = true;
    }
}

void CycleEngine::CycleUnguarded()
{
    m_host.LetPendingMessagesRun();
    m_host.StopStartDelay();
    if (m_list.Empty())
        return;

    EntryId next;
    if (m_settings.Values().Random) {
        // The current entry may be drawn again; nothing is applied then.
        next = m_list.Entries().at(m_drawPosition(m_list.Count())).Id();
    } else {
        m_current = LocateFromCurrIndex();
        const auto position = m_list.IndexOf(m_current);
        next = position && *position + 1 < m_list.Count() ? m_list.At(*position + 1).Id() : m_list.At(0).Id();
    }

    const std::string path = m_list.Find(next)->Info.FullPath;
    m_currentWallpaperFile = path;
    SetPrevious(m_current);
    if (next == m_current)
        return;

    Change(path);
    m_previousEnabled = true;

    const auto position = m_list.IndexOf(next);
    m_current = position ? next : kNoEntry;
    if (position)
        m_settings.SetCurrIndex(static_cast<int>(*position));
}

void CycleEngine::Previous()
{
    if (m_busy)
        return;
    BusyScope busy(*this);
    try {
        PreviousUnguarded();
    } catch (const std::exception& error) {
        platform::DebugLog(std::string("going back failed: ") + error.what());
        m_previousEnabled = true;
    }
}

void CycleEngine::PreviousUnguarded()
{
    m_host.LetPendingMessagesRun();
    if (!m_previousEnabled)
        return;
    m_host.StopStartDelay();
    const ListEntry* target = m_list.Find(m_previous);
    if (!target)
        return;

    const EntryId formerPrevious = m_previous;
    const std::string path = target->Info.FullPath;
    m_currentWallpaperFile = path;
    // Swapping: Previous pressed again goes back to what is shown now.
    SetPrevious(m_current);
    if (formerPrevious == m_current)
        return;
    Change(path);
    // CurrIndex stays, so the next sequential cycle continues from where it was.
    m_current = m_list.Find(formerPrevious) ? formerPrevious : kNoEntry;
}

void CycleEngine::CountdownTick()
{
    // Stopped while the handler runs, so the time a cycle takes adds to the interval.
    m_host.SetCycleTimerRunning(false);
    if (m_countdown <= 0) {
        m_host.SetTitle(m_text.TranslateText("Vistrello - Cycling...", kMainForm));
        Cycle();
        m_countdown = m_settings.Values().Interval;
    }
    --m_countdown;
    // Auto cycling may have been switched off while the cycle let messages run.
    const bool disabled = m_settings.Values().DisableCycling;
    if (disabled)
        AutoCyclingSwitched(true);
    else
        m_host.SetTitle("Vistrello - " + std::to_string(m_countdown) + " " + m_text.TranslateText("sec", kMainForm));
    m_host.ShowCountdown(m_countdown);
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
    BusyScope busy(*this);
    const std::string path = entry->Info.FullPath;
    m_currentWallpaperFile = path;
    SetPrevious(m_current);
    Change(path);
    m_current = m_list.Find(id) ? id : kNoEntry;
}

void CycleEngine::SetAsWallpaper(const std::string& fullPath)
{
    if (m_busy)
        return;
    BusyScope busy(*this);
    m_currentWallpaperFile = fullPath;
    Change(fullPath);
}

void CycleEngine::Change(const std::string& path)
{
    m_outcome.Path = path;
    m_outcome.Result = m_changer.ChangeWallpaper(path);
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
    if (cycleEnabled == m_publishedCycleEnabled && previousEnabled == m_publishedPreviousEnabled)
        return;
    m_publishedCycleEnabled = cycleEnabled;
    m_publishedPreviousEnabled = previousEnabled;
    m_host.CommandStatesApplied(cycleEnabled, previousEnabled);
}
