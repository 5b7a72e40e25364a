// `vistrello --next` and the other options against the real running program
// on a private X server, and with no program running.

#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace {

using namespace std::chrono_literals;

class RemoteOptions : public testsupport::MainProgramFixture {
protected:
    void SetUp() override
    {
        // No automatic cycles: every change is the test's own.
        WriteSettings("DisableCycling=1\r\n");
    }

    void WriteSettings(const std::string& more) const
    {
        MainProgramFixture::WriteSettings("Random=0\r\nShowTray=0\r\nCurrIndex=0\r\n" + more);
    }

    void ExpectOrderlyQuit(pid_t program)
    {
        const testsupport::CommandResult quit = Run({"--quit"});
        EXPECT_EQ(quit.Status, 0) << quit.Error;
        // The reply comes once the shutdown writes are made.
        EXPECT_EQ(Startup().ReadString("StartUp", "Value", "?"), "0");
        EXPECT_EQ(Startup().ReadString("StartUp", "ClosedCorrectly", "?"), "1");
        EXPECT_EQ(testsupport::WaitForExit(program, 10s), 0);
    }

    const std::vector<std::string> m_pictures = ListPlainPictures(160, 120);
};

TEST_F(RemoteOptions, NextPreviousSetStatusAndQuitDriveTheRunningProgram)
{
    const pid_t program = Start();
    ASSERT_TRUE(WaitForRunningInstance());

    EXPECT_EQ(Run({"--next"}).Status, 0);
    EXPECT_TRUE(RootShows(kColours[1])) << "sequential from CurrIndex 0";
    EXPECT_EQ(Run({"--next"}).Status, 0);
    EXPECT_TRUE(RootShows(kColours[2]));
    EXPECT_EQ(Run({"--previous"}).Status, 0);
    EXPECT_TRUE(RootShows(kColours[1])) << "back one step";

    const testsupport::CommandResult status = Run({"--status"});
    EXPECT_EQ(status.Status, 0);
    EXPECT_EQ(status.Output, "wallpaper: " + m_pictures[1] + "\ncount: 3\ncycling: off\nnext-change: none\n");
    EXPECT_EQ(status.Error, "");

    EXPECT_EQ(Run({"--set", m_pictures[0]}).Status, 0);
    EXPECT_TRUE(RootShows(kColours[0]));
    const testsupport::CommandResult missing = Run({"--set", m_pictures[0] + ".gone.jpg"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Error.find("no such file"), std::string::npos) << missing.Error;

    const std::string listBytes = testsupport::ReadFile(m_system + "Files.vrl");
    ExpectOrderlyQuit(program);
    EXPECT_EQ(Settings().ReadString("Options", "CurrIndex", "?"), "2") << "the list was saved: Previous keeps CurrIndex";
    EXPECT_EQ(testsupport::ReadFile(m_system + "Files.vrl"), listBytes);
    EXPECT_FALSE(platform::FileExists(m_system + "WallPaper.bmp"));
}

TEST_F(RemoteOptions, PauseStopsCyclingAndSurvivesARestart)
{
    // A one-second interval: cycling on, the picture changes every cycle of
    // about a second, and a start makes its first change on its second tick.
    // Paused, nothing changes in two cycles, timed as this machine runs them.
    WriteSettings("DisableCycling=0\r\nInterval=1\r\n");
    pid_t program = Start();
    EXPECT_TRUE(RootShows(kColours[1])) << "automatic cycling runs";
    const auto firstChange = std::chrono::steady_clock::now();
    ASSERT_TRUE(RootShows(kColours[2]));
    const auto twoCycles
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstChange) * 2;
    const auto changesWithin = [&](std::chrono::milliseconds time) {
        const std::uint32_t shown = ShownColour();
        return testsupport::WaitUntil([&] { return ShownColour() != shown; }, time);
    };

    EXPECT_EQ(Run({"--pause"}).Status, 0);
    EXPECT_EQ(Settings().ReadString("Options", "DisableCycling", "?"), "1") << "stored as the menu stores it";
    // A cycle the request reached in the middle of still ends: a change
    // asked for is taken once it has, and is the last.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Run({"--set", m_pictures[0]}).Status == 0; }));
    ASSERT_TRUE(RootShows(kColours[0]));
    EXPECT_FALSE(changesWithin(twoCycles)) << "no change while paused";
    EXPECT_NE(Run({"--status"}).Output.find("cycling: off\nnext-change: none\n"), std::string::npos);
    ExpectOrderlyQuit(program);

    program = Start();
    ASSERT_TRUE(WaitForRunningInstance());
    EXPECT_NE(Run({"--status"}).Output.find("cycling: off"), std::string::npos);
    EXPECT_FALSE(changesWithin(twoCycles)) << "still paused after the restart";
    EXPECT_TRUE(testsupport::NearColour(ShownColour(), kColours[0]));

    EXPECT_EQ(Run({"--resume"}).Status, 0);
    EXPECT_EQ(Settings().ReadString("Options", "DisableCycling", "?"), "0");
    EXPECT_TRUE(changesWithin(10s)) << "cycling again";
    ExpectOrderlyQuit(program);
}

TEST_F(RemoteOptions, AddAndAddFolderAppendInTheOrderOfTheirCommands)
{
    const std::string tree = testsupport::MakeFolder("tree");
    platform::MakeFolders(tree + "sub");
    const auto picture = [&](const std::string& name) {
        testsupport::WriteJpegFile(tree + name, testsupport::TwoColourPicture(16, 16, 0x808080u, 0x808080u));
        return tree + name;
    };
    const std::string b = picture("b.png"), a = picture("a.jpg"), c = picture("c.jpeg"), d = picture("sub/d.jpg"),
                      e = picture("sub/e.bmp");
    testsupport::WriteFile(tree + "notes.txt", "not a picture");
    const pid_t program = Start();
    ASSERT_TRUE(WaitForRunningInstance());

    const testsupport::CommandResult folder = Run({"--add-folder", tree});
    EXPECT_EQ(folder.Status, 0) << folder.Error;
    EXPECT_EQ(folder.Output, "5 pictures added\n");
    // As Add adds them: what is listed already is left out, the rest in the given order.
    const testsupport::CommandResult files = Run({"--add", m_pictures[0], e, tree + "sub/../b.png"});
    EXPECT_EQ(files.Output, "0 pictures added\n") << "all listed already";
    const testsupport::CommandResult notPicture = Run({"--add", tree + "notes.txt"});
    EXPECT_EQ(notPicture.Status, 1);

    ExpectOrderlyQuit(program);
    std::vector<std::string> expected = m_pictures;
    // Grouped by extension as Add Folder groups them, each group depth first.
    for (const std::string& path : {a, d, c, b, e})
        expected.push_back(path);
    EXPECT_EQ(testsupport::ReadList(m_system + "Files.vrl"), expected);
}

TEST_F(RemoteOptions, WithoutARunningProgramOnlyChangesStartIt)
{
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {{"--status"}, {"--pause"},
             {"--resume"}, {"--show"}, {"--preferences"}, {"--quit"}, {"--add", m_pictures[0]},
             {"--add-folder", testsupport::TestRoot()}}) {
        const testsupport::CommandResult result = Run(arguments);
        EXPECT_EQ(result.Status, 1) << arguments[0];
        EXPECT_EQ(result.Error, "Vistrello is not running\n") << arguments[0];
    }
    for (const std::vector<std::string>& arguments :
        std::vector<std::vector<std::string>> {{"--nxt"}, {"--next", "now"}, {"--set"}, {"--add"}}) {
        const testsupport::CommandResult result = Run(arguments);
        EXPECT_EQ(result.Status, 2) << arguments[0];
        EXPECT_NE(result.Error.find("Usage: vistrello"), std::string::npos) << arguments[0];
    }
    EXPECT_NE(Startup().ReadString("StartUp", "Value", "0"), "1") << "nothing claimed";

    // These start the program in the notification area, which then acts.
    struct Starting {
        std::vector<std::string> Arguments;
        std::optional<std::size_t> Shows;
    };
    for (const Starting& start : {Starting {{"--next"}, 1}, Starting {{"--set", m_pictures[2]}, 2},
             Starting {{"--previous"}, std::nullopt}}) {
        SCOPED_TRACE(start.Arguments[0]);
        const pid_t program = Start(start.Arguments);
        ASSERT_TRUE(WaitForRunningInstance());
        if (start.Shows) {
            EXPECT_TRUE(RootShows(kColours[*start.Shows]));
        }
        EXPECT_EQ(m_x.CountMappedWindows("Vistrello"), 0) << "it runs hidden, as usual";
        ExpectOrderlyQuit(program);
    }
}

TEST_F(RemoteOptions, AskingNeedsNoWindowModuleAndAStartWithoutItReleasesItsClaim)
{
    const pid_t program = Start();
    ASSERT_TRUE(WaitForRunningInstance());
    // The running program has its windows loaded; the asking starts never load them.
    std::filesystem::remove(std::filesystem::path(m_program).replace_filename("vistrello-window.so"));
    const testsupport::CommandResult next = Run({"--next"});
    EXPECT_EQ(next.Status, 0) << next.Error;
    EXPECT_TRUE(RootShows(kColours[1]));
    ExpectOrderlyQuit(program);

    const testsupport::CommandResult start = Run({});
    EXPECT_EQ(start.Status, 1);
    EXPECT_NE(start.Error.find("cannot load vistrello-window.so"), std::string::npos) << start.Error;
    // The next start is not sent to a program that never ran.
    EXPECT_EQ(Startup().ReadString("StartUp", "Value", "?"), "0");
}

} // namespace
