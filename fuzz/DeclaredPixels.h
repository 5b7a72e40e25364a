#pragma once
// The pixel count a picture file declares in its header, read the way each
// format stores it, so a target that goes through the programs' own entry
// points (which allow the full picture limit) can leave out the inputs that
// would only measure how long a huge blank picture takes. Zero when the
// header is unreadable: the decoder then refuses the input itself.

#include "platform/graphics/Codecs.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

inline std::uint64_t DeclaredPixels(std::string_view bytes, platform::PictureFormat format)
{
    const auto byte = [&](std::size_t i) { return i < bytes.size() ? std::uint64_t(std::uint8_t(bytes[i])) : 0u; };
    switch (format) {
    case platform::PictureFormat::Jpeg:
        try {
            const platform::PictureSize size = platform::ReadJpegSize(bytes);
            return std::uint64_t(size.Width) * std::uint64_t(size.Height);
        } catch (const platform::PictureError&) {
            return 0;
        }
    case platform::PictureFormat::Png: // IHDR, big-endian
        return ((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19))
            * ((byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23));
    case platform::PictureFormat::Bmp: {
        if (byte(14) == 12) // core header: 16-bit sizes
            return (byte(18) | (byte(19) << 8)) * (byte(20) | (byte(21) << 8));
        const auto width = std::int32_t(byte(18) | (byte(19) << 8) | (byte(20) << 16) | (byte(21) << 24));
        const auto height = std::int32_t(byte(22) | (byte(23) << 8) | (byte(24) << 16) | (byte(25) << 24));
        return std::uint64_t(std::llabs(width)) * std::uint64_t(std::llabs(height));
    }
    default: // SplitPictureInput names no other format; each has a target of its own
        return 0;
    }
}
