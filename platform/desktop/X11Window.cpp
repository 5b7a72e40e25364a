#include "platform/desktop/X11Window.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

std::optional<X11WindowSize> QueryX11WindowSize(xcb_connection_t* connection, std::uint32_t window)
{
    if (connection == nullptr)
        return std::nullopt;
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    return X11WindowSize {geometry->width, geometry->height};
}

} // namespace platform
