#include "platform/system/ProcessEnd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace platform {

bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // A pidfd turns readable when the process ends, zombie or reaped alike.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 && errno == ESRCH)
        return true;
    if (fd >= 0) {
        int ready;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ended {fd, POLLIN, 0};
            ready = ::poll(&ended, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        } while (ready < 0 && errno == EINTR);
        ::close(fd);
        return ready > 0;
    }
    // A kernel without pidfds (before 5.3): ask until it is gone.
    while (::kill(pid, 0) == 0 || errno == EPERM) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace platform
