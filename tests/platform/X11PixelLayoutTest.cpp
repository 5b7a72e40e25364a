/*
 * Checks how the pixel layout is derived from an X server's connection setup, without a server.
 * ServerSetup builds the setup as raw bytes, the xcb iterators walk it like a real reply, and
 * PixelLayoutOf either returns a layout or throws. Accepted layouts are then tried for row length
 * and byte order.
 */
#include "platform/desktop/X11PixelLayout.h"

#include "platform/desktop/Desktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A connection setup as a server sends it: one pixmap format, one screen of
// depth 24 whose root visual is the one visual given.
std::vector<std::uint8_t> ServerSetup(std::uint8_t bitsPerPixel, std::uint8_t scanlinePad, std::uint8_t visualClass)
{
    // xcb finds each part by its offset from the one before, so the parts must follow without gaps
    // in this order: setup, format, screen, depth, visual. The vendor text would come after the
    // setup, but its length stays zero.
    std::vector<std::uint8_t> bytes(sizeof(xcb_setup_t) + sizeof(xcb_format_t) + sizeof(xcb_screen_t)
        + sizeof(xcb_depth_t) + sizeof(xcb_visualtype_t));
    std::uint8_t* at = bytes.data();
    xcb_setup_t setup {};
    setup.status = 1;
    setup.roots_len = 1;
    setup.pixmap_formats_len = 1;
    std::memcpy(at, &setup, sizeof setup);
    at += sizeof setup;
    xcb_format_t format {};
    format.depth = 24;
    format.bits_per_pixel = bitsPerPixel;
    format.scanline_pad = scanlinePad;
    std::memcpy(at, &format, sizeof format);
    at += sizeof format;
    xcb_screen_t screen {};
    screen.root_depth = 24;
    screen.root_visual = 0x21;
    screen.allowed_depths_len = 1;
    screen.width_in_pixels = 640;
    screen.height_in_pixels = 480;
    std::memcpy(at, &screen, sizeof screen);
    at += sizeof screen;
    xcb_depth_t depth {};
    depth.depth = 24;
    depth.visuals_len = 1;
    std::memcpy(at, &depth, sizeof depth);
    at += sizeof depth;
    xcb_visualtype_t visual {};
    // Must equal the screen's root_visual, which is how the root's visual is found among those
    // listed.
    visual.visual_id = 0x21;
    visual._class = visualClass;
    visual.red_mask = 0xff0000;
    visual.green_mask = 0x00ff00;
    visual.blue_mask = 0x0000ff;
    std::memcpy(at, &visual, sizeof visual);
    return bytes;
}

TEST(X11PixelLayout, OnlyALayoutThisBackendCanDrawIsAccepted)
{
    // A row is rounded up to whole scanline pads: 3 pixels of 24 bits are 72 bits, which pad 32
    // makes 96 bits or 12 bytes, and pad 8 leaves at 9 bytes.
    const struct {
        std::uint8_t bitsPerPixel, scanlinePad, visualClass;
        std::size_t stride; // of a 3-pixel row; 0: refused
    } rows[] = {
        {32, 32, XCB_VISUAL_CLASS_TRUE_COLOR, 12},
        {24, 32, XCB_VISUAL_CLASS_TRUE_COLOR, 12},
        {24, 8, XCB_VISUAL_CLASS_TRUE_COLOR, 9},
        {16, 32, XCB_VISUAL_CLASS_DIRECT_COLOR, 8},
        {32, 0, XCB_VISUAL_CLASS_TRUE_COLOR, 0}, // would divide by zero
        {32, 12, XCB_VISUAL_CLASS_TRUE_COLOR, 0},
        {8, 32, XCB_VISUAL_CLASS_TRUE_COLOR, 0},
        {32, 32, XCB_VISUAL_CLASS_PSEUDO_COLOR, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.bitsPerPixel) + " bits, pad " + std::to_string(r.scanlinePad));
        // setup and screen point into these bytes, so the vector has to outlive them both.
        const auto bytes = ServerSetup(r.bitsPerPixel, r.scanlinePad, r.visualClass);
        const auto* setup = reinterpret_cast<const xcb_setup_t*>(bytes.data());
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        if (r.stride == 0) {
            EXPECT_THROW(platform::PixelLayoutOf(setup, screen), platform::DesktopError);
            continue;
        }
        const platform::PixelLayout layout = platform::PixelLayoutOf(setup, screen);
        EXPECT_EQ(layout.Stride(3), r.stride);
        // Four bytes hold a pixel of the widest accepted format, 32 bits.
        std::uint8_t pixel[4] = {};
        layout.Store(pixel, 0x10, 0x20, 0x30);
        EXPECT_EQ(pixel[0], 0x10) << "blue in the low byte";
    }
}

} // namespace
