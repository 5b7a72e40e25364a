// The BMP reader over arbitrary bytes, then the writer and the halftone
// stretch over whatever it accepted: written pictures must read back equal.

#include "platform/graphics/Codecs.h"
#include "platform/graphics/Halftone.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::Bitmap picture;
    try {
        // A megapixel is enough to reach every path; under the sanitizers a
        // tall 4-megapixel strip already takes seconds through three passes.
        picture = platform::DecodeBmp(bytes, 1 << 20);
    } catch (const platform::PictureError&) {
        return 0;
    }
    const platform::Bitmap again = platform::DecodeBmp(platform::EncodeBmp(picture));
    if (again.Pixels != picture.Pixels || again.Width != picture.Width || again.Height != picture.Height)
        __builtin_trap();
    const platform::Bitmap small = platform::StretchHalftone(picture, 1 + picture.Width % 97, 1 + picture.Height % 89);
    unsigned sum = 0;
    for (std::uint8_t b : small.Pixels)
        sum += b;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width) * 3);
    for (int y = 0; y < picture.Height; ++y) {
        platform::ExpandRowToBgr(picture, y, row.data());
        for (std::uint8_t b : row)
            sum += b;
    }
    if (sum == 0xFFFFFFFF)
        __builtin_trap();
    return 0;
}
