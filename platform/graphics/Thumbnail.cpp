#include "platform/graphics/Thumbnail.h"

#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Halftone.h"
#include "platform/system/DebugLog.h"

#include <algorithm>
#include <cmath>

namespace platform {

PictureSize ThumbnailSize(int width, int height)
{
    if (width <= kThumbnailSide && height <= kThumbnailSide)
        return {width, height};
    // Product in integers, division in floating point, round half to even.
    auto scaled = [](int side, int longer) {
        const long value = std::lrint(static_cast<double>(static_cast<std::int64_t>(side) * kThumbnailSide) / longer);
        return std::max(1, static_cast<int>(value));
    };
    if (width > height)
        return {kThumbnailSide, scaled(height, width)};
    return {scaled(width, height), kThumbnailSide};
}

Bitmap ScaleToThumbnail(const Bitmap& picture)
{
    const PictureSize size = ThumbnailSize(picture.Width, picture.Height);
    if (size.Width == picture.Width && size.Height == picture.Height)
        return picture;
    return StretchHalftone(picture, size.Width, size.Height);
}

std::optional<std::string> MakeThumbnail(const std::string& path)
{
    try {
        std::string bytes;
        if (!ReadWholeFile(path, bytes)) {
            DebugLog("no thumbnail for " + path + ": not a readable picture file");
            return std::nullopt;
        }
        Bitmap thumbnail;
        switch (PictureFormatOf(path)) {
        case PictureFormat::Jpeg: {
            const PictureSize full = ReadJpegSize(bytes);
            const PictureSize size = ThumbnailSize(full.Width, full.Height);
            const Bitmap decoded = DecodeJpeg(bytes, kMaxPicturePixels, size.Width, size.Height);
            thumbnail = decoded.Width == size.Width && decoded.Height == size.Height
                ? decoded
                : StretchHalftone(decoded, size.Width, size.Height);
            break;
        }
        case PictureFormat::Png: thumbnail = ScaleToThumbnail(DecodePng(bytes)); break;
        case PictureFormat::Bmp: thumbnail = ScaleToThumbnail(DecodeBmp(bytes)); break;
        }
        return EncodeJpeg(thumbnail, kThumbnailQuality);
    } catch (const std::exception& error) {
        DebugLog("no thumbnail for " + path + ": " + error.what());
        return std::nullopt;
    }
}

} // namespace platform
