// The cost of picking the next picture of a shuffle round without repeats, in
// process: a list of 100,000 entries against one of 1,000, the two sizes
// timed in turn, nine pairs. Goal: the long list within 1.2x of the short one.
//
// In the program a pick comes once per change, minutes after the last, with
// the change's decode (tens of megabytes) in between: every pick meets cold
// caches. So each timed pick follows a pass over a buffer the size of a
// decoded 4K picture, and the figure per pick is the median of such cold
// picks plus the round's refill (one walk of the list per round) shared out
// over the round's picks. The same picks made back to back, with every table
// in cache for the short list and not for the long one, are printed beside it
// for comparison: that figure measures the caches' size more than the round.

#include "main/logic/ShuffleRound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 9;
constexpr int kColdPicks = 41;
constexpr int kHotPicks = 200000;
constexpr std::size_t kDecodedPicture = 3840 * 2160 * 4;

using Clock = std::chrono::steady_clock;

WallpaperList MakeList(int entries)
{
    WallpaperList list;
    for (int i = 0; i < entries; ++i)
        list.Append(TListItemInfo {"p" + std::to_string(i) + ".jpg", "/home/user/Pictures/p" + std::to_string(i) + ".jpg", {}});
    return list;
}

double Nanos(Clock::duration elapsed) { return std::chrono::duration<double, std::nano>(elapsed).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Bench {
public:
    // Nanoseconds a pick costs with cold caches, the refill shared out.
    double ColdPick(const WallpaperList& list)
    {
        ShuffleRound round;
        Evict();
        auto start = Clock::now();
        EntryId current = round.Take(list, m_draw, kNoEntry); // refills: a new round
        const double refillPerPick = Nanos(Clock::now() - start) / static_cast<double>(list.Count());
        std::vector<double> picks;
        for (int i = 0; i < kColdPicks; ++i) {
            Evict();
            start = Clock::now();
            current = round.Take(list, m_draw, current);
            picks.push_back(Nanos(Clock::now() - start));
        }
        return Median(picks) + refillPerPick;
    }

    // Nanoseconds a pick costs back to back, new rounds included.
    double HotPick(const WallpaperList& list)
    {
        ShuffleRound round;
        EntryId current = kNoEntry;
        const auto start = Clock::now();
        for (int i = 0; i < kHotPicks; ++i)
            current = round.Take(list, m_draw, current);
        return Nanos(Clock::now() - start) / kHotPicks;
    }

private:
    void Evict()
    {
        for (std::size_t i = 0; i < m_decoded.size(); i += 64)
            m_decoded[i] = static_cast<char>(m_decoded[i] + 1);
    }

    std::mt19937 m_generator {1};
    ShuffleRound::Draw m_draw = [this](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_generator);
    };
    std::vector<char> m_decoded = std::vector<char>(kDecodedPicture);
};

struct Pairs {
    std::vector<double> Ratios;
    double Large = 0;
    double Small = 0;

    void Add(double large, double small)
    {
        Ratios.push_back(large / small);
        Large = large;
        Small = small;
    }
    void Print(const char* what, const char* goal) const
    {
        std::vector<double> sorted = Ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("shuffle: %s pick at 100k entries / at 1k = %.2f (median of %zu interleaved pairs, %.2f-%.2f)%s"
                    "  (%.0f ns and %.0f ns a pick, new rounds included)\n",
            what, sorted[sorted.size() / 2], sorted.size(), sorted.front(), sorted.back(), goal, Large, Small);
    }
};

} // namespace

int main()
{
    const WallpaperList small = MakeList(1000);
    const WallpaperList large = MakeList(100000);
    Bench bench;
    Pairs cold;
    Pairs hot;
    for (int pair = 0; pair < kPairs; ++pair) {
        const double coldSmall = bench.ColdPick(small);
        cold.Add(bench.ColdPick(large), coldSmall);
        const double hotSmall = bench.HotPick(small);
        hot.Add(bench.HotPick(large), hotSmall);
    }
    cold.Print("a change's", "  [<= 1.2]");
    hot.Print("back-to-back", "");
    return 0;
}
