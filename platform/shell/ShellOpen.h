#pragma once
// Stand-in for the shell's default action. Two jobs, kept apart so a user's
// file can never start as a program: ShellOpen hands a file or an address to
// the desktop's opener, StartProgram starts one of our own programs. No shell
// is ever involved, so nothing in a name or a parameter is interpreted:
// quotes, "$(...)", ";" and line breaks stay literal bytes.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// What ShellOpen starts for `target` (argv[0] included): xdg-open with the
// target as its one argument, whatever the target holds (a picture, a native
// program saved under a picture's name, a web or mailto address); a leading
// "-" gets "./" before it so it cannot pass for an option. Empty when there is nothing to start
// (empty target, no xdg-open on PATH). Exposed for tests.
std::vector<std::string> ShellOpenCommand(const std::string& target);

// What StartProgram starts: `program` (taken from `folder` when relative)
// with `parameters` split at blanks, each word one argument, but only when it
// is a regular file we may execute that holds a native executable. Empty
// otherwise: nothing else is started in its place. Exposed for tests.
std::vector<std::string> StartProgramCommand(const std::string& program, const std::string& parameters,
    const std::string& folder);

// Start those commands in `folder` (empty: the current folder; a relative
// target of ShellOpen is found there) without waiting. Failures are ignored: nothing is reported when nothing starts.
// The started process is not our child, so no zombie is left.
void ShellOpen(const std::string& target, const std::string& folder);
void StartProgram(const std::string& program, const std::string& parameters, const std::string& folder);

// ShellOpen for a command the user chose, whose failure must be told: the
// opener starts detached like ShellOpen's, watched by a small process of ours
// for up to `patience` (an opener that is still running then, a browser in
// the foreground, counts as opened). Returns that process, to be collected
// with OpenOutcomeOf; -1 when nothing can open it (no xdg-open on PATH).
pid_t ShellOpenWatched(const std::string& target, std::chrono::milliseconds patience);

enum class OpenOutcome { Pending, Opened, Failed };
// Whether the opener of ShellOpenWatched has opened its target; collects the
// watching process once it has the answer. Never waits.
OpenOutcome OpenOutcomeOf(pid_t watcher);

} // namespace platform
