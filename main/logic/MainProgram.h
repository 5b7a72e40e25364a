#pragma once
// The main program's core, owned beside its windows rather than by them: the
// settings file and store, the text lookup, the wallpaper list with its
// operations, the wallpaper changer, the cycle engine and the date rules. It
// answers the command line (ProgramCommands) by calling them directly, so a
// request never passes through a widget, and it holds the rules that join
// them (what the engine learns when the list changes, what a load resets).
//
// The main window attaches as its view through the narrow interfaces the
// parts report to; until a view is attached, and once it has detached, those
// reports go nowhere, so the core runs and tears down without any window.

#include "common/WallpaperList.h"
#include "main/logic/CycleEngine.h"
#include "main/logic/DateRules.h"
#include "main/logic/ListOperations.h"
#include "main/logic/MainSettings.h"
#include "main/logic/RequestDispatcher.h"
#include "main/logic/TextLookup.h"
#include "main/logic/WallpaperChanger.h"
#include "platform/ini/IniFile.h"
#include "platform/system/ClockWatch.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class BackgroundWork;
class PauseSources;

namespace platform {
class Desktop;
}

// What a window does for the core: the effects of settings, the list's view
// and commands, the cycle's title, commands and timers.
struct ProgramViews {
    SettingsEffects& Effects;
    ListWindow& List;
    CycleHost& Cycle;
};

class MainProgram final : public ProgramCommands {
public:
    // `systemFolder` ends with '/'; `desktop` takes every wallpaper change,
    // prepared through `work`; both outlive the program. `screenSize` is
    // asked at each change. Nothing is read yet: window creation brings the
    // settings and the list in.
    MainProgram(std::string systemFolder, platform::Desktop& desktop, BackgroundWork& work,
        ScreenSizeFunction screenSize);
    ~MainProgram() override;
    MainProgram(const MainProgram&) = delete;
    MainProgram& operator=(const MainProgram&) = delete;

    // One view at a time; every reference outlives the attachment.
    void AttachViews(const ProgramViews& views);
    void DetachViews();

    const std::string& SystemFolder() const { return m_systemFolder; }
    platform::IniFile& SettingsFile() { return m_settingsFile; }
    MainSettingsStore& SettingsStore() { return m_settings; }
    const MainSettings& CurrentSettings() const { return m_settings.Values(); }
    TextLookup& Text() { return m_text; }
    const TextLookup& Text() const { return m_text; }
    WallpaperList& List() { return m_list; }
    const WallpaperList& List() const { return m_list; }
    ListOperations& Lists() { return m_listOperations; }
    CycleEngine& Engine() { return m_engine; }
    const CycleEngine& Engine() const { return m_engine; }
    // tmrDefiniteDate1's tick: the calendar rules, and a rule's cycle that
    // waited for a pause to end.
    void DateRulesTick();
    // tmrCycle1's tick: the countdown, which counts the time the machine
    // slept as passed (the rules catch up on it too).
    void CountdownTick();
    // Readable when the wall clock was set; then ClockSet. -1: never.
    int ClockSetFd() const { return m_clockWatch.ClockSetFd(); }
    // The calendar rules look at once at what the new time makes due.
    void ClockSet();
    Settings::ScreenSize PrimaryScreen() const { return m_screenSize(); }

    // --- Window creation -----------------------------------------------------
    // What creation reads before anything is written: whether Settings.ini
    // existed (a first start shows the window) and CloseImmediately as read.
    struct CreationStart {
        bool SettingsExisted = false;
        bool CloseImmediately = false;
    };
    CreationStart BeginCreation();
    // The settings and the list named by "List" (or the list a failed save
    // left in place), the cycle state located in it, the close-immediately
    // marker settled. Throws ListFileError as LoadSettingsAndList does; the
    // later steps are then skipped.
    void LoadAtCreation();
    // This start only cycles once and ends (the marker and CloseImmediately).
    bool CloseImmediatelyRun() const;

    // Settings half, list half and count label; the engine forgets the old
    // list's entries. Throws ListFileError with the list as far as it was read.
    void LoadSettingsAndList(const std::string& listPath);
    // "List" read with System folder + "Files.vrl" as default.
    std::string ListKeyOrDefault() const;

    // --- Changing the list: the engine learns of every change ------------------
    std::size_t AddFiles(std::vector<std::string> paths) override;
    std::size_t AddFolder(const std::string& folder) override;
    void DeleteSelected();
    void ClearAll();
    void ClearNonExisting();
    // The entry of the current wallpaper file leaves the list; the file stays.
    void DeleteCurrentWallpaper();

    // --- Applying pictures ------------------------------------------------------
    // The one selected entry becomes the wallpaper and the current entry
    // (double-click, Enter); nothing unless exactly one is selected.
    void ApplySelectedEntry();
    // Set as wallpaper for the one selected entry.
    void SetSelectedAsWallpaper();
    // The file names of the pictures the next `count` cycles would show in
    // list order; none while Random picks them.
    std::vector<std::string> NextPicturesInOrder(std::size_t count) const;
    // The FullPath of the one selected entry; nullopt unless exactly one is.
    std::optional<std::string> SingleSelectedPath() const;

    // --- ProgramCommands --------------------------------------------------------
    bool ChangeInProgress() const override;
    bool CanGoBack() const override;
    InstanceStatus Status() const override;
    void OnNextChangeEnded(std::function<void(const ChangeOutcome&)> listener) override;
    void Cycle() override;
    void Previous() override;
    void SetDisableCycling(bool disabled) override;
    void SetAsWallpaper(const std::string& path) override;

    // The program's end: the prepared picture goes with it.
    void DeleteWallPaperBmp() const;
    // The window went to the notification area: the message saying so the
    // first time ever, remembered as told; nullopt every later time.
    std::optional<std::string> FirstCloseToTrayMessage();

    // What may hold automatic changes back, as the settings ask; `sources`
    // (null: nothing) outlives the program.
    void SetPauseSources(PauseSources* sources) { m_pauseSources = sources; }
    PauseSources* Pauses() const { return m_pauseSources; }

    // Where the shuffle round and the recent wallpapers are kept.
    std::string CycleStatePath() const;

private:
    // Passes each report on to the attached view, or nowhere; what a
    // setting does to the cycle itself happens here, view or no view.
    class ViewRelay final : public SettingsEffects, public ListWindow, public CycleHost {
    public:
        explicit ViewRelay(MainProgram& program) : Program(program) {}
        MainProgram& Program;
        const ProgramViews* Views = nullptr;

        void DisableCyclingApplied(bool disabled) override;
        void ShowTrayApplied(bool shown) override;
        void IntervalApplied(int seconds) override;
        void StartDelayRequested() override;
        void BeginListUpdate() override;
        void EndListUpdate() override;
        void ApplyListCommandStates(const ListCommandStates& states) override;
        void FocusList() override;
        std::string Caption() const override;
        void SetCaption(const std::string& caption) override;
        void SetTitle(const std::string& title) override;
        void CommandStatesApplied(bool cycleEnabled, bool previousEnabled) override;
        void SetCycleTimerRunning(bool running) override;
        void StopStartDelay() override;
        void ShowCountdown(int seconds, const std::string& pausedNote) override;
    };

    // The engine hears of what was added: the first added file becomes the
    // wallpaper file while there is none.
    std::size_t Added(const std::vector<std::string>& added);
    // After each change: the round and the recent wallpapers, as a restart finds them.
    void SaveCycleState() const;

    std::string m_systemFolder;
    ScreenSizeFunction m_screenSize;
    platform::IniFile m_settingsFile;
    TextLookup m_text;
    std::optional<ProgramViews> m_views;
    ViewRelay m_relay {*this};
    WallpaperList m_list;
    MainSettingsStore m_settings;
    ListOperations m_listOperations;
    DesktopWallpaperChanger m_changer;
    CycleEngine m_engine;
    DateRuleTimer m_dateRules;
    Subscribers<ChangeOutcome>::Subscription m_cycleStateKeeper;
    PauseSources* m_pauseSources = nullptr;
    platform::ClockWatch m_clockWatch;
};
