// The real vistrello on a private X server: start, the first automatic
// cycle on the root window, and an orderly end on SIGTERM.

#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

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

TEST_F(MainProgram, CloseImmediatelyCyclesOnceOffersTheSaveDialogAndEnds)
{
    WriteSettings("Random=0\r\nCloseImmediately=1\r\n");
    testsupport::WriteFile(m_system + "DontStartup.qsf", "marker\r\n");
    const std::string listBytes = testsupport::ReadFile(m_system + "Files.vrl");
    const pid_t program = Start();

    ASSERT_TRUE(RootShows(kColours[1]));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Save Vistrello List") == 1; }, 30s));
    EXPECT_EQ(m_x.CountMappedWindows("Vistrello"), 0) << "the main window is never shown";

    // Ending the program from outside closes the dialog unsaved and ends in order.
    EXPECT_TRUE(EndsInOrderOnSigterm(program));
    EXPECT_TRUE(platform::FileExists(m_system + "DontStartup.qsf"));
    EXPECT_EQ(Settings().ReadString("Options", "CloseImmediately", "?"), "1");
    EXPECT_EQ(testsupport::ReadFile(m_system + "Files.vrl"), listBytes);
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
