#include "platform/graphics/Halftone.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace platform {

namespace {

// For one axis: which source pixels make up each target pixel, and how much.
struct AxisWeights {
    struct Span {
        int First = 0;
        int Count = 0;
        std::size_t WeightsAt = 0;
    };
    std::vector<Span> Spans;
    std::vector<float> Weights;

    AxisWeights(int source, int target)
    {
        const double scale = static_cast<double>(source) / target;
        Spans.resize(static_cast<std::size_t>(target));
        for (int i = 0; i < target; ++i) {
            const double begin = i * scale;
            const double end = std::min<double>((i + 1) * scale, source);
            Span& span = Spans[i];
            span.First = std::min(static_cast<int>(begin), source - 1);
            span.WeightsAt = Weights.size();
            for (int j = span.First; j < source && j < end; ++j) {
                const double overlap = std::min<double>(end, j + 1) - std::max<double>(begin, j);
                if (overlap <= 0)
                    continue;
                Weights.push_back(static_cast<float>(overlap / (end - begin)));
                ++span.Count;
            }
            if (span.Count == 0) { // rounding left nothing: take the nearest pixel whole
                Weights.push_back(1.0f);
                span.Count = 1;
            }
        }
    }
};

} // namespace

Bitmap StretchHalftone(const Bitmap& source, int width, int height)
{
    if (source.Empty())
        throw PictureError("no picture to stretch");
    Bitmap target = Bitmap::Create(width, height, 24);
    const AxisWeights columns(source.Width, width);
    const AxisWeights rows(source.Height, height);
    const std::size_t targetValues = static_cast<std::size_t>(width) * 3;

    // Horizontally scaled source rows, kept while target rows still need them.
    std::deque<std::pair<int, std::vector<float>>> scaledRows;
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(source.Width) * 3);
    auto scaledRow = [&](int y) -> const std::vector<float>& {
        for (const auto& [index, values] : scaledRows)
            if (index == y)
                return values;
        ExpandRowToBgr(source, y, bgr.data());
        std::vector<float> values(targetValues);
        for (int x = 0; x < width; ++x) {
            const auto& span = columns.Spans[x];
            float sums[3] = {0, 0, 0};
            for (int k = 0; k < span.Count; ++k) {
                const float weight = columns.Weights[span.WeightsAt + k];
                const std::uint8_t* pixel = bgr.data() + 3 * static_cast<std::size_t>(span.First + k);
                sums[0] += weight * pixel[0];
                sums[1] += weight * pixel[1];
                sums[2] += weight * pixel[2];
            }
            std::copy(sums, sums + 3, values.begin() + 3 * x);
        }
        scaledRows.emplace_back(y, std::move(values));
        return scaledRows.back().second;
    };

    std::vector<float> sums(targetValues);
    for (int y = 0; y < height; ++y) {
        const auto& span = rows.Spans[y];
        while (!scaledRows.empty() && scaledRows.front().first < span.First)
            scaledRows.pop_front();
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (int k = 0; k < span.Count; ++k) {
            const float weight = rows.Weights[span.WeightsAt + k];
            const std::vector<float>& values = scaledRow(span.First + k);
            for (std::size_t i = 0; i < targetValues; ++i)
                sums[i] += weight * values[i];
        }
        std::uint8_t* out = target.Row(y);
        for (std::size_t i = 0; i < targetValues; ++i)
            out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sums[i]), 0L, 255L));
    }
    return target;
}

} // namespace platform
