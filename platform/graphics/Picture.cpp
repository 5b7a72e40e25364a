#include "platform/graphics/Codecs.h"

#include "platform/fs/AtomicFile.h"

namespace platform {

Bitmap DecodePicture(const std::string& path, std::uint64_t maxPixels)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        throw PictureError("no picture file: " + path);
    switch (PictureFormatOf(path)) {
    case PictureFormat::Jpeg: return DecodeJpeg(bytes, maxPixels);
    case PictureFormat::Png: return DecodePng(bytes, maxPixels);
    case PictureFormat::Bmp: break;
    }
    return DecodeBmp(bytes, maxPixels);
}

} // namespace platform
