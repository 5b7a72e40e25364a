/*
 * Decides from argv[1] alone, so an option placed later gets no answer. The version block is read
 * only for --version, and the text is returned for the caller to print.
 */
#include "common/ProgramInfo.h"

#include "platform/system/Paths.h"
#include "platform/version/ProgramVersion.h"

namespace ProgramInfo {

std::optional<std::string> Answer(int argc, const char* const* argv, std::string_view program, std::string_view usage)
{
    if (argc < 2 || argv[1] == nullptr)
        return std::nullopt;
    const std::string_view first = argv[1];
    if (first == "--help")
        return std::string(usage);
    if (first == "--version")
        return std::string(program) + " " + platform::ReadProgramVersion(platform::ExecutablePath()) + "\n";
    return std::nullopt;
}

} // namespace ProgramInfo
