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

bool NearColour(std::uint32_t actual, std::uint32_t expected)
{
    for (const int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 12)
            return false;
    }
    return true;
}

std::optional<testsupport::MappedWindow> WindowTitled(const testsupport::XClient& x, const std::string& prefix,
    const std::string& excluded = {})
{
    for (const auto& window : x.TopLevelWindows())
        if (window.Title.rfind(prefix, 0) == 0 && (excluded.empty() || window.Title != excluded))
            return window;
    return std::nullopt;
}

TEST(Preferences, IntervalSetWithF4AndOkTimesTheNextChange)
{
    testsupport::XvfbServer server;
    testsupport::XClient x(server);
    const std::string folder = testsupport::MakeFolder("app");
    const std::string program = folder + "vistrello";
    std::filesystem::copy_file(testsupport::BinDir() + "/vistrello", program);
    const std::string system = folder + "System/";
    platform::MakeFolders(system);
    const std::array<std::uint32_t, 3> colours{0xC02020u, 0x20C040u, 0x3050E0u};
    std::vector<std::string> paths;
    const std::string pictures = testsupport::MakeFolder("pictures");
    for (std::size_t i = 0; i < colours.size(); ++i) {
        paths.push_back(pictures + "plain" + std::to_string(i) + ".jpg");
        // Larger than the screen: stretched over all of it, so a corner shows it beside the windows.
        testsupport::WriteJpegFile(paths.back(), testsupport::TwoColourPicture(1280, 1024, colours[i], colours[i]));
    }
    testsupport::WriteListOf(system + "Files.vrl", paths);
    // The tray icon is on and Xvfb has no notification area: the window shows in its place.
    testsupport::WriteFile(system + "Settings.ini", "[Options]\r\nRandom=0\r\nCurrIndex=0\r\nInterval=600\r\n");

    std::vector<std::string> environment = server.Environment();
    for (const char* name :
        {"XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION=", "GDMSESSION=", "XDG_SESSION_DESKTOP=", "WAYLAND_DISPLAY=", "SWAYSOCK="})
        environment.emplace_back(name);
    const pid_t vistrello = testsupport::StartProcess({program}, environment);

    // The first change after start, then 600 s to the next one.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return NearColour(server.RootPixel(8, 8), colours[1]); }, 30s));
    std::optional<testsupport::MappedWindow> main;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (main = WindowTitled(x, "Vistrello", "Vistrello - Options")).has_value(); }, 10s));
    x.Focus(main->Id);

    std::optional<testsupport::MappedWindow> options;
    // Pressed again only if the window had not taken the focus yet.
    for (int attempt = 0; attempt < 3 && !options; ++attempt) {
        x.PressKey(kF4);
        testsupport::WaitUntil([&] { return (options = WindowTitled(x, "Vistrello - Options")).has_value(); }, 3s);
    }
    ASSERT_TRUE(options) << "F4 opens the preferences";
    x.Focus(options->Id);
    // The cursor starts in the cycle interval.
    x.PressKey(kEnd);
    for (int i = 0; i < 3; ++i)
        x.PressKey(kBackSpace);
    x.PressKey('5');
    x.PressKeys({kAltL, 'o'});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !WindowTitled(x, "Vistrello - Options"); }, 10s)) << "OK closes it";
    const auto confirmed = std::chrono::steady_clock::now();

    ASSERT_TRUE(testsupport::WaitUntil([&] { return NearColour(server.RootPixel(8, 8), colours[2]); }, 20s))
        << std::hex << server.RootPixel(8, 8);
    const auto elapsed = std::chrono::steady_clock::now() - confirmed;
    EXPECT_GE(elapsed, 4s);
    EXPECT_LE(elapsed, 8s);
    EXPECT_EQ(platform::IniFile(system + "Settings.ini").ReadString("Options", "Interval", "?"), "5");

    ASSERT_EQ(::kill(vistrello, SIGTERM), 0);
    EXPECT_EQ(testsupport::WaitForExit(vistrello, 15s), 0);
}

} // namespace
