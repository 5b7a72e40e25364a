/*
 * Checks the row position index against a plain running sum of the same heights. The test keeps
 * its own vector of heights in step with the index through appends, single changes and rebuilds,
 * and compares the two after each phase.
 */
#include "main/logic/RowPositions.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every answer against the plain walk over the heights it was given.
void ExpectSameAsWalking(const RowPositions& rows, const std::vector<int>& heights)
{
    // Stops here on a mismatch, since the loop asks the index for each row of the vector.
    ASSERT_EQ(rows.Count(), heights.size());
    std::int64_t top = 0;
    for (std::size_t row = 0; row < heights.size(); ++row) {
        ASSERT_EQ(rows.Top(row), top) << "row " << row;
        ASSERT_EQ(rows.Height(row), heights[row]) << "row " << row;
        // A row without height covers no position, so RowAt cannot land on it; the others are
        // asked at their first and last pixel.
        if (heights[row] > 0) {
            EXPECT_EQ(rows.RowAt(top), row);
            EXPECT_EQ(rows.RowAt(top + heights[row] - 1), row);
        }
        top += heights[row];
    }
    EXPECT_EQ(rows.Total(), top);
    // With no rows this asks for position 0 and expects 0, the count.
    EXPECT_EQ(rows.RowAt(top), heights.size()) << "below the last row";
    EXPECT_EQ(rows.RowAt(-5), 0u) << "above the first row";
}

TEST(RowPositions, AgreeWithWalkingTheRowsThroughAppendsChangesAndRebuilds)
{
    // A fixed seed repeats the same heights on each run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> height(0, 90); // 0: a row a list file stored with no height
    std::vector<int> heights;
    RowPositions rows;
    ExpectSameAsWalking(rows, heights);
    for (int i = 0; i < 300; ++i) {
        heights.push_back(height(random));
        rows.Append(heights.back());
    }
    ExpectSameAsWalking(rows, heights);
    for (int i = 0; i < 200; ++i) {
        const std::size_t row = random() % heights.size();
        heights[row] = height(random);
        rows.SetHeight(row, heights[row]);
    }
    ExpectSameAsWalking(rows, heights);
    // Removing rows shifts all that follow, so the index is rebuilt from the 160 that remain.
    heights.erase(heights.begin() + 10, heights.begin() + 150);
    rows.Rebuild(heights);
    ExpectSameAsWalking(rows, heights);
    // Appending must also work on top of a rebuilt index.
    for (int i = 0; i < 37; ++i) {
        heights.push_back(85);
        rows.Append(85);
    }
    ExpectSameAsWalking(rows, heights);
    rows.Rebuild({});
    ExpectSameAsWalking(rows, {});
}

} // namespace
