/*
 * Tests the preview window's logic without a window. PreviewRules decides what its commands do by
 * asking a PreviewHost, played here by a recorder. PlacePreview computes where the window goes
 * beside the main one. DecodeForPreview, NeedsLargerDecode, FittedSize and ScaleForPreview keep
 * decoding small while still filling the area, and LatestRequest lets a worker skip requests that
 * newer ones have replaced.
 */
#include "main/logic/Preview.h"

#include "main/logic/TextLookup.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Stands in for the main window: tests set Selected directly and read back the deletions and the
// wallpapers applied.
class RecordingHost : public PreviewHost {
public:
    std::size_t SelectedCount() const override { return Selected.size(); }
    std::optional<std::string> SingleSelectedPath() const override
    {
        // None and several are treated alike, so front is reached with exactly one entry and
        // cannot touch an empty vector.
        if (Selected.size() != 1)
            return std::nullopt;
        return Selected.front();
    }
    void DeleteSelected() override { ++Deletes; }
    void SetAsWallpaper(const std::string& path) override { Applied.push_back(path); }
    void FocusList() override {}

    std::vector<std::string> Selected;
    int Deletes = 0;
    std::vector<std::string> Applied;
};

TEST(PreviewRules, OpensOnTheSelectedPictureOnlyWhenExactlyOneIsSelected)
{
    RecordingHost host;
    // The rules query the host at each call, so changing host.Selected later is enough and no new
    // object is needed.
    const PreviewRules rules(host);
    EXPECT_EQ(rules.PictureOnOpen(), std::nullopt);
    host.Selected = {"/p/a.jpg", "/p/b.jpg"};
    EXPECT_EQ(rules.PictureOnOpen(), std::nullopt);
    host.Selected = {"/p/a.jpg"};
    EXPECT_EQ(rules.PictureOnOpen(), "/p/a.jpg");
}

TEST(PreviewRules, DeleteNeedsExactlyOneSelectedEntry)
{
    RecordingHost host;
    PreviewRules rules(host);
    // Both sides of the rule: nothing selected, and more than one.
    for (const auto& selected : {std::vector<std::string>{}, {"/a.jpg", "/b.jpg"}}) {
        host.Selected = selected;
        rules.btnDelete1Click();
    }
    EXPECT_EQ(host.Deletes, 0);
    host.Selected = {"/a.jpg"};
    rules.btnDelete1Click();
    EXPECT_EQ(host.Deletes, 1);
}

TEST(PreviewRules, SetAsWallpaperAppliesThePictureShownNotTheSelection)
{
    RecordingHost host;
    PreviewRules rules(host);
    // A selection alone must not be enough. The command depends on PictureShown having been
    // called.
    host.Selected = {"/p/shown.jpg"};
    rules.Setaswallpaper1Click();
    EXPECT_TRUE(host.Applied.empty()) << "nothing shown yet";

    rules.PictureShown("/p/shown.jpg");
    // The selection moves on while the shown picture stays, as when the newly selected file cannot
    // be displayed. The path applied has to be the one the user sees.
    host.Selected = {"/p/missing.jpg"};
    rules.Setaswallpaper1Click();
    EXPECT_EQ(host.Applied, std::vector<std::string>{"/p/shown.jpg"});
}

TEST(PreviewRules, CaptionNamesTheFileShownInTheLanguageCurrent)
{
    const std::string system = testsupport::MakeFolder("System");
    testsupport::WriteFile(system + "Deutsch.lng", "[WordList#PreviewForm]\r\nPreview=Vorschau\r\n");
    TextLookup text(system);
    RecordingHost host;
    PreviewRules rules(host);
    EXPECT_EQ(rules.Caption(text), "Preview");
    rules.PictureShown("/home/me/Pictures/Sea side.JPG");
    EXPECT_EQ(rules.Caption(text), "Preview - Sea side.JPG");
    // The caption is built from the lookup passed in, so a change of language shows at the next
    // call without another PictureShown.
    text.SetLanguage("Deutsch");
    EXPECT_EQ(rules.Caption(text), "Vorschau - Sea side.JPG");
}

struct PlacementCase {
    const char* What;
    ScreenRect Main;
    int ExpectedLeft;
    int ExpectedTop;
};
// GoogleTest prints parameters through this operator. Without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PlacementCase& c)
{
    return os << c.What;
}

class PreviewPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PreviewPlacement, StaysOnTheAvailableArea)
{
    // A 1920 x 1080 screen with a 30-pixel panel at the top; the preview is 131 x 174.
    const ScreenRect available{0, 30, 1920, 1050};
    // The rectangles are left, top, width and height, so the available area ends at 30 + 1050 =
    // 1080.
    const PlacementCase& c = GetParam();
    const auto [left, top] = PlacePreview(c.Main, 131, 174, available);
    EXPECT_EQ(left, c.ExpectedLeft) << c.What;
    EXPECT_EQ(top, c.ExpectedTop) << c.What;
}

// The left side is tried first: 500 - 131 - 1 = 368. From 50 that would be -82, so the window goes
// right, to 341. The wide case would start at 1931 on the right and is held at 1920 - 131 = 1789.
// Vertically 429 - 174 = 255 halves to 127, giving 427, while the last two cases come to -87 and
// 1127 and are held at 30 and 906.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewPlacement,
    testing::Values(
        // Left edge: main left - preview width - 1; top centred, div rounding toward zero.
        PlacementCase{"room on the left", {500, 300, 290, 429}, 500 - 131 - 1, 300 + (429 - 174) / 2},
        PlacementCase{"exactly room on the left", {132, 300, 290, 428}, 0, 427},
        PlacementCase{"no room on the left: right of it", {50, 300, 290, 428}, 50 + 290 + 1, 427},
        PlacementCase{"no room either side: kept inside", {-20, 300, 1950, 428}, 1920 - 131, 427},
        PlacementCase{"above the panel: pushed down", {500, -100, 290, 200}, 368, 30},
        PlacementCase{"below the bottom: pushed up", {500, 1000, 290, 428}, 368, 1080 - 174}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.What); });

TEST(PreviewDecode, JpegAtTheSmallestDctScaleCoveringTheArea)
{
    const std::string path = testsupport::MakeFolder("pictures") + "wide.JPG";
    testsupport::WriteJpegFile(path, testsupport::TwoColourPicture(1600, 1200, 0xC02020, 0x2040C0));

    struct Case {
        platform::PictureSize Shown;
        int ExpectedWidth;
    };
    // The decoder can deliver 200x150, 400x300, 800x600 or 1600x1200. The smallest one that covers
    // both sides wins: 200x150 fits exactly, but one more pixel of width needs 400. Beyond the
    // full size there is nothing larger, so 3000x3000 gets 1600.
    for (const Case& c : {Case{{131, 148}, 200}, Case{{200, 150}, 200}, Case{{201, 150}, 400},
             Case{{800, 100}, 800}, Case{{1600, 1200}, 1600}, Case{{3000, 3000}, 1600}}) {
        const PreviewPicture picture = DecodeForPreview(path, c.Shown);
        EXPECT_EQ(picture.Decoded->Width, c.ExpectedWidth) << c.Shown.Width << "x" << c.Shown.Height;
        // Full keeps the size of the file whatever scale was decoded, which is how a later resize
        // can tell whether more detail exists.
        EXPECT_EQ(picture.Full.Width, 1600);
        EXPECT_EQ(picture.Full.Height, 1200);
        EXPECT_FALSE(NeedsLargerDecode(picture, c.Shown)) << "just decoded for that size";
    }
}

TEST(PreviewDecode, ResizeNeedsALargerDecodeOnlyBeyondTheScaleHeld)
{
    const std::string path = testsupport::MakeFolder("pictures") + "photo.jpg";
    testsupport::WriteJpegFile(path, testsupport::TwoColourPicture(1600, 1200, 0xC02020, 0x2040C0));
    const PreviewPicture eighth = DecodeForPreview(path, {131, 148}); // 200 x 150
    // A smaller area reuses the picture held, so shrinking the window costs no decode.
    EXPECT_FALSE(NeedsLargerDecode(eighth, {130, 140}));
    EXPECT_FALSE(NeedsLargerDecode(eighth, {200, 150}));
    EXPECT_TRUE(NeedsLargerDecode(eighth, {201, 150}));
    // The height alone is enough to need a new decode, even though the width still fits.
    EXPECT_TRUE(NeedsLargerDecode(eighth, {200, 151}));

    const PreviewPicture full = DecodeForPreview(path, {3000, 3000});
    EXPECT_FALSE(NeedsLargerDecode(full, {4000, 4000})) << "nothing larger to decode";
    EXPECT_TRUE(NeedsLargerDecode(PreviewPicture{}, {10, 10})) << "nothing decoded yet";
}

TEST(PreviewDecode, APictureFitsTheAreaWithItsProportionsKept)
{
    const struct {
        platform::PictureSize picture;
        platform::PictureSize area;
        platform::PictureSize fitted;
    } cases[] = {
        {{6000, 4000}, {300, 300}, {300, 200}}, // landscape: bars above and below
        {{3000, 4000}, {300, 300}, {225, 300}}, // portrait: bars left and right
        {{40, 30}, {400, 300}, {400, 300}},     // the same shape: no bars, scaled up
        {{10000, 1}, {300, 200}, {300, 1}},     // never below one pixel
        {{0, 0}, {300, 200}, {300, 200}},       // no size known: the area
    };
    // The tighter side sets the scale: 6000x4000 in 300x300 is scaled by 300/6000, which gives a
    // height of 200. For 10000x1 the height would come to 0.03 and is raised to 1.
    for (const auto& c : cases) {
        const platform::PictureSize fitted = FittedSize(c.picture, c.area);
        EXPECT_EQ(fitted.Width, c.fitted.Width) << c.picture.Width << "x" << c.picture.Height;
        EXPECT_EQ(fitted.Height, c.fitted.Height) << c.picture.Width << "x" << c.picture.Height;
    }
}

TEST(PreviewDecode, OtherFormatsFullSizeAndFailuresThrow)
{
    const std::string folder = testsupport::MakeFolder("pictures");
    testsupport::WriteFile(folder + "small.bmp", platform::EncodeBmp(testsupport::TwoColourPicture(40, 30, 0xFF0000, 0x00FF00)));
    const PreviewPicture bmp = DecodeForPreview(folder + "small.bmp", {131, 148});
    EXPECT_EQ(bmp.Decoded->Width, 40);
    // A BMP is decoded at full size at once, so a larger area finds nothing more to decode,
    // although the picture is smaller than that area.
    EXPECT_FALSE(NeedsLargerDecode(bmp, {1000, 1000}));

    // The width limits here: 131 * 30 / 40 is 98.25, cut to 98, which is well within 148.
    const platform::Bitmap scaled = ScaleForPreview(*bmp.Decoded, {131, 148});
    EXPECT_EQ(scaled.Width, 131);
    EXPECT_EQ(scaled.Height, 98) << "its proportions kept";
    // The point lies in the left half at mid height. 0xFF0000 is red, and the channels are
    // compared in the order blue, green, red.
    const testsupport::Bgr leftColour = testsupport::PixelAt(scaled, 10, 49);
    EXPECT_EQ(leftColour, (testsupport::Bgr{0, 0, 255})) << "scaled whole, not cropped";

    // Unreadable content and a missing file end in the same exception type, so a caller needs one
    // handler for both.
    testsupport::WriteFile(folder + "broken.jpg", "not a picture at all");
    EXPECT_THROW(DecodeForPreview(folder + "broken.jpg", {131, 148}), platform::PictureError);
    EXPECT_THROW(DecodeForPreview(folder + "gone.png", {131, 148}), platform::PictureError);
}

TEST(LatestRequest, AJobTakesTheNewestRequestAndSeesWhenItIsStale)
{
    LatestRequest<std::string> slot;
    slot.Post("a.jpg");
    // The second post replaces the first, so a.jpg is not handed out at all.
    const std::uint64_t second = slot.Post("b.jpg");
    const auto [number, request] = slot.Take();
    EXPECT_EQ(number, second);
    EXPECT_EQ(request, "b.jpg");
    EXPECT_TRUE(slot.IsLatest(number));

    std::thread poster([&slot] {
        for (int i = 0; i < 1000; ++i)
            slot.Post("c" + std::to_string(i));
    });
    // Joining first makes the outcome certain: all 1000 posts are done, the number taken earlier
    // is stale and the slot holds the last one.
    poster.join();
    EXPECT_FALSE(slot.IsLatest(number));
    EXPECT_EQ(slot.Take().second, "c999");
}

} // namespace
