#include "tests/support/Xvfb.h"

#include "tests/support/Process.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace testsupport {

namespace {

struct Connection {
    explicit Connection(const std::string& display)
    {
        c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c))
            throw std::runtime_error("cannot connect to " + display);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~Connection() { xcb_disconnect(c); }
    xcb_connection_t* c;
    xcb_window_t root;
};

} // namespace

Xvfb::Xvfb(int width, int height)
{
    int fd = -1;
    m_pid = Start({"Xvfb", "-displayfd", "1", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                      "-noreset", "-nolisten", "tcp"},
        &fd);
    const std::string number = ReadLine(fd, 20000);
    ::close(fd);
    if (number.empty()) {
        Stop();
        throw std::runtime_error("Xvfb did not start");
    }
    m_display = ":" + number;
}

Xvfb::~Xvfb() { Stop(); }

void Xvfb::Stop()
{
    testsupport::Stop(m_pid);
    m_pid = 0;
}

void Xvfb::SplitIntoTwoMonitors()
{
    Connection x(m_display);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    const std::string half = std::to_string(screen->width_in_pixels / 2);
    const std::string height = std::to_string(screen->height_in_pixels);
    // Giving the left one the output retires the server's automatic monitor.
    if (Run({"xrandr", "-display", m_display, "--setmonitor", "L", half + "/200x" + height + "/150+0+0", "screen"}) != 0
        || Run({"xrandr", "-display", m_display, "--setmonitor", "R", half + "/200x" + height + "/150+" + half + "+0",
               "none"})
            != 0)
        throw std::runtime_error("xrandr --setmonitor failed");
}

std::uint32_t Xvfb::RootPixel(int x, int y) const
{
    Connection c(m_display);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c.c, xcb_get_image(c.c, XCB_IMAGE_FORMAT_Z_PIXMAP, c.root, static_cast<std::int16_t>(x),
                                     static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr),
        &std::free);
    if (!image)
        throw std::runtime_error("cannot read the root window");
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xffffff;
}

int Xvfb::ClientCount() const
{
    Connection c(m_display);
    std::unique_ptr<xcb_res_query_clients_reply_t, decltype(&std::free)> reply(
        xcb_res_query_clients_reply(c.c, xcb_res_query_clients(c.c), nullptr), &std::free);
    if (!reply)
        throw std::runtime_error("no X-Resource extension");
    return static_cast<int>(reply->num_clients);
}

bool Xvfb::DrawableExists(std::uint32_t drawable) const
{
    Connection c(m_display);
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_geometry_reply(c.c, xcb_get_geometry(c.c, drawable), &error));
    const bool exists = error == nullptr;
    std::free(error);
    return exists;
}

std::uint32_t Xvfb::RootPixmapAtom(const char* name) const
{
    Connection c(m_display);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c.c, xcb_intern_atom(c.c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return 0;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c.c, xcb_get_property(c.c, 0, c.root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr),
        &std::free);
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
}

} // namespace testsupport
