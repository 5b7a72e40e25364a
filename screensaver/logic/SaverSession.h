#pragma once
// What the screensaver window knows, without the window: the checks of its
// creation, the list and settings it reads once, and the choice of the next
// picture at each tick. It never writes a file, a setting or a registry value.

#include "common/WallpaperList.h"
#include "platform/ini/IniFile.h"
#include "screensaver/logic/SaverStart.h"
#include "screensaver/logic/ShowRules.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace Saver {

// "ScreenSaverInterval" that is not a decimal integer; the message is
// "'<text>' is not a valid integer value".
class InvalidIntegerError : public std::runtime_error {
public:
    explicit InvalidIntegerError(const std::string& text);
};

// Draws a position from 0 to count - 1.
using RandomDraw = std::function<std::size_t(std::size_t count)>;
// Re-seeded from the clock at every draw.
std::size_t ClockSeededDraw(std::size_t count);

class SaverSession {
public:
    // The checks of window creation, in order. Returns the text of the error
    // box that refuses the show (the caller then starts the main program if
    // it exists), or nothing when the show can begin. Throws the list
    // reader's error for a damaged list file and InvalidIntegerError for a
    // bad interval: the show then stays black.
    std::optional<std::string> FormCreate(const RegistryValues& registry);

    // Reads the list named by "List" and the show settings of the folder.
    void ReadListAndSettings(const std::string& systemFolder);
    void SetShowInterval(int seconds);

    // One tick's choice. Returns the picture to load, or nothing when the
    // picture on screen stays. The chosen entry becomes current whether or
    // not its picture then loads.
    std::optional<std::string> NextPicture(const RandomDraw& draw);

    bool Stretch(ScreenSize picture, ScreenSize screen) const { return ShouldStretch(picture, screen, m_stretch); }

    int TimerIntervalMs() const { return m_timerIntervalMs; }
    int Position() const { return m_position; }
    bool Random() const { return m_random; }
    const WallpaperList& List() const { return m_list; }
    const StretchSettings& Stretching() const { return m_stretch; }

private:
    std::optional<platform::IniFile> m_settings;
    WallpaperList m_list;
    StretchSettings m_stretch;
    bool m_random = true;
    int m_position = 0;
    EntryId m_currentEntry = kNoEntry;
    int m_timerIntervalMs = kMinShowIntervalMs;
};

} // namespace Saver
