/*
 * Checks what a WallpaperList tells its observer and which entries it holds afterwards.
 * RecordingObserver writes the notices down as text and compares the list's size with the
 * announced change as they arrive. That pairing is what a view relies on: Begin comes while the
 * old rows are still there, End once the new count holds. The tests then compare the recorded
 * texts with runs worked out by hand.
 */
#include "common/WallpaperList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a view would be told, as text: "+first,count", "-first,count",
// "reset"; and whether the list had changed by then, or not yet by the end.
struct RecordingObserver : ListObserver {
    // Registers itself here and leaves in the destructor, so the list must outlive the observer;
    // the tests declare the list first.
    explicit RecordingObserver(WallpaperList& observed)
        : list(observed)
        , countBefore(observed.Count())
    {
        list.SetObserver(this);
    }
    ~RecordingObserver() override { list.SetObserver(nullptr); }

    WallpaperList& list;
    std::vector<std::string> told;
    std::size_t countBefore;
    std::size_t expectedAfter = 0;

    void BeginAppend(std::size_t first, std::size_t count) override { Begin("+", first, count, countBefore + count); }
    void EndAppend() override { End(); }
    void BeginRemove(std::size_t first, std::size_t count) override { Begin("-", first, count, countBefore - count); }
    void EndRemove() override { End(); }
    // A reset announces no count, so there is none to check. EndReset takes the new count as the
    // base for later notices.
    void BeginReset() override { told.push_back("reset"); }
    void EndReset() override { countBefore = list.Count(); }

    // after is the count that End will expect. With 6 entries, "-5,1" expects 5, and the following
    // "-2,2" expects 3.
    void Begin(const char* kind, std::size_t first, std::size_t count, std::size_t after)
    {
        EXPECT_EQ(list.Count(), countBefore) << "told after the change";
        expectedAfter = after;
        told.push_back(kind + std::to_string(first) + "," + std::to_string(count));
    }
    void End()
    {
        EXPECT_EQ(list.Count(), expectedAfter);
        countBefore = list.Count();
    }
};

std::vector<std::string> Paths(const WallpaperList& list)
{
    std::vector<std::string> paths;
    for (const ListEntry& entry : list.Entries())
        paths.push_back(entry.Info.FullPath);
    return paths;
}

// An entry's path is its original index, so it can still be recognised after others before it are
// gone.
WallpaperList ListOf(int count)
{
    WallpaperList list;
    for (int i = 0; i < count; ++i)
        list.Append(TListItemInfo{"", std::to_string(i), {}});
    return list;
}

// Going from the back keeps the indexes of the remaining runs valid: 0, 2, 3 and 5 are told as 5,
// then 2 and 3, then 0, with no shift to allow for.
TEST(WallpaperList, ChangesAreToldRunByRun)
{
    const struct {
        const char* what;
        int entries;
        std::vector<int> doomed;
        std::vector<std::string> told;
    } cases[] = {
        {"nothing doomed", 4, {}, {}},
        {"one run", 5, {1, 2, 3}, {"-1,3"}},
        {"runs from the back", 6, {0, 2, 3, 5}, {"-5,1", "-2,2", "-0,1"}},
    };
    for (const auto& c : cases) {
        WallpaperList list = ListOf(c.entries);
        for (const int i : c.doomed)
            list.At(static_cast<std::size_t>(i)).SetSelected(true);
        RecordingObserver observer(list);
        list.RemoveSelected();
        EXPECT_EQ(list.Count(), c.entries - c.doomed.size()) << c.what;
        EXPECT_EQ(observer.told, c.told) << c.what;
        for (const ListEntry& entry : list.Entries())
            EXPECT_FALSE(entry.Selected()) << c.what;
    }
}

TEST(WallpaperList, ScatteredRemovalsBeyondThirtyTwoRunsAreOneReset)
{
    WallpaperList list = ListOf(100);
    RecordingObserver observer(list);
    // The multiples of 3 from 0 to 99 form 34 separate runs, more than 32, so one reset stands for
    // them. 66 entries stay, from "1" to "98".
    list.RemoveIf([](const ListEntry& e) { return std::stoi(e.Info.FullPath) % 3 == 0; });
    EXPECT_EQ(observer.told, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(list.Count(), 66u);
    EXPECT_EQ(list.At(0).Info.FullPath, "1");
    EXPECT_EQ(list.At(65).Info.FullPath, "98");

    // At the limit, runs of two: each still told whole, from the back.
    for (const int runs : {32, 33}) {
        WallpaperList pairs = ListOf(3 * runs);
        RecordingObserver observed(pairs);
        // Keeps one entry in three. 32 runs need 96 entries, whose last pair is 93 and 94, hence
        // "-93,2" first; 99 entries make 33 runs and thus a reset.
        pairs.RemoveIf([](const ListEntry& e) { return std::stoi(e.Info.FullPath) % 3 != 2; });
        EXPECT_EQ(pairs.Count(), static_cast<std::size_t>(runs));
        if (runs == 32) {
            ASSERT_EQ(observed.told.size(), 32u);
            EXPECT_EQ(observed.told.front(), "-93,2");
            EXPECT_EQ(observed.told.back(), "-0,2");
        } else {
            EXPECT_EQ(observed.told, (std::vector<std::string>{"reset"}));
        }
    }
}

TEST(WallpaperList, AppendingManyIsOneRunAndAReplacedListGetsNewIds)
{
    WallpaperList list = ListOf(2);
    const EntryId oldSecond = list.At(1).Id();
    RecordingObserver observer(list);
    list.AppendAll({{"", "a", {}}, {"", "b", {}}, {"", "c", {}}});
    EXPECT_EQ(observer.told, (std::vector<std::string>{"+2,3"}));
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"0", "1", "a", "b", "c"}));

    WallpaperList loaded = ListOf(3);
    // An id taken before the replacement must not match a new entry, or whoever kept it would
    // reach a different picture.
    list.ReplaceWith(std::move(loaded));
    EXPECT_EQ(observer.told.back(), "reset");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(list.Find(oldSecond), nullptr) << "an id of the old list finds nothing";
    for (std::size_t i = 1; i < list.Count(); ++i)
        EXPECT_LT(list.At(i - 1).Id(), list.At(i).Id()) << "ids grow with position";
}

} // namespace
