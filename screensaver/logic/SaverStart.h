#pragma once
// Driftglow's program start: its title, its command line, where it finds the
// main program, and the texts of its error boxes (never translated).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Saver {

inline constexpr std::string_view kTitle = "Driftglow";

inline constexpr std::string_view kCouldNotFindConfigure =
    "Could not find Vistrello. Please run Vistrello to fix this problem.";
inline constexpr std::string_view kCouldNotFindSystem = "Could not find Vistrello. Run Vistrello to fix this problem.";
// One message, its two lines joined by a carriage return.
inline constexpr std::string_view kNoListFile =
    "You did not create a list of pictures.\rRun Vistrello and add some files to your list.";
inline constexpr std::string_view kTooFewPictures = "Please add more than 1 picture to your list.";

// The title a program gets from its executable: the file name without folder
// and without anything from its first dot on, every character after the
// first in lower case ("/x/DRIFTGLOW.SCR" -> "Driftglow").
std::string ApplicationTitle(std::string_view executablePath);

enum class StartAction { End, Configure, Show };

struct CommandLine {
    StartAction Action = StartAction::End;
    // With Show: a window a screensaver daemon handed over to draw into.
    std::optional<std::uint32_t> DaemonWindow;
};

// `args` without the program name. Only the first parameter decides, case
// sensitively: "/c..." configures, exactly "/s" shows. After "/s" a daemon
// may name its window as "-window-id ID" or as a bare ID; failing that,
// `environmentWindow` (XSCREENSAVER_WINDOW) is taken.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const char* environmentWindow);

// A window id in decimal or "0x" hexadecimal, non-zero and 32-bit; nothing else.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// "SystemPath" and "Vistrello" under Software\Vistrello; read only, the key
// is never created. Missing values read as empty; the System folder always
// ends in '/', so a missing one reads as "/".
struct RegistryValues {
    std::string SystemFolder;
    std::string MainProgram;
};
RegistryValues ReadRegistryValues();

// The main program is started only when its path names a regular file.
bool MainProgramExists(const std::string& mainProgram);

} // namespace Saver
