/*
 * Asks the X server, over an xcb connection, what the window manager has published about the
 * window in front. Open either makes the connection or gives the reason against it; the object
 * then owns the connection until its destructor closes it. Both queries read their properties
 * afresh through Root, Atom and Property, so a change of window or window manager shows at the
 * next call. A missing reply becomes no atom or an empty list.
 */
#include "platform/desktop/FullScreenCheck.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {

// xcb hands out replies allocated with malloc, which the caller must release with free.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
}

// The atoms or windows a property of `window` holds (32-bit items).
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 32-bit units: at most 1024 items, or 4096 bytes, are read.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr),
        &std::free);
    // A property that is not set has format 0 and ends here. One of another type comes back
    // without data, so it gives an empty list below.
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 items. They are copied because the reply is freed on
    // return.
    return std::vector<std::uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t Root(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t {XCB_WINDOW_NONE};
}

bool Contains(const std::vector<std::uint32_t>& items, std::uint32_t item)
{
    for (const std::uint32_t each : items) {
        if (each == item)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<X11FullScreenCheck> X11FullScreenCheck::Open(std::string& whyNot)
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    // Comes before the look at DISPLAY, which XWayland sets in a Wayland session too, so
    // connecting would work but show X programs only.
    if ((wayland != nullptr && *wayland != '\0') || (session != nullptr && std::strcmp(session, "wayland") == 0)) {
        whyNot = "Vistrello cannot see full-screen programs on a Wayland desktop.";
        return nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* connection = display != nullptr && *display != '\0' ? xcb_connect(display, nullptr) : nullptr;
    // xcb_connect reports failure through an object in an error state, not through null, and that
    // object must be disconnected as well.
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr)
            xcb_disconnect(connection);
        whyNot = "Vistrello cannot see full-screen programs without an X display.";
        return nullptr;
    }
    return std::unique_ptr<X11FullScreenCheck>(new X11FullScreenCheck(connection));
}

X11FullScreenCheck::~X11FullScreenCheck()
{
    xcb_disconnect(m_connection);
}

std::optional<std::string> X11FullScreenCheck::Unknown()
{
    const std::vector<std::uint32_t> supported
        = Property(m_connection, Root(m_connection), Atom(m_connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // Both are needed: without the first there is no window to ask about, without the second a
    // missing state proves nothing. With no list at all, neither is found.
    if (!Contains(supported, Atom(m_connection, "_NET_ACTIVE_WINDOW"))
        || !Contains(supported, Atom(m_connection, "_NET_WM_STATE_FULLSCREEN")))
        return "The window manager does not tell which window is in front.";
    return std::nullopt;
}

bool X11FullScreenCheck::ActiveWindowFullScreen()
{
    const std::vector<std::uint32_t> active
        = Property(m_connection, Root(m_connection), Atom(m_connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // A window manager may set the property to None while no window is active.
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return false;
    // The window may close between the two requests; its property then reads as empty and the
    // answer is false.
    return Contains(Property(m_connection, active.front(), Atom(m_connection, "_NET_WM_STATE"), XCB_ATOM_ATOM),
        Atom(m_connection, "_NET_WM_STATE_FULLSCREEN"));
}

} // namespace platform
