#include "platform/system/ProcessEnd.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(ProcessEnd, WaitsForTheEndOfAProcessReapedOrNot)
{
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends when the test closes its end of the pipe.
        ::close(gate[1]);
        char byte;
        ::_exit(::read(gate[0], &byte, 1) == 0 ? 0 : 1);
    }
    ::close(gate[0]);
    EXPECT_FALSE(platform::WaitForProcessEnd(child, 50ms)) << "still running";

    ::close(gate[1]);
    // Not reaped yet: a zombie has ended all the same.
    EXPECT_TRUE(platform::WaitForProcessEnd(child, 10s));
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(platform::WaitForProcessEnd(child, 0ms)) << "reaped";
    EXPECT_FALSE(platform::WaitForProcessEnd(0, 0ms));
}

} // namespace
