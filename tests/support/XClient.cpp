/*
 * Acts as both observer and user of a test's X server: it reads windows, titles, states and
 * pixels, and feeds in pointer and key events through XTEST. Queries wait for their reply on the
 * spot, and a failed one comes back as null. Calls that change something end with Sync, so the
 * server has handled them on return; what a window manager or a program does in answer may come
 * later, which is why the Wait methods poll. The constructor sets the connection and the first
 * screen's root window that the other methods share.
 */
#include "tests/support/XClient.h"

#include "tests/support/Process.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <stdexcept>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace testsupport {

namespace {

// xcb hands out replies from malloc that the caller must free. A null reply is fine: unique_ptr
// does not call its deleter for null.
template <class T>
std::unique_ptr<T, decltype(&std::free)> Own(T* reply)
{
    return {reply, &std::free};
}

} // namespace

XClient::XClient(const XvfbServer& server)
{
    // The server admits only holders of its cookie, kept in its XAUTHORITY file.
    for (const std::string& entry : server.Environment())
        if (entry.starts_with("XAUTHORITY="))
            ::setenv("XAUTHORITY", entry.c_str() + std::strlen("XAUTHORITY="), 1);
    m_connection = xcb_connect(server.Display().c_str(), nullptr);
    // xcb_connect does not return null on failure but a connection in an error state, which still
    // has to be disconnected to free it.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        throw std::runtime_error("cannot connect to " + server.Display());
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XClient::~XClient()
{
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

// The server handles one client's requests in order, so the reply to this cheap query proves that
// everything sent before it has been processed. Waiting for the reply also flushes the output
// buffer.
void XClient::Sync() const
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

Screenshot XClient::Capture() const
{
    auto geometry = Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    if (!geometry)
        throw std::runtime_error("GetGeometry failed");
    Screenshot shot;
    shot.Width = geometry->width;
    shot.Height = geometry->height;
    auto image = Own(xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    if (!image)
        throw std::runtime_error("GetImage failed");
    // Depth 24 arrives as 32 bits per pixel, blue first.
    const std::uint8_t* data = xcb_get_image_data(image.get());
    shot.Pixels.resize(static_cast<std::size_t>(shot.Width) * shot.Height);
    for (std::size_t i = 0; i < shot.Pixels.size(); ++i) {
        std::uint32_t pixel;
        // On a little-endian machine the bytes 30 20 10 FF read as 0xFF102030, and the mask drops
        // the unused top byte, leaving 0x102030, that is 0xRRGGBB.
        std::memcpy(&pixel, data + i * 4, 4);
        shot.Pixels[i] = pixel & 0xFFFFFF;
    }
    return shot;
}

// The result keeps the order of QueryTree, bottom of the stack first, which WindowTitled relies
// on. A failed query gives an empty list.
std::vector<MappedWindow> XClient::TopLevelWindows() const
{
    std::vector<MappedWindow> result;
    auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = Own(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        auto geometry = Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
        // A window may be destroyed between the tree query and these two, which then return null;
        // it is skipped like one that is not showing.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        MappedWindow window{children[i], geometry->x, geometry->y, geometry->width, geometry->height, {},
            attributes->override_redirect != 0};
        // The length is counted in 4-byte units, so up to 1024 bytes of the title are read. A
        // window without the property gives a reply of length 0 and so an empty title.
        auto name = Own(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (name)
            window.Title.assign(static_cast<const char*>(xcb_get_property_value(name.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
        result.push_back(window);
    }
    return result;
}

// The title is a regular expression that must match the whole window title: "Notes" does not find
// "Notes - Draft", but "Notes.*" does. A malformed pattern throws std::regex_error.
std::optional<MappedWindow> XClient::WindowTitled(const std::string& title) const
{
    const std::regex pattern(title);
    const std::vector<MappedWindow> windows = TopLevelWindows();
    // Walks from the top of the stack down, so the uppermost of several matches wins.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if (std::regex_match(window->Title, pattern))
            return *window;
    return std::nullopt;
}

std::optional<MappedWindow> XClient::WaitForWindowTitled(const std::string& title, std::chrono::milliseconds timeout) const
{
    std::optional<MappedWindow> window;
    // Each poll overwrites the result, so after a timeout it holds the empty answer of the last
    // look.
    WaitUntil([&] { return (window = WindowTitled(title)).has_value(); }, timeout);
    return window;
}

bool XClient::WaitForPopups(std::size_t count, std::chrono::milliseconds timeout) const
{
    return WaitUntil(
        [&] {
            std::size_t popups = 0;
            for (const MappedWindow& window : TopLevelWindows())
                popups += window.Popup ? 1 : 0;
            // The count must match exactly: with 2 popups showing, waiting for 1 goes on until one
            // closes, and waiting for 0 waits until none is left.
            return popups == count;
        },
        timeout);
}

namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name);
} // namespace

// Searches the whole tree below the root, not just the top level, and compares the title
// literally, not as a pattern as WindowTitled does.
std::vector<MappedWindow> XClient::MappedWindowsNamed(std::string_view title) const
{
    std::vector<MappedWindow> found;
    std::vector<xcb_window_t> pending{m_root};
    while (!pending.empty()) {
        const xcb_window_t parent = pending.back();
        pending.pop_back();
        auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto attributes = Own(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            // Skipping a window that is not viewable also skips everything inside it, which loses
            // nothing: a window is viewable only if its ancestors are mapped too.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            pending.push_back(children[i]);
            // Embedded icons may carry only the UTF-8 name.
            bool named = false;
            for (const xcb_atom_t property : {Atom(m_connection, "_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
                auto name = Own(xcb_get_property_reply(m_connection,
                    xcb_get_property(m_connection, 0, children[i], property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
                // Either property is enough; a match on the first is kept while the second is
                // read.
                named = named
                    || (name
                        && std::string_view(static_cast<const char*>(xcb_get_property_value(name.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(name.get())))
                            == title);
            }
            if (!named)
                continue;
            auto geometry = Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
            // Geometry gives a position relative to the parent, so the window's own corner is
            // translated to the root: a child at 5,5 in a borderless panel at 100,0 is reported at
            // 105,5.
            auto onScreen = Own(xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, children[i], m_root, 0, 0), nullptr));
            if (geometry && onScreen)
                found.push_back(MappedWindow{children[i], onScreen->dst_x, onScreen->dst_y, geometry->width,
                    geometry->height, std::string(title)});
        }
    }
    return found;
}

namespace {

// The 0 asks the server to create the atom when no client has used the name yet, so XCB_ATOM_NONE
// comes back only when the request fails.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    auto reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

std::vector<std::string> XClient::WindowStates(std::uint32_t window) const
{
    std::vector<std::string> names;
    auto states = Own(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, window, Atom(m_connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    // A window without the property answers with format 0 and so has no states.
    if (!states || states->format != 32)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
    // The length is in bytes and an atom takes 4: 12 bytes are 3 states.
    for (int i = 0; i < xcb_get_property_value_length(states.get()) / 4; ++i) {
        auto name = Own(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atoms[i]), nullptr));
        if (name)
            names.emplace_back(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

bool XClient::SelectionOwned(const char* selection) const
{
    auto owner = Own(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, Atom(m_connection, selection)), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::uint32_t XClient::CreateWindow(int x, int y, int width, int height, std::uint32_t rgb)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    // The values must follow the order of the mask bits, lowest first. Override-redirect keeps a
    // window manager from moving, resizing or framing the window, so it appears where the caller
    // put it.
    const std::uint32_t values[] = {rgb, 1}; // background pixel, override-redirect
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, static_cast<std::int16_t>(x),
        static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, window);
    Sync();
    return window;
}

// Leaves override-redirect unset, unlike CreateWindow, so that a window manager takes charge of
// the window. 640x480 is merely the size asked for at creation. On return the map request has
// reached the server, but the window manager may not have acted on it yet.
std::uint32_t XClient::CreateFullScreenWindow(std::uint32_t rgb)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    const std::uint32_t values[] = {rgb};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 640, 480, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    // Read by the window manager when it maps the window.
    const auto atom = [&](const char* name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection,
                xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    };
    const xcb_atom_t fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    // Has to precede the map request: once a window is mapped, the window manager expects state
    // changes as client messages, not as property writes.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
        &fullScreen);
    xcb_map_window(m_connection, window);
    Sync();
    return window;
}

void XClient::DestroyWindow(std::uint32_t window)
{
    xcb_destroy_window(m_connection, window);
    Sync();
}

// Sends the message a window manager sends when the user clicks the close button. The program
// decides what to do with it, so the window may still exist on return, unlike after DestroyWindow.
void XClient::AskToClose(std::uint32_t window)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(m_connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(m_connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    Sync();
}

// The corner is in root coordinates even when a window manager has put the window inside a frame,
// where its plain geometry would be relative to that frame. A window that no longer exists gives
// nullopt.
std::optional<XClient::Placement> XClient::PlacementOf(std::uint32_t window) const
{
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr),
        &std::free);
    if (!geometry || !origin)
        return std::nullopt;
    return Placement {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

std::optional<std::uint32_t> XClient::EmbeddedWindowOfClass(const std::string& instance) const
{
    const auto children = [&](xcb_window_t parent) {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr), &std::free);
        std::vector<xcb_window_t> found;
        if (tree) {
            const xcb_window_t* list = xcb_query_tree_children(tree.get());
            found.assign(list, list + xcb_query_tree_children_length(tree.get()));
        }
        return found;
    };
    // WM_CLASS holds two strings, each ended by a NUL, the instance and then the class. strnlen
    // stops at the first NUL, so "panel\0Panel\0" is compared as "panel", and it stays within the
    // value if the NUL is absent.
    const auto matches = [&](xcb_window_t window) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> wmClass(
            xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr),
            &std::free);
        if (!wmClass || xcb_get_property_value_length(wmClass.get()) == 0)
            return false;
        const char* value = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
        return std::string(value, strnlen(value, xcb_get_property_value_length(wmClass.get()))) == instance;
    };
    // Below the top-level windows only: embedded, not stacked on the root.
    std::vector<xcb_window_t> pending;
    // Starts with the grandchildren of the root, so a top-level window that has the instance name
    // itself is not returned.
    for (const xcb_window_t top : children(m_root))
        for (const xcb_window_t child : children(top))
            pending.push_back(child);
    while (!pending.empty()) {
        const xcb_window_t window = pending.back();
        pending.pop_back();
        // Tested before its children are added, so an outer window wins over one nested in it.
        if (matches(window))
            return window;
        for (const xcb_window_t child : children(window))
            pending.push_back(child);
    }
    return std::nullopt;
}

void XClient::Focus(std::uint32_t window)
{
    // If the window later goes away or is unmapped, the focus falls back to whatever is under the
    // pointer.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
}

void XClient::MoveWindow(std::uint32_t window, int x, int y)
{
    // Negative positions survive the cast: -10 becomes 0xFFFFFFF6, and the server reads its low 16
    // bits as -10 again.
    const std::uint32_t position[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    Sync();
}

void XClient::MovePointer(int x, int y)
{
    // The detail 0 makes the motion absolute, with x and y measured from the corner of the given
    // root window.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, static_cast<std::int16_t>(x),
        static_cast<std::int16_t>(y), 0);
    Sync();
}

// The click lands wherever the pointer is, so call MovePointer first.
void XClient::ClickButton(int button)
{
    const auto detail = static_cast<std::uint8_t>(button);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

void XClient::PressKey(std::uint32_t keysym)
{
    const std::uint8_t keycode = Keycode(keysym);
    // 0 is free to mean "not found" because X keycodes start at 8.
    if (keycode == 0)
        throw std::runtime_error("no key for keysym " + std::to_string(keysym));
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// Presses a key combination in the given order and releases it in reverse, so modifiers go first
// in the list: Control, Alt, T goes down in that order and comes up as T, Alt, Control.
void XClient::PressKeys(const std::vector<std::uint32_t>& keysyms)
{
    std::vector<std::uint8_t> keycodes;
    // Every keycode is looked up before the first press, so an unknown keysym throws with no key
    // left held down.
    for (const std::uint32_t keysym : keysyms) {
        keycodes.push_back(Keycode(keysym));
        if (keycodes.back() == 0)
            throw std::runtime_error("no key for keysym " + std::to_string(keysym));
    }
    for (const std::uint8_t keycode : keycodes)
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// The keys stay down on the server after the return, and later clicks and key presses happen with
// them held, until ReleaseKeys is given the same list.
void XClient::HoldKeys(const std::vector<std::uint32_t>& keysyms)
{
    for (const std::uint32_t keysym : keysyms)
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, Keycode(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

void XClient::ReleaseKeys(const std::vector<std::uint32_t>& keysyms)
{
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, Keycode(*it), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// Finds the key that carries the symbol in any of its columns, without saying which modifier the
// column needs. A symbol from a shifted column therefore needs Shift pressed as well, for example
// through PressKeys.
std::uint8_t XClient::Keycode(std::uint32_t keysym) const
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    // With the widest range X allows, 8 to 255, this is 248, which still fits the 8-bit count of
    // the request.
    const int count = setup->max_keycode - first + 1;
    auto mapping = Own(xcb_get_keyboard_mapping_reply(m_connection,
        xcb_get_keyboard_mapping(m_connection, static_cast<xcb_keycode_t>(first), static_cast<std::uint8_t>(count)),
        nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int i = 0; i < perKey; ++i)
            if (symbols[code * perKey + i] == keysym)
                return static_cast<std::uint8_t>(first + code);
    return 0;
}

} // namespace testsupport
