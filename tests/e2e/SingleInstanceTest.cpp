// Starts the real vistrello on a private X server.

#include "tests/support/MainProgramFixture.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class SingleInstance : public testsupport::MainProgramFixture {
protected:
    void SetUp() override
    {
        // No tray icon and no countdown: the window stays hidden until a
        // request shows it, and keeps the title the test looks for.
        WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    }
};

TEST_F(SingleInstance, ASecondStartWakesTheRunningOneAndEnds)
{
    for (const std::vector<std::string>& secondArguments : {std::vector<std::string> {}, {"/c"}}) {
        SCOPED_TRACE(secondArguments.empty() ? "show request" : "configure request");
        const pid_t first = Start();
        ASSERT_TRUE(WaitForRunningInstance());
        EXPECT_EQ(m_x.CountMappedWindows("Vistrello"), 0) << "the running instance starts hidden";

        EXPECT_EQ(testsupport::WaitForExit(Start(secondArguments), 5s), 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Vistrello") == 1; }));
        EXPECT_FALSE(testsupport::WaitForExit(first, 0ms)) << "the first instance ended";
        EXPECT_TRUE(EndsInOrderOnSigterm(first));
    }
}

TEST_F(SingleInstance, OfTwentyStartsAtOnceExactlyOneKeepsRunning)
{
    std::vector<pid_t> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(Start());

    std::vector<pid_t> running = starts;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            std::erase_if(running, [](pid_t pid) {
                const auto code = testsupport::WaitForExit(pid, 0ms);
                EXPECT_EQ(code.value_or(0), 0) << "a forwarding start failed";
                return code.has_value();
            });
            return running.size() <= 1;
        },
        30s))
        << running.size() << " still running";
    ASSERT_EQ(running.size(), 1u);
    // Nothing else claims afterwards; the survivor was woken by the others,
    // and runs on once it has taken every request (answered one sent after them).
    EXPECT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Vistrello") == 1; }));
    EXPECT_EQ(Run({"--status"}).Status, 0);
    EXPECT_FALSE(testsupport::WaitForExit(running[0], 0ms));
    EXPECT_TRUE(EndsInOrderOnSigterm(running[0]));
}

} // namespace
