#pragma once
// Where a window opens: its design size and place on the first start, then
// the rectangle (and list column widths) the user gave it, remembered in
// Settings.ini's "Windows" section, one key per window. Older readers know
// no such section and pass it by. A remembered rectangle is used only when
// it lies wholly on one of the screens now present: a monitor unplugged
// since must not leave the window off screen.

#include "platform/ini/IniFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WindowRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;

    bool Contains(const WindowRect& inner) const;
};

class WindowPlacement {
public:
    static constexpr std::string_view kSection = "Windows";

    // `window` names the window's keys ("frmMain1"); `settings` outlives this.
    WindowPlacement(platform::IniFile& settings, std::string window);

    // The remembered rectangle when it fits wholly on one of `screens`
    // (their work areas); nothing otherwise, or when none was stored or it
    // does not read.
    std::optional<WindowRect> Restore(const std::vector<WindowRect>& screens) const;
    void Store(const WindowRect& rect);

    // Column widths remembered under `set` ("Images", "Text"): as many as
    // `count`, each positive; nothing otherwise.
    std::optional<std::vector<int>> ColumnWidths(std::string_view set, std::size_t count) const;
    void StoreColumnWidths(std::string_view set, const std::vector<int>& widths);

private:
    std::optional<std::vector<int>> ReadNumbers(const std::string& key) const;
    void WriteNumbers(const std::string& key, const std::vector<int>& numbers);

    platform::IniFile& m_settings;
    std::string m_window;
};
