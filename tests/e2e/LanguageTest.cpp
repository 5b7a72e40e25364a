// The real vistrello on a private X server: German chosen from its menu with
// the keyboard, the restart it announces, and the program that comes back.

#include "tests/support/Lists.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMenu = 0xFF67;
constexpr std::uint32_t kRight = 0xFF53;
constexpr std::uint32_t kReturn = 0xFF0D;

class Language : public testsupport::MainProgramFixture {
protected:
    void SetUp() override
    {
        // One language beside English: the menu holds the one item.
        std::filesystem::copy_file(testsupport::BinDir() + "/System/Deutsch.lng", m_system + "Deutsch.lng");
        testsupport::WriteListOf(m_system + "Files.vrl", {m_pictures[0], m_pictures[1]});
        // No notification area on a bare X server: the window stands in and
        // its title counts down to the next change.
        WriteSettings("Random=0\r\nShowTray=1\r\nDisableCycling=0\r\nInterval=3600\r\n");
    }

    // Processes running this copy of the program.
    int RunningCopies() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path() / "exe", error) == std::filesystem::canonical(m_program))
                ++count;
        }
        return count;
    }

    const std::vector<std::string> m_pictures = testsupport::WritePlainPictures({0x203040u, 0x203040u, 0x203040u}, 160, 120);
};

TEST_F(Language, GermanChosenFromTheMenuComesBackAfterTheRestartWithTheListIntact)
{
    const pid_t first = Start();
    const auto main = m_client.WaitForWindowTitled("Vistrello - [0-9]+:[0-9]{2}");
    ASSERT_TRUE(main) << "English at first";
    // Added since the last save: the restart must not lose it.
    ASSERT_EQ(Run({"--add", m_pictures[2]}).Status, 0);

    // The popup menu, Options (its accelerator shared with Load: twice),
    // into it, Set Language (its one item comes selected), then OK in the box.
    m_client.Focus(main->Id);
    m_client.PressKey(kMenu);
    ASSERT_TRUE(m_client.WaitForPopups(1));
    m_client.PressKey('o');
    m_client.PressKey('o');
    m_client.PressKey(kRight);
    ASSERT_TRUE(m_client.WaitForPopups(2)) << "Options";
    m_client.PressKey('l');
    ASSERT_TRUE(m_client.WaitForPopups(3)) << "Set Language";
    m_client.PressKey(kReturn);
    const auto box = m_client.WaitForWindowTitled("Vistrello");
    ASSERT_TRUE(box) << "the restart it announces";
    m_client.Focus(box->Id);
    m_client.PressKey(kReturn);

    EXPECT_EQ(testsupport::WaitForExit(first, 20s), 0) << "the old instance ends";
    ASSERT_TRUE(m_client.WaitForWindowTitled("Vistrello - [0-9]+:[0-9]{2}")) << "the new one counts down";
    EXPECT_EQ(Settings().ReadString("Languages", "CurrLanguage", ""), "deutsch");
    EXPECT_EQ(RunningCopies(), 1);

    const testsupport::CommandResult status = Run({"--status"});
    ASSERT_EQ(status.Status, 0);
    EXPECT_NE(status.Output.find("count: 3\n"), std::string::npos) << status.Output;
    // A window it opens later is German too.
    ASSERT_EQ(Run({"--preferences"}).Status, 0);
    EXPECT_TRUE(m_client.WaitForWindowTitled("Vistrello - Einstellungen"));

    ASSERT_EQ(Run({"--quit"}).Status, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return RunningCopies() == 0; }, 15s));
    EXPECT_EQ(testsupport::ReadList(m_system + "Files.vrl"), m_pictures);
}

} // namespace
