#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Runs a program (looked up in PATH) with this process's environment, no
// shell, and returns its exit status (-1 when it did not exit normally).
// Standard output goes to `output` when given, else to /dev/null.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr);

// Starts a program in the background, its standard output on a pipe whose
// read end is returned in `outputFd` when asked for.
pid_t Start(const std::vector<std::string>& argv, int* outputFd = nullptr);
// Reads one line from a pipe, waiting at most `timeoutMs`; empty on timeout.
std::string ReadLine(int fd, int timeoutMs);
void Stop(pid_t pid);
bool IsRunning(pid_t pid);

} // namespace testsupport
