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

} // namespace platform
