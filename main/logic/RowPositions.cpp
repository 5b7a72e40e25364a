/*
 * Keeps the row heights beside a Fenwick tree of their partial sums. SetHeight passes a difference
 * up the tree, while Top and RowAt add up its ranges. Both arrays must change together.
 */
#include "main/logic/RowPositions.h"

#include <bit>
#include <utility>

namespace {

std::size_t LowBit(std::size_t i)
{
    return i & (~i + 1);
}

} // namespace

void RowPositions::Rebuild(std::vector<int> heights)
{
    m_heights = std::move(heights);
    m_sums.assign(m_heights.size() + 1, 0);
    for (std::size_t i = 1; i <= m_heights.size(); ++i) {
        // Children have smaller indexes, so m_sums[i] is complete before it is passed on to its
        // parent.
        m_sums[i] += m_heights[i - 1];
        if (const std::size_t parent = i + LowBit(i); parent <= m_heights.size())
            m_sums[parent] += m_sums[i];
    }
}

void RowPositions::Append(int height)
{
    const std::size_t i = m_sums.size();
    // For the fourth row i and LowBit(i) are both 4, so the sum is its height plus Top(3) -
    // Top(0).
    m_sums.push_back(height + Top(i - 1) - Top(i - LowBit(i)));
    m_heights.push_back(height);
}

void RowPositions::SetHeight(std::size_t row, int height)
{
    const std::int64_t change = height - Height(row);
    if (change == 0)
        return;
    m_heights[row] = height;
    for (std::size_t i = row + 1; i < m_sums.size(); i += LowBit(i))
        m_sums[i] += change;
}

std::int64_t RowPositions::Top(std::size_t row) const
{
    std::int64_t sum = 0;
    for (std::size_t i = row; i > 0; i -= LowBit(i))
        sum += m_sums[i];
    return sum;
}

std::size_t RowPositions::RowAt(std::int64_t y) const
{
    // The most leading rows whose heights together stay at or below y.
    std::size_t rows = 0;
    std::int64_t left = y;
    // With heights 10, 20, 30 and y 25, step 2 fails (30 > 25) and step 1 leaves 15: row 1.
    for (std::size_t step = std::bit_floor(Count()); step > 0; step >>= 1) {
        if (rows + step <= Count() && m_sums[rows + step] <= left) {
            rows += step;
            left -= m_sums[rows];
        }
    }
    return rows;
}
