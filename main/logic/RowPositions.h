#pragma once
// Where the rows of a list view lie when each row has a height of its own.
// The top of a row, the row at a height and a changed height each cost
// O(log n), a row's height O(1), so painting and scrolling never walk the
// rows above the view, however long the list.

#include <cstddef>
#include <cstdint>
#include <vector>

class RowPositions {
public:
    // Every row again, in order.
    void Rebuild(std::vector<int> heights);
    void Append(int height);
    void SetHeight(std::size_t row, int height);

    std::size_t Count() const { return m_heights.size(); }
    // The sum of the heights above `row`; Count() gives the total.
    std::int64_t Top(std::size_t row) const;
    std::int64_t Total() const { return Top(Count()); }
    int Height(std::size_t row) const { return m_heights[row]; }
    // The row whose span holds y; Count() for y at or below the total. A y
    // above 0 gives row 0.
    std::size_t RowAt(std::int64_t y) const;

private:
    // A Fenwick tree, 1-based: m_sums[i] holds the heights of rows
    // i - lowbit(i) .. i - 1.
    std::vector<std::int64_t> m_sums = {0};
    std::vector<int> m_heights;
};
