#pragma once
// Desktops start daemons of their own (a D-Bus activated settings service,
// an activity manager, the compositor's helpers), and some of them leave
// their parent behind. While a ProcessTreeGuard lives, every process started
// below this one that loses its parent comes to this process; when it goes,
// every process still below this one is ended, whether the test passed or not.

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class ProcessTreeGuard {
public:
    ProcessTreeGuard();
    // SIGTERM to every process below this one, SIGKILL to those still there
    // after 5 s; every one reaped.
    ~ProcessTreeGuard();
    ProcessTreeGuard(const ProcessTreeGuard&) = delete;
    ProcessTreeGuard& operator=(const ProcessTreeGuard&) = delete;
};

// The live (not ended) processes below `ancestor`, at any depth.
std::vector<pid_t> Descendants(pid_t ancestor);
// The program name the kernel shows for the process ("swaybg"); empty when it is gone.
std::string ProcessName(pid_t pid);
// The parent's process id; 0 when the process is gone.
pid_t ParentOf(pid_t pid);
// Running or sleeping: neither gone nor ended and waiting to be reaped.
bool IsAlive(pid_t pid);

} // namespace testsupport
