/*
 * Drives a separately started copy of the program under test and judges the result from pixels
 * read off the screen. Session variables are put into the test process first, since what it starts
 * later inherits them. A Vistrello object then prepares a program folder, starts the program and
 * sends it commands by running the same binary again with arguments. WaitToShow keeps taking
 * frames and passes each to ShowsPicture, which compares a few sample points with the picture's
 * two colours. The last functions query a bus, the process tree and PATH.
 */
#include "tests/desktop/DesktopHarness.h"

#include "platform/system/Paths.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <gio/gio.h>
#include <sstream>

namespace desktoptest {

void UseSessionVariables(const Variables& session)
{
    // Clearing comes before setting, so a listed name that the session also gives keeps the
    // session's value, and one it leaves out is absent rather than empty.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GDMSESSION", "XDG_SESSION_DESKTOP",
             "XDG_SESSION_TYPE", "KDE_SESSION_VERSION", "KDE_FULL_SESSION", "SWAYSOCK", "I3SOCK", "WAYLAND_DISPLAY",
             "HYPRLAND_INSTANCE_SIGNATURE", "DISPLAY", "XAUTHORITY", "GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS",
             "DBUS_SYSTEM_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORM"})
        ::unsetenv(name);
    for (const std::string& entry : session) {
        // Splits at the first '=' only, because values may hold more:
        // "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus" gives the value "unix:path=/tmp/bus".
        const auto equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

Picture MakePicture(const std::string& name, std::uint32_t left, std::uint32_t right)
{
    Picture picture {testsupport::MakeFolder("pictures") + name + ".jpg", left, right};
    testsupport::WriteJpegFile(picture.Path, testsupport::TwoColourPicture(400, 200, left, right));
    return picture;
}

namespace {

// One pixel to check. With Outside set, Colour is not used.
struct Sample {
    int X = 0;
    int Y = 0;
    std::uint32_t Colour = 0;
    bool Outside = false; // neither of the picture's colours
};

std::vector<Sample> SamplesOf(const Picture& picture, Placement placement, int width, int height)
{
    // On 1920 x 1080 these are (480,720), (1440,720) and (1680,216). A centred picture covers x
    // 760 to 1159 there, so it reaches none of them and cannot pass as stretched.
    if (placement == Placement::Stretched)
        return {{width / 4, height * 2 / 3, picture.Left}, {width * 3 / 4, height * 2 / 3, picture.Right},
            {width * 7 / 8, height / 5, picture.Right}};
    // 400 x 200 in the middle of the screen.
    const int left = (width - 400) / 2, top = (height - 200) / 2;
    // On 1920 x 1080 left is 760 and top 440. The last two points, (1180,560) and (720,590), lie
    // 20 pixels past the right edge and 40 before the left one, so the screen must be at least 480
    // wide for both to be on it.
    return {{left + 100, top + 100, picture.Left}, {left + 300, top + 100, picture.Right},
        {left + 380, top + 180, picture.Right}, {left + 420, top + 120, 0, true}, {left - 40, top + 150, 0, true}};
}

std::string Hex(std::uint32_t colour)
{
    std::ostringstream out;
    out << std::hex << colour;
    return out.str();
}

} // namespace

testing::AssertionResult ShowsPicture(const Frame& frame, const Picture& picture, Placement placement, int width, int height)
{
    if (!frame)
        return testing::AssertionFailure() << "no frame";
    std::string seen;
    bool shows = true;
    // Goes on after a mismatch so that the failure message lists every sample.
    for (const Sample& s : SamplesOf(picture, placement, width, height)) {
        const std::uint32_t actual = frame(s.X, s.Y);
        // An outside point may have any colour except the picture's two, as the desktop's
        // background is not known here.
        const bool right = s.Outside ? !testsupport::NearColour(actual, picture.Left) && !testsupport::NearColour(actual, picture.Right)
                                     : testsupport::NearColour(actual, s.Colour);
        shows = shows && right;
        seen += " (" + std::to_string(s.X) + "," + std::to_string(s.Y) + ")=" + Hex(actual)
            + (s.Outside ? " outside" : " want " + Hex(s.Colour));
    }
    if (shows)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << picture.Path << (placement == Placement::Stretched ? " stretched:" : " centred:") << seen;
}

testing::AssertionResult WaitToShow(
    const Camera& camera, const Picture& picture, Placement placement, int width, int height, std::chrono::milliseconds timeout)
{
    testing::AssertionResult last = testing::AssertionFailure() << "no frame taken";
    testsupport::WaitUntil(
        [&] {
            // A camera that returns an empty frame only fails this attempt; the next one takes a
            // new frame.
            last = ShowsPicture(camera(), picture, placement, width, height);
            return static_cast<bool>(last);
        },
        timeout);
    // The last comparison is returned instead of the wait's own result, so a timeout reports the
    // pixels last seen.
    return last;
}

Vistrello::Vistrello(Variables environment, const std::vector<Picture>& pictures) : m_environment(std::move(environment))
{
    const auto copy = testsupport::CopyMainProgram();
    m_program = copy.Program;
    m_system = copy.System;
    std::vector<std::string> paths;
    for (const Picture& p : pictures)
        paths.push_back(p.Path);
    testsupport::WriteListOf(m_system + "Files.vrl", paths);
    // Leaves a line on stderr for the backend chosen and each change it refused.
    m_environment.emplace_back("VISTRELLO_DEBUG=1");
}

Vistrello::~Vistrello()
{
    // m_pid is positive only between Start and Quit. A process from StartSet is not recorded here;
    // its pid belongs to the caller.
    if (m_pid > 0)
        testsupport::StopProcess(m_pid);
}

testing::AssertionResult Vistrello::Start(Placement placement)
{
    // Pictures smaller than the screen: stretched when "stretch smaller" is
    // on, else centred. Nothing of its own over the desktop, and no
    // automatic change: each change is the test's own.
    const std::string stretch = placement == Placement::Stretched ? "StretchSmaller=1\r\n" : "StretchSmaller=0\r\nStretchLarger=0\r\n";
    testsupport::WriteFile(m_system + "Settings.ini",
        "[Options]\r\nRandom=0\r\nShowTray=0\r\nCurrIndex=0\r\nDisableCycling=1\r\n" + stretch);
    m_pid = testsupport::StartProcess({m_program}, m_environment);
    // Each attempt runs a second, short-lived process, and its exit status 0 means the first one
    // answered. After a timeout m_pid stays set, so the destructor still stops the program.
    if (!testsupport::WaitUntil([&] { return Run({"--status"}) == 0; }, 30s))
        return testing::AssertionFailure() << "Vistrello did not answer --status";
    return testing::AssertionSuccess();
}

int Vistrello::Run(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv {m_program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::RunProcess(argv, m_environment);
}

int Vistrello::Set(const Picture& picture) { return Run({"--set", picture.Path}); }

pid_t Vistrello::StartSet(const Picture& picture)
{
    return testsupport::StartProcess({m_program, "--set", picture.Path}, m_environment);
}

testing::AssertionResult Vistrello::Quit()
{
    const int status = Run({"--quit"});
    const auto exit = testsupport::WaitForExit(m_pid, 15s);
    // Forgets the pid so that the destructor does not stop an unrelated process that has since
    // been given the same number.
    m_pid = -1;
    // An empty exit differs from 0, so a program that has not ended within 15 seconds counts as a
    // failure and is shown as -1.
    if (status != 0 || exit != 0)
        return testing::AssertionFailure() << "--quit " << status << ", the program's exit " << (exit ? *exit : -1);
    return testing::AssertionSuccess();
}

bool BusNameOwned(const std::string& address, const char* name)
{
    // Opens a connection of its own to the given address, whatever bus this process's variables
    // name. The message bus flag makes GIO send the Hello call that a bus expects before any
    // other.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus == nullptr)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // Stays FALSE when the call fails or takes over 5 seconds, so false can also mean that the bus
    // gave no answer. It has to be a gboolean, as g_variant_get writes one for "b", which is wider
    // than a bool.
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return owned;
}

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name)
{
    std::vector<pid_t> found;
    for (const pid_t pid : testsupport::Descendants(parent)) {
        // Descendants can include grandchildren, so the parent is compared as well.
        if (testsupport::ProcessName(pid) == name && testsupport::ParentOf(pid) == parent)
            found.push_back(pid);
    }
    return found;
}

bool Installed(const std::string& program) { return !platform::FindOnPath(program, std::getenv("PATH")).empty(); }

} // namespace desktoptest
