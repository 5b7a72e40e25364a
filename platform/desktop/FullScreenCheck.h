#pragma once
// Whether the window in front is full screen, as the window manager says it:
// the root window's _NET_ACTIVE_WINDOW, and _NET_WM_STATE_FULLSCREEN among
// that window's states. Over a connection of its own to the X display.

#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace platform {

class X11FullScreenCheck {
public:
    // Connects to $DISPLAY; null, with the reason in `whyNot` (English),
    // where it cannot be told: no X display, or a Wayland session (its
    // programs are not all X windows).
    static std::unique_ptr<X11FullScreenCheck> Open(std::string& whyNot);
    ~X11FullScreenCheck();
    X11FullScreenCheck(const X11FullScreenCheck&) = delete;
    X11FullScreenCheck& operator=(const X11FullScreenCheck&) = delete;

    // Why it cannot be told now: the window manager names no active window
    // (none runs, or it keeps to older conventions). None when it can.
    std::optional<std::string> Unknown();
    // The active window is full screen; false when that cannot be told.
    bool ActiveWindowFullScreen();

private:
    explicit X11FullScreenCheck(xcb_connection_t* connection) : m_connection(connection) {}
    xcb_connection_t* m_connection;
};

} // namespace platform
