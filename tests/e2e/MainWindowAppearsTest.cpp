// When the real vistrello brings its window into view on a private X server:
// a first start beside a real notification area (trayer), a list that fails
// to load where there is none, and the window's wish for no taskbar button.

#include "tests/support/MainProgramFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

class MainWindowAppears : public testsupport::MainProgramFixture {
protected:
    // The program's windows in view: the main window has at least its minimum height.
    std::vector<testsupport::MappedWindow> Windows(bool mainWindow) const
    {
        std::vector<testsupport::MappedWindow> found;
        for (const auto& window : m_client.TopLevelWindows())
            if (window.Title.starts_with("Vistrello") && (window.Height >= 355) == mainWindow)
                found.push_back(window);
        return found;
    }
};

TEST_F(MainWindowAppears, AFirstStartShowsTheWindowBesideTheTrayIconAndLaterStartsStayInTheTray)
{
    ASSERT_TRUE(StartNotificationArea());
    const pid_t first = Started(Start());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Windows(true).empty(); }, 30s)) << "no Settings.ini: a first start";
    const auto window = Windows(true).front();
    const auto states = m_client.WindowStates(window.Id);
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end())
        << "a tray program's window asks for no taskbar button";
    testsupport::StopProcess(first);
    Ended(first);

    Started(Start());
    // Its window creation is over once it answers.
    ASSERT_TRUE(WaitForRunningInstance());
    EXPECT_TRUE(Windows(true).empty()) << "Settings.ini exists and the icon is in the notification area";
}

TEST_F(MainWindowAppears, AListThatFailsToLoadAtStartLeavesTheWindowInViewAfterTheBox)
{
    // No notification area: the tray icon could not be found, so the window must be.
    WriteSettings("DisableCycling=1\r\n");
    testsupport::WriteFile(m_system + "Files.vrl", "this is no list file");
    Started(Start());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Windows(false).empty(); }, 30s)) << "the error box";
    EXPECT_TRUE(Windows(true).empty()) << "the box comes first";
    m_client.Focus(Windows(false).front().Id);
    m_client.PressKey(0xFF0D); // Return: OK
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Windows(false).empty(); }, 15s));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Windows(true).empty(); }, 15s));
}

} // namespace
