/*
 * Passes both calls on to the platform layer, with the string views copied into strings and
 * ShellOpen's unused arguments dropped.
 */
#include "common/VslToolsShell.h"

#include "platform/shell/ShellOpen.h"

namespace VslTools {

void ShellOpen(std::string_view target, std::string_view /*parameters*/, std::string_view folder, int /*showCommand*/)
{
    platform::ShellOpen(std::string(target), std::string(folder));
}

void StartProgram(std::string_view program, std::string_view parameters)
{
    platform::StartProgram(std::string(program), std::string(parameters), "");
}

} // namespace VslTools
