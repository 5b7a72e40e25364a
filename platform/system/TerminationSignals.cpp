/*
 * Turns a signal into a byte in a non-blocking pipe, so an event loop waiting on the read end
 * wakes and can handle it in ordinary code; the loop then drains the pipe.
 */
#include "platform/system/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace platform {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void NoteTerminationSignal(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request; losing this byte is fine.
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

int InstallOnce()
{
    // The pipe comes first: a handler must have somewhere to write.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = NoteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    return g_pipe[0];
}

} // namespace

int TerminationSignalDescriptor()
{
    static const int fd = InstallOnce();
    return fd;
}

void DrainTerminationSignals()
{
    // The read end is non-blocking, so an empty pipe ends the loop.
    char buffer[64];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

} // namespace platform
