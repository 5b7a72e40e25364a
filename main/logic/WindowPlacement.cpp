/*
 * Keeps a window's rectangle and column widths as comma-separated integers in an ini file.
 * ReadNumbers gives the complete list or nothing, and Restore and ColumnWidths then check its
 * length and range, so a damaged entry counts as one that was not stored.
 */
#include "main/logic/WindowPlacement.h"

#include <algorithm>

bool WindowRect::Contains(const WindowRect& inner) const
{
    // In 64 bits: stored numbers come from a file anyone may have edited.
    const auto right = [](const WindowRect& r) { return static_cast<long long>(r.X) + r.Width; };
    // Right and bottom are exclusive edges, so touching the border still fits: X 1000 with Width
    // 920 ends at 1920 and lies on a screen 1920 wide, Width 921 does not.
    const auto bottom = [](const WindowRect& r) { return static_cast<long long>(r.Y) + r.Height; };
    return inner.X >= X && inner.Y >= Y && right(inner) <= right(*this) && bottom(inner) <= bottom(*this);
}

WindowPlacement::WindowPlacement(platform::IniFile& settings, std::string window)
    : m_settings(settings)
    , m_window(std::move(window))
{
}

std::optional<std::vector<int>> WindowPlacement::ReadNumbers(const std::string& key) const
{
    const std::string text = m_settings.ReadString(kSection, key, "");
    if (text.empty())
        return std::nullopt;
    std::vector<int> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        int number = 0;
        // After the last comma `comma` is npos, and substr cuts the huge length down to the rest
        // of the text. One piece that does not parse discards the whole list.
        if (!platform::ParseIniInteger(std::string_view(text).substr(start, comma - start), number))
            return std::nullopt;
        numbers.push_back(number);
        if (comma == std::string::npos)
            return numbers;
        start = comma + 1;
    }
}

void WindowPlacement::WriteNumbers(const std::string& key, const std::vector<int>& numbers)
{
    std::string text;
    // An empty list writes an empty text, which ReadNumbers takes for nothing stored.
    for (const int number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    m_settings.WriteString(kSection, key, text);
}

std::optional<WindowRect> WindowPlacement::Restore(const std::vector<WindowRect>& screens) const
{
    const auto numbers = ReadNumbers(m_window);
    if (!numbers || numbers->size() != 4)
        return std::nullopt;
    const WindowRect rect{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
    // Contains would let a negative size through, since it only moves the right or bottom edge
    // inwards.
    if (rect.Width <= 0 || rect.Height <= 0)
        return std::nullopt;
    const bool fits = std::any_of(screens.begin(), screens.end(), [&](const WindowRect& screen) { return screen.Contains(rect); });
    return fits ? std::optional(rect) : std::nullopt;
}

void WindowPlacement::Store(const WindowRect& rect)
{
    WriteNumbers(m_window, {rect.X, rect.Y, rect.Width, rect.Height});
}

std::optional<std::vector<int>> WindowPlacement::ColumnWidths(std::string_view set, std::size_t count) const
{
    // Window "frmMain1" and set "Images" give the key "frmMain1.ColumnsImages", apart from the
    // rectangle's key "frmMain1".
    auto widths = ReadNumbers(m_window + ".Columns" + std::string(set));
    if (!widths || widths->size() != count || std::any_of(widths->begin(), widths->end(), [](int w) { return w <= 0; }))
        return std::nullopt;
    return widths;
}

void WindowPlacement::StoreColumnWidths(std::string_view set, const std::vector<int>& widths)
{
    WriteNumbers(m_window + ".Columns" + std::string(set), widths);
}
