// The BMP reader over arbitrary bytes, then the writer and the expansion to
// BGR rows over whatever it accepted: written pictures must read back equal.
// The halftone stretch of such pictures is fuzzed through the wallpaper and
// thumbnail targets, which feed it BMPs of every depth.

#include "platform/graphics/Codecs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::Bitmap picture;
    try {
        // 16K pixels reach every path (rows of 16384 pixels among them); the
        // per-pixel work of larger pictures, ten times slower under the
        // sanitizers, only slows the search down.
        picture = platform::DecodeBmp(bytes, 1 << 14);
    } catch (const platform::PictureError&) {
        return 0;
    }
    const platform::Bitmap again = platform::DecodeBmp(platform::EncodeBmp(picture));
    if (again.Width != picture.Width || again.Height != picture.Height || again.Pixels.size() != picture.Pixels.size()
        || std::memcmp(again.Pixels.data(), picture.Pixels.data(), picture.Pixels.size()) != 0)
        __builtin_trap();
    // Every palette index the rows hold is looked up here.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width) * 3);
    for (int y = 0; y < picture.Height; ++y)
        platform::ExpandRowToBgr(picture, y, row.data());
    return 0;
}
