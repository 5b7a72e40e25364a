#pragma once
// The picture files both programs read, known by their extension. One table
// serves the decoder choice, the file searches and the file dialogs.

#include <array>
#include <string_view>

namespace platform {

enum class PictureFormat { Jpeg, Png, Bmp };

struct PictureExtension {
    std::string_view Extension; // lower case, without the dot
    std::string_view Mask;      // "*." + Extension, for searches and dialog filters
    PictureFormat Format;
};

// In the order Add Folder adds them: every .jpg first, then .jpeg, .png, .bmp.
inline constexpr std::array<PictureExtension, 4> kPictureExtensions {{
    {"jpg", "*.jpg", PictureFormat::Jpeg},
    {"jpeg", "*.jpeg", PictureFormat::Jpeg},
    {"png", "*.png", PictureFormat::Png},
    {"bmp", "*.bmp", PictureFormat::Bmp},
}};

// The masks alone, in the same order.
inline constexpr std::array<std::string_view, kPictureExtensions.size()> kPictureMasks {
    kPictureExtensions[0].Mask, kPictureExtensions[1].Mask, kPictureExtensions[2].Mask, kPictureExtensions[3].Mask};

// Whether the name part of `path` ends in one of the extensions, letter case ignored.
bool IsPictureFileName(std::string_view path);

// The format its extension names, letter case ignored; any other name is
// taken for BMP, which is what the decoders fall back on.
PictureFormat PictureFormatOf(std::string_view path);

} // namespace platform
