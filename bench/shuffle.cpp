// The cost of picking the next picture of a shuffle round without repeats, in
// process: a list of 100,000 entries against one of 1,000, the same number
// of picks each (refills of new rounds included, so the figure is the cost
// per change amortised), the two sizes timed in turn, nine pairs. Goal: the
// long list within 1.2x of the short one.

#include "main/logic/ShuffleRound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 9;
constexpr int kPicks = 300000;

WallpaperList MakeList(int entries)
{
    WallpaperList list;
    for (int i = 0; i < entries; ++i)
        list.Append(TListItemInfo {"p" + std::to_string(i) + ".jpg", "/home/user/Pictures/p" + std::to_string(i) + ".jpg", {}});
    return list;
}

// Nanoseconds per pick over kPicks picks.
double NanosPerPick(const WallpaperList& list, std::mt19937& generator)
{
    ShuffleRound round;
    const ShuffleRound::Draw draw = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
    };
    EntryId current = kNoEntry;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPicks; ++i)
        current = round.Take(list, draw, current);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / kPicks;
}

} // namespace

int main()
{
    const WallpaperList small = MakeList(1000);
    const WallpaperList large = MakeList(100000);
    std::mt19937 generator(1);
    std::vector<double> ratios;
    double smallNanos = 0;
    double largeNanos = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        smallNanos = NanosPerPick(small, generator);
        largeNanos = NanosPerPick(large, generator);
        ratios.push_back(largeNanos / smallNanos);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("shuffle: pick at 100k entries / pick at 1k = %.2f (median of %d interleaved pairs, %.2f-%.2f)"
                "  [<= 1.2]  (%.0f ns and %.0f ns a pick, new rounds included)\n",
        ratios[kPairs / 2], kPairs, ratios.front(), ratios.back(), largeNanos, smallNanos);
    return 0;
}
