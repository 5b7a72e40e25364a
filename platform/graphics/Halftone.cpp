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

    // Horizontally scaled source rows, kept only while a later target row
    // still needs them: shrinking a tall picture holds one or two rows, not a
    // whole span. Rows are asked for in rising order, so the cache holds
    // consecutive rows and a row's place in it follows from its index.
    std::deque<std::pair<int, std::vector<float>>> scaledRows;
    std::vector<std::vector<float>> spareRows;
    const auto release = [&] {
        spareRows.push_back(std::move(scaledRows.front().second));
        scaledRows.pop_front();
    };
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(source.Width) * 3);
    auto scaledRow = [&](int y) -> const std::vector<float>& {
        if (!scaledRows.empty() && y >= scaledRows.front().first
            && y - scaledRows.front().first < static_cast<int>(scaledRows.size()))
            return scaledRows[static_cast<std::size_t>(y - scaledRows.front().first)].second;
        ExpandRowToBgr(source, y, bgr.data());
        std::vector<float> values;
        if (!spareRows.empty()) {
            values = std::move(spareRows.back());
            spareRows.pop_back();
        }
        values.resize(targetValues);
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
        const int nextFirst = y + 1 < height ? rows.Spans[y + 1].First : source.Height;
        while (!scaledRows.empty() && scaledRows.front().first < span.First)
            release();
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (int k = 0; k < span.Count; ++k) {
            const int sourceRow = span.First + k;
            const float weight = rows.Weights[span.WeightsAt + k];
            const std::vector<float>& values = scaledRow(sourceRow);
            for (std::size_t i = 0; i < targetValues; ++i)
                sums[i] += weight * values[i];
            // Every older row is gone by now, so this one is at the front.
            if (sourceRow < nextFirst)
                release();
        }
        std::uint8_t* out = target.Row(y);
        for (std::size_t i = 0; i < targetValues; ++i)
            out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sums[i]), 0L, 255L));
    }
    return target;
}

} // namespace platform
