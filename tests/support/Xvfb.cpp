/*
 * Runs a private Xvfb process and looks at its screen from the test process. The constructor
 * stores a fresh cookie in an authority file, starts the server with it and learns the display
 * number through a pipe; the display name and cookie it leaves behind are what the other methods
 * work from. Each look at the server opens its own short connection and hands the cookie over
 * directly, so it does not depend on this process's DISPLAY or XAUTHORITY. Programs under test get
 * the same server through the environment lists or UseInThisProcess.
 */
#include "tests/support/Xvfb.h"

#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

std::string RandomCookie()
{
    unsigned char bytes[16] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, bytes, sizeof bytes) != sizeof bytes)
        throw std::runtime_error("no random bytes for the X cookie");
    ::close(fd);
    std::string hex;
    // Two digits and the terminating null. The zero padding keeps every byte two characters wide
    // (10 becomes "0a"), which Connection relies on when it decodes the cookie in pairs.
    char digits[3];
    for (const unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// Takes what Xvfb writes to -displayfd up to the newline: "99\n" gives "99". An empty result is
// the sign of failure, from a timeout or from the pipe closing before any digit came. The 20
// seconds apply to each byte, not to the whole number.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return {};
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0 || c == '\n')
            return number;
        number += c;
    }
}

// A connection with the server's own cookie.
class Connection {
public:
    Connection(const std::string& display, const std::string& hexCookie)
    {
        std::string cookie;
        // Undoes RandomCookie: 32 hex digits become the 16 raw bytes that go over the wire, "0a"
        // turning into the single byte 10.
        for (std::size_t i = 0; i + 1 < hexCookie.size(); i += 2)
            cookie += static_cast<char>(std::stoi(hexCookie.substr(i, 2), nullptr, 16));
        char protocol[] = "MIT-MAGIC-COOKIE-1";
        // The protocol name is sent by length, 18 here, so the terminating null that sizeof counts
        // is taken off.
        xcb_auth_info_t auth {static_cast<int>(sizeof protocol - 1), protocol, static_cast<int>(cookie.size()), cookie.data()};
        c = xcb_connect_to_display_with_auth_info(display.c_str(), &auth, nullptr);
        // xcb returns a connection object even on failure, and it still has to be released. The
        // destructor does not run when the constructor throws, so that happens here.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            throw std::runtime_error("cannot connect to " + display);
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* c;
    xcb_window_t root;
};

} // namespace

XvfbServer::XvfbServer(int width, int height)
    : m_width(width)
    , m_height(height)
{
    m_authority = TestRoot() + "/xvfb-authority";
    WriteFile(m_authority, "");
    m_cookie = RandomCookie();
    const std::string& cookie = m_cookie;
    // The server takes every cookie of its -auth file whatever display it
    // names; the entry for the real display number follows once it is known.
    if (RunProcess({"xauth", "-q", "-f", m_authority, "add", ":0", ".", cookie}) != 0)
        throw std::runtime_error("xauth failed");

    // The server inherits the write end and is told its number, so that end must stay open across
    // exec; only the read end is marked close-on-exec.
    int displayPipe[2];
    if (::pipe(displayPipe) != 0)
        throw std::runtime_error("pipe failed");
    ::fcntl(displayPipe[0], F_SETFD, FD_CLOEXEC);
    try {
        m_pid = StartProcess({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-auth", m_authority, "-noreset", "-nolisten",
            "tcp", "-screen", "0",
            std::to_string(width) + "x" + std::to_string(height) + "x24"});
    } catch (...) {
        ::close(displayPipe[0]);
        ::close(displayPipe[1]);
        throw;
    }
    ::close(displayPipe[1]);
    // Our copy of the write end is closed by now. Otherwise a server that dies early would not end
    // the pipe, and the read would sit out its timeout.
    const std::string number = ReadDisplayNumber(displayPipe[0]);
    ::close(displayPipe[0]);
    // A throwing constructor skips ~XvfbServer, so the process is killed and waited for here.
    if (number.empty()) {
        ::kill(m_pid, SIGKILL);
        WaitForExit(m_pid, std::chrono::seconds(5));
        throw std::runtime_error("Xvfb did not start");
    }
    // Clients that go through XAUTHORITY look up their cookie by display number, so the file needs
    // an entry under this name too.
    m_display = ":" + number;
    RunProcess({"xauth", "-q", "-f", m_authority, "add", m_display, ".", cookie});
}

XvfbServer::~XvfbServer() { Stop(); }

// Forgetting the pid keeps the destructor, which runs after an explicit Stop as well, from
// signalling a number the system may have given to another process.
void XvfbServer::Stop()
{
    StopProcess(m_pid);
    m_pid = -1;
}

// Replaces existing values for the whole process, and children that inherit its environment see
// them too. Connections already open stay where they are.
void XvfbServer::UseInThisProcess() const
{
    ::setenv("DISPLAY", m_display.c_str(), 1);
    ::setenv("XAUTHORITY", m_authority.c_str(), 1);
}

std::vector<std::string> XvfbServer::Environment() const
{
    return {"DISPLAY=" + m_display, "XAUTHORITY=" + m_authority, "QT_QPA_PLATFORM=xcb"};
}

std::vector<std::string> XvfbServer::PlainX11Environment() const
{
    std::vector<std::string> environment = Environment();
    for (const char* name :
        {"XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION=", "GDMSESSION=", "XDG_SESSION_DESKTOP=", "WAYLAND_DISPLAY=", "SWAYSOCK="})
        environment.emplace_back(name);
    return environment;
}

// Looks at direct children of the root only and compares the whole WM_NAME byte for byte. A failed
// tree query counts as 0.
int XvfbServer::CountMappedWindows(std::string_view title) const
{
    Connection x(m_display, m_cookie);
    xcb_connection_t* connection = x.c;
    const xcb_window_t root = x.root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), free);
    if (!tree)
        return 0;
    int count = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            free);
        // The length is in units of four bytes, so up to 1024 bytes of the title are fetched. Any
        // property type is accepted, as titles are not all stored as STRING.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr),
            free);
        // A window may be destroyed after the tree was read; its replies are then null and it is
        // passed over.
        if (!attributes || !name || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const std::string_view windowTitle(
            static_cast<const char*>(xcb_get_property_value(name.get())), xcb_get_property_value_length(name.get()));
        if (windowTitle == title)
            ++count;
    }
    return count;
}

void XvfbServer::SplitIntoTwoMonitors() const
{
    Connection x(m_display, m_cookie);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    // On a 1024x768 screen the monitors become 512/200x768/150+0+0 and 512/200x768/150+512+0:
    // pixels/millimetres for each side, then the offset.
    const std::string half = std::to_string(screen->width_in_pixels / 2);
    const std::string height = std::to_string(screen->height_in_pixels);
    // Giving the left one the output retires the server's automatic monitor.
    if (RunProcess({"xrandr", "-display", m_display, "--setmonitor", "L", half + "/200x" + height + "/150+0+0", "screen"}, Environment()) != 0
        || RunProcess({"xrandr", "-display", m_display, "--setmonitor", "R", half + "/200x" + height + "/150+" + half + "+0",
               "none"}, Environment())
            != 0)
        throw std::runtime_error("xrandr --setmonitor failed");
}

// The server refuses a rectangle outside the root window, so coordinates off the screen end in the
// exception.
std::uint32_t XvfbServer::RootPixel(int x, int y) const
{
    Connection c(m_display, m_cookie);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c.c, xcb_get_image(c.c, XCB_IMAGE_FORMAT_Z_PIXMAP, c.root, static_cast<std::int16_t>(x),
                                     static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr),
        &std::free);
    if (!image)
        throw std::runtime_error("cannot read the root window");
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    // Depth 24 leaves the top byte of the 32-bit pixel without meaning; masking it lets callers
    // compare with plain 0xRRGGBB.
    return pixel & 0xffffff;
}

// The connection that asks is itself a client and is counted, so compare results with each other,
// not with zero.
int XvfbServer::ClientCount() const
{
    Connection c(m_display, m_cookie);
    std::unique_ptr<xcb_res_query_clients_reply_t, decltype(&std::free)> reply(
        xcb_res_query_clients_reply(c.c, xcb_res_query_clients(c.c), nullptr), &std::free);
    if (!reply)
        throw std::runtime_error("no X-Resource extension");
    return static_cast<int>(reply->num_clients);
}

// Geometry can be asked of windows and pixmaps alike. The reply's content does not matter and is
// freed at once; an error means the id names neither.
bool XvfbServer::DrawableExists(std::uint32_t drawable) const
{
    Connection c(m_display, m_cookie);
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_geometry_reply(c.c, xcb_get_geometry(c.c, drawable), &error));
    const bool exists = error == nullptr;
    std::free(error);
    return exists;
}

std::uint32_t XvfbServer::RootPixmapAtom(const char* name) const
{
    Connection c(m_display, m_cookie);
    // The 1 asks for an existing atom only, so the question does not create the name on the
    // server.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c.c, xcb_intern_atom(c.c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return 0;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c.c, xcb_get_property(c.c, 0, c.root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr),
        &std::free);
    // A property that is absent or not of type PIXMAP comes back without a value, so the length
    // tells whether there is an id to read.
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
}

} // namespace testsupport
