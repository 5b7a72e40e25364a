#pragma once
// Notices what a program's one-second timers cannot: the machine slept (the
// monotonic clock stood still while the boot-time clock went on), or the wall
// clock was set (a timer that the kernel cancels on a clock change fires).

#include <cstdint>

namespace platform {

class ClockWatch {
public:
    ClockWatch();
    ~ClockWatch();
    ClockWatch(const ClockWatch&) = delete;
    ClockWatch& operator=(const ClockWatch&) = delete;

    // Becomes readable when the wall clock is set; -1 where the kernel
    // offers no such timer (the sleep check works regardless).
    int ClockSetFd() const { return m_fd; }
    // Whether the wall clock was set since the last call; rearms the timer.
    bool TakeClockSet();
    // Whole seconds slept since the last call (or since construction).
    std::int64_t TakeSecondsSlept();

private:
    void Arm();
    int m_fd = -1;
    std::int64_t m_sleptNanos = 0;
};

} // namespace platform
