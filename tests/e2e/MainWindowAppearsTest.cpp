// When the real vistrello brings its window into view on a private X server:
// a first start beside a real notification area (trayer), a list that fails
// to load where there is none, and the window's wish for no taskbar button.

#include "platform/ini/IniFile.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class MainWindowAppears : public testing::Test {
protected:
    void SetUp() override
    {
        const auto copy = testsupport::CopyMainProgram();
        m_program = copy.Program;
        m_system = copy.System;
    }
    void TearDown() override
    {
        for (const pid_t pid : m_started)
            testsupport::StopProcess(pid);
    }

    std::vector<std::string> Environment() const
    {
        return m_x.PlainX11Environment();
    }
    pid_t Start(const std::vector<std::string>& argv)
    {
        m_started.push_back(testsupport::StartProcess(argv, Environment()));
        return m_started.back();
    }
    void StartNotificationArea()
    {
        Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "96", "--height", "24"});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return m_client.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }, 15s));
    }
    // The program's windows in view: the main window has at least its minimum height.
    std::vector<testsupport::MappedWindow> Windows(bool mainWindow) const
    {
        std::vector<testsupport::MappedWindow> found;
        for (const auto& window : m_client.TopLevelWindows())
            if (window.Title.starts_with("Vistrello") && (window.Height >= 355) == mainWindow)
                found.push_back(window);
        return found;
    }
    // Started and settled: the instance recorded itself and a few seconds of
    // its timers passed.
    void WaitUntilSettled()
    {
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return !platform::IniFile(m_system + "Startup.ini").ReadString("StartUp", "TickCount", "").empty(); },
            30s));
        std::this_thread::sleep_for(2500ms);
    }

    testsupport::XvfbServer m_x;
    testsupport::XClient m_client{m_x};
    std::string m_program;
    std::string m_system;
    std::vector<pid_t> m_started;
};

TEST_F(MainWindowAppears, AFirstStartShowsTheWindowBesideTheTrayIconAndLaterStartsStayInTheTray)
{
    StartNotificationArea();
    const pid_t first = Start({m_program});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Windows(true).empty(); }, 30s)) << "no Settings.ini: a first start";
    const auto window = Windows(true).front();
    const auto states = m_client.WindowStates(window.Id);
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end())
        << "a tray program's window asks for no taskbar button";
    testsupport::StopProcess(first);
    m_started.pop_back();

    Start({m_program});
    WaitUntilSettled();
    EXPECT_TRUE(Windows(true).empty()) << "Settings.ini exists and the icon is in the notification area";
}

TEST_F(MainWindowAppears, AListThatFailsToLoadAtStartLeavesTheWindowInViewAfterTheBox)
{
    // No notification area: the tray icon could not be found, so the window must be.
    testsupport::WriteFile(m_system + "Settings.ini", "[Options]\r\nDisableCycling=1\r\n");
    testsupport::WriteFile(m_system + "Files.vrl", "this is no list file");
    Start({m_program});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Windows(false).empty(); }, 30s)) << "the error box";
    EXPECT_TRUE(Windows(true).empty()) << "the box comes first";
    m_client.Focus(Windows(false).front().Id);
    m_client.PressKey(0xFF0D); // Return: OK
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Windows(false).empty(); }, 15s));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Windows(true).empty(); }, 15s));
}

} // namespace
