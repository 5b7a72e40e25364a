/*
 * Allocates pixel memory, creates checked bitmaps and turns palette rows into BGR. Pixel buffers
 * reach the two storage functions through the allocator of their vector, and both choose the kind
 * of memory from the byte count alone. Conversion to 24 bits creates a fresh bitmap and expands
 * the source into it row by row.
 */
#include "platform/graphics/Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this, huge pages would waste more than they save.
constexpr std::size_t kHugePageThreshold = std::size_t{8} << 20;

} // namespace

void* AllocatePixelStorage(std::size_t bytes)
{
    if (bytes < kHugePageThreshold)
        return ::operator new(bytes);
    // Rounded up to whole huge pages, as aligned_alloc expects a multiple of the alignment: 9 MiB
    // becomes 10 MiB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* storage = std::aligned_alloc(kHugePage, rounded);
    if (storage == nullptr)
        throw std::bad_alloc();
    ::madvise(storage, rounded, MADV_HUGEPAGE); // advice only: without it the buffer just works slower
    return storage;
}

void FreePixelStorage(void* storage, std::size_t bytes)
{
    // The size must be the one given at allocation: it alone tells operator new memory from
    // aligned_alloc memory, and each needs its own release.
    if (bytes < kHugePageThreshold)
        ::operator delete(storage);
    else
        std::free(storage);
}

Bitmap Bitmap::Create(int width, int height, int bitsPerPixel, std::uint64_t maxPixels)
{
    if (width <= 0 || height <= 0)
        throw PictureError("picture without pixels");
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        throw PictureError("unsupported depth");
    // Multiplied in 64 bits, since two int sizes can overflow an int, and checked before any pixel
    // memory is asked for.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels)
        throw PictureError("picture too large");
    Bitmap picture;
    picture.Width = width;
    picture.Height = height;
    picture.BitsPerPixel = bitsPerPixel;
    picture.Pixels.resize(picture.Stride() * static_cast<std::size_t>(height));
    return picture;
}

std::vector<PaletteEntry> GreyPalette()
{
    std::vector<PaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        palette[i] = {level, level, level, 0};
    }
    return palette;
}

void ExpandRowToBgr(const Bitmap& picture, int y, std::uint8_t* out)
{
    const std::uint8_t* row = picture.Row(y);
    if (picture.BitsPerPixel == 24) {
        std::memcpy(out, row, static_cast<std::size_t>(picture.Width) * 3);
        return;
    }
    const int bits = picture.BitsPerPixel;
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    const std::size_t paletteSize = picture.Palette.size();
    for (int x = 0; x < picture.Width; ++x) {
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives 8 - 4 * 2 = 0, the
        // low half of byte 0; at 1 bit, x = 10 gives 8 - 3 = 5 in byte 1.
        const int shift = 8 - bits * (x % perByte + 1);
        const unsigned index = (row[x / perByte] >> shift) & mask;
        const PaletteEntry colour = index < paletteSize ? picture.Palette[index] : PaletteEntry{};
        out[0] = colour.Blue;
        out[1] = colour.Green;
        out[2] = colour.Red;
        out += 3;
    }
}

Bitmap ToBgr24(const Bitmap& picture)
{
    Bitmap result = Bitmap::Create(picture.Width, picture.Height, 24);
    for (int y = 0; y < picture.Height; ++y)
        ExpandRowToBgr(picture, y, result.Row(y));
    return result;
}

} // namespace platform
