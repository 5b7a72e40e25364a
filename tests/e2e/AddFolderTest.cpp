// The real vistrello on a private X server, driven by keys as a user would:
// Edit > Add Folder, Add in the folder browser, and the list file written at
// the end holds the tree's pictures in the order Add Folder gives them.

#include "tests/support/Lists.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kAlt = 0xFFE9;
constexpr std::uint32_t kEscape = 0xFF1B;

class AddFolder : public testsupport::MainProgramFixture {};

TEST_F(AddFolder, ThroughTheBrowserTheListFileHoldsTheTreeInKindOrder)
{
    // The browser opens at home with it selected: home is the tree to add.
    const std::string home = std::string(std::getenv("HOME")) + "/";
    const std::vector<std::string> files{
        "z.bmp", "b.png", "a.jpg", "Sub/c.JPG", "Sub/deeper/d.jpeg", "Sub/e.png", ".cache/f.jpg", "notes.txt"};
    for (const auto& file : files) {
        std::filesystem::create_directories(std::filesystem::path(home + file).parent_path());
        testsupport::WriteFile(home + file, "");
    }

    // No Settings.ini: the first start shows the window.
    const pid_t vistrello = Start();
    ASSERT_TRUE(ChooseMenuCommand('e', 'f')) << "Edit > Add Folder";
    const auto browser = m_client.WaitForWindowTitled("Browse for a folder");
    ASSERT_TRUE(browser);
    // Focused as a window manager would focus it; home is selected.
    m_client.Focus(browser->Id);
    m_client.PressKeys({kAlt, 'a'});
    // The list holds the pictures once the search is over; Escape then closes the browser.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Run({"--status"}).Output.find("\ncount: 6\n") != std::string::npos; }));
    m_client.PressKey(kEscape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !m_client.WindowTitled("Browse for a folder"); }));

    ASSERT_TRUE(EndsInOrderOnSigterm(vistrello));
    EXPECT_EQ(testsupport::ReadList(m_system + "Files.vrl"),
        (std::vector<std::string>{home + "a.jpg", home + "Sub/c.JPG", home + "Sub/deeper/d.jpeg", home + "b.png",
            home + "Sub/e.png", home + "z.bmp"}));
}

} // namespace
