// The wall clock's changes through the kernel's cancel-on-set timer, with the
// clock really set (to where it stands: a jump of a microsecond, which the
// kernel reports like any other).

#include "platform/system/ClockWatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <time.h>

namespace {

bool Readable(int fd, int milliseconds)
{
    pollfd p {fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1;
}

// Sets the wall clock a microsecond ahead; false where this process may not.
bool NudgeWallClock()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_nsec += 1000;
    if (now.tv_nsec >= 1'000'000'000) {
        now.tv_nsec -= 1'000'000'000;
        ++now.tv_sec;
    }
    return ::clock_settime(CLOCK_REALTIME, &now) == 0;
}

TEST(ClockWatch, TellsEachSettingOfTheWallClockOnce)
{
    platform::ClockWatch watch;
    ASSERT_GE(watch.ClockSetFd(), 0);
    EXPECT_FALSE(Readable(watch.ClockSetFd(), 0));
    EXPECT_FALSE(watch.TakeClockSet());

    if (!NudgeWallClock())
        GTEST_SKIP() << "this process may not set the clock: " << std::strerror(errno);
    EXPECT_TRUE(Readable(watch.ClockSetFd(), 1000)) << "the descriptor wakes the event loop";
    EXPECT_TRUE(watch.TakeClockSet());
    EXPECT_FALSE(watch.TakeClockSet()) << "rearmed: one setting is told once";
    EXPECT_FALSE(Readable(watch.ClockSetFd(), 0));

    ASSERT_TRUE(NudgeWallClock());
    EXPECT_TRUE(Readable(watch.ClockSetFd(), 1000)) << "and the next one again";
    EXPECT_TRUE(watch.TakeClockSet());
}

TEST(ClockWatch, NoSleepWithoutSuspend)
{
    platform::ClockWatch watch;
    EXPECT_EQ(watch.TakeSecondsSlept(), 0);
}

} // namespace
