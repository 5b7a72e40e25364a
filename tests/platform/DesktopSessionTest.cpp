/*
 * Checks how the desktop is chosen from a session's environment variables and how a prepared
 * wallpaper file is handed to it under a new name. Detection is a plain function of the
 * environment map, so a table covers it without a desktop running. The rotation tests pass Show a
 * callback that stands in for the desktop: it receives the fresh path, and returning or throwing
 * tells the rotation whether the change took effect. What is then left in the cache folder, and
 * which inode each name points to, shows whether old names were dropped and whether bytes were
 * linked or copied.
 */
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/WallpaperFileRotation.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::DesktopKind;

struct DetectCase {
    platform::SessionEnvironment Env;
    DesktopKind Expected;
};

TEST(DetectDesktopTest, ChoosesFromTheSession)
{
    // The rows also fix the order of the clues. "i3" is no known desktop by itself, so
    // GDMSESSION=xfce decides for Xfce; with only DISPLAY beside it the answer is X11Root. KDE
    // counts as Plasma at session version 5, while version 4 with a display falls back to X11Root.
    const DetectCase cases[] = {
        {{{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"DISPLAY", ":0"}}, DesktopKind::Gnome},
        {{{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}, DesktopKind::Gnome},
        {{{"XDG_CURRENT_DESKTOP", "Unity"}}, DesktopKind::Gnome},
        {{{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}, DesktopKind::Cinnamon},
        {{{"XDG_CURRENT_DESKTOP", "mate"}}, DesktopKind::Mate},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "5"}}, DesktopKind::Plasma},
        {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "4"}, {"DISPLAY", ":0"}}, DesktopKind::X11Root},
        {{{"XDG_CURRENT_DESKTOP", "XFCE"}}, DesktopKind::Xfce},
        {{{"XDG_CURRENT_DESKTOP", "LXQt"}}, DesktopKind::Lxqt},
        {{{"XDG_CURRENT_DESKTOP", "LXDE"}}, DesktopKind::Lxde},
        {{{"XDG_CURRENT_DESKTOP", "sway"}, {"WAYLAND_DISPLAY", "wayland-1"}}, DesktopKind::Sway},
        {{{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
            DesktopKind::WlrootsSwaybg},
        {{{"DESKTOP_SESSION", "plasma"}}, DesktopKind::Plasma},
        {{{"XDG_CURRENT_DESKTOP", "i3"}, {"GDMSESSION", "xfce"}}, DesktopKind::Xfce},
        {{{"SWAYSOCK", "/run/sway.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}}, DesktopKind::Sway},
        {{{"XDG_CURRENT_DESKTOP", "i3"}, {"DISPLAY", ":1"}}, DesktopKind::X11Root},
        {{}, DesktopKind::None},
    };
    for (const auto& c : cases) {
        std::string described;
        // The loop has no trace of its own, so a failing row is known by its variables, printed as
        // "NAME=value ".
        for (const auto& [k, v] : c.Env)
            described += k + "=" + v + " ";
        EXPECT_EQ(platform::DetectDesktop(c.Env), c.Expected) << described;
    }
}

TEST(DetectDesktopTest, NoSessionMeansEveryChangeFails)
{
    // Creation and change stand in one expression, so a DesktopError from either satisfies this
    // check.
    EXPECT_THROW(platform::CreateDesktop({})->SetWallpaper({"/a.bmp", platform::WallpaperStyle::Stretch, nullptr}),
        platform::DesktopError);
}

TEST(WallpaperFileRotationTest, KeepsOnlyTheNameInUse)
{
    const std::string source = testsupport::MakeFolder("system") + "WallPaper.bmp";
    testsupport::WriteFile(source, "first");
    platform::WallpaperFileRotation files(platform::CurrentEnvironment());
    // Written after the rotation is constructed, so clearing it away falls to Show and not to the
    // constructor. The unrelated file beside it must survive the same clearing.
    testsupport::WriteFile(testsupport::MakeFolder("home/.cache/vistrello") + "Wallpaper-left-by-an-earlier-run.bmp", "x");
    testsupport::WriteFile(files.Folder() + "/unrelated.txt", "mine");

    std::vector<std::string> shown;
    const auto remember = [&](const std::string& fresh) { shown.push_back(fresh); };
    files.Show(source, remember);
    // While this callback runs, shown.back() is still the first name. Deleting it before the
    // callback returns would leave the desktop pointing at a missing file if the change were
    // refused.
    files.Show(source, [&](const std::string& fresh) {
        EXPECT_TRUE(std::filesystem::exists(shown.back())) << "the previous one stays until this one took effect";
        remember(fresh);
    });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_TRUE(shown[1].ends_with(".bmp"));
    EXPECT_EQ(testsupport::ReadFile(shown[1]), "first");

    // A change the desktop refused leaves the name in use alone.
    EXPECT_THROW(files.Show(source, [](const std::string&) { throw platform::DesktopError("refused"); }),
        platform::DesktopError);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(files.Folder()))
        left.push_back(e.path().string());
    // Directory iteration has no fixed order. After sorting, "Wallpaper-..." comes before
    // "unrelated.txt" because capitals sort before small letters in ASCII.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> {shown[1], files.Folder() + "/unrelated.txt"}));

    EXPECT_THROW(files.Show(source + ".missing", remember), platform::DesktopError);
}

// A failed stat is recorded as a test failure and yields an all-zero struct, so the comparisons of
// its callers never pass unnoticed.
struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(WallpaperFileRotationTest, HandsTheDesktopAHardLinkOnTheSameFileSystemElseACopy)
{
    const std::string source = testsupport::MakeFolder("system") + "WallPaper.bmp";
    testsupport::WriteFile(source, "BM prepared");
    platform::WallpaperFileRotation files(platform::CurrentEnvironment());
    std::string handed;
    // Three changes make the link count below meaningful: the source and the name in use give 2,
    // whereas keeping the earlier names would give 4.
    for (int change = 0; change < 3; ++change)
        files.Show(source, [&](const std::string& fresh) { handed = fresh; });
    // One more name for the same bytes, not a second copy of them; the
    // names of earlier changes are gone.
    EXPECT_EQ(StatOf(handed).st_ino, StatOf(source).st_ino);
    EXPECT_EQ(StatOf(source).st_nlink, 2u);

    // Where no link can be made (another file system), a copy does the job.
    const std::string otherDevice = "/dev/shm/vistrello-rotation-test-" + std::to_string(::getpid());
    // The second half runs only once mkdir has succeeded, so StatOf does not report a missing
    // folder as a failure. The process id in the name keeps parallel runs apart.
    if (::mkdir(otherDevice.c_str(), 0700) != 0 || StatOf(otherDevice).st_dev == StatOf(source).st_dev)
        GTEST_SKIP() << "no second file system to copy across";
    auto env = platform::CurrentEnvironment();
    // Only this copy of the map changes; the process environment and the first rotation keep their
    // cache folder.
    env["XDG_CACHE_HOME"] = otherDevice;
    platform::WallpaperFileRotation across(env);
    across.Show(source, [&](const std::string& fresh) { handed = fresh; });
    EXPECT_NE(StatOf(handed).st_ino, StatOf(source).st_ino);
    EXPECT_EQ(testsupport::ReadFile(handed), "BM prepared");
    std::filesystem::remove_all(otherDevice);
}

} // namespace
