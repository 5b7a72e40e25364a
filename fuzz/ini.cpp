// The INI reader over arbitrary bytes: every lookup path and every section,
// and the table parsed once (the language files' reader) agreeing with it.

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
    const platform::IniTable table(bytes);
    std::size_t touched = 0;
    for (const auto& section : text.SectionNames()) {
        // The one-pass reader and the table must agree with the single lookups.
        for (const auto& [key, value] : text.SectionValues(section)) {
            std::string single, fromTable;
            if (!text.FindValue(section, key, single) || single != value || !table.FindValue(section, key, fromTable)
                || fromTable != value)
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
    std::string value, fromTable;
    if (text.FindValue("Options", "Interval", value) != table.FindValue("Options", "Interval", fromTable)
        || value != fromTable)
        __builtin_trap();
    // Keeps the lookups from being optimised away.
    if (touched + value.size() == SIZE_MAX)
        __builtin_trap();
    return 0;
}
