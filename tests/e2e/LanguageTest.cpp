// The real vistrello on a private X server: German chosen from its menu with
// the keyboard, the restart it announces, and the program that comes back.

#include "common/ListFile.h"
#include "platform/ini/IniFile.h"
#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

class Language : public testing::Test {
protected:
    void SetUp() override
    {
        const auto copy = testsupport::CopyMainProgram();
        m_program = copy.Program;
        m_system = copy.System;
        // One language beside English: the menu holds the one item.
        std::filesystem::copy_file(testsupport::BinDir() + "/System/Deutsch.lng", m_system + "Deutsch.lng");
        const std::string pictures = testsupport::MakeFolder("pictures");
        for (int i = 0; i < 3; ++i) {
            m_pictures.push_back(pictures + "plain" + std::to_string(i) + ".jpg");
            testsupport::WriteJpegFile(m_pictures.back(), testsupport::TwoColourPicture(160, 120, 0x203040u, 0x203040u));
        }
        testsupport::WriteListOf(m_system + "Files.vrl", {m_pictures[0], m_pictures[1]});
        // No notification area on a bare X server: the window stands in and
        // its title counts down to the next change.
        testsupport::WriteFile(m_system + "Settings.ini",
            "[Options]\r\nRandom=0\r\nShowTray=1\r\nDisableCycling=0\r\nInterval=3600\r\n");
    }

    std::vector<std::string> Environment() const
    {
        return m_x.PlainX11Environment();
    }

    int Run(std::vector<std::string> arguments, std::string* output = nullptr)
    {
        arguments.insert(arguments.begin(), m_program);
        return testsupport::RunProcess(arguments, Environment(), output);
    }

    // The mapped top-level window whose title starts with `prefix` and ends with `suffix`.
    std::optional<testsupport::MappedWindow> WindowTitled(const std::string& prefix, const std::string& suffix) const
    {
        for (const auto& window : m_client.TopLevelWindows()) {
            if (window.Title.starts_with(prefix) && window.Title.ends_with(suffix))
                return window;
        }
        return std::nullopt;
    }

    bool WaitForWindow(const std::string& prefix, const std::string& suffix)
    {
        return testsupport::WaitUntil([&] { return WindowTitled(prefix, suffix).has_value(); }, 30s);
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

    void Keys(const std::vector<std::uint32_t>& keysyms)
    {
        for (const std::uint32_t keysym : keysyms) {
            m_client.PressKey(keysym);
            // Each popup maps before the next key reaches it.
            std::this_thread::sleep_for(400ms);
        }
    }

    testsupport::XvfbServer m_x;
    testsupport::XClient m_client{m_x};
    std::string m_program;
    std::string m_system;
    std::vector<std::string> m_pictures;
};

TEST_F(Language, GermanChosenFromTheMenuComesBackAfterTheRestartWithTheListIntact)
{
    const pid_t first = testsupport::StartProcess({m_program}, Environment());
    ASSERT_TRUE(WaitForWindow("Vistrello - ", " sec")) << "English at first";
    // Added since the last save: the restart must not lose it.
    ASSERT_EQ(Run({"--add", m_pictures[2]}), 0);

    // The popup menu, Options (its accelerator shared with Load: twice),
    // into it, Set Language (its one item comes selected), then OK in the box.
    m_client.Focus(WindowTitled("Vistrello - ", " sec")->Id);
    std::this_thread::sleep_for(500ms);
    Keys({0xFF67 /* Menu */, 'o', 'o', 0xFF53 /* Right */, 'l', 0xFF0D /* Return */});
    std::this_thread::sleep_for(1s);
    Keys({0xFF0D});

    EXPECT_EQ(testsupport::WaitForExit(first, 20s), 0) << "the old instance ends";
    ASSERT_TRUE(WaitForWindow("Vistrello - ", " Sek.")) << "the new one counts down in German";
    EXPECT_EQ(platform::IniFile(m_system + "Settings.ini").ReadString("Languages", "CurrLanguage", ""), "deutsch");
    EXPECT_EQ(RunningCopies(), 1);

    std::string status;
    ASSERT_EQ(Run({"--status"}, &status), 0);
    EXPECT_NE(status.find("count: 3\n"), std::string::npos) << status;
    // A window it opens later is German too.
    ASSERT_EQ(Run({"--preferences"}), 0);
    EXPECT_TRUE(WaitForWindow("Vistrello - Einstellungen", ""));

    ASSERT_EQ(Run({"--quit"}), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return RunningCopies() == 0; }, 15s));
    EXPECT_EQ(testsupport::ReadList(m_system + "Files.vrl"), m_pictures);
}

} // namespace
