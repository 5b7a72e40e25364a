// The Png decoder over arbitrary bytes through our wrapper: errors must come
// back as PictureError, never as a crash, a leak or a read past the input.

#include "fuzz/TouchPicture.h"
#include "platform/graphics/Codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const platform::Bitmap picture = platform::DecodePng(bytes, 1 << 22);
        TouchPicture(picture);
    } catch (const platform::PictureError&) {
    }
    return 0;
}
