#pragma once
// The main window's working copy of Settings.ini and the setters that write a
// setting back at once. What a setting does to widgets and timers goes
// through SettingsEffects, so the window and the tests plug in their own.

#include "common/Settings.h"
#include "common/VslToolsWallpaper.h"

namespace platform {
class IniFile;
}

struct MainSettings {
    bool DisableCycling = false;
    bool ShowTray = true;
    bool Random = true;
    // GreyScale, StretchLarger, StretchSmaller, Res1/Res2 as sizes, UseMask, KeepAspect, BlackBars.
    VslTools::WallpaperSettings Wallpaper;
    bool ShowImages = true;
    bool SaveImage = true;
    int Interval = Settings::kDefaultIntervalSeconds; // seconds, never negative
    int CurrIndex = 0;
    // Random shows every picture once before any again.
    bool NoRepeat = true;
    // No automatic change while a full-screen program is active, or on battery.
    bool PauseFullScreen = false;
    bool PauseOnBattery = false;
};

class SettingsEffects {
public:
    virtual ~SettingsEffects() = default;
    // The interval timer runs exactly when cycling is not disabled; the
    // command's check mark follows.
    virtual void DisableCyclingApplied(bool disabled) = 0;
    // Check mark and tray icon visibility.
    virtual void ShowTrayApplied(bool shown) = 0;
    // Both the interval and the running countdown take the new value.
    virtual void IntervalApplied(int seconds) = 0;
    virtual void StartDelayRequested() = 0;
};

class MainSettingsStore {
public:
    MainSettingsStore(platform::IniFile& settingsFile, SettingsEffects& effects);

    const MainSettings& Values() const { return m_values; }

    void SetDisableCycling(bool value);
    void SetShowTray(bool value);
    void SetGreyScale(bool value);
    void SetRandom(bool value) { m_values.Random = value; }
    void SetStretchLarger(bool value) { m_values.Wallpaper.StretchLarger = value; }
    void SetStretchSmaller(bool value) { m_values.Wallpaper.StretchSmaller = value; }
    void SetKeepAspect(bool value) { m_values.Wallpaper.KeepAspect = value; }
    void SetNoRepeat(bool value) { m_values.NoRepeat = value; }
    void SetPauseFullScreen(bool value) { m_values.PauseFullScreen = value; }
    void SetPauseOnBattery(bool value) { m_values.PauseOnBattery = value; }
    void SetBlackBars(bool value) { m_values.Wallpaper.BlackBars = value; }
    void SetLargerThan(Settings::ScreenSize size) { m_values.Wallpaper.LargerThan = size; }
    void SetSmallerThan(Settings::ScreenSize size) { m_values.Wallpaper.SmallerThan = size; }
    void SetShowImages(bool value) { m_values.ShowImages = value; }
    void SetInterval(int seconds);
    // Kept in memory; saved with the list.
    void SetCurrIndex(int index) { m_values.CurrIndex = index; }
    // A loaded list file's thumbnail flag.
    void SetSaveImage(bool value) { m_values.SaveImage = value; }

    // The settings half of LoadSettingsAndList: reads section "Options",
    // writes back the three keys the setters own and asks for the start delay
    // when the interval is over 60 seconds or cycling is not disabled. The
    // list half belongs to the list.
    void LoadSettings();

    // What window creation reads once: Res1, Res2 (to the two sizes) and
    // CurrIndex. Returns CloseImmediately as read.
    bool ReadCreationSettings();

private:
    platform::IniFile& m_file;
    SettingsEffects& m_effects;
    MainSettings m_values;
};
