#pragma once
// The halftone stretch: each target pixel is the average of the source area
// it covers, weighted by how much of each source pixel falls inside it.

#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The stretch fed one source row at a time, top row first: each target row
// goes to `emit` as soon as the last source row it covers came in, so
// shrinking a picture as it is decoded holds one or two rows, never the
// picture. Rows are BGR, three bytes a pixel.
class HalftoneScaler {
public:
    using Emit = std::function<void(int targetY, const std::uint8_t* bgr)>;
    // All four sizes at least 1; throws PictureError otherwise.
    HalftoneScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, Emit emit);
    ~HalftoneScaler();
    HalftoneScaler(const HalftoneScaler&) = delete;
    HalftoneScaler& operator=(const HalftoneScaler&) = delete;

    // The next source row (sourceWidth * 3 bytes). Rows past the source's
    // height are ignored.
    void Put(const std::uint8_t* bgr);
    // Whether every target row was emitted.
    bool Done() const;

private:
    struct Axis;
    std::unique_ptr<Axis> m_columns;
    std::unique_ptr<Axis> m_rows;
    int m_sourceHeight;
    int m_targetWidth;
    int m_targetHeight;
    Emit m_emit;
    int m_sourceY = 0;
    int m_nextTarget = 0; // the first target row not yet emitted
    std::vector<float> m_scaled; // the current source row, scaled across
    std::deque<std::vector<float>> m_sums; // rows from m_nextTarget on, being summed
    std::vector<std::uint8_t> m_out;
};

// The whole source drawn into a new 24-bit picture of width x height (both
// at least 1), whatever the source's depth. Works a few rows at a time: the
// only large allocation is the result.
Bitmap StretchHalftone(const Bitmap& source, int width, int height);

} // namespace platform
