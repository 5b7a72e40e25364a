#include "platform/system/ClockWatch.h"

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

std::int64_t Nanos(clockid_t clock)
{
    timespec now {};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Time spent asleep since boot: the boot-time clock counts it, the monotonic one does not.
std::int64_t SleptSinceBoot()
{
    return Nanos(CLOCK_BOOTTIME) - Nanos(CLOCK_MONOTONIC);
}

} // namespace

ClockWatch::ClockWatch()
    : m_fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    , m_sleptNanos(SleptSinceBoot())
{
    Arm();
}

ClockWatch::~ClockWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ClockWatch::Arm()
{
    if (m_fd < 0)
        return;
    // An absolute expiry far ahead that never comes: only a clock change cancels it.
    itimerspec far {};
    far.it_value.tv_sec = Nanos(CLOCK_REALTIME) / 1'000'000'000 + 10 * 365 * 24 * 3600LL;
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool ClockWatch::TakeClockSet()
{
    if (m_fd < 0)
        return false;
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    if (got < 0 && errno == ECANCELED) {
        Arm();
        return true;
    }
    return false;
}

std::int64_t ClockWatch::TakeSecondsSlept()
{
    const std::int64_t slept = SleptSinceBoot();
    const std::int64_t seconds = (slept - m_sleptNanos) / 1'000'000'000;
    // Whole seconds only: the rest stays for the next call.
    m_sleptNanos += seconds * 1'000'000'000;
    return seconds;
}

} // namespace platform
