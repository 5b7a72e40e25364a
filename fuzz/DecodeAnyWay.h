#pragma once
// One decoder over arbitrary bytes the ways the programs use it: whole and
// upright, and scaled small as a list thumbnail asks (where the formats have
// their reduced-size paths: embedded thumbnails, DC images). Errors must come
// back as PictureError, never as a crash, a leak or a read past the input.

#include "fuzz/TouchPicture.h"
#include "platform/graphics/Codecs.h"

#include <cstddef>
#include <cstdint>

inline int DecodeAnyWay(const std::uint8_t* data, std::size_t size, platform::PictureFormat format)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Four megapixels reach every path; larger ones only measure memset.
    constexpr std::uint64_t kMaxPixels = 1 << 22;
    try {
        TouchPicture(platform::DecodeUpright(*platform::OpenDecoder(bytes, format, kMaxPixels)));
    } catch (const platform::PictureError&) {
    }
    try {
        auto decoder = platform::OpenDecoder(bytes, format, kMaxPixels);
        TouchPicture(platform::RenderPicture(*decoder, {{16, 12}, {2, 0, 12, 12}}));
    } catch (const platform::PictureError&) {
    }
    return 0;
}
