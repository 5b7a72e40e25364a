// Cycling a user can trust, through the real program on a private X server:
// shuffle without repeats across a restart, the recent wallpapers chosen from
// the tray popup, no change while a full-screen window is in front, and a
// calendar rule caught up after the clock jumped forward.

#include "tests/support/MainProgramFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class Cycling : public testsupport::MainProgramFixture {
protected:
    // The value of one line of --status ("wallpaper", "next-change").
    std::string Status(const std::string& key) const
    {
        const std::string output = Run({"--status"}).Output;
        const auto at = output.find(key + ": ");
        if (at == std::string::npos)
            return {};
        const auto start = at + key.size() + 2;
        return output.substr(start, output.find('\n', start) - start);
    }
    std::string Next() const
    {
        EXPECT_EQ(Run({"--next"}).Status, 0);
        return Status("wallpaper");
    }
    void Quit(pid_t program)
    {
        EXPECT_EQ(Run({"--quit"}).Status, 0);
        EXPECT_EQ(testsupport::WaitForExit(program, 15s), 0);
        Ended(program);
    }
};

TEST_F(Cycling, ShuffleShowsEveryPictureOnceARoundAndTheRoundSurvivesARestart)
{
    const auto pictures = ListPlainPictures(64, 48);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=1\r\nCurrIndex=0\r\n");
    pid_t program = Started(Start());
    ASSERT_TRUE(WaitForRunningInstance());
    // The first picture is on the desktop from the start: the round shows the others.
    const std::string first = Next();
    Quit(program);

    program = Started(Start());
    ASSERT_TRUE(WaitForRunningInstance());
    const std::string second = Next();
    EXPECT_EQ((std::set<std::string> {first, second}), (std::set<std::string> {pictures[1], pictures[2]}))
        << "the round went on after the restart";

    // A new round: all three once, not opening with the one that closed the last.
    std::vector<std::string> round {Next(), Next(), Next()};
    EXPECT_NE(round.front(), second);
    EXPECT_EQ(std::set<std::string>(round.begin(), round.end()), std::set<std::string>(pictures.begin(), pictures.end()));

    const std::string recent = Run({"--status", "--recent"}).Output;
    EXPECT_NE(recent.find("recent: " + round.back() + "\nrecent: " + round[1] + "\n"), std::string::npos) << recent;
}

TEST_F(Cycling, ARecentWallpaperIsChosenFromTheTrayPopup)
{
    const auto pictures = ListPlainPictures(64, 48);
    WriteSettings("ShowTray=1\r\nDisableCycling=1\r\nRandom=0\r\nCurrIndex=0\r\n");
    ASSERT_TRUE(StartNotificationArea());
    Started(Start());
    ASSERT_TRUE(WaitForRunningInstance());
    ASSERT_EQ(Next(), pictures[1]);
    ASSERT_EQ(Next(), pictures[2]);
    ASSERT_TRUE(RootShows(kColours[2]));

    std::optional<std::uint32_t> icon;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (icon = m_client.EmbeddedWindowOfClass("vistrello")).has_value(); }, 15s));
    const auto place = m_client.PlacementOf(*icon);
    ASSERT_TRUE(place);
    m_client.MovePointer(place->X + place->Width / 2, place->Y + place->Height / 2);
    m_client.ClickButton(3);
    ASSERT_TRUE(m_client.WaitForPopups(1));
    // Recent, then its second item: the picture before the one on the desktop.
    m_client.PressKey('r');
    ASSERT_TRUE(m_client.WaitForPopups(2));
    m_client.PressKey(0xFF54); // Down
    m_client.PressKey(0xFF0D); // Return
    EXPECT_TRUE(RootShows(kColours[1]));
    EXPECT_EQ(Status("wallpaper"), pictures[1]);
}

TEST_F(Cycling, NoChangeWhileAFullScreenProgramIsInFrontAndOneSoonAfter)
{
    const auto pictures = ListPlainPictures(64, 48);
    WriteSettings("ShowTray=0\r\nDisableCycling=0\r\nRandom=0\r\nCurrIndex=0\r\nInterval=2\r\nPauseFullScreen=1\r\n");
    Started(testsupport::StartProcess({"openbox"}, Environment()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_client.SelectionOwned("WM_S0"); }, 15s));
    Started(Start());
    ASSERT_TRUE(WaitForRunningInstance());
    // The first change about two seconds after the start.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Status("wallpaper") == pictures[1]; }, 15s));

    const std::uint32_t game = m_client.CreateFullScreenWindow(0x101010);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const auto states = m_client.WindowStates(game);
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
    }, 15s));
    // The countdown reaches 0 and waits there, tick after tick, with the same picture.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Status("next-change") == "0"; }, 15s));
    const auto waitingSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - waitingSince < 3s) {
        EXPECT_EQ(Status("wallpaper"), pictures[1]);
        std::this_thread::sleep_for(250ms);
    }

    m_client.DestroyWindow(game);
    const auto left = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Status("wallpaper") == pictures[2]; }, 15s));
    EXPECT_LT(std::chrono::steady_clock::now() - left, 2500ms) << "the change comes when full screen ends";
}

TEST_F(Cycling, ACalendarRuleThatCameDueWhileTheClockJumpedFiresOnce)
{
    const auto pictures = ListPlainPictures(64, 48);
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\nRandom=0\r\nCurrIndex=0\r\n"
                  "[DefiniteDate]\r\nCount=1\r\nCmd0=First minute of each 8th Hour\r\nDay0=-2\r\nMonth0=-2\r\nHour0=8\r\n");
    // The program's own clock, set forward by the test as a resume or a
    // clock change sets the machine's; its timers keep the real monotonic time.
    const std::string clockFile = testsupport::MakeFolder("clock") + "now";
    testsupport::WriteFile(clockFile, "@2026-05-06 07:50:00\n");
    std::vector<std::string> environment = Environment();
    environment.push_back("LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
    environment.push_back("FAKETIME_TIMESTAMP_FILE=" + clockFile);
    environment.push_back("FAKETIME_NO_CACHE=1");
    environment.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    environment.push_back("TZ=UTC");
    Started(testsupport::StartProcess({m_program}, environment));
    ASSERT_TRUE(WaitForRunningInstance());
    // The rules are looked at every five seconds: one look at 07:50 first, nothing due.
    std::this_thread::sleep_for(6s);
    ASSERT_EQ(Status("wallpaper"), "");

    testsupport::WriteFile(clockFile, "@2026-05-06 09:10:00\n");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Status("wallpaper") == pictures[1]; }, 15s))
        << "the eight o'clock rule, missed while the clock jumped, fires at the next tick";
}

} // namespace
