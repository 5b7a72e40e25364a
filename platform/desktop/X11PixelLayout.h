#pragma once
// How the X server wants the root window's pixels laid out, taken from its
// connection setup. The setup comes from the server: nothing in it is
// trusted before it is checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <xcb/xcb.h>

namespace platform {

struct PixelLayout {
    int Depth = 0;
    int BytesPerPixel = 0;
    int ScanlinePad = 32;
    bool MostSignificantFirst = false;
    std::array<std::uint32_t, 256> Red {}, Green {}, Blue {};

    std::size_t Stride(int width) const
    {
        const std::size_t bits = static_cast<std::size_t>(width) * BytesPerPixel * 8;
        const std::size_t pad = static_cast<std::size_t>(ScanlinePad);
        return (bits + pad - 1) / pad * pad / 8;
    }

    void Store(std::uint8_t* at, std::uint8_t b, std::uint8_t g, std::uint8_t r) const
    {
        const std::uint32_t value = Red[r] | Green[g] | Blue[b];
        for (int i = 0; i < BytesPerPixel; ++i) {
            const int shift = MostSignificantFirst ? 8 * (BytesPerPixel - 1 - i) : 8 * i;
            at[i] = static_cast<std::uint8_t>(value >> shift);
        }
    }
};

// The layout of `screen`'s root depth and visual. Throws DesktopError for a
// layout this backend cannot draw: not true colour, 2 to 4 bytes per pixel,
// a scanline pad that is a non-zero multiple of 8 bits.
PixelLayout PixelLayoutOf(const xcb_setup_t* setup, const xcb_screen_t* screen);

} // namespace platform
