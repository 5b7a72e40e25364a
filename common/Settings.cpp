/*
 * Reads typed settings through their key objects and turns stored values into usable ones. The
 * Read overloads take the default from the key for the given reader, while the other functions map
 * size indexes and interval text, falling back to a fixed value when the input does not fit.
 */
#include "common/Settings.h"

#include <charconv>

namespace Settings {

bool Read(const platform::IniFile& ini, const BoolKey& key, Reader reader)
{
    // The default is worked out before the lookup, so a reader marked kNotRead for this key throws
    // std::bad_optional_access even when the file holds a value.
    return ini.ReadBool(key.section, key.name, key.DefaultFor(reader));
}

int Read(const platform::IniFile& ini, const IntKey& key, Reader reader)
{
    return ini.ReadInteger(key.section, key.name, key.DefaultFor(reader));
}

std::string Read(const platform::IniFile& ini, const TextKey& key, Reader reader)
{
    return ini.ReadString(key.section, key.name, key.DefaultFor(reader));
}

std::string ListPathDefault(std::string_view systemFolder)
{
    return std::string(systemFolder) + std::string(kDefaultListName);
}

ScreenSize SizeFromIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(kSizeList.size()))
        index = kFallbackSizeIndex;
    return kSizeList[static_cast<std::size_t>(index)];
}

int PreferencesSizeIndex(ScreenSize screen)
{
    for (std::size_t i = 0; i < kSizeList.size(); ++i)
        if (kSizeList[i] == screen)
            return static_cast<int>(i);
    return kFallbackSizeIndex;
}

std::string SizeText(ScreenSize size)
{
    return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

std::optional<int> StrictToInt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    // Refuses a second sign: without this "+-5" would lose its plus and be read as -5.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    // from_chars takes a leading '-' itself but not '+'.
    if (text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Both tests are needed: "12a" converts but stops at the "a", while 2147483648 is all digits
    // but out of range.
    if (ec != std::errc{} || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

int IntervalSeconds(std::string_view text)
{
    const auto value = StrictToInt(text);
    if (!value)
        return kDefaultIntervalSeconds;
    // "-5" gives 0 and "45" gives 45, while "abc" has already returned 600 above.
    return *value < 0 ? 0 : *value;
}

} // namespace Settings
