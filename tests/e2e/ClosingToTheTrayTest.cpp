// The first close of the window to the notification area says where
// Vistrello went and how to end it, once ever: through the real program, a
// real notification area, and the close a window manager sends.

#include "tests/support/MainProgramFixture.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class ClosingToTheTray : public testsupport::MainProgramFixture {
protected:
    // Shows the window and closes it as its close button does.
    testing::AssertionResult ShowAndClose()
    {
        if (Run({"--show"}).Status != 0)
            return testing::AssertionFailure() << "--show";
        const auto window = m_client.WaitForWindowTitled("Vistrello.*");
        if (!window)
            return testing::AssertionFailure() << "no window";
        m_client.AskToClose(window->Id);
        if (!testsupport::WaitUntil([&] { return !m_client.WindowTitled("Vistrello.*"); }, 10s))
            return testing::AssertionFailure() << "the window stayed";
        return testing::AssertionSuccess();
    }
};

TEST_F(ClosingToTheTray, TheFirstCloseSaysVistrelloKeepsRunningThereAndLaterOnesSayNothing)
{
    WriteSettings("ShowTray=1\r\nDisableCycling=1\r\n");
    ASSERT_TRUE(StartNotificationArea());
    Started(Start());
    ASSERT_TRUE(WaitForRunningInstance());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_client.EmbeddedWindowOfClass("vistrello").has_value(); }, 15s));

    ASSERT_TRUE(ShowAndClose());
    EXPECT_TRUE(m_client.WaitForPopups(1)) << "the message by the icon";
    EXPECT_EQ(Settings().ReadString("Options", "ToldClosedToTray", "?"), "1");
    EXPECT_EQ(Run({"--status"}).Status, 0) << "still running";

    // Once the message has gone, closing again tells nothing.
    ASSERT_TRUE(m_client.WaitForPopups(0, 20s));
    ASSERT_TRUE(ShowAndClose());
    EXPECT_FALSE(m_client.WaitForPopups(1, 2s));
}

} // namespace
