// The real vistrello on a private X server: F4 opens the preferences, a new
// interval confirmed with OK times the next automatic change on the root window.

#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kF4 = 0xFFC1;
constexpr std::uint32_t kEnd = 0xFF57;
constexpr std::uint32_t kBackSpace = 0xFF08;
constexpr std::uint32_t kAltL = 0xFFE9;

std::optional<testsupport::MappedWindow> WindowTitled(const testsupport::XClient& x, const std::string& prefix,
    const std::string& excluded = {})
{
    for (const auto& window : x.TopLevelWindows())
        if (window.Title.rfind(prefix, 0) == 0 && (excluded.empty() || window.Title != excluded))
            return window;
    return std::nullopt;
}

class Preferences : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::CopyMainProgramFiles(m_folder);
        platform::MakeFolders(m_system);
        std::vector<std::string> paths;
        const std::string pictures = testsupport::MakeFolder("pictures");
        for (std::size_t i = 0; i < m_colours.size(); ++i) {
            paths.push_back(pictures + "plain" + std::to_string(i) + ".jpg");
            // Larger than the screen: stretched over all of it, so a corner shows it beside the windows.
            testsupport::WriteJpegFile(paths.back(), testsupport::TwoColourPicture(1280, 1024, m_colours[i], m_colours[i]));
        }
        testsupport::WriteListOf(m_system + "Files.vrl", paths);
        // The tray icon is on and Xvfb has no notification area: the window shows in its place.
        testsupport::WriteFile(m_system + "Settings.ini", "[Options]\r\nRandom=0\r\nCurrIndex=0\r\nInterval=600\r\n");
    }

    pid_t Start(std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), m_program);
        return testsupport::StartProcess(arguments, m_server.PlainX11Environment());
    }

    testsupport::XvfbServer m_server;
    testsupport::XClient m_x{m_server};
    std::string m_folder = testsupport::MakeFolder("app");
    std::string m_program = m_folder + "vistrello";
    std::string m_system = m_folder + "System/";
    const std::array<std::uint32_t, 3> m_colours{0xC02020u, 0x20C040u, 0x3050E0u};
};

TEST_F(Preferences, IntervalSetWithF4AndOkTimesTheNextChange)
{
    const pid_t vistrello = Start();

    // The first change after start, then 600 s to the next one.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::NearColour(m_server.RootPixel(8, 8), m_colours[1]); }, 30s));
    std::optional<testsupport::MappedWindow> main;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (main = WindowTitled(m_x, "Vistrello", "Vistrello - Options")).has_value(); }, 10s));
    m_x.Focus(main->Id);

    std::optional<testsupport::MappedWindow> options;
    // Pressed again only if the window had not taken the focus yet.
    for (int attempt = 0; attempt < 3 && !options; ++attempt) {
        m_x.PressKey(kF4);
        testsupport::WaitUntil([&] { return (options = WindowTitled(m_x, "Vistrello - Options")).has_value(); }, 3s);
    }
    ASSERT_TRUE(options) << "F4 opens the preferences";
    m_x.Focus(options->Id);
    // The cursor starts in the cycle interval.
    m_x.PressKey(kEnd);
    for (int i = 0; i < 3; ++i)
        m_x.PressKey(kBackSpace);
    m_x.PressKey('5');
    m_x.PressKeys({kAltL, 'o'});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !WindowTitled(m_x, "Vistrello - Options"); }, 10s)) << "OK closes it";
    const auto confirmed = std::chrono::steady_clock::now();

    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::NearColour(m_server.RootPixel(8, 8), m_colours[2]); }, 20s))
        << std::hex << m_server.RootPixel(8, 8);
    const auto elapsed = std::chrono::steady_clock::now() - confirmed;
    EXPECT_GE(elapsed, 4s);
    EXPECT_LE(elapsed, 8s);
    EXPECT_EQ(platform::IniFile(m_system + "Settings.ini").ReadString("Options", "Interval", "?"), "5");

    ASSERT_EQ(::kill(vistrello, SIGTERM), 0);
    EXPECT_EQ(testsupport::WaitForExit(vistrello, 15s), 0);
}


TEST_F(Preferences, ConfigureRequestFromALaterStartOpensThemOnce)
{
    const pid_t vistrello = Start();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return WindowTitled(m_x, "Vistrello").has_value(); }, 30s));
    for (int i = 0; i < 2; ++i) {
        const pid_t second = Start({"/c"});
        EXPECT_EQ(testsupport::WaitForExit(second, 15s), 0) << "the later start hands over and ends";
        ASSERT_TRUE(testsupport::WaitUntil([&] { return WindowTitled(m_x, "Vistrello - Options").has_value(); }, 10s));
    }
    EXPECT_EQ(m_server.CountMappedWindows("Vistrello - Options"), 1) << "the open dialog is raised, not opened again";

    ASSERT_EQ(::kill(vistrello, SIGTERM), 0);
    EXPECT_EQ(testsupport::WaitForExit(vistrello, 15s), 0);
}

} // namespace
