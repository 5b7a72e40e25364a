// The calendar rules over an arbitrary Settings.ini: the rule editor's load
// and one tick of the evaluation (which may write firing markers back).

#include "main/logic/DateRules.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A scratch folder of its own, removed when the fuzzer ends.
char g_folder[] = "/tmp/fuzz_date_rules.XXXXXX";

std::string SettingsPath()
{
    static const bool made = [] {
        if (!mkdtemp(g_folder))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(g_folder); });
        return true;
    }();
    (void)made;
    return std::string(g_folder) + "/Settings.ini";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string path = SettingsPath();
    platform::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));
    platform::IniFile ini(path);

    std::size_t touched = 0;
    for (const auto& rule : LoadDateRules(ini))
        touched += rule.Text.size() + static_cast<std::size_t>((rule.Info.Day ^ rule.Info.Month ^ rule.Info.Hour) & 1)
            + static_cast<std::size_t>(RecogniseKind(rule.Text, rule.Info));

    // 6 May 2023, 12:00 UTC: a monthly rule on the 6th or an hourly rule at noon comes due.
    int cycles = 0;
    DateRuleTimer timer(ini, [&] { ++cycles; }, [] { return std::chrono::system_clock::from_time_t(1683374400); });
    timer.Tick();
    if (touched + static_cast<std::size_t>(cycles) == SIZE_MAX)
        __builtin_trap();
    return 0;
}
