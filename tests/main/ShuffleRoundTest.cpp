/*
 * Checks the shuffled order of pictures and the state that carries it from one run to the next.
 * The fixture joins a list, a round and a seeded random source; each draw is given the picture
 * shown before it and becomes the current one for the next. Shown pictures are saved as hashes,
 * encoded to bytes, decoded and restored into a new round. Two further tests cover damaged state
 * bytes and the list of recent pictures.
 */
#include "main/logic/ShuffleRound.h"

#include "main/logic/CycleState.h"
#include "main/logic/RecentPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

class ShuffleRoundTest : public testing::Test {
protected:
    // The path is made from the name, so a list rebuilt from the same names has the same paths.
    EntryId Add(const std::string& name) { return list.Append(TListItemInfo {name, "/p/" + name, {}}); }
    std::string Name(EntryId id) const { return id == kNoEntry ? "-" : list.Find(id)->Info.FileName; }
    // `count` draws, names in the order drawn.
    std::vector<std::string> TakeMany(int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // The result is kept in the fixture, so a later TakeMany goes on from the last picture
            // instead of starting anew.
            current = round.Take(list, draw, current);
            names.push_back(Name(current));
        }
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    WallpaperList list;
    ShuffleRound round;
    std::mt19937 generator {42};
    // Yields an index from 0 to count - 1. The count must be at least 1, since 0 - 1 would wrap to
    // the largest size.
    ShuffleRound::Draw draw = [this](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
    };
    EntryId current = kNoEntry;
};

TEST_F(ShuffleRoundTest, EachPictureOnceARoundInAFreshOrderAndNoRepeatAcrossTheSeam)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        Add(name);
    std::set<std::vector<std::string>> orders;
    // Empty before the first round, so the comparison holds there without a special case.
    std::string lastOfRound;
    for (int r = 0; r < 20; ++r) {
        const auto names = TakeMany(5);
        EXPECT_EQ(Sorted(names), (std::vector<std::string> {"a", "b", "c", "d", "e"})) << "round " << r;
        EXPECT_NE(names.front(), lastOfRound) << "a new round does not open with the picture that closed the last";
        lastOfRound = names.back();
        orders.insert(names);
    }
    // Five pictures have 120 orders, so some of the 20 rounds may coincide; more than ten
    // different ones is a loose bound that still catches a fixed order.
    EXPECT_GT(orders.size(), 10u) << "each round in an order of its own";
}

TEST_F(ShuffleRoundTest, PicturesAddedJoinTheRoundAndRemovedOnesLeaveIt)
{
    Add("a");
    Add("b");
    Add("c");
    const auto first = TakeMany(1);
    // c leaves the list, d and e join mid-round.
    list.Remove(list.Entries().back().Id());
    Add("d");
    Add("e");
    // Four pictures are left in the list and one was drawn, so three more draws must finish the
    // round, the two late ones included.
    std::vector<std::string> rest = TakeMany(3);
    rest.insert(rest.begin(), first.front());
    EXPECT_EQ(Sorted(rest), (std::vector<std::string> {"a", "b", "d", "e"}));
}

TEST_F(ShuffleRoundTest, APictureShownAnotherWayLeavesTheRound)
{
    const EntryId a = Add("a");
    Add("b");
    Add("c");
    // Shown marks the picture as used without drawing it, so the two draws that follow have only b
    // and c to choose from.
    round.Shown(list, a);
    current = a;
    EXPECT_EQ(Sorted(TakeMany(2)), (std::vector<std::string> {"b", "c"}));
}

TEST_F(ShuffleRoundTest, TheRoundSurvivesARestartByThePathsShown)
{
    for (const char* name : {"a", "b", "c", "d"})
        Add(name);
    const auto before = TakeMany(2);
    // Only the round's half of the state matters here; the recent paths stay empty.
    const CycleState saved {{}, round.ShownHashes()};
    const CycleState read = DecodeCycleState(EncodeCycleState(saved));
    EXPECT_EQ(read, saved);

    // The next run reads the same list (new ids) and goes on with the round.
    WallpaperList again;
    for (const char* name : {"a", "b", "c", "d"})
        again.Append(TListItemInfo {name, std::string("/p/") + name, {}});
    list = std::move(again);
    // A fresh round remembers nothing of the first run, so whatever it leaves out must come from
    // the restored hashes.
    round = ShuffleRound();
    round.Restore(list, read.ShownInRound);
    // The old id belongs to the list that was replaced and must not be passed to the new round.
    current = kNoEntry;
    // Two of four were shown before, so the next two draws have to be exactly the others.
    std::vector<std::string> all = TakeMany(2);
    all.insert(all.end(), before.begin(), before.end());
    EXPECT_EQ(Sorted(all), (std::vector<std::string> {"a", "b", "c", "d"}));
}

TEST(CycleStateFile, DamageReadsAsAFreshStart)
{
    // The largest 64-bit hash and a path with a non-ASCII letter check that neither is cut short
    // on the way.
    const CycleState state {{"/p/new.jpg", "/p/old ü.png"}, {1, 0xFFFFFFFFFFFFFFFFull}};
    const std::string bytes = EncodeCycleState(state);
    EXPECT_EQ(DecodeCycleState(bytes), state);
    std::string flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x20;
    // A changed bit, a missing last byte, an extra byte, nothing at all, and a header without
    // contents each give the empty state. Nothing is salvaged from a damaged file.
    const std::string cases[] = {flipped, bytes.substr(0, bytes.size() - 1), bytes + "x", "", "VistrelloCycleState 1\n"};
    for (const std::string& damaged : cases)
        EXPECT_EQ(DecodeCycleState(damaged), CycleState {}) << damaged.size();
}

TEST(RecentPictures, NewestFirstEachOnceAtMostTwenty)
{
    RecentPictures recent;
    // Of 0 to 24 the newest twenty stay, 5 to 24. Showing 10 again moves it to the front without
    // adding an entry, so 24 is second and 5 is still the last.
    for (int i = 0; i < 25; ++i)
        recent.Shown("/p/" + std::to_string(i));
    recent.Shown("/p/10");
    ASSERT_EQ(recent.Paths().size(), RecentPictures::kCapacity);
    EXPECT_EQ(recent.Paths()[0], "/p/10");
    EXPECT_EQ(recent.Paths()[1], "/p/24");
    EXPECT_EQ(recent.Paths().back(), "/p/5");
    RecentPictures restored;
    // Restoring takes the paths in the order Paths gives them, newest first, and must not reverse
    // them.
    restored.Restore(recent.Paths());
    EXPECT_EQ(restored.Paths(), recent.Paths());
}

} // namespace
