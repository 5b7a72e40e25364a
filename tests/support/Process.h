#pragma once
// Starting a real program from a test and waiting for it, with a timeout.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Starts `program` with `args`; `environment` entries ("NAME=value") are
    // set on top of the test's own environment. Throws when it cannot start.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
        const std::vector<std::string>& environment = {});
    ~ChildProcess(); // kills it if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once it ended within `timeout`, else nothing.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout);
    bool Running();

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// Polls `condition` every 20 ms until it holds or `timeout` passes.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        struct timespec pause {0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace testsupport
