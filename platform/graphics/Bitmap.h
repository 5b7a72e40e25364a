#pragma once
// A picture as a BMP file holds it: 8-bit palette indexes or 24-bit BGR
// pixels (other depths as a reader finds them), rows padded to 4 bytes.
// Rows are kept top-down in memory; the BMP writer turns them bottom-up.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct PaletteEntry {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;
};

struct Bitmap {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 24;
    std::vector<PaletteEntry> Palette; // only for 8 bits or fewer
    std::vector<std::uint8_t> Pixels;  // Height rows of Stride() bytes, top row first

    std::size_t Stride() const { return ((static_cast<std::size_t>(Width) * BitsPerPixel + 31) / 32) * 4; }
    std::uint8_t* Row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Stride(); }
    const std::uint8_t* Row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Stride(); }
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

} // namespace platform
