/*
 * Derives from the X connection setup how a root window pixel is packed. PixelLayoutOf finds the
 * pixmap format and the visual that match the root, rejects what cannot be drawn, and only then
 * builds one lookup table per colour channel, which PixelLayout::Store combines for each pixel.
 */
#include "platform/desktop/X11PixelLayout.h"

#include "platform/desktop/Desktop.h"

namespace platform {

namespace {

// One channel's 8-bit values spread over its mask.
std::array<std::uint32_t, 256> ChannelTable(std::uint32_t mask)
{
    std::array<std::uint32_t, 256> table {};
    // An empty mask has no set bit for the loop below to stop at.
    if (mask == 0)
        return table;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    // Adding 127 rounds to nearest. For mask 0xF800 the shift is 11 and max is 31, so v = 128
    // gives (3968 + 127) / 255 = 16, stored as 0x8000.
    const std::uint32_t max = mask >> shift;
    for (std::uint32_t v = 0; v < 256; ++v)
        table[v] = ((v * max + 127) / 255) << shift;
    return table;
}

} // namespace

PixelLayout PixelLayoutOf(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    PixelLayout layout;
    layout.Depth = screen->root_depth;
    layout.MostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) {
            layout.BytesPerPixel = f.data->bits_per_pixel / 8;
            layout.ScanlinePad = f.data->scanline_pad;
        }
    }
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && visual == nullptr; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
        }
    }
    // True only for a visual that was found, so the masks may be read once the check below has
    // passed.
    const bool trueColour = visual != nullptr
        && (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
    // A zero pad from a broken or hostile server would divide by zero in Stride.
    const bool padded = layout.ScanlinePad > 0 && layout.ScanlinePad % 8 == 0;
    if (!trueColour || !padded || (layout.BytesPerPixel != 2 && layout.BytesPerPixel != 3 && layout.BytesPerPixel != 4))
        throw DesktopError("the X screen's pixel format is not supported");
    layout.Red = ChannelTable(visual->red_mask);
    layout.Green = ChannelTable(visual->green_mask);
    layout.Blue = ChannelTable(visual->blue_mask);
    return layout;
}

} // namespace platform
