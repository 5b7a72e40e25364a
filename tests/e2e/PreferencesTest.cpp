// The real vistrello on a private X server: F4 opens the preferences, a new
// interval confirmed with OK times the next automatic change on the root window.

#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kF4 = 0xFFC1;
constexpr std::uint32_t kEnd = 0xFF57;
constexpr std::uint32_t kBackSpace = 0xFF08;
constexpr std::uint32_t kAltL = 0xFFE9;
constexpr std::uint32_t kTab = 0xFF09;
constexpr std::uint32_t kHome = 0xFF50;

class Preferences : public testsupport::MainProgramFixture {
protected:
    void SetUp() override
    {
        // Larger than the screen: stretched over all of it, so a corner shows it beside the windows.
        ListPlainPictures(1280, 1024);
        // The tray icon is on and Xvfb has no notification area: the window shows in its place.
        WriteSettings("Random=0\r\nCurrIndex=0\r\nInterval=600\r\n");
    }

    bool CornerShows(std::uint32_t colour) const
    {
        return testsupport::WaitUntil([&] { return testsupport::NearColour(m_x.RootPixel(8, 8), colour); }, 30s);
    }
    // In the preferences just opened, whose cursor starts in the cycle
    // interval (shown as 10 minutes): `digit` seconds, chosen in the unit box
    // by keyboard, then OK (Alt+O); true once the window has closed.
    bool TypeIntervalInSecondsAndConfirm(std::uint32_t options, char digit)
    {
        m_client.Focus(options);
        m_client.PressKey(kEnd);
        for (int i = 0; i < 3; ++i)
            m_client.PressKey(kBackSpace);
        m_client.PressKey(static_cast<std::uint32_t>(digit));
        m_client.PressKey(kTab);
        m_client.PressKey(kHome);
        m_client.PressKeys({kAltL, 'o'});
        return testsupport::WaitUntil([&] { return !m_client.WindowTitled("Vistrello - Options"); });
    }
};

TEST_F(Preferences, IntervalSetWithF4AndOkTimesTheNextChange)
{
    const pid_t vistrello = Start();

    // The first change after start, then 600 s to the next one.
    ASSERT_TRUE(CornerShows(kColours[1]));
    const auto main = m_client.WaitForWindowTitled("Vistrello - [0-9]+:[0-9]{2}");
    ASSERT_TRUE(main);
    m_client.Focus(main->Id);
    m_client.PressKey(kF4);
    const auto options = m_client.WaitForWindowTitled("Vistrello - Options");
    ASSERT_TRUE(options) << "F4 opens the preferences";
    ASSERT_TRUE(TypeIntervalInSecondsAndConfirm(options->Id, '5')) << "OK closes it";
    const auto confirmed = std::chrono::steady_clock::now();
    // The countdown starts over at 5 (less by the seconds that ticked by
    // before the question): the next change comes from the new interval.
    const std::string status = Run({"--status"}).Output;
    const std::string nextChange = "\nnext-change: ";
    ASSERT_NE(status.find(nextChange), std::string::npos) << status;
    EXPECT_LE(std::stoi(status.substr(status.find(nextChange) + nextChange.size())), 5) << status;

    ASSERT_TRUE(CornerShows(kColours[2])) << std::hex << m_x.RootPixel(8, 8);
    EXPECT_GE(std::chrono::steady_clock::now() - confirmed, 4s);
    EXPECT_EQ(Settings().ReadString("Options", "Interval", "?"), "5");

    EXPECT_TRUE(EndsInOrderOnSigterm(vistrello));
}

TEST_F(Preferences, TheCommandLineOpensThemOnTheirFirstPageAsTheMenuDoes)
{
    const pid_t vistrello = Start();
    ASSERT_TRUE(m_client.WaitForWindowTitled("Vistrello - [0-9]+:[0-9]{2}"));
    ASSERT_EQ(Run({"--preferences"}).Status, 0);
    const auto options = m_client.WaitForWindowTitled("Vistrello - Options");
    ASSERT_TRUE(options);
    // The keys reach the cycle interval, which only the first page has.
    ASSERT_TRUE(TypeIntervalInSecondsAndConfirm(options->Id, '7')) << "OK closes it";
    EXPECT_EQ(Settings().ReadString("Options", "Interval", "?"), "7");
    EXPECT_TRUE(EndsInOrderOnSigterm(vistrello));
}

TEST_F(Preferences, ConfigureRequestFromALaterStartOpensThemOnce)
{
    const pid_t vistrello = Start();
    ASSERT_TRUE(m_client.WaitForWindowTitled(kMainWindowTitle));
    for (int i = 0; i < 2; ++i) {
        const pid_t second = Start({"/c"});
        EXPECT_EQ(testsupport::WaitForExit(second, 15s), 0) << "the later start hands over and ends";
        ASSERT_TRUE(m_client.WaitForWindowTitled("Vistrello - Options"));
    }
    EXPECT_EQ(m_x.CountMappedWindows("Vistrello - Options"), 1) << "the open dialog is raised, not opened again";

    EXPECT_TRUE(EndsInOrderOnSigterm(vistrello));
}

} // namespace
