#pragma once
// The halftone stretch: each target pixel is the average of the source area
// it covers, weighted by how much of each source pixel falls inside it.

#include "platform/graphics/Bitmap.h"

namespace platform {

// The whole source drawn into a new 24-bit picture of width x height (both
// at least 1), whatever the source's depth. Works a few rows at a time: the
// only large allocation is the result.
Bitmap StretchHalftone(const Bitmap& source, int width, int height);

} // namespace platform
