/*
 * Checks what the screen saver works out before a show: its title from the executable's path, the
 * action and the daemon's window from the command line and environment, its paths from the
 * registry, and whether the main program is there. The parsing tests are plain calls; the last two
 * work on a real registry key and real files.
 */
#include "screensaver/logic/SaverStart.h"

#include "platform/registry/Registry.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using Saver::StartAction;

TEST(ApplicationTitle, FromTheExecutableName)
{
    EXPECT_EQ(Saver::ApplicationTitle("/usr/lib/x/Driftglow.scr"), "Driftglow");
    // A name in capitals keeps only its first letter as a capital.
    EXPECT_EQ(Saver::ApplicationTitle("DRIFTGLOW.SCR"), "Driftglow");
    // The name ends at its first dot, not its last, and the dot in the folder name does not count.
    // A small first letter stays small.
    EXPECT_EQ(Saver::ApplicationTitle("/a.b/my.saver.scr"), "my");
    EXPECT_EQ(Saver::ApplicationTitle("/x/Driftglow"), "Driftglow");
}

TEST(CommandLine, FirstParameterDecides)
{
    // "/c" is also accepted with something after it, as in "/c:1234", but "/s" has to match whole,
    // so "/s2" ends. Capitals are not accepted for either.
    const struct {
        std::vector<std::string> args;
        StartAction action;
    } cases[] = {
        {{}, StartAction::End},
        {{"/s"}, StartAction::Show},
        {{"/c"}, StartAction::Configure},
        {{"/c:1234"}, StartAction::Configure},
        {{"/C"}, StartAction::End},
        {{"/S"}, StartAction::End},
        {{"/p", "1234"}, StartAction::End},
        {{"/s2"}, StartAction::End},
        {{"-s"}, StartAction::End},
        {{"x", "/s"}, StartAction::End},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(Saver::ParseCommandLine(c.args, nullptr).Action, c.action) << shown;
    }
}

TEST(CommandLine, DaemonWindowFromCommandLineOrEnvironment)
{
    EXPECT_EQ(Saver::ParseCommandLine({"/s"}, nullptr).DaemonWindow, std::nullopt);
    EXPECT_EQ(Saver::ParseCommandLine({"/s", "-window-id", "0x2a00007"}, nullptr).DaemonWindow, 0x2a00007u);
    // The id may stand without -window-id, and it wins over the one from the environment.
    EXPECT_EQ(Saver::ParseCommandLine({"/s", "12345"}, "0x99").DaemonWindow, 12345u);
    EXPECT_EQ(Saver::ParseCommandLine({"/s"}, "0x1C00003").DaemonWindow, 0x1c00003u);
    // A command line that names no window leaves the environment's.
    EXPECT_EQ(Saver::ParseCommandLine({"/s", "junk"}, "77").DaemonWindow, 77u);
    // Only a show draws into a daemon's window.
    EXPECT_EQ(Saver::ParseCommandLine({"/c", "5"}, "77").DaemonWindow, std::nullopt);
}

TEST(CommandLine, WindowIdIsStrict)
{
    for (const char* bad : {"", "0", "0x", "-5", "12ab", " 12", "0x1FFFFFFFF", "99999999999", "1e3"})
        EXPECT_EQ(Saver::ParseWindowId(bad), std::nullopt) << '"' << bad << '"';
    // The largest 32-bit value is still accepted; 0x1FFFFFFFF in the list above is beyond it.
    EXPECT_EQ(Saver::ParseWindowId("4294967295"), 4294967295u);
}

TEST(RegistryValues, ReadWithoutCreatingTheKey)
{
    // Needs the key to be absent at the start. The missing folder then reads as "/", because a
    // slash is put after an empty value; SaverSession refuses that as no System folder.
    auto values = Saver::ReadRegistryValues();
    EXPECT_EQ(values.SystemFolder, "/");
    EXPECT_EQ(values.MainProgram, "");
    EXPECT_FALSE(platform::RegistryKey::Open(platform::kVistrelloKey, false).has_value());

    auto key = platform::RegistryKey::Open(platform::kVistrelloKey, true);
    ASSERT_TRUE(key);
    key->WriteString("SystemPath", "/opt/v/System");
    key->WriteString("Vistrello", "/opt/v/vistrello");
    values = Saver::ReadRegistryValues();
    // The folder gains its closing '/', while the program's path comes back as written.
    EXPECT_EQ(values.SystemFolder, "/opt/v/System/");
    EXPECT_EQ(values.MainProgram, "/opt/v/vistrello");
}

TEST(MainProgramExists, OnlyARegularFile)
{
    const std::string folder = testsupport::MakeFolder("prog");
    testsupport::WriteFile(folder + "vistrello", "#!/bin/sh\n");
    EXPECT_TRUE(Saver::MainProgramExists(folder + "vistrello"));
    EXPECT_FALSE(Saver::MainProgramExists(folder));
    EXPECT_FALSE(Saver::MainProgramExists(folder + "missing"));
    EXPECT_FALSE(Saver::MainProgramExists(""));
    // Longer than any fixed path buffer, still found.
    std::string deep = folder;
    // Ten names of 28 characters and twenty of 29, slashes included, add 860 characters to the
    // path, while each single name stays short.
    for (int i = 0; i < 30; ++i) {
        deep += "a-rather-long-folder-name-" + std::to_string(i) + "/";
    }
    // MakeFolder takes a path below TestRoot(), so the root and the '/' after it are cut off
    // first.
    testsupport::MakeFolder(deep.substr(testsupport::TestRoot().size() + 1));
    testsupport::WriteFile(deep + "vistrello", "#!/bin/sh\n");
    EXPECT_TRUE(Saver::MainProgramExists(deep + "vistrello"));
}

} // namespace
