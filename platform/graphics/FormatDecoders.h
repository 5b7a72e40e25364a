#pragma once
// Each format's decoder, for OpenDecoder to choose from. Same contract as
// OpenDecoder in PictureDecoder.h.

#include "platform/graphics/PictureDecoder.h"

namespace platform {

std::unique_ptr<PictureDecoder> OpenJpegDecoder(std::string_view bytes, std::uint64_t maxPixels);
std::unique_ptr<PictureDecoder> OpenPngDecoder(std::string_view bytes, std::uint64_t maxPixels);
std::unique_ptr<PictureDecoder> OpenBmpDecoder(std::string_view bytes, std::uint64_t maxPixels);
std::unique_ptr<PictureDecoder> OpenWebpDecoder(std::string_view bytes, std::uint64_t maxPixels);
// HEIC and AVIF alike.
std::unique_ptr<PictureDecoder> OpenHeifDecoder(std::string_view bytes, std::uint64_t maxPixels);
std::unique_ptr<PictureDecoder> OpenJxlDecoder(std::string_view bytes, std::uint64_t maxPixels);
std::unique_ptr<PictureDecoder> OpenTiffDecoder(std::string_view bytes, std::uint64_t maxPixels);
std::unique_ptr<PictureDecoder> OpenGifDecoder(std::string_view bytes, std::uint64_t maxPixels);

// The check every decoder makes on the header's size before it allocates.
void CheckDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels);

} // namespace platform
