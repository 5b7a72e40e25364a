/*
 * Wires the settings store, list operations, wallpaper changer, cycle engine and date rules
 * together and passes commands, timer ticks and list changes between them. Reports from these
 * parts go through the relay, which hands them to the attached view and, for cycling and the
 * interval, to the engine as well. BeginCreation has to run before LoadAtCreation, which fills the
 * store and the list and only then gives the engine its saved round back. After that, a change
 * that ended with a path writes the cycle state again for the next start.
 */
#include "main/logic/MainProgram.h"

#include "common/Settings.h"
#include "common/VslToolsWallpaper.h"
#include "main/logic/CycleState.h"
#include "main/logic/PauseSources.h"
#include "main/logic/Startup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/system/DebugLog.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cstdio>

// Members are built in the order the header declares them, whatever the order here: the settings
// file needs the folder, and the store, the list operations and the engine need the relay. Moving
// a declaration can hand one of them an object that is not built yet.
MainProgram::MainProgram(
    std::string systemFolder, platform::Desktop& desktop, BackgroundWork& work, ScreenSizeFunction screenSize)
    : m_systemFolder(std::move(systemFolder))
    , m_screenSize(std::move(screenSize))
    , m_settingsFile(m_systemFolder + std::string(Settings::kFileName))
    , m_text(m_systemFolder)
    , m_settings(m_settingsFile, m_relay)
    , m_listOperations(m_list, m_relay, m_settingsFile, m_text, m_systemFolder)
    , m_changer(m_settings.Values(), m_screenSize, desktop, m_systemFolder, work)
    , m_engine(m_list, m_settings, m_text, m_relay, m_changer)
    , m_dateRules(m_settingsFile, [this] { m_engine.AutomaticCycle(); })
    , m_cycleStateKeeper(m_engine.OnChangeEnded([this](const ChangeOutcome& outcome) {
        // An outcome without a path leaves the saved state as it was.
        if (!outcome.Path.empty())
            SaveCycleState();
    }))
{
    // The lambda reads the sources and the settings when it is called, so SetPauseSources may come
    // after construction and a changed setting counts at once. Full screen is tested first: with
    // both settings on and both conditions true, the reason is FullScreen. A source that reports
    // itself unknown is not asked and does not pause.
    m_engine.SetPauseCheck([this]() -> std::optional<PauseReason> {
        if (!m_pauseSources)
            return std::nullopt;
        const MainSettings& settings = m_settings.Values();
        if (settings.PauseFullScreen && !m_pauseSources->FullScreenUnknown() && m_pauseSources->FullScreenActive())
            return PauseReason::FullScreen;
        if (settings.PauseOnBattery && !m_pauseSources->BatteryUnknown() && m_pauseSources->OnBattery())
            return PauseReason::OnBattery;
        return std::nullopt;
    });
}

void MainProgram::DateRulesTick()
{
    // A rule that is due calls AutomaticCycle through the callback given in the constructor; the
    // waiting cycle gets its turn after that, in the same tick.
    m_dateRules.Tick();
    m_engine.RunWaitingCycle();
}

void MainProgram::CountdownTick()
{
    // With 0 seconds slept only the normal countdown step follows. With 90, the engine is told of
    // the 90 seconds and the date rules are checked before that step.
    if (const std::int64_t slept = m_clockWatch.TakeSecondsSlept(); slept > 0) {
        m_engine.TimeSkipped(slept);
        m_dateRules.Tick();
    }
    m_engine.CountdownTick();
}

void MainProgram::ClockSet()
{
    if (m_clockWatch.TakeClockSet())
        m_dateRules.Tick();
}

// Members go in reverse order of declaration: the change subscription ends before the engine does,
// and the relay outlives the store, list operations and engine that were given it.
MainProgram::~MainProgram() = default;

void MainProgram::AttachViews(const ProgramViews& views)
{
    // A struct of references cannot be assigned, hence emplace, which also replaces an earlier
    // attachment. The relay points into this optional, so its pointer is set afterwards.
    m_views.emplace(views);
    m_relay.Views = &*m_views;
}

void MainProgram::DetachViews()
{
    // Cleared first, so that the relay never points at views already destroyed.
    m_relay.Views = nullptr;
    m_views.reset();
}

// --- Window creation ------------------------------------------------------------

MainProgram::CreationStart MainProgram::BeginCreation()
{
    // Asked before the load writes the file.
    const bool settingsExisted = platform::FileExists(m_systemFolder + std::string(Settings::kFileName));
    // This also puts the two size limits and CurrIndex into the store; LoadSettings does not read
    // those.
    return {settingsExisted, m_settings.ReadCreationSettings()};
}

void MainProgram::LoadAtCreation()
{
    LoadSettingsAndList(m_listOperations.ListPathAtStart());
    m_engine.WindowCreated();
    // Restored only now because the load above ends in ListReplaced, where the engine forgets the
    // old list's entries.
    CycleState state = ReadCycleState(CycleStatePath());
    m_engine.RestoreRound(std::move(state.ShownInRound));
    m_engine.RestoreRecent(std::move(state.Recent));
    SettleCloseImmediatelyMarker(m_systemFolder, m_settingsFile);
}

bool MainProgram::CloseImmediatelyRun() const
{
    return IsCloseImmediatelyRun(m_systemFolder, m_settingsFile);
}

void MainProgram::LoadSettingsAndList(const std::string& listPath)
{
    // Outside the try: if this throws, the list is untouched and the engine is not told of a new
    // one.
    m_settings.LoadSettings();
    try {
        m_listOperations.LoadList(listPath, m_settings);
    } catch (const std::exception&) {
        // A failed load may have replaced part of the list, so the engine must drop its old
        // entries here too. The bare throw keeps the exception's own type for the caller.
        m_engine.ListReplaced();
        throw;
    }
    m_engine.ListReplaced();
}

std::string MainProgram::ListKeyOrDefault() const
{
    return m_settingsFile.ReadString(
        Settings::List.section, Settings::List.name, Settings::ListPathDefault(m_systemFolder));
}

// --- Changing the list ----------------------------------------------------------

std::size_t MainProgram::Added(const std::vector<std::string>& added)
{
    // Only the first path is passed on, and nothing when no file was added; the caller still gets
    // the full count.
    if (!added.empty())
        m_engine.FileAdded(added.front());
    return added.size();
}

std::size_t MainProgram::AddFiles(std::vector<std::string> paths)
{
    return Added(m_listOperations.AddFiles(std::move(paths)));
}

std::size_t MainProgram::AddFolder(const std::string& folder)
{
    return Added(m_listOperations.AddFolder(folder));
}

void MainProgram::DeleteSelected()
{
    m_listOperations.DeleteSelected();
    // Told after the removal, so the engine sees the list as it now stands; the other removals
    // keep the same order.
    m_engine.EntriesRemoved();
}

void MainProgram::ClearAll()
{
    m_listOperations.ClearAll();
    m_engine.EntriesRemoved();
}

void MainProgram::ClearNonExisting()
{
    m_listOperations.ClearNonExisting();
    m_engine.EntriesRemoved();
}

void MainProgram::DeleteCurrentWallpaper()
{
    m_relay.BeginListUpdate();
    m_listOperations.DeleteCurrentWallpaper(m_engine.CurrentWallpaperFile());
    m_relay.EndListUpdate();
    m_engine.EntriesRemoved();
}

// --- Applying pictures ----------------------------------------------------------

void MainProgram::ApplySelectedEntry()
{
    const auto selected = m_list.SelectedIds();
    // None selected, or two and more, does nothing. The engine gets the entry's id here, while
    // SetSelectedAsWallpaper gives it only a path.
    if (selected.size() == 1)
        m_engine.ApplyEntry(selected.front());
}

void MainProgram::SetSelectedAsWallpaper()
{
    if (const auto path = SingleSelectedPath())
        m_engine.SetAsWallpaper(*path);
}

std::vector<std::string> MainProgram::NextPicturesInOrder(std::size_t count) const
{
    std::vector<std::string> names;
    // Find's result is used unchecked, so the engine's ids must still be in the list; that is one
    // reason to report each removal to it.
    for (const EntryId id : m_engine.NextInOrder(count))
        names.push_back(m_list.Find(id)->Info.FileName);
    return names;
}

std::optional<std::string> MainProgram::SingleSelectedPath() const
{
    const auto selected = m_list.SelectedIds();
    if (selected.size() != 1)
        return std::nullopt;
    return m_list.Find(selected.front())->Info.FullPath;
}

// --- ProgramCommands ----------------------------------------------------------------

bool MainProgram::ChangeInProgress() const
{
    return m_engine.Busy();
}

bool MainProgram::CanGoBack() const
{
    return m_engine.PreviousEnabled() && m_engine.PreviousEntry() != kNoEntry;
}

InstanceStatus MainProgram::Status() const
{
    // DisableCycling is turned round, so true means cycling is on. A countdown below zero is
    // reported as 0.
    return {m_engine.CurrentWallpaperFile(), m_list.Count(), !m_settings.Values().DisableCycling,
        std::max(m_engine.Countdown(), 0), m_engine.Recent().Paths()};
}

void MainProgram::OnNextChangeEnded(std::function<void(const ChangeOutcome&)> listener)
{
    m_engine.OnNextChangeEnded(std::move(listener));
}

void MainProgram::Cycle()
{
    m_engine.Cycle();
}

void MainProgram::Previous()
{
    m_engine.Previous();
}

void MainProgram::SetDisableCycling(bool disabled)
{
    // Goes through the store, which updates its value, calls the relay (view, then engine) and
    // writes the key last.
    m_settings.SetDisableCycling(disabled);
}

void MainProgram::SetAsWallpaper(const std::string& path)
{
    m_engine.SetAsWallpaper(path);
}

std::string MainProgram::CycleStatePath() const
{
    return m_systemFolder + std::string(kCycleStateFileName);
}

void MainProgram::SaveCycleState() const
{
    try {
        WriteCycleState(CycleStatePath(), {m_engine.Recent().Paths(), m_engine.Round().ShownHashes()});
    } catch (const platform::FileWriteError& error) {
        // Not worth a box at every change: the next change tries again.
        platform::DebugLog(std::string("cycle state not saved: ") + error.what());
    }
}

void MainProgram::DeleteWallPaperBmp() const
{
    // The result is ignored, so a file that does not exist is no error.
    std::remove((m_systemFolder + std::string(VslTools::kWallPaperFileName)).c_str());
}

std::optional<std::string> MainProgram::FirstCloseToTrayMessage()
{
    if (Settings::Read(m_settingsFile, Settings::ToldClosedToTray, Settings::Reader::Main))
        return std::nullopt;
    // Marked as told before the message is returned; if the write fails, the message is still
    // returned.
    try {
        Settings::Write(m_settingsFile, Settings::ToldClosedToTray, true);
    } catch (const platform::IniWriteError& error) {
        // Told again next time: better than a close that fails.
        platform::DebugLog(std::string("could not remember the tray message: ") + error.what());
    }
    return m_text.TranslateText("Vistrello keeps running here. To end it, choose Close in its menu, or hold Ctrl while "
                                "you close its window.",
        kMainForm);
}

// --- The view relay ------------------------------------------------------------------

void MainProgram::ViewRelay::DisableCyclingApplied(bool disabled)
{
    if (Views)
        Views->Effects.DisableCyclingApplied(disabled);
    // Runs with or without a view, as does the countdown in IntervalApplied. Neither may be called
    // before the engine is built; the store's constructor reports nothing.
    Program.m_engine.AutoCyclingSwitched(disabled);
}

void MainProgram::ViewRelay::ShowTrayApplied(bool shown)
{
    if (Views)
        Views->Effects.ShowTrayApplied(shown);
}

void MainProgram::ViewRelay::IntervalApplied(int seconds)
{
    Program.m_engine.SetCountdown(seconds);
    if (Views)
        Views->Effects.IntervalApplied(seconds);
}

void MainProgram::ViewRelay::StartDelayRequested()
{
    if (Views)
        Views->Effects.StartDelayRequested();
}

void MainProgram::ViewRelay::BeginListUpdate()
{
    if (Views)
        Views->List.BeginListUpdate();
}

void MainProgram::ViewRelay::EndListUpdate()
{
    if (Views)
        Views->List.EndListUpdate();
}

void MainProgram::ViewRelay::ApplyListCommandStates(const ListCommandStates& states)
{
    // Dropped without a view and not kept, so a view attached later does not receive earlier
    // states from here.
    if (Views)
        Views->List.ApplyListCommandStates(states);
}

void MainProgram::ViewRelay::FocusList()
{
    if (Views)
        Views->List.FocusList();
}

std::string MainProgram::ViewRelay::Caption() const
{
    // Without a view the caller gets an empty caption, not an error.
    return Views ? Views->List.Caption() : std::string();
}

void MainProgram::ViewRelay::SetCaption(const std::string& caption)
{
    if (Views)
        Views->List.SetCaption(caption);
}

void MainProgram::ViewRelay::SetTitle(const std::string& title)
{
    if (Views)
        Views->Cycle.SetTitle(title);
}

void MainProgram::ViewRelay::CommandStatesApplied(bool cycleEnabled, bool previousEnabled)
{
    if (Views)
        Views->Cycle.CommandStatesApplied(cycleEnabled, previousEnabled);
}

void MainProgram::ViewRelay::SetCycleTimerRunning(bool running)
{
    if (Views)
        Views->Cycle.SetCycleTimerRunning(running);
}

void MainProgram::ViewRelay::StopStartDelay()
{
    if (Views)
        Views->Cycle.StopStartDelay();
}

void MainProgram::ViewRelay::ShowCountdown(int seconds, const std::string& pausedNote)
{
    if (Views)
        Views->Cycle.ShowCountdown(seconds, pausedNote);
}
