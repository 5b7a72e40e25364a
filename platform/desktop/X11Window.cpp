/*
 * Small synchronous xcb exchanges: each question waits for the server's reply, which is owned by a
 * unique_ptr because xcb hands out malloc'ed memory. A failed request shows up only as a null
 * reply, since the error argument is null.
 */
#include "platform/desktop/X11Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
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

namespace {

// Passing 0 for only_if_exists makes the server create an unknown name, so XCB_ATOM_NONE here
// means the request itself failed.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

void SetSkipTaskbar(xcb_connection_t* connection, std::uint32_t window)
{
    if (connection == nullptr)
        return;
    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE)
        return;
    std::vector<xcb_atom_t> states;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> current(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr),
        &std::free);
    // An unset property replies with type None and format 0, which leaves the list empty.
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        // The value length is in bytes: 12 bytes hold 3 atoms.
        states.assign(atoms, atoms + xcb_get_property_value_length(current.get()) / sizeof(xcb_atom_t));
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = InternAtom(connection, name);
        // Skipping atoms already listed keeps a repeated call from adding duplicates.
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    // Replace mode overwrites the whole property, hence the earlier read of the existing states.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(states.size()), states.data());
    // No reply is awaited for the change, so without the flush it could stay in xcb's output
    // buffer.
    xcb_flush(connection);
}

} // namespace platform
