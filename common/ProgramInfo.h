#pragma once
// "--help" and "--version" for both programs: answered from the arguments
// and the program's own version block, before a program reads its data,
// opens a display or looks for a running instance.

#include <optional>
#include <string>
#include <string_view>

namespace ProgramInfo {

// The text to print when the first parameter is "--help" (`usage`) or
// "--version" (`program` and the FileVersion of the running executable's
// version block on one line); nothing otherwise, and the program starts as
// usual.
std::optional<std::string> Answer(int argc, const char* const* argv, std::string_view program, std::string_view usage);

} // namespace ProgramInfo
