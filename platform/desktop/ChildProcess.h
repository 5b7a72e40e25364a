#pragma once
// Starting helper programs directly: never through a shell, so no byte of a
// file name can change what runs.

#include "platform/desktop/DesktopSession.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts argv[0], looked up in the environment's PATH when it has no '/',
// with that environment, standard input and output on /dev/null. Throws
// DesktopError when it cannot be started.
pid_t StartProgram(const std::vector<std::string>& argv, const SessionEnvironment& env);

// Starts it and waits for it; a program still running after `timeout` is
// killed. Throws DesktopError unless it exited with status 0.
void RunProgram(const std::vector<std::string>& argv, const SessionEnvironment& env, std::chrono::milliseconds timeout);

// Stops a program we started and reaps it.
void StopProgram(pid_t pid);

} // namespace platform
