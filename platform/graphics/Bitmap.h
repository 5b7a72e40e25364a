#pragma once
// A picture as a BMP file holds it: 1/4/8-bit palette indexes or 24-bit BGR
// pixels, rows padded to 4 bytes. Rows are kept top-down in memory; the BMP
// writer turns them bottom-up.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

// A picture that cannot be read, decoded or written. Callers in the image
// pipeline swallow it.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decoders refuse pictures whose header promises more pixels than this
// (decompression bombs); real photographs stay far below it.
inline constexpr std::uint64_t kMaxPicturePixels = 500'000'000;

struct PaletteEntry {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;
};

// Storage for large pixel buffers that asks the kernel for huge pages before
// the first touch: where they are given only on request, faulting a 70 MB
// picture in page by page costs more than decoding it.
void* AllocatePixelStorage(std::size_t bytes);
void FreePixelStorage(void* storage, std::size_t bytes);

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelStorage(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelStorage(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept
    {
        return true;
    }
};

using PixelBuffer = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

struct Bitmap {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 24;             // 1, 4, 8 (with Palette) or 24
    std::vector<PaletteEntry> Palette; // only for 8 bits or fewer
    PixelBuffer Pixels;                // Height rows of Stride() bytes, top row first

    std::size_t Stride() const { return ((static_cast<std::size_t>(Width) * BitsPerPixel + 31) / 32) * 4; }
    std::uint8_t* Row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Stride(); }
    const std::uint8_t* Row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Stride(); }
    bool Empty() const { return Width <= 0 || Height <= 0; }

    // A zeroed picture. Throws PictureError for a size of 0, a depth other
    // than 1/4/8/24, or more than maxPixels pixels.
    static Bitmap Create(int width, int height, int bitsPerPixel, std::uint64_t maxPixels = kMaxPicturePixels);
};

// A palette of the 256 grey levels, for 8-bit grey pictures.
std::vector<PaletteEntry> GreyPalette();

// Row y as width * 3 bytes of blue, green, red, whatever the depth. An index
// outside the palette is black.
void ExpandRowToBgr(const Bitmap& picture, int y, std::uint8_t* out);

// The picture as 24-bit BGR (a copy even when it already is).
Bitmap ToBgr24(const Bitmap& picture);

} // namespace platform
