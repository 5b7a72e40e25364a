// The real vistrello on a private X server: start, the first automatic
// cycle on the root window, and an orderly end on SIGTERM.

#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class MainProgram : public testsupport::MainProgramFixture {
protected:
    void SetUp() override
    {
        // Three plain pictures, smaller than the screen: centred on it.
        ListPlainPictures(160, 120);
        WriteSettings("Random=0\r\nShowTray=0\r\nCurrIndex=0\r\n");
    }
};

TEST_F(MainProgram, CyclesAboutTwoSecondsAfterStartAndEndsInOrderOnSigterm)
{
    const std::string listBytes = testsupport::ReadFile(m_system + "Files.vrl");
    const auto started = std::chrono::steady_clock::now();
    const pid_t program = Start();

    // Sequential from CurrIndex 0: the second picture comes first.
    ASSERT_TRUE(RootShows(kColours[1])) << std::hex << ShownColour();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms) << "the first cycle comes on the second tick";
    EXPECT_EQ(m_x.CountMappedWindows("Vistrello"), 0) << "it starts hidden";
    EXPECT_TRUE(platform::FileExists(m_system + "WallPaper.bmp"));

    {
        const platform::IniFile startup = Startup();
        EXPECT_EQ(startup.ReadString("StartUp", "Value", "?"), "1");
        EXPECT_EQ(startup.ReadString("StartUp", "ClosedCorrectly", "?"), "0");
        EXPECT_NE(startup.ReadString("StartUp", "Handle", ""), "");
        EXPECT_NE(startup.ReadString("StartUp", "TickCount", ""), "");
        const platform::IniFile settings = Settings();
        EXPECT_EQ(settings.ReadString("Options", "DisableCycling", "?"), "0");
        EXPECT_EQ(settings.ReadString("Options", "ShowTray", "?"), "0");
        EXPECT_EQ(settings.ReadString("Options", "GreyScale", "?"), "0");
        EXPECT_EQ(settings.ReadString("Options", "CloseImmediately", "?"), "0");
        EXPECT_EQ(settings.ReadString("Options", "List", "?"), m_system + "Files.vrl");
        EXPECT_EQ(settings.ReadString("Options", "CurrIndex", "?"), "0") << "written only by a save";
    }

    EXPECT_TRUE(EndsInOrderOnSigterm(program));
    EXPECT_EQ(Settings().ReadString("Options", "CurrIndex", "?"), "1") << "the list was saved at the end";
    EXPECT_EQ(testsupport::ReadFile(m_system + "Files.vrl"), listBytes) << "an unchanged list is written back as it was";
    EXPECT_FALSE(platform::FileExists(m_system + "WallPaper.bmp"));
}

// Seconds of processor time the process and all its threads have used.
double CpuSeconds(pid_t pid)
{
    const std::string stat = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // Fields after the command name in parentheses; utime and stime are the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST_F(MainProgram, ASigtermDoesNotWaitForADecodeInProgress)
{
    // 22000 x 22000: seconds of decoding, started by the first cycle.
    const std::string bomb = testsupport::MakeFolder("bomb") + "huge.png";
    testsupport::WriteBlackPng(bomb, 22000, 22000);
    // From CurrIndex 0 the first cycle goes to the second entry.
    testsupport::WriteListOf(m_system + "Files.vrl", {bomb, bomb});
    const pid_t program = Start();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return CpuSeconds(program) > 1.5; }, 30s)) << "the decode never began";
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    EXPECT_EQ(testsupport::WaitForExit(program, 15s), 0);
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_LT(took, 500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST_F(MainProgram, CloseImmediatelyCyclesOnceSavesQuietlyAndLeavesTheWholePictureBehind)
{
    // A camera-sized picture, stretched over the whole screen: every row of
    // it must be on the root window once the program has ended.
    const std::string photo = testsupport::MakeFolder("photos") + "photo.jpg";
    testsupport::WriteJpegFile(photo, testsupport::TwoColourPicture(3000, 2000, kColours[2], kColours[2]));
    testsupport::WriteListOf(m_system + "Files.vrl", {photo, photo});
    WriteSettings("Random=0\r\nCloseImmediately=1\r\nCurrIndex=0\r\n");
    testsupport::WriteFile(m_system + "DontStartup.qsf", "marker\r\n");
    const std::string listBytes = testsupport::ReadFile(m_system + "Files.vrl");

    const pid_t program = Start();
    EXPECT_EQ(testsupport::WaitForExit(program, 30s), 0) << "it ends by itself, asking nothing";
    EXPECT_EQ(m_x.CountMappedWindows("Save Vistrello List"), 0);
    for (const auto& [x, y] : {std::pair {0, 0}, {1023, 0}, {512, 384}, {0, 767}, {1023, 767}})
        EXPECT_TRUE(testsupport::NearColour(m_x.RootPixel(x, y), kColours[2])) << x << "," << y;
    const std::uint32_t pixmap = m_x.RootPixmapAtom("_XROOTPMAP_ID");
    EXPECT_NE(pixmap, 0u);
    EXPECT_TRUE(m_x.DrawableExists(pixmap)) << "kept by the server after the program ended";

    const platform::IniFile startup = Startup();
    EXPECT_EQ(startup.ReadString("StartUp", "Value", "?"), "0");
    EXPECT_EQ(startup.ReadString("StartUp", "ClosedCorrectly", "?"), "1");
    EXPECT_TRUE(platform::FileExists(m_system + "DontStartup.qsf"));
    EXPECT_EQ(Settings().ReadString("Options", "CloseImmediately", "?"), "1");
    EXPECT_EQ(Settings().ReadString("Options", "CurrIndex", "?"), "1") << "saved as a close saves";
    EXPECT_EQ(testsupport::ReadFile(m_system + "Files.vrl"), listBytes);
}

TEST_F(MainProgram, TheShippedMaskFrameFramesA1024x768PhotoWithUseMask)
{
    std::filesystem::copy(testsupport::BinDir() + "/System/Images", m_system + "Images");
    const std::uint32_t photo = kColours[2];
    const std::string picture = testsupport::MakeFolder("photos") + "photo.jpg";
    testsupport::WriteJpegFile(picture, testsupport::TwoColourPicture(1024, 768, photo, photo));
    testsupport::WriteListOf(m_system + "Files.vrl", {picture, picture});
    WriteSettings("Random=0\r\nShowTray=0\r\nCurrIndex=0\r\nUseMask=1\r\n");
    const pid_t program = Start();
    ASSERT_TRUE(RootShows(photo)) << std::hex << ShownColour();

    // Dark bars along the bottom and the right edge; beside the right bar,
    // where its mask is magenta, the photo shows.
    for (const auto& [x, y] : {std::pair {1023, 767}, {1010, 100}, {100, 760}}) {
        const std::uint32_t pixel = m_x.RootPixel(x, y);
        EXPECT_LT(std::max({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}), 90u) << x << "," << y << " " << std::hex << pixel;
    }
    for (const auto& [x, y] : {std::pair {990, 100}, {100, 700}})
        EXPECT_TRUE(testsupport::NearColour(m_x.RootPixel(x, y), photo)) << x << "," << y;
    EXPECT_TRUE(EndsInOrderOnSigterm(program));
}

TEST_F(MainProgram, AnEndWithTheWindowShownStoresItsPlacementAndReadsNothingFreed)
{
    WriteSettings("Random=0\r\nShowTray=0\r\nCurrIndex=0\r\nDisableCycling=1\r\n");
    // Freed memory filled with a pattern: a read of it after the teardown
    // follows a wild pointer instead of stale, still plausible data.
    std::vector<std::string> environment = Environment();
    environment.push_back("MALLOC_PERTURB_=165");
    for (const bool byQuit : {false, true}) {
        SCOPED_TRACE(byQuit ? "--quit" : "SIGTERM");
        platform::IniFile settings = Settings();
        settings.DeleteKey("Windows", "frmMain1");
        const pid_t program = testsupport::StartProcess({m_program}, environment);
        ASSERT_TRUE(WaitForRunningInstance());
        ASSERT_EQ(Run({"--show"}).Status, 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Vistrello") == 1; }));
        if (byQuit)
            EXPECT_EQ(Run({"--quit"}).Status, 0);
        else
            ASSERT_EQ(::kill(program, SIGTERM), 0);
        const std::optional<int> exitCode = testsupport::WaitForExit(program, 15s);
        if (!exitCode)
            testsupport::StopProcess(program);
        EXPECT_EQ(exitCode, 0);
        EXPECT_NE(settings.ReadString("Windows", "frmMain1", ""), "") << "the placement was stored";
        EXPECT_EQ(Startup().ReadString("StartUp", "ClosedCorrectly", "?"), "1");
    }
}

TEST_F(MainProgram, ASigtermEndsTheStartupErrorBoxesAndTheProgramInOrder)
{
    // The list error box at start: the program would run on after it.
    testsupport::WriteFile(m_system + "Files.vrl", "this is no list file");
    pid_t program = Start();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Vistrello") == 1; }, 30s));
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    std::optional<int> exitCode = testsupport::WaitForExit(program, 5s);
    if (!exitCode)
        testsupport::StopProcess(program);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Startup().ReadString("StartUp", "ClosedCorrectly", "?"), "1");
    EXPECT_EQ(testsupport::ReadFile(m_system + "Files.vrl"), "this is no list file");

    // The fatal box of a Settings.ini that is a folder.
    std::filesystem::remove(m_system + "Settings.ini");
    std::filesystem::create_directory(m_system + "Settings.ini");
    program = Start();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Vistrello") == 1; }, 30s));
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    exitCode = testsupport::WaitForExit(program, 5s);
    if (!exitCode)
        testsupport::StopProcess(program);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(Startup().ReadString("StartUp", "Value", "?"), "0");
}

} // namespace
