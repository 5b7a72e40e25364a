// The INI reader over arbitrary bytes: every lookup path and every section.

#include "platform/ini/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::IniText text(bytes);
    std::size_t touched = 0;
    for (const auto& section : text.SectionNames()) {
        // The one-pass reader must agree with the single lookups.
        for (const auto& [key, value] : text.SectionValues(section)) {
            std::string single;
            if (!text.FindValue(section, key, single) || single != value)
                __builtin_trap();
        }
        for (const auto& key : text.SectionKeys(section)) {
            std::string value;
            if (text.FindValue(section, key, value))
                touched += value.size();
            int number;
            if (platform::ParseIniInteger(value, number))
                touched += static_cast<std::size_t>(number & 1);
        }
    }
    std::string value;
    text.FindValue("Options", "Interval", value);
    // Keeps the lookups from being optimised away.
    if (touched + value.size() == SIZE_MAX)
        __builtin_trap();
    return 0;
}
