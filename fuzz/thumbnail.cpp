// List thumbnails over an arbitrary picture file: the scaled decoding, the
// halftone stretch and the JPEG encoding, whose result must decode again.

#include "fuzz/DeclaredPixels.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/TouchPicture.h"
#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Thumbnail.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const auto [path, bytes] = SplitPictureInput(data, size);
    // JPEGs are decoded at 1/8 at most: only the other formats are capped.
    if (platform::PictureFormatOf(path) != platform::PictureFormat::Jpeg
        && DeclaredPixels(bytes, platform::PictureFormatOf(path)) > 1 << 24)
        return 0;
    platform::WriteFileAtomically(path, bytes, platform::Durability::Unsynced);
    const auto thumbnail = platform::MakeThumbnail(path);
    if (!thumbnail)
        return 0;
    try {
        const platform::Bitmap decoded = platform::DecodeJpeg(*thumbnail);
        if (decoded.Width > platform::kThumbnailSide || decoded.Height > platform::kThumbnailSide)
            __builtin_trap();
        TouchPicture(decoded);
    } catch (const platform::PictureError&) {
        __builtin_trap();
    }
    return 0;
}
