#pragma once
// The window program is a module of its own (Qt and the desktop backends),
// loaded only by a start that runs or shows a box: a start that asks the
// running instance loads nothing beyond the C and C++ runtimes.

#include "platform/instance/InstanceChannel.h"

#include <optional>
#include <string_view>

class StartupSession;

// What the Qt-free entry hands over once this start has claimed.
struct WindowStart {
    int& Argc;
    char** Argv;
    StartupSession& Session;
    std::optional<platform::InstanceChannel>& Channel; // none without a private runtime folder
    bool ConfigureRequest;
};

// The module's file, beside the executable (the build tree, a portable
// copy) or in the installed tree's library folder.
inline constexpr std::string_view kWindowModuleFile = "vistrello-window.so";

// The module's entry points, by their unmangled names.
extern "C" {
using RunWindowEntry = int(WindowStart& start);
using ShowStartErrorEntry = int(int& argc, char** argv, const char* message);
}
inline constexpr const char* kRunWindowSymbol = "VistrelloRunWindow";
inline constexpr const char* kShowStartErrorSymbol = "VistrelloShowStartError";

// Load the module and run the program's window and event loop; the exit status.
int RunWindowProgram(WindowStart& start);
// Load the module and show `message` in the error box; the exit status (1).
int ShowStartError(int& argc, char** argv, const char* message);
