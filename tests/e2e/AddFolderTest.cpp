// The real vistrello on a private X server, driven by keys as a user would:
// Edit > Add Folder, Add in the folder browser, and the list file written at
// the end holds the tree's pictures in the order Add Folder gives them.

#include "common/ListFile.h"
#include "platform/system/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kAlt = 0xFFE9;
constexpr std::uint32_t kEscape = 0xFF1B;

// The first mapped window whose title begins with `title` (the main
// window's title carries the countdown).
std::optional<std::uint32_t> WindowTitled(const testsupport::XClient& client, const std::string& title)
{
    for (const auto& window : client.TopLevelWindows())
        if (window.Title.starts_with(title))
            return window.Id;
    return std::nullopt;
}

TEST(AddFolder, ThroughTheBrowserTheListFileHoldsTheTreeInKindOrder)
{
    const auto [program, system] = testsupport::CopyMainProgram();

    // The browser opens at home with it selected: home is the tree to add.
    const std::string home = testsupport::MakeFolder("home");
    const std::vector<std::string> files{
        "z.bmp", "b.png", "a.jpg", "Sub/c.JPG", "Sub/deeper/d.jpeg", "Sub/e.png", ".cache/f.jpg", "notes.txt"};
    for (const auto& file : files) {
        std::filesystem::create_directories(std::filesystem::path(home + file).parent_path());
        testsupport::WriteFile(home + file, "");
    }

    testsupport::XvfbServer server;
    testsupport::XClient client(server);
    std::vector<std::string> environment = server.Environment();
    environment.push_back("HOME=" + home.substr(0, home.size() - 1));
    // No Settings.ini: the first start shows the window.
    const pid_t vistrello = testsupport::StartProcess({program}, environment);

    std::optional<std::uint32_t> main;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (main = WindowTitled(client, "Vistrello")).has_value(); }, 30s));
    // Edit > Add Folder, once the window is ready for keys.
    std::this_thread::sleep_for(1s);
    client.Focus(*main);
    std::this_thread::sleep_for(300ms);
    client.PressKeys({kAlt, 'e'});
    std::this_thread::sleep_for(700ms);
    client.PressKey('f');
    std::optional<std::uint32_t> browser;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (browser = WindowTitled(client, "Browse for a folder")).has_value(); }, 30s));
    // Focus once it is up, as a window manager would give it; home is selected.
    std::this_thread::sleep_for(500ms);
    client.Focus(*browser);
    std::this_thread::sleep_for(300ms);
    client.PressKeys({kAlt, 'a'});
    std::this_thread::sleep_for(300ms);

    // Escape closes the browser once its search is over.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            client.Focus(*browser);
            client.PressKey(kEscape);
            std::this_thread::sleep_for(200ms);
            return !WindowTitled(client, "Browse for a folder");
        },
        30s));

    ASSERT_EQ(::kill(vistrello, SIGTERM), 0);
    ASSERT_EQ(testsupport::WaitForExit(vistrello, 15s), 0);
    WallpaperList saved;
    bool thumbnails = false;
    LoadListFile(system + "Files.vrl", saved, thumbnails);
    std::vector<std::string> paths;
    for (const auto& entry : saved.Entries())
        paths.push_back(entry.Info.FullPath);
    EXPECT_EQ(paths, (std::vector<std::string>{home + "a.jpg", home + "Sub/c.JPG", home + "Sub/deeper/d.jpeg",
                         home + "b.png", home + "Sub/e.png", home + "z.bmp"}));
}

} // namespace
