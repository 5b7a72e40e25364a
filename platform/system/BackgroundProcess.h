#pragma once
// A program started to run on its own: in a session of its own (no
// controlling terminal, out of the terminal's job control), its standard
// streams on /dev/null, so the shell that ran the starting command neither
// waits for it nor keeps a pipe open for it. Standard error stays where it
// was while VISTRELLO_DEBUG=1 asks for diagnostics.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class BackgroundProcess {
public:
    // Starts `argv` (argv[0] a path, no shell involved); nullopt when it
    // could not be started.
    static std::optional<BackgroundProcess> Start(const std::vector<std::string>& argv);

    // Whether it has ended already; an ended process is reaped. Once this
    // one has ended, a process that lives on is the init process's to reap.
    bool Ended();

private:
    explicit BackgroundProcess(pid_t pid) : m_pid(pid) {}
    pid_t m_pid;
    bool m_ended = false;
};

} // namespace platform
