// Create Screensaver end to end with the real xscreensaver daemon: the main
// program installs Driftglow, the daemon runs it from its programs list and
// it shows the listed pictures full screen until the pointer moves.

#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/MainProgramFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::uint32_t kReturnKeysym = 0xFF0D;
const std::array<std::uint32_t, 2> kPictureColours{0xD02020u, 0x2040D0u};

// Ends a started process when the test is over, whatever happened.
// The daemon refuses to run screensavers as root: as root the test runs it
// (and so Driftglow) as "nobody", who is then given read access to the test's
// files and a runtime folder of its own.
std::vector<std::string> AsUnprivilegedUser(std::vector<std::string> argv)
{
    if (::geteuid() != 0)
        return argv;
    std::vector<std::string> prefixed{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    prefixed.insert(prefixed.end(), argv.begin(), argv.end());
    return prefixed;
}

void OpenTestFilesToOthers(const std::string& authority)
{
    for (const auto& entry : fs::recursive_directory_iterator(testsupport::TestRoot())) {
        if (!entry.is_symlink())
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644), fs::perm_options::add);
    }
    fs::permissions(testsupport::TestRoot(), fs::perms(0755), fs::perm_options::add);
    fs::permissions(authority, fs::perms(0644), fs::perm_options::add);
}

bool ShowsPicture(const testsupport::XClient& x)
{
    const auto screen = x.Capture();
    for (const std::uint32_t colour : kPictureColours) {
        bool all = true;
        for (const auto& [px, py] : {std::pair{10, 10}, {kWidth - 10, 10}, {10, kHeight / 2}, {kWidth / 2, 10}})
            all = all && testsupport::NearColour(screen.At(px, py), colour);
        if (all)
            return true;
    }
    return false;
}

class ScreensaverDaemon : public testsupport::MainProgramFixture {
protected:
    ScreensaverDaemon()
        : MainProgramFixture(kWidth, kHeight)
    {
    }
};

TEST_F(ScreensaverDaemon, CreatedScreensaverRunsUnderXScreensaverUntilThePointerMoves)
{
    if (platform::FindOnPath("xscreensaver", std::getenv("PATH")).empty()
        || platform::FindOnPath("xscreensaver-command", std::getenv("PATH")).empty())
        GTEST_SKIP() << "xscreensaver is not installed (scripts/setup installs it)";

    fs::copy_file(testsupport::BinDir() + "/System/Driftglow.scr", m_system + "Driftglow.scr");
    testsupport::WriteListOf(m_system + "Files.vrl", testsupport::WritePlainPictures({kPictureColours.begin(), kPictureColours.end()}, kWidth, kHeight));
    // No wallpaper change: the desktop must not show a listed picture itself.
    WriteSettings("ShowTray=0\r\nDisableCycling=1\r\n");
    const std::string home = std::getenv("HOME");
    testsupport::WriteFile(home + "/.xscreensaver",
        "mode:\t\tone\nselected:\t0\nsplash:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nlock:\t\tFalse\n"
        "timeout:\t1:00:00\nprograms:\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t    \\n\n");

    Started(Start());

    // Tools, Create Screensaver in the main window.
    ASSERT_TRUE(WaitForRunningInstance());
    ASSERT_EQ(Run({"--show"}).Status, 0);
    ASSERT_TRUE(ChooseMenuCommand('t', 'c'));
    const std::string installed = home + "/.local/share/Vistrello/Driftglow.scr";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return platform::FileExists(installed); }, 20s));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return m_x.CountMappedWindows("Vistrello") == 2; }, 10s)) << "the hint";
    // The hint is the topmost of the two.
    m_client.Focus(m_client.WindowTitled("Vistrello")->Id);
    m_client.PressKey(kReturnKeysym);
    ASSERT_NE(testsupport::ReadFile(home + "/.xscreensaver").find("'" + installed + "' /s"), std::string::npos);

    const std::string runtime = testsupport::MakeFolder("daemon-runtime");
    if (::geteuid() == 0) {
        OpenTestFilesToOthers(m_x.Authority());
        ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
        ::chmod(runtime.c_str(), 0700);
    }
    std::vector<std::string> daemonEnvironment = Environment();
    daemonEnvironment.push_back("XDG_RUNTIME_DIR=" + runtime);
    daemonEnvironment.push_back("XDG_CACHE_HOME=" + runtime);
    Started(testsupport::StartProcess(AsUnprivilegedUser({"xscreensaver", "-no-splash"}), daemonEnvironment));
    const auto command = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xscreensaver-command");
        return testsupport::RunProcess(AsUnprivilegedUser(arguments), daemonEnvironment);
    };
    ASSERT_TRUE(testsupport::WaitUntil([&] { return command({"-time"}) == 0; }, 15s)) << "the daemon did not come up";

    // Driftglow is first in the list.
    ASSERT_EQ(command({"-select", "1"}), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ShowsPicture(m_client); }, 20s))
        << std::hex << m_client.Capture().At(10, 10) << " at the top left";

    // The pointer moves: the daemon ends the screensaver and the desktop shows again.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        m_client.MovePointer(100, 100);
        m_client.MovePointer(300, 250);
        return !ShowsPicture(m_client);
    }, 15s));
}

} // namespace
