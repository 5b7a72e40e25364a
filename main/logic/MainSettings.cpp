/*
 * Holds the settings in memory and moves them between the file and the running program.
 * LoadSettings reads each key and stores it through a setter or directly; some setters also report
 * to SettingsEffects, and three write their key back. ReadCreationSettings covers the few values
 * that LoadSettings leaves alone.
 */
#include "main/logic/MainSettings.h"

#include "platform/ini/IniFile.h"

using Settings::Reader;

// Both are kept as references and must outlive the store.
MainSettingsStore::MainSettingsStore(platform::IniFile& settingsFile, SettingsEffects& effects)
    : m_file(settingsFile)
    , m_effects(effects)
{
}

void MainSettingsStore::SetDisableCycling(bool value)
{
    // The value is stored before the effect, so a listener reading Values() sees the new one. The
    // write comes last: if it throws, the value and its effect remain in force.
    m_values.DisableCycling = value;
    m_effects.DisableCyclingApplied(value);
    Settings::Write(m_file, Settings::DisableCycling, value);
}

void MainSettingsStore::SetShowTray(bool value)
{
    m_values.ShowTray = value;
    m_effects.ShowTrayApplied(value);
    Settings::Write(m_file, Settings::ShowTray, value);
}

void MainSettingsStore::SetGreyScale(bool value)
{
    m_values.Wallpaper.GreyScale = value;
    Settings::Write(m_file, Settings::GreyScale, value);
}

void MainSettingsStore::SetInterval(int seconds)
{
    // A negative interval becomes 0, so -5 is stored and reported as 0. Nothing is written to the
    // file here.
    m_values.Interval = seconds < 0 ? 0 : seconds;
    m_effects.IntervalApplied(m_values.Interval);
}

void MainSettingsStore::LoadSettings()
{
    // This setter and those for ShowTray and GreyScale write back what was just read, so loading
    // needs a writable file.
    SetDisableCycling(Settings::Read(m_file, Settings::DisableCycling, Reader::Main));
    SetShowTray(Settings::Read(m_file, Settings::ShowTray, Reader::Main));
    SetRandom(Settings::Read(m_file, Settings::Random, Reader::Main));
    SetGreyScale(Settings::Read(m_file, Settings::GreyScale, Reader::Main));
    SetStretchLarger(Settings::Read(m_file, Settings::StretchLarger, Reader::Main));
    SetStretchSmaller(Settings::Read(m_file, Settings::StretchSmaller, Reader::Main));

    SetInterval(Settings::IntervalSeconds(Settings::Read(m_file, Settings::Interval, Reader::Main)));

    m_values.Wallpaper.UseMask = Settings::Read(m_file, Settings::UseMask, Reader::Main);
    m_values.Wallpaper.KeepAspect = Settings::Read(m_file, Settings::KeepAspect, Reader::Main);
    m_values.NoRepeat = Settings::Read(m_file, Settings::NoRepeat, Reader::Main);
    m_values.PauseFullScreen = Settings::Read(m_file, Settings::PauseFullScreen, Reader::Main);
    m_values.PauseOnBattery = Settings::Read(m_file, Settings::PauseOnBattery, Reader::Main);
    m_values.Wallpaper.BlackBars = Settings::Read(m_file, Settings::BlackBars, Reader::Main);
    m_values.ShowImages = Settings::Read(m_file, Settings::ShowImages, Reader::Main);
    m_values.SaveImage = Settings::Read(m_file, Settings::SaveImage, Reader::Main);

    // Tested last, when both values are loaded. With cycling disabled, 60 seconds asks for no
    // delay and 61 does; with cycling enabled, any interval does.
    if (m_values.Interval > 60 || !m_values.DisableCycling)
        m_effects.StartDelayRequested();
}

bool MainSettingsStore::ReadCreationSettings()
{
    m_values.Wallpaper.LargerThan = Settings::SizeFromIndex(Settings::Read(m_file, Settings::Res1, Reader::Main));
    m_values.Wallpaper.SmallerThan = Settings::SizeFromIndex(Settings::Read(m_file, Settings::Res2, Reader::Main));
    m_values.CurrIndex = Settings::Read(m_file, Settings::CurrIndex, Reader::Main);
    // Returned only, not kept in the store.
    return Settings::Read(m_file, Settings::CloseImmediately, Reader::Main);
}
