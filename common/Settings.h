#pragma once
// Every section and key of Settings.ini, with its default for each program
// that reads it. ON-DISK FORMAT: both programs, and every older version of
// them, read these names and values; never rename one.

#include "platform/ini/IniFile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Settings {

inline constexpr std::string_view kFileName = "Settings.ini";
inline constexpr std::string_view kDefaultListName = "Files.vrl";

inline constexpr std::string_view kOptions = "Options";
inline constexpr std::string_view kSettings = "Settings";
inline constexpr std::string_view kLanguages = "Languages";
inline constexpr std::string_view kDefiniteDate = "DefiniteDate";

// Who reads a key decides its default: the main program, its preferences
// dialog, or the screensaver.
enum class Reader { Main, Preferences, Screensaver };

template <class T>
struct Key {
    std::string_view section;
    std::string_view name;
    // nullopt: that reader never reads the key.
    std::optional<T> mainDefault;
    std::optional<T> preferencesDefault;
    std::optional<T> screensaverDefault;

    constexpr T DefaultFor(Reader reader) const
    {
        switch (reader) {
        case Reader::Main: return mainDefault.value();
        case Reader::Preferences: return preferencesDefault.value();
        case Reader::Screensaver: return screensaverDefault.value();
        }
        return mainDefault.value();
    }
};

using BoolKey = Key<bool>;
using IntKey = Key<int>;
using TextKey = Key<std::string_view>;

inline constexpr std::nullopt_t kNotRead = std::nullopt;

// Section "Options".
inline constexpr BoolKey DisableCycling{kOptions, "DisableCycling", false, false, kNotRead};
inline constexpr BoolKey ShowTray{kOptions, "ShowTray", true, true, kNotRead};
inline constexpr BoolKey Random{kOptions, "Random", true, true, true};
// The preferences spell it "Greyscale": one key, names match without case.
inline constexpr BoolKey GreyScale{kOptions, "GreyScale", false, false, kNotRead};
inline constexpr BoolKey StretchLarger{kOptions, "StretchLarger", true, true, true};
inline constexpr BoolKey StretchSmaller{kOptions, "StretchSmaller", false, true, false};
// The preferences default Res1/Res2 to the size-list entry of the screen;
// see PreferencesSizeIndex.
inline constexpr IntKey Res1{kOptions, "Res1", 1, 1, 1};
inline constexpr IntKey Res2{kOptions, "Res2", 1, 1, 1};
inline constexpr TextKey Interval{kOptions, "Interval", "600", "600", kNotRead};
inline constexpr TextKey ScreenSaverInterval{kOptions, "ScreenSaverInterval", kNotRead, "20", "20"};
inline constexpr BoolKey UseMask{kOptions, "UseMask", false, kNotRead, kNotRead};
inline constexpr BoolKey ShowImages{kOptions, "ShowImages", true, true, kNotRead};
inline constexpr BoolKey SaveImage{kOptions, "SaveImage", true, false, kNotRead};
// Stretching keeps the picture's proportions and crops the overflow; newer
// than the other keys, so older readers simply ignore it. On where absent:
// a camera photo is not squashed unless the user asks for it.
inline constexpr BoolKey KeepAspect{kOptions, "KeepAspect", true, true, true};
// What a picture leaves of the screen is black rather than a colour from
// the picture's edges; newer than the other keys.
inline constexpr BoolKey BlackBars{kOptions, "BlackBars", false, false, kNotRead};
inline constexpr BoolKey CloseImmediately{kOptions, "CloseImmediately", false, false, kNotRead};
// Newer than the other keys, so older readers ignore them: Random shows every
// picture once before any again; no automatic change while a full-screen
// program is active or while the machine runs on battery.
inline constexpr BoolKey NoRepeat{kOptions, "NoRepeat", true, true, kNotRead};
inline constexpr BoolKey PauseFullScreen{kOptions, "PauseFullScreen", false, false, kNotRead};
inline constexpr BoolKey PauseOnBattery{kOptions, "PauseOnBattery", false, false, kNotRead};
// Newer, ignored by older readers: the user was told once that closing the
// window leaves Vistrello running in the notification area.
inline constexpr BoolKey ToldClosedToTray{kOptions, "ToldClosedToTray", false, kNotRead, kNotRead};
inline constexpr IntKey CurrIndex{kOptions, "CurrIndex", 0, kNotRead, 0};
// Default: System folder + kDefaultListName (ListPathDefault).
inline constexpr TextKey List{kOptions, "List", "", kNotRead, ""};
// ON-DISK: while a failed save has emptied "List", the list file that save
// left in place; start-up loads it so the stored list is not lost from view.
inline constexpr TextKey StoredList{kOptions, "StoredList", "", kNotRead, kNotRead};

// Section "Settings".
inline constexpr TextKey BrowsePath{kSettings, "BrowsePath", "", "", kNotRead};
inline constexpr BoolKey DisableStartupCheck{kSettings, "DisableStartupCheck", false, kNotRead, kNotRead};

// Section "Languages"; written in lower case, compared without case.
inline constexpr TextKey CurrLanguage{kLanguages, "CurrLanguage", "english", "english", kNotRead};

bool Read(const platform::IniFile& ini, const BoolKey& key, Reader reader);
int Read(const platform::IniFile& ini, const IntKey& key, Reader reader);
std::string Read(const platform::IniFile& ini, const TextKey& key, Reader reader);
// Into a platform::IniFile (written at once) or a platform::IniBatch
// (written with the batch).
template <class Target>
void Write(Target& target, const BoolKey& key, bool value)
{
    target.WriteBool(key.section, key.name, value);
}
template <class Target>
void Write(Target& target, const IntKey& key, int value)
{
    target.WriteInteger(key.section, key.name, value);
}
template <class Target>
void Write(Target& target, const TextKey& key, std::string_view value)
{
    target.WriteString(key.section, key.name, value);
}

std::string ListPathDefault(std::string_view systemFolder);

// The size list indexed by Res1 and Res2.
struct ScreenSize {
    int Width;
    int Height;
    friend constexpr bool operator==(const ScreenSize&, const ScreenSize&) = default;
};
inline constexpr std::array<ScreenSize, 4> kSizeList{{{800, 600}, {1024, 768}, {1052, 864}, {1280, 1024}}};
inline constexpr int kFallbackSizeIndex = 1;

// A stored index outside 0..3 selects entry 1 (1024x768) for every reader.
ScreenSize SizeFromIndex(int index);
// Index of the entry equal to the screen, else 1.
int PreferencesSizeIndex(ScreenSize screen);
// "800x600": width, "x", height, no blanks.
std::string SizeText(ScreenSize size);

// Strict conversion of number text: an optional sign and decimal digits in
// the 32-bit range; anything else fails.
std::optional<int> StrictToInt(std::string_view text);

inline constexpr int kDefaultIntervalSeconds = 600;
// "Interval" as the cycle engine uses it: text that is not a decimal integer
// gives 600 (the stored text is left alone), a negative value counts as 0.
int IntervalSeconds(std::string_view text);

} // namespace Settings
