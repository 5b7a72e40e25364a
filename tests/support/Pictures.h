#pragma once

#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// A 24-bit picture, left half `left` and right half `right` (0xRRGGBB).
platform::Bitmap TwoColourPicture(int width, int height, std::uint32_t left, std::uint32_t right);
// The same as 8-bit palette indexes.
platform::Bitmap TwoColourPalettePicture(int width, int height, std::uint32_t left, std::uint32_t right);

// A complete baseline JPEG file of a colour gradient, quality 90.
std::vector<std::uint8_t> MakeJpeg(int width, int height);

} // namespace testsupport
