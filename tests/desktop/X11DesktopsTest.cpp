// The desktops that draw their own background on X11, each started as its
// session starts it on a private X server with its own session bus: the real
// Vistrello, started with that session's variables, picks its backend by
// itself and changes the wallpaper on `vistrello --set`; the screen then has
// to show the picture as the user's settings place it.

#include "tests/desktop/DesktopHarness.h"
#include "tests/support/Process.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/SessionBusStandIn.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Xvfb.h"

#include <cstdlib>
#include <cstring>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace desktoptest {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct X11Desktop {
    const char* Name;
    // The program that draws the desktop, as the session starts it.
    std::vector<std::string> Command;
    // The variables the session sets: its display manager from the session
    // file's DesktopNames and name, its start script the rest.
    Variables Session;
    // For the desktop program alone (no GPU here: Qt Quick draws in software).
    Variables ProgramOnly = {};
    // Waits for this name on the session bus before the first change.
    const char* BusName = nullptr;
    // Draws into a window of type _NET_WM_WINDOW_TYPE_DESKTOP (else as a compositor, with no such window).
    bool DesktopWindow = true;
    // Is its own window manager (a compositor); the others get openbox.
    bool OwnWindowManager = false;
    // A system bus, for the shell's login manager.
    bool SystemBus = false;
    // GNOME Shell's overview, which it starts in, left before the first change.
    bool LeaveOverview = false;
    // Another program of the session that takes part in drawing the background.
    std::vector<std::string> Helper = {};
    // Answers as the session manager would that the session runs: the
    // helper draws only then. (The session manager draws nothing itself.)
    bool SessionManager = false;
    // Installed by scripts/setup, and so by CI; the others by scripts/setup --desktops.
    bool InEveryRun = true;
};

void PrintTo(const X11Desktop& desktop, std::ostream* out) { *out << desktop.Name; }

X11Desktop Compositor(X11Desktop desktop)
{
    desktop.DesktopWindow = false;
    desktop.OwnWindowManager = true;
    desktop.SystemBus = true;
    desktop.InEveryRun = false;
    return desktop;
}

const X11Desktop kDesktops[] = {
    {"XFCE", {"xfdesktop"}, {"XDG_CURRENT_DESKTOP=XFCE", "DESKTOP_SESSION=xfce", "XDG_SESSION_DESKTOP=xfce", "XDG_SESSION_TYPE=x11"}},
    {"LXDE", {"pcmanfm", "--desktop", "--profile", "LXDE"},
        {"XDG_CURRENT_DESKTOP=LXDE", "DESKTOP_SESSION=LXDE", "XDG_SESSION_DESKTOP=LXDE", "XDG_SESSION_TYPE=x11"}},
    {"LXQt", {"pcmanfm-qt", "--desktop", "--profile=lxqt"},
        {"XDG_CURRENT_DESKTOP=LXQt", "DESKTOP_SESSION=lxqt", "XDG_SESSION_DESKTOP=lxqt", "XDG_SESSION_TYPE=x11"}, {},
        "org.pcmanfm.PCManFM"},
    {"MATE", {"caja", "--no-default-window", "--force-desktop"},
        {"XDG_CURRENT_DESKTOP=MATE", "DESKTOP_SESSION=mate", "XDG_SESSION_DESKTOP=mate", "XDG_SESSION_TYPE=x11"}},
    {.Name = "Plasma",
        .Command = {"plasmashell", "--no-respawn"},
        .Session = {"XDG_CURRENT_DESKTOP=KDE", "DESKTOP_SESSION=plasma", "XDG_SESSION_DESKTOP=KDE", "XDG_SESSION_TYPE=x11",
            "KDE_FULL_SESSION=true", "KDE_SESSION_VERSION=5"},
        .ProgramOnly = {"QT_QUICK_BACKEND=software"},
        .BusName = "org.kde.plasmashell",
        .InEveryRun = false},
    Compositor({.Name = "GNOME",
        .Command = {"gnome-shell", "--x11", "--replace"},
        .Session = {"XDG_CURRENT_DESKTOP=GNOME", "DESKTOP_SESSION=gnome", "GDMSESSION=gnome", "XDG_SESSION_DESKTOP=gnome",
            "XDG_SESSION_TYPE=x11"},
        .BusName = "org.gnome.Shell",
        .LeaveOverview = true}),
    // Cinnamon's settings daemon draws the root window's picture, which the shell shows.
    Compositor({.Name = "Cinnamon",
        .Command = {"cinnamon", "--replace"},
        .Session = {"XDG_CURRENT_DESKTOP=X-Cinnamon", "DESKTOP_SESSION=cinnamon", "GDMSESSION=cinnamon",
            "XDG_SESSION_DESKTOP=cinnamon", "XDG_SESSION_TYPE=x11"},
        .BusName = "org.Cinnamon",
        .Helper = {"csd-background"},
        .SessionManager = true}),
};

// What csd-background asks of the session manager before it draws.
constexpr const char* kSessionManagerXml = R"(<node><interface name="org.gnome.SessionManager">
  <method name="IsSessionRunning"><arg type="b" direction="out"/></method>
  <method name="RegisterClient"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="o" direction="out"/></method>
</interface></node>)";

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
}

bool HasAtomProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t value)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 32), nullptr), &std::free);
    if (!reply)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        if (atoms[i] == value)
            return true;
    return false;
}

// Asked over a connection of its own, through DISPLAY and XAUTHORITY.
struct X11Questions {
    X11Questions() : c(xcb_connect(nullptr, nullptr)) {}
    ~X11Questions() { xcb_disconnect(c); }
    X11Questions(const X11Questions&) = delete;
    X11Questions& operator=(const X11Questions&) = delete;

    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

    // A window manager has announced itself.
    bool WindowManagerRuns() const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c,
            xcb_get_property(c, 0, Root(), Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr), &std::free);
        return reply && xcb_get_property_value_length(reply.get()) == 4;
    }

    // A mapped desktop window, on the root or inside a window manager's frame.
    bool DesktopWindowMapped() const
    {
        const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE"), desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
        Reply<xcb_query_tree_reply_t> top(xcb_query_tree_reply(c, xcb_query_tree(c, Root()), nullptr), &std::free);
        if (!top)
            return false;
        const xcb_window_t* windows = xcb_query_tree_children(top.get());
        for (int i = 0; i < xcb_query_tree_children_length(top.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, windows[i]), nullptr), &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            if (HasAtomProperty(c, windows[i], type, desktop))
                return true;
            Reply<xcb_query_tree_reply_t> inner(xcb_query_tree_reply(c, xcb_query_tree(c, windows[i]), nullptr), &std::free);
            if (!inner)
                continue;
            const xcb_window_t* framed = xcb_query_tree_children(inner.get());
            for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j)
                if (HasAtomProperty(c, framed[j], type, desktop))
                    return true;
        }
        return false;
    }

    xcb_connection_t* c;
};

// GNOME Shell's OverviewActive property: read, or written when `set` is given.
std::optional<bool> OverviewActive(const std::string& busAddress, std::optional<bool> set = std::nullopt)
{
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus == nullptr)
        return std::nullopt;
    GVariant* reply = set ? g_dbus_connection_call_sync(bus, "org.gnome.Shell", "/org/gnome/Shell",
                                "org.freedesktop.DBus.Properties", "Set",
                                g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(*set)),
                                nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)
                          : g_dbus_connection_call_sync(bus, "org.gnome.Shell", "/org/gnome/Shell",
                                "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.gnome.Shell", "OverviewActive"), G_VARIANT_TYPE("(v)"),
                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    std::optional<bool> result;
    if (reply != nullptr && set) {
        result = *set;
    } else if (reply != nullptr) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        result = g_variant_get_boolean(value);
        g_variant_unref(value);
    }
    if (reply != nullptr)
        g_variant_unref(reply);
    g_object_unref(bus);
    return result;
}

// GNOME Shell opens its overview once its start-up is complete; the
// desktop's background shows in full once it is left.
testing::AssertionResult LeaveOverview(const std::string& busAddress)
{
    if (!testsupport::WaitUntil([&] { return OverviewActive(busAddress) == true; }, 60s))
        return testing::AssertionFailure() << "the shell never opened its overview";
    if (!testsupport::WaitUntil([&] { return OverviewActive(busAddress, false) && OverviewActive(busAddress) == false; }, 30s))
        return testing::AssertionFailure() << "the overview stayed";
    return testing::AssertionSuccess();
}

class RealX11Desktop : public testing::TestWithParam<X11Desktop> {
protected:
    // Declared first, so it goes last: it ends whatever the desktop left running.
    testsupport::ProcessTreeGuard m_processes;
};

TEST_P(RealX11Desktop, ShowsEachChangeAsTheUserPlacedIt)
{
    const X11Desktop& desktop = GetParam();
    if (!Installed(desktop.Command[0])) {
        if (desktop.InEveryRun)
            FAIL() << desktop.Command[0] << " is not installed: scripts/setup installs it";
        GTEST_SKIP() << desktop.Command[0] << " is not installed: scripts/setup --desktops installs it";
    }

    UseSessionVariables(desktop.Session);
    testsupport::XvfbServer server(kWidth, kHeight);
    server.UseInThisProcess();
    // Started after the session's variables are set: the services it starts on demand inherit them.
    testsupport::PrivateSessionBus bus;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    std::optional<testsupport::PrivateSessionBus> systemBus;
    if (desktop.SystemBus) {
        // Its login manager only needs a system bus to talk to, not logind itself.
        systemBus.emplace();
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus->Address().c_str(), 1);
    }
    const X11Questions x;
    if (!desktop.OwnWindowManager) {
        testsupport::StartProcess({"openbox"});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return x.WindowManagerRuns(); }, 30s)) << "openbox did not start";
    }
    std::optional<testsupport::StandInService> sessionManager;
    if (desktop.SessionManager) {
        sessionManager.emplace(bus.Address(), "org.gnome.SessionManager", "/org/gnome/SessionManager", kSessionManagerXml,
            [](const std::string& method, GVariant*) {
                return method == "IsSessionRunning" ? g_variant_new("(b)", TRUE)
                                                    : g_variant_new("(o)", "/org/gnome/SessionManager/Client1");
            });
    }
    const pid_t program = testsupport::StartProcess(desktop.Command, desktop.ProgramOnly);
    if (!desktop.Helper.empty())
        testsupport::StartProcess(desktop.Helper);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            return (desktop.BusName == nullptr || BusNameOwned(bus.Address(), desktop.BusName))
                && (!desktop.DesktopWindow || x.DesktopWindowMapped());
        },
        120s))
        << desktop.Command[0] << " did not come up" << (testsupport::IsRunning(program) ? "" : ": it ended");
    if (desktop.LeaveOverview) {
        ASSERT_TRUE(LeaveOverview(bus.Address()));
    }

    const Camera screen = [&] { return Frame([&](int px, int py) { return server.RootPixel(px, py); }); };
    const Picture first = MakePicture("first", 0xD02020, 0x2040D0);
    const Picture second = MakePicture("second", 0x20B040, 0xE0D020);
    Vistrello vistrello({}, {first, second});

    ASSERT_TRUE(vistrello.Start(Placement::Stretched));
    EXPECT_EQ(vistrello.Set(first), 0);
    EXPECT_TRUE(WaitToShow(screen, first, Placement::Stretched, kWidth, kHeight));
    EXPECT_EQ(vistrello.Set(second), 0);
    EXPECT_TRUE(WaitToShow(screen, second, Placement::Stretched, kWidth, kHeight)) << "the second change replaces the first";
    EXPECT_TRUE(vistrello.Quit());

    ASSERT_TRUE(vistrello.Start(Placement::Centred));
    EXPECT_EQ(vistrello.Set(first), 0);
    EXPECT_TRUE(WaitToShow(screen, first, Placement::Centred, kWidth, kHeight));
    EXPECT_TRUE(vistrello.Quit());
}

INSTANTIATE_TEST_SUITE_P(Desktops, RealX11Desktop, testing::ValuesIn(kDesktops),
    [](const testing::TestParamInfo<X11Desktop>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace desktoptest
