#pragma once
// The picture files both programs read, known by their extension. One table
// serves the decoder choice, the file searches and the file dialogs.

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

// Heif covers HEIC and AVIF, which share their container and library.
enum class PictureFormat { Jpeg, Png, Bmp, Webp, Heif, Jxl, Tiff, Gif };

struct PictureExtension {
    std::string_view Extension; // lower case, without the dot
    std::string_view Mask;      // "*." + Extension, for searches and dialog filters
    PictureFormat Format;
    std::string_view Mime; // as the desktop's thumbnail cache records it
    std::string_view Name; // the format's own name, as file dialogs list it
};

// In the order Add Folder adds them: every .jpg first, then .jpeg, .png,
// .bmp, then the formats read since.
inline constexpr std::array<PictureExtension, 12> kPictureExtensions {{
    {"jpg", "*.jpg", PictureFormat::Jpeg, "image/jpeg", "JPEG"},
    {"jpeg", "*.jpeg", PictureFormat::Jpeg, "image/jpeg", "JPEG"},
    {"png", "*.png", PictureFormat::Png, "image/png", "PNG"},
    {"bmp", "*.bmp", PictureFormat::Bmp, "image/bmp", "BMP"},
    {"webp", "*.webp", PictureFormat::Webp, "image/webp", "WebP"},
    {"heic", "*.heic", PictureFormat::Heif, "image/heif", "HEIC"},
    {"heif", "*.heif", PictureFormat::Heif, "image/heif", "HEIC"},
    {"avif", "*.avif", PictureFormat::Heif, "image/avif", "AVIF"},
    {"jxl", "*.jxl", PictureFormat::Jxl, "image/jxl", "JPEG XL"},
    {"tif", "*.tif", PictureFormat::Tiff, "image/tiff", "TIFF"},
    {"tiff", "*.tiff", PictureFormat::Tiff, "image/tiff", "TIFF"},
    {"gif", "*.gif", PictureFormat::Gif, "image/gif", "GIF"},
}};

// The masks alone, in the same order.
inline constexpr std::array<std::string_view, kPictureExtensions.size()> kPictureMasks = [] {
    std::array<std::string_view, kPictureExtensions.size()> masks {};
    for (std::size_t i = 0; i < masks.size(); ++i)
        masks[i] = kPictureExtensions[i].Mask;
    return masks;
}();

// Whether the name part of `path` ends in one of the extensions, letter case ignored.
bool IsPictureFileName(std::string_view path);

// The format its extension names, letter case ignored; any other name is
// taken for BMP, which is what the decoders fall back on.
PictureFormat PictureFormatOf(std::string_view path);

// The MIME type its extension names, letter case ignored; image/bmp for
// any other name, as PictureFormatOf.
std::string_view MimeTypeOf(std::string_view path);

} // namespace platform
