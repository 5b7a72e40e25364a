/*
 * Checks the geometry of filling a screen without distortion, and the cropping that goes with it.
 * FillArea gives the scaled picture's place on the screen, which may start at negative
 * coordinates, and FillCrop the part of the picture that stays visible. CropBitmap then cuts such
 * a part out of the pixels themselves.
 */
#include "platform/graphics/Fill.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

namespace {

using platform::PictureArea;
using testsupport::Bgr;
using testsupport::PixelAt;

TEST(Fill, CoversTheScreenWithTheProportionsKept)
{
    // The larger of the two scales wins and the overhang is halved. For 600x1200 on 1024x768,
    // width sets the scale: the height becomes 2048 and starts at (768 - 2048) / 2 = -640. Visible
    // are 1200 * 768 / 2048 = 450 picture rows, from (1200 - 450) / 2 = 375.
    const struct {
        const char* name;
        int pw, ph, sw, sh;
        PictureArea area; // on the screen
        PictureArea crop; // of the picture
    } cases[] = {
        {"portrait on landscape", 600, 1200, 1024, 768, {0, -640, 1024, 2048}, {0, 375, 600, 450}},
        {"panorama on landscape", 4000, 1000, 1920, 1080, {-1200, 0, 4320, 1080}, {1111, 0, 1778, 1000}},
        {"same proportions", 2048, 1536, 1024, 768, {0, 0, 1024, 768}, {0, 0, 2048, 1536}},
        {"smaller than the screen", 400, 200, 800, 600, {-200, 0, 1200, 600}, {66, 0, 267, 200}},
        {"one pixel", 1, 1, 1920, 1080, {0, -420, 1920, 1920}, {0, 0, 1, 1}},
        {"a thin line never crops to nothing", 10000, 1, 100, 100, {-499950, 0, 1000000, 100}, {4999, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::FillArea(c.pw, c.ph, c.sw, c.sh), c.area);
        EXPECT_EQ(platform::FillCrop(c.pw, c.ph, c.sw, c.sh), c.crop);
    }
}

TEST(Fill, CropsInPlaceAtEveryDepthItTakes)
{
    // Odd widths: the rows are padded, so each row must move by its own stride.
    platform::Bitmap colour = testsupport::MakePicture(7, 5, [](int x, int y) {
        return Bgr {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9};
    });
    // Each pixel holds its own coordinates, so the new corner must read (2, 1, 9).
    platform::CropBitmap(colour, {2, 1, 3, 3});
    ASSERT_EQ(colour.Width, 3);
    ASSERT_EQ(colour.Height, 3);
    EXPECT_EQ(colour.Pixels.size(), colour.Stride() * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(colour, x, y), (Bgr {static_cast<std::uint8_t>(x + 2), static_cast<std::uint8_t>(y + 1), 9}));

    // The index is the parity of x + y. New (0, 0) was (1, 1), sum 2, black; its right and lower
    // neighbours have sum 3, white.
    platform::Bitmap indexed = testsupport::MakeIndexedPicture(
        5, 3, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 2); });
    platform::CropBitmap(indexed, {1, 1, 3, 2});
    EXPECT_EQ(PixelAt(indexed, 0, 0), (Bgr {0, 0, 0}));
    EXPECT_EQ(PixelAt(indexed, 1, 0), (Bgr {255, 255, 255}));
    EXPECT_EQ(PixelAt(indexed, 0, 1), (Bgr {255, 255, 255}));

    // The picture is 3x3 by now, so three columns starting at 1 would end at 4.
    EXPECT_THROW(platform::CropBitmap(colour, {1, 1, 3, 3}), platform::PictureError);
    // This area fits; it is the depth of one bit that is refused.
    platform::Bitmap mono = platform::Bitmap::Create(8, 8, 1);
    EXPECT_THROW(platform::CropBitmap(mono, {0, 0, 4, 4}), platform::PictureError);
    EXPECT_EQ(colour.Width, 3) << "a refused crop leaves the picture alone";
}

} // namespace
