#include "platform/graphics/Codecs.h"

#include "platform/fs/AtomicFile.h"

#include <algorithm>
#include <cctype>

namespace platform {

PictureFormat PictureFormatOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return PictureFormat::Bmp;
    std::string extension(path.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".jpg" || extension == ".jpeg")
        return PictureFormat::Jpeg;
    if (extension == ".png")
        return PictureFormat::Png;
    return PictureFormat::Bmp;
}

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
