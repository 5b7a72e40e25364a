/*
 * Checks the rules a running show follows, as plain calls without a window: whether a picture is
 * stretched and to what area, how long it stays, and when the mouse counts as moved away. A table
 * of pictures runs against one fixed screen size, and separate tests cover the remaining settings
 * and the limits. Only MouseOrigin keeps state between calls, so the order of the calls matters in
 * its tests.
 */
#include "screensaver/logic/ShowRules.h"

#include <gtest/gtest.h>

namespace {

using Saver::ScreenSize;

// One row of the table. The name becomes part of the gtest test name, so it has to be unique and
// made of letters, digits and underscores.
struct StretchCase {
    const char* name;
    ScreenSize picture;
    bool stretchSmaller;
    ScreenSize smallerThan;
    bool expected;
};

// gtest prints a failing row through this; without it the message would show the bytes of the
// struct. It has to stay in the namespace of StretchCase to be found.
std::ostream& operator<<(std::ostream& os, const StretchCase& c) { return os << c.name; }

class ScreensaverStretch : public testing::TestWithParam<StretchCase> {};

TEST_P(ScreensaverStretch, OnA1024x768Screen)
{
    const StretchCase& c = GetParam();
    // The fields not set below keep their defaults, so the table also depends on those.
    Saver::StretchSettings settings;
    settings.StretchSmaller = c.stretchSmaller;
    settings.SmallerThan = c.smallerThan;
    // For the larger rule one direction is enough: 1025x100 is stretched for a single pixel of
    // width. StretchSmaller needs both directions above SmallerThan: 900x700 passes 800x600, but
    // 900x600 does not, as 600 is not more than 600.
    EXPECT_EQ(Saver::ShouldStretch(c.picture, {1024, 768}, settings), c.expected);
}

// Defaults: StretchLarger on, StretchSmaller off, both sizes 1024x768.
INSTANTIATE_TEST_SUITE_P(Cases, ScreensaverStretch,
    testing::Values(StretchCase{"Larger1600x1200", {1600, 1200}, false, {1024, 768}, true},
        StretchCase{"Smaller800x600AtOwnSize", {800, 600}, false, {1024, 768}, false},
        StretchCase{"ScreenSizeAtOwnSize", {1024, 768}, false, {1024, 768}, false},
        StretchCase{"WiderOnly", {1025, 100}, false, {1024, 768}, true},
        // Smaller than the screen and than the smaller-than size: at own
        // size even with StretchSmaller on (unlike the wallpaper rule).
        StretchCase{"Smaller800x600WithStretchSmaller", {800, 600}, true, {1024, 768}, false},
        StretchCase{"StretchSmaller900x700Over800x600", {900, 700}, true, {800, 600}, true},
        StretchCase{"StretchSmaller640x480Under800x600", {640, 480}, true, {800, 600}, false},
        StretchCase{"StretchSmallerNeedsBothDirections", {900, 600}, true, {800, 600}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreensaverStretch, LargerRuleNeedsTheLargerThanSizeToo)
{
    Saver::StretchSettings settings;
    settings.LargerThan = {1280, 1024};
    // Larger than the screen but not than 1280x1024, so it stays at its own size. In the next line
    // the width of 1300 alone is enough, although 900 is below 1024.
    EXPECT_FALSE(Saver::ShouldStretch({1200, 900}, {1024, 768}, settings));
    EXPECT_TRUE(Saver::ShouldStretch({1300, 900}, {1024, 768}, settings));
    settings.StretchLarger = false;
    EXPECT_FALSE(Saver::ShouldStretch({1600, 1200}, {1024, 768}, settings));
}

TEST(ScreensaverStretch, KeepAspectCoversTheScreenAndCutsTheOverflow)
{
    Saver::StretchSettings settings;
    settings.KeepAspect = false;
    EXPECT_EQ(Saver::StretchArea({600, 1200}, {1024, 768}, settings), (platform::PictureArea {0, 0, 1024, 768}));
    // The larger of the two scales is used: 1024/600 makes the height 1200 * 1024 / 600 = 2048,
    // and the top is (768 - 2048) / 2 = -640.
    settings.KeepAspect = true;
    // Portrait on landscape: as wide as the screen, the top and bottom cut.
    EXPECT_EQ(Saver::StretchArea({600, 1200}, {1024, 768}, settings), (platform::PictureArea {0, -640, 1024, 2048}));
    // The same 4:3 shape as the screen, so nothing is cut.
    EXPECT_EQ(Saver::StretchArea({1600, 1200}, {1024, 768}, settings), (platform::PictureArea {0, 0, 1024, 768}));
}

TEST(ShowInterval, SecondsToTimerMilliseconds)
{
    // Anything under 2 seconds, negative values included, becomes 2000 ms. At the top, 2147483 s
    // still fits an int as milliseconds, but 2147484 s would overflow, so the limit has to be
    // applied before the product is stored in an int.
    const struct {
        int seconds;
        int ms;
    } cases[] = {{5, 5000}, {0, 2000}, {1, 2000}, {2, 2000}, {3, 3000}, {-7, 2000},
        {2147483, 2147483000}, {2147484, Saver::kMaxTimerIntervalMs}, {INT_MAX, Saver::kMaxTimerIntervalMs},
        {INT_MIN, 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(Saver::ShowIntervalMs(c.seconds), c.ms) << c.seconds << " s";
}

TEST(MouseOrigin, SmallMovesAddUpFromTheFirstPositionSeen)
{
    Saver::MouseOrigin mouse;
    EXPECT_FALSE(mouse.MovedAway(100, 100)); // first position: the origin
    EXPECT_FALSE(mouse.MovedAway(102, 100)); // 2 pixels
    EXPECT_TRUE(mouse.MovedAway(104, 100));  // another 2: 4 from the origin
}

TEST(MouseOrigin, ThreePixelsIsNotMoreThanThree)
{
    Saver::MouseOrigin mouse;
    // The first call only sets the origin, so its result is not looked at.
    mouse.MovedAway(-5, -5);
    EXPECT_FALSE(mouse.MovedAway(-2, -5));
    EXPECT_FALSE(mouse.MovedAway(-3, -3)); // sqrt(8)
    EXPECT_TRUE(mouse.MovedAway(-3, -2));  // sqrt(13)
    // INT_MAX - (-5) does not fit an int, so this holds only when the distance is worked out in a
    // wider type.
    EXPECT_TRUE(mouse.MovedAway(INT_MAX, INT_MIN));
}

} // namespace
