/*
 * Turns source rows into averaged target rows in two steps: each row is first scaled across, then
 * added by weight to the sums of the target rows it touches. The weights for both directions are
 * worked out once, up front, by the same code. Source rows are counted rather than numbered by the
 * caller, so they must come in order from the top. The first entry of the sums belongs to the
 * first target row still open, so finished rows leave from the front in order. A whole Bitmap is
 * stretched by feeding its rows through the same scaler.
 */
#include "platform/graphics/Halftone.h"

#include <algorithm>
#include <cmath>

namespace platform {

// For one axis: which source pixels make up each target pixel, and how much.
struct HalftoneScaler::Axis {
    // Count source pixels in a row from First, with their weights at WeightsAt and following in
    // the shared Weights.
    struct Span {
        int First = 0;
        int Count = 0;
        std::size_t WeightsAt = 0;
    };
    std::vector<Span> Spans;
    std::vector<float> Weights;

    Axis(int source, int target)
    {
        const double scale = static_cast<double>(source) / target;
        Spans.resize(static_cast<std::size_t>(target));
        for (int i = 0; i < target; ++i) {
            // Going from 5 pixels to 2, the scale is 2.5: target 0 covers 0 to 2.5 with weights
            // 0.4, 0.4, 0.2, and target 1 covers 2.5 to 5 with 0.2, 0.4, 0.4. Source pixel 2 is
            // shared by both.
            const double begin = i * scale;
            const double end = std::min<double>((i + 1) * scale, source);
            Span& span = Spans[i];
            span.First = std::min(static_cast<int>(begin), source - 1);
            span.WeightsAt = Weights.size();
            for (int j = span.First; j < source && j < end; ++j) {
                const double overlap = std::min<double>(end, j + 1) - std::max<double>(begin, j);
                if (overlap <= 0)
                    continue;
                // Dividing by the covered length makes a span's weights add up to 1, but for
                // rounding, so an even colour keeps its value.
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

HalftoneScaler::HalftoneScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, Emit emit)
    : m_sourceHeight(sourceHeight)
    , m_targetWidth(targetWidth)
    , m_targetHeight(targetHeight)
    , m_emit(std::move(emit))
{
    // Must come before the axes are built, as they divide by the target size.
    if (sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1)
        throw PictureError("no picture to stretch");
    m_columns = std::make_unique<Axis>(sourceWidth, targetWidth);
    m_rows = std::make_unique<Axis>(sourceHeight, targetHeight);
    m_scaled.resize(static_cast<std::size_t>(targetWidth) * 3);
    m_out.resize(m_scaled.size());
}

// Defined here because unique_ptr needs the whole of Axis to delete it, and the header just
// declares it.
HalftoneScaler::~HalftoneScaler() = default;

bool HalftoneScaler::Done() const
{
    return m_nextTarget == m_targetHeight;
}

void HalftoneScaler::Put(const std::uint8_t* bgr)
{
    if (m_sourceY >= m_sourceHeight)
        return;
    const int sourceY = m_sourceY++;
    for (int x = 0; x < m_targetWidth; ++x) {
        const auto& span = m_columns->Spans[x];
        float sums[3] = {0, 0, 0};
        for (int k = 0; k < span.Count; ++k) {
            const float weight = m_columns->Weights[span.WeightsAt + k];
            const std::uint8_t* pixel = bgr + 3 * static_cast<std::size_t>(span.First + k);
            sums[0] += weight * pixel[0];
            sums[1] += weight * pixel[1];
            sums[2] += weight * pixel[2];
        }
        std::copy(sums, sums + 3, m_scaled.begin() + 3 * x);
    }
    // Spans rise with the target row, so the rows this source row feeds
    // follow each other from the first one still open.
    for (int targetY = m_nextTarget; targetY < m_targetHeight; ++targetY) {
        const auto& span = m_rows->Spans[targetY];
        if (span.First > sourceY)
            break;
        if (sourceY >= span.First + span.Count)
            continue;
        // m_sums starts at m_nextTarget: when that is 3, target row 4 adds to m_sums[1]. Missing
        // entries are added as zeros.
        const auto at = static_cast<std::size_t>(targetY - m_nextTarget);
        while (m_sums.size() <= at)
            m_sums.emplace_back(m_scaled.size(), 0.0f);
        std::vector<float>& sums = m_sums[at];
        const float weight = m_rows->Weights[span.WeightsAt + static_cast<std::size_t>(sourceY - span.First)];
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += weight * m_scaled[i];
    }
    // Target rows end in order: each is done with the last source row of its span.
    while (m_nextTarget < m_targetHeight) {
        const auto& span = m_rows->Spans[m_nextTarget];
        // One source row can finish several target rows when enlarging: from 1 row to 3, the first
        // Put emits all three.
        if (span.First + span.Count - 1 > sourceY)
            break;
        std::vector<float> sums = std::move(m_sums.front());
        m_sums.pop_front();
        for (std::size_t i = 0; i < sums.size(); ++i)
            m_out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sums[i]), 0L, 255L));
        // m_out is reused for the next row, so the receiver must use or copy the bytes before it
        // returns.
        m_emit(m_nextTarget++, m_out.data());
    }
}

Bitmap StretchHalftone(const Bitmap& source, int width, int height)
{
    if (source.Empty())
        throw PictureError("no picture to stretch");
    // Its size also depends on the checks in the scaler's constructor, which refuses sides below
    // 1.
    Bitmap target = Bitmap::Create(width, height, 24);
    HalftoneScaler scaler(source.Width, source.Height, width, height,
        [&](int y, const std::uint8_t* bgr) { std::copy_n(bgr, std::size_t(width) * 3, target.Row(y)); });
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(source.Width) * 3);
    for (int y = 0; y < source.Height; ++y) {
        // 24-bit rows already have the layout Put expects and go in without a copy; other depths
        // are expanded into one reused row.
        if (source.BitsPerPixel == 24) {
            scaler.Put(source.Row(y));
            continue;
        }
        ExpandRowToBgr(source, y, bgr.data());
        scaler.Put(bgr.data());
    }
    return target;
}

} // namespace platform
