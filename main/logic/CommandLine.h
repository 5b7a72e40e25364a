#pragma once
// The main program's command line. Without options it starts as it always
// did: only a first parameter of exactly "/c" counts (the screensaver passes
// it), everything else is ignored. An argument list that begins with "--" is
// one option acting on the running instance (InstanceRequests), or "--start",
// parsed strictly: anything else there is a usage error.

#include "main/logic/InstanceRequests.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct StartAsUsual {
    bool ConfigureRequest = false;
    // "--start": nothing is shown when an instance runs already.
    bool Quietly = false;
    friend bool operator==(const StartAsUsual&, const StartAsUsual&) = default;
};

struct UsageError {
    std::string Message;
    friend bool operator==(const UsageError&, const UsageError&) = default;
};

using CommandLine = std::variant<StartAsUsual, InstanceRequest, UsageError>;

// `arguments` without the program name. Paths in a request are made absolute
// against `currentFolder` (itself absolute; empty when unknown, which only a
// relative path minds) and lexically normalised.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder);

// The process's working folder; empty when it cannot be told (removed).
std::string CurrentFolder();

// Printed on standard error, after the error's message, for a usage error;
// the program then ends with status 2.
std::string_view UsageText();

inline constexpr int kUsageExitStatus = 2;

// Whether a request with no running instance starts the program (which then
// acts on it) rather than failing with "Vistrello is not running".
bool StartsProgramWhenAlone(RemoteCommand command);

// Checked in the asking process before anything is sent or started: the
// files of --set and --add are pictures that exist, the folder of
// --add-folder is one. The message for standard error, empty when all is well.
std::string CheckRequestPaths(const InstanceRequest& request);
