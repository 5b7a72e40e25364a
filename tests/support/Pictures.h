#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A complete baseline JPEG file of a colour gradient, quality 90.
std::vector<std::uint8_t> MakeJpeg(int width, int height);

} // namespace testsupport
