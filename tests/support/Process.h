#pragma once
// Starting and watching real programs from a test. No shell is involved.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts argv[0] (searched on PATH when it has no '/') with the current
// environment, where each "NAME=value" of `environment` replaces or adds a
// variable. Standard input is /dev/null; standard output (and standard
// error) go to a pipe whose read end is returned in `outputFd` (`errorFd`)
// when asked for. Throws std::runtime_error when it cannot be started.
pid_t StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
    int* outputFd = nullptr, int* errorFd = nullptr);

// Waits for the process to end: its exit code, 128 + the signal number when
// a signal ended it, nullopt when `timeout` passed first.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

// Runs a program to its end (at most 30 s) and returns its exit code; its
// standard output goes to `output` and its standard error to `errorOutput`
// when given.
int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
    std::string* output = nullptr, std::string* errorOutput = nullptr);

// Reads one line from a pipe, waiting at most `timeoutMs`; empty on timeout.
std::string ReadLine(int fd, int timeoutMs);

// SIGTERM, then SIGKILL after 5 s; reaps the process.
void StopProcess(pid_t pid);
bool IsRunning(pid_t pid);

// Polls `condition` every 20 ms until it holds or `timeout` passes.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace testsupport

#include <thread>

template <class Condition>
bool testsupport::WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
