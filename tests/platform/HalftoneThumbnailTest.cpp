/*
 * Checks area-average scaling and the thumbnails built on it, working from hand-computed numbers
 * up to files on disk. The first tests feed small synthetic pictures to the scaler and plain sizes
 * to the size function. The later ones write pictures into a test folder, make thumbnails by path
 * and decode the resulting JPEG to look at its size and colours. Colours are written blue first
 * throughout.
 */
#include "platform/graphics/Halftone.h"
#include "platform/graphics/Thumbnail.h"

#include "tests/support/Pictures.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::Bitmap;
using testsupport::Bgr;
using testsupport::PixelAt;

namespace {

TEST(Halftone, EachTargetPixelAveragesTheAreaItCovers)
{
    // 3 -> 2: target pixels cover 1.5 source pixels each.
    const Bitmap row = testsupport::MakePicture(3, 1, [](int x, int) { return Bgr{std::uint8_t(x * 90), 0, 0}; });
    const Bitmap two = platform::StretchHalftone(row, 2, 1);
    EXPECT_EQ(PixelAt(two, 0, 0).Blue, 30);  // (0 + 90 / 2) / 1.5
    EXPECT_EQ(PixelAt(two, 1, 0).Blue, 150); // (90 / 2 + 180) / 1.5

    // 4 x 2 -> 2 x 1: plain block averages.
    const Bitmap block = testsupport::MakePicture(4, 2, [](int x, int y) { return Bgr{std::uint8_t(x * 10 + y * 100), 7, 9}; });
    // Blue is 0, 10, 20, 30 in the upper row and 100, 110, 120, 130 in the lower, so the left
    // block gives (0 + 10 + 100 + 110) / 4 = 55 and the right one (20 + 30 + 120 + 130) / 4 = 75.
    const Bitmap half = platform::StretchHalftone(block, 2, 1);
    EXPECT_EQ(PixelAt(half, 0, 0), (Bgr{55, 7, 9}));
    EXPECT_EQ(PixelAt(half, 1, 0), (Bgr{75, 7, 9}));

    // Enlarging and odd ratios keep a flat picture flat; indexed pictures give colours.
    const Bitmap flat = testsupport::MakeIndexedPicture(97, 31, {{12, 34, 56, 0}}, [](int, int) { return 0; });
    // 97 and 31 are prime, so 13 x 7 and 200 x 45 give no whole ratio and target pixels straddle
    // source pixels. Weights that did not add up to one would shift the flat colour.
    for (auto [w, h] : {std::pair{13, 7}, {200, 45}, {1, 1}}) {
        const Bitmap scaled = platform::StretchHalftone(flat, w, h);
        ASSERT_EQ(scaled.BitsPerPixel, 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(PixelAt(scaled, x, y), (Bgr{12, 34, 56})) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(Thumbnail, SizeFitsInto85KeepingTheAspect)
{
    // The longer side becomes 85 and the other shrinks by the same factor: 300 x 200 gives 200 *
    // 85 / 300 = 56.67, so 57. Exact halves go to the even number, and no side falls below 1.
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {85, 40, 85, 40},    // small enough: unscaled
        {85, 85, 85, 85},    //
        {170, 85, 85, 42},   // 42.5 rounds to the even 42
        {100, 100, 85, 85},  //
        {300, 200, 85, 57},  // 56.67
        {200, 300, 57, 85},  //
        {1000, 1, 85, 1},    // 0.085 would be 0
        {1, 1000, 1, 85},    //
        {86, 43, 85, 42},    // 42.5 again
        {86, 129, 57, 85},   // 56.67
        {510, 255, 85, 42},  // 42.5
        {510, 357, 85, 60},  // 59.5 rounds to the even 60
    };
    for (const Case& c : cases) {
        const platform::PictureSize size = platform::ThumbnailSize(c.width, c.height);
        EXPECT_EQ(size.Width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.Height, c.expectedHeight) << c.width << "x" << c.height;
    }
}

TEST(Thumbnail, SmallPicturesAreCopiedUnscaled)
{
    // Each pixel's colour holds its own position, so a shifted or mirrored copy would not compare
    // equal.
    const Bitmap picture = testsupport::MakePicture(85, 40, [](int x, int y) { return Bgr{std::uint8_t(x), std::uint8_t(y), 1}; });
    EXPECT_EQ(platform::ScaleToThumbnail(picture).Pixels, picture.Pixels);
}

// A photograph-like picture: smooth shading with fine stripes that only an
// average over the whole area gets right.
Bgr Photo(int x, int y)
{
    // Green alternates between 60 and 160 like a chessboard, so dropping pixels instead of
    // averaging them shows at once. Blue and red stay below 200 even at 1600 x 1200, so the
    // remainder never makes them jump.
    return {static_cast<std::uint8_t>(x / 8 % 256), static_cast<std::uint8_t>(60 + (x + y) % 2 * 100),
        static_cast<std::uint8_t>(y / 6 % 256)};
}

TEST(Thumbnail, FilesOfEachKindGiveBaselineJpegAtTheThumbnailSize)
{
    const std::string folder = testsupport::MakeFolder("thumbs");
    const Bitmap picture = testsupport::MakePicture(300, 200, Photo);
    // The names end in upper case, so a match on lower-case endings alone would miss them.
    testsupport::WriteJpegFile(folder + "a.JPG", picture);
    testsupport::WriteFile(folder + "a.BMP", platform::EncodeBmp(picture));
    // An RGB picture 3 wide and 100 high, 9 bytes a row. Its width scales to 3 * 85 / 100 = 2.55,
    // so 3.
    testsupport::PngSpec png{3, 100, 2, 8, false, std::vector<std::vector<std::uint8_t>>(100, std::vector<std::uint8_t>(9, 50))};
    testsupport::WriteFile(folder + "a.PNG", testsupport::EncodePng(png));
    const struct {
        const char* file;
        int width, height;
    } cases[] = {{"a.JPG", 85, 57}, {"a.BMP", 85, 57}, {"a.PNG", 3, 85}};
    for (const auto& c : cases) {
        const auto jpeg = platform::MakeThumbnail(folder + c.file);
        ASSERT_TRUE(jpeg.has_value()) << c.file;
        // FF C0 opens a baseline frame and FF C2 a progressive one.
        EXPECT_NE(jpeg->find("\xFF\xC0"), std::string::npos) << c.file;
        EXPECT_EQ(jpeg->find("\xFF\xC2"), std::string::npos) << c.file;
        const Bitmap thumbnail = platform::DecodeJpeg(*jpeg);
        EXPECT_EQ(thumbnail.Width, c.width) << c.file;
        EXPECT_EQ(thumbnail.Height, c.height) << c.file;
    }
}

TEST(Thumbnail, ScaledJpegDecodingStillAveragesTheWholePicture)
{
    // Against the exact area average of the original pixels, through the same
    // JPEG encoding: what the scaled decoding loses must stay below what the
    // JPEG files themselves lose.
    const std::string folder = testsupport::MakeFolder("thumbs");
    const Bitmap picture = testsupport::MakePicture(1600, 1200, Photo);
    testsupport::WriteJpegFile(folder + "big.jpg", picture, 95);
    const Bitmap fast = platform::DecodeJpeg(*platform::MakeThumbnail(folder + "big.jpg"));
    const Bitmap exact = platform::DecodeJpeg(platform::EncodeJpeg(platform::ScaleToThumbnail(picture), 90));
    ASSERT_EQ(fast.Width, 85);
    ASSERT_EQ(fast.Height, 64);
    ASSERT_EQ(exact.Width, 85);
    double total = 0;
    int largest = 0;
    for (std::size_t i = 0; i < fast.Pixels.size(); ++i) {
        const int difference = std::abs(fast.Pixels[i] - exact.Pixels[i]);
        total += difference;
        largest = std::max(largest, difference);
    }
    // The mean catches a slight shift of the whole picture, the largest difference an error
    // confined to a few pixels.
    EXPECT_LT(total / fast.Pixels.size(), 1.5);
    EXPECT_LE(largest, 8);
    // The stripes average to 110 green, not to a stripe's 60 or 160.
    EXPECT_NEAR(PixelAt(fast, 40, 30).Green, 110, 4);
}

TEST(Thumbnail, NothingForMissingUnreadableOrSpecialFiles)
{
    const std::string folder = testsupport::MakeFolder("thumbs");
    testsupport::WriteFile(folder + "gif.bmp", "GIF89a....");
    testsupport::WriteFile(folder + "empty.jpg", "");
    // A plain open of a FIFO for reading waits for a writer, and none comes here: code that opened
    // it that way would hang rather than fail.
    ASSERT_EQ(::mkfifo((folder + "fifo.jpg").c_str(), 0600), 0);
    for (const char* name : {"missing.jpg", "gif.bmp", "empty.jpg", "fifo.jpg"})
        EXPECT_FALSE(platform::MakeThumbnail(folder + name).has_value()) << name;
}

} // namespace
