// The calendar rules over an arbitrary Settings.ini: the rule editor's load
// and one tick of the evaluation (which may write firing markers back).

#include "fuzz/ScratchFolder.h"
#include "main/logic/DateRules.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > 1 << 16)
        return 0;
    // The first four bytes pick the hour the tick runs at, anywhere in the
    // ten years from 1 January 2020: first-day, monthly, weekly and hourly
    // rules all come due for some input.
    std::uint32_t hours;
    std::memcpy(&hours, data, sizeof hours);
    const auto now = std::chrono::system_clock::from_time_t(1577836800 + std::time_t(hours % (24 * 3653)) * 3600);
    const std::string path = ScratchFolder() + "Settings.ini";
    platform::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4),
        platform::Durability::Unsynced);
    platform::IniFile ini(path);

    std::size_t touched = 0;
    for (const auto& rule : LoadDateRules(ini))
        touched += rule.Text.size() + static_cast<std::size_t>((rule.Info.Day ^ rule.Info.Month ^ rule.Info.Hour) & 1)
            + static_cast<std::size_t>(RecogniseKind(rule.Text, rule.Info));

    int cycles = 0;
    DateRuleTimer timer(ini, [&] { ++cycles; }, [now] { return now; });
    timer.Tick();
    if (touched + static_cast<std::size_t>(cycles) == SIZE_MAX)
        __builtin_trap();
    return 0;
}
