#pragma once
// The preferences dialog's rules: what it shows when it opens, what OK checks,
// writes and hands to the main window, and the close-immediately switch. The
// dialog holds no copy of the settings besides its controls; these functions
// go between its controls' states and Settings.ini.

#include "common/Settings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class IniFile;
}
class MainSettingsStore;
class TextLookup;

// The states of the dialog's controls that stand for settings.
struct PreferencesValues {
    bool DisableCycling = false;
    bool Random = true;
    bool GreyScale = false;
    bool StretchLarger = true;
    // The box "Don't stretch when smaller than ": the opposite of StretchSmaller.
    bool DontStretchSmaller = false;
    bool ShowTray = true;
    bool ShowImages = true;
    bool SaveImage = false;
    bool KeepAspect = true;
    bool NoRepeat = true;
    bool PauseFullScreen = false;
    bool PauseOnBattery = false;
    bool BlackBars = false;
    int Res1 = Settings::kFallbackSizeIndex;
    int Res2 = Settings::kFallbackSizeIndex;
    std::string Interval = "600";
    std::string ScreenSaverInterval = "20";
    bool CloseImmediately = false;
};

// A check box of the "Basic Options" tab. Its setting key is its object name
// less the type prefix and the trailing digit, so the name is part of the
// file format: "chkGreyscale1" reads "Greyscale", which finds "GreyScale".
struct CheckBoxSetting {
    std::string_view Name;
    bool DesignChecked; // the state a missing key leaves it in
    bool PreferencesValues::*Field;
};

inline constexpr std::array<CheckBoxSetting, 13> kBasicCheckBoxes{{
    {"chkDisableCycling1", false, &PreferencesValues::DisableCycling},
    {"chkRandom1", true, &PreferencesValues::Random},
    {"chkGreyscale1", false, &PreferencesValues::GreyScale},
    {"chkStretchLarger1", true, &PreferencesValues::StretchLarger},
    {"chkStretchSmaller1", true, &PreferencesValues::DontStretchSmaller},
    {"chkShowTray1", true, &PreferencesValues::ShowTray},
    {"chkShowImages1", true, &PreferencesValues::ShowImages},
    {"chkSaveImage1", false, &PreferencesValues::SaveImage},
    {"chkKeepAspect1", true, &PreferencesValues::KeepAspect},
    {"chkNoRepeat1", true, &PreferencesValues::NoRepeat},
    {"chkPauseFullScreen1", false, &PreferencesValues::PauseFullScreen},
    {"chkPauseOnBattery1", false, &PreferencesValues::PauseOnBattery},
    {"chkBlackBars1", false, &PreferencesValues::BlackBars},
}};

// "chkShowTray1" gives "ShowTray".
std::string CheckBoxKey(std::string_view objectName);

// What the dialog shows when it opens. Missing keys give the dialog's own
// defaults; the size boxes default to the screen's entry of the size list
// (else 1024x768), and a stored index outside the list selects 1024x768.
PreferencesValues LoadPreferences(const platform::IniFile& settings, Settings::ScreenSize screen);

// An interval box's text as seconds: decimal digits only, at most 2^31 - 1.
std::optional<int> IntervalSeconds(std::string_view text);

// OK refuses the values when an interval box holds no usable number: the
// message (English, through TranslateText) naming the box; none when fine.
std::optional<std::string> IntervalProblem(const PreferencesValues& values, const TextLookup& text);

// OK, first half: every key of the dialog but CloseImmediately, in one write,
// in this order: DisableCycling, ShowTray, Random, GreyScale, StretchLarger,
// StretchSmaller, ShowImages, SaveImage, Res1, Res2, Interval,
// ScreenSaverInterval, then KeepAspect, NoRepeat, PauseFullScreen,
// PauseOnBattery and BlackBars. Throws platform::IniWriteError (nothing written).
void WritePreferences(platform::IniFile& settings, const PreferencesValues& values);

// OK, second half: the main window's setters in the dialog's order; the
// interval and the countdown both restart from the interval. Expects values
// IntervalProblem accepted.
void ApplyPreferences(MainSettingsStore& store, const PreferencesValues& values);

// The warning shown before close-immediately is switched on: four lines
// through TranslateText, an empty line between the second and the third.
std::string CloseImmediatelyWarning(const TextLookup& text);

// The close-immediately box, clicked to `checked` (and confirmed): writes
// CloseImmediately and, when on, the marker file DontStartup.qsf in the
// System folder (ends with '/'). A marker that cannot be written stores off
// and returns its path, for "Unable to write to <path>"; the box must then
// show off. Throws platform::IniWriteError when Settings.ini cannot be written.
std::optional<std::string> SetCloseImmediately(
    platform::IniFile& settings, const std::string& systemFolder, bool checked, const TextLookup& text);
