#pragma once
// Questions about an X window, asked over a connection the caller owns (a
// Qt program's own), so callers need no xcb header of their own.

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace platform {

struct X11WindowSize {
    int Width = 0;
    int Height = 0;
};

// The size in pixels of the window `window` names; nothing when the
// connection is null or the id names no window (ids come from outside).
std::optional<X11WindowSize> QueryX11WindowSize(xcb_connection_t* connection, std::uint32_t window);

// Asks the window manager to give the window no taskbar or pager button
// (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), added to the states the
// window carries. For a window not mapped yet: the manager reads the states
// when the window is mapped. Nothing happens on a null connection.
void SetSkipTaskbar(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform
