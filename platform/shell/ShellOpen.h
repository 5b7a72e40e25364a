#pragma once
// Stand-in for the shell's default action on a file, a link or a program.
// No shell is ever involved, so nothing in a name or a parameter is
// interpreted: quotes, "$(...)", ";" and line breaks stay literal bytes.

#include <string>
#include <vector>

namespace platform {

// What ShellOpen starts for `target`: the program file and its arguments
// (argv[0] included). Exposed for tests; starting it is ShellOpen's job.
//  - A program (a regular file we may execute that holds a native executable)
//    runs with `parameters` split at blanks, each word one argument.
//  - Anything else (a picture, a web or mailto address, a script that merely
//    carries the execute bit, as every file on some mounted volumes does)
//    goes to xdg-open as its one argument; a leading "-" gets "./" before it
//    so it cannot pass for an option.
// A relative target is taken from `folder` when one is given. Empty when
// there is nothing to start (empty target, no xdg-open on PATH).
std::vector<std::string> ShellOpenCommand(const std::string& target, const std::string& parameters,
    const std::string& folder);

// Starts that command in `folder` (empty: the current folder) without
// waiting for it. Failures are ignored: nothing is reported when the target
// cannot be opened. The started program is not our child, so no zombie is left.
void ShellOpen(const std::string& target, const std::string& parameters, const std::string& folder);

} // namespace platform
