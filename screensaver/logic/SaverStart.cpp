/*
 * Turns the program's surroundings into plain values: a title from the executable's path, an
 * action and window id from the arguments and environment, and two paths from the registry.
 * Unusable input does not throw here but becomes an empty result, End or "/", which the callers
 * test for.
 */
#include "screensaver/logic/SaverStart.h"

#include "platform/fs/PathParts.h"
#include "platform/registry/Registry.h"
#include "platform/system/Paths.h"
#include "platform/text/AsciiCase.h"

#include <charconv>

namespace Saver {

std::string ApplicationTitle(std::string_view executablePath)
{
    std::string_view name = platform::NamePart(executablePath);
    // Without a dot, find returns npos and the whole name stays. A name such as ".scr" becomes
    // empty, which must be caught before front() is called.
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};
    return name.front() + platform::AsciiLowercase(name.substr(1));
}

std::optional<std::uint32_t> ParseWindowId(std::string_view text)
{
    int base = 10;
    // A bare "0x" is too short to count as a prefix; it is read as decimal, stops at the "x" and
    // is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    // The end check refuses "12ab", where parsing stops early, and the error check refuses
    // 4294967296, one more than 32 bits hold.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || id == 0)
        return std::nullopt;
    return id;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const char* environmentWindow)
{
    CommandLine result;
    if (args.empty())
        return result;
    const std::string& first = args[0];
    if (first.starts_with("/c")) {
        result.Action = StartAction::Configure;
        return result;
    }
    if (first != "/s")
        return result;
    result.Action = StartAction::Show;
    // A "-window-id" with no ID after it falls to the next branch, where it fails to parse as a
    // number, leaving the environment's window to be tried.
    if (args.size() >= 3 && args[1] == "-window-id")
        result.DaemonWindow = ParseWindowId(args[2]);
    else if (args.size() >= 2)
        result.DaemonWindow = ParseWindowId(args[1]);
    if (!result.DaemonWindow && environmentWindow != nullptr)
        result.DaemonWindow = ParseWindowId(environmentWindow);
    return result;
}

RegistryValues ReadRegistryValues()
{
    RegistryValues values;
    if (const auto key = platform::RegistryKey::Open(platform::kVistrelloKey, false)) {
        values.SystemFolder = key->ReadString("SystemPath").value_or("");
        values.MainProgram = key->ReadString("Vistrello").value_or("");
    }
    if (!values.SystemFolder.ends_with('/'))
        values.SystemFolder += '/';
    return values;
}

bool MainProgramExists(const std::string& mainProgram)
{
    return !mainProgram.empty() && platform::IsRegularFile(mainProgram);
}

} // namespace Saver
