// Our BMP reader and writer against Qt's reader, which knows the same layouts
// independently of our code.

#include "platform/graphics/Codecs.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using testsupport::Bgr;
using testsupport::PixelAt;

namespace {

// Largest difference of a channel between our picture and Qt's.
int LargestDifference(const platform::Bitmap& ours, const QImage& theirs)
{
    EXPECT_EQ(ours.Width, theirs.width());
    EXPECT_EQ(ours.Height, theirs.height());
    // The expectations above record a mismatch but do not leave the function. Returning here keeps
    // the loops inside both pictures, and 255 exceeds every tolerance used below.
    if (ours.Width != theirs.width() || ours.Height != theirs.height())
        return 255;
    int largest = 0;
    for (int y = 0; y < ours.Height; ++y)
        for (int x = 0; x < ours.Width; ++x) {
            const Bgr mine = PixelAt(ours, x, y);
            // Qt resolves palette indexes to colours here, so indexed and true-colour pictures
            // compare the same way.
            const QRgb other = theirs.pixel(x, y);
            // The worst single channel counts, not a sum: 248 against 255 in red and equal green
            // and blue give 7, which a tolerance of 8 lets through.
            largest = std::max({largest, std::abs(mine.Red - qRed(other)), std::abs(mine.Green - qGreen(other)),
                                   std::abs(mine.Blue - qBlue(other))});
        }
    return largest;
}

struct Variant {
    const char* file;
    int tolerance; // 16-bit channels widen to 8 bits in more than one accepted way
};

// GoogleTest prints the parameter of a failing case with this, so the file name shows up in the
// message.
std::ostream& operator<<(std::ostream& os, const Variant& v) { return os << v.file; }

class BmpVariants : public testing::TestWithParam<Variant> {};

// Both readers get the same file. If Qt cannot load it the test stops, since there is nothing to
// compare with.
TEST_P(BmpVariants, ReadLikeQt)
{
    const std::string path = testsupport::TestDataDir() + "/bmp/" + GetParam().file;
    const QImage theirs(QString::fromStdString(path));
    ASSERT_FALSE(theirs.isNull());
    const platform::Bitmap ours = platform::DecodeBmp(testsupport::ReadFile(path));
    EXPECT_LE(LargestDifference(ours, theirs), GetParam().tolerance);
}

// Only the two 16-bit files have leeway; all others must match exactly. The last argument derives
// each case's name from its file.
INSTANTIATE_TEST_SUITE_P(Fixtures, BmpVariants,
    testing::Values(Variant{"pal1.bmp", 0}, Variant{"pal4.bmp", 0}, Variant{"pal8-12colours.bmp", 0},
        Variant{"core-pal8.bmp", 0}, Variant{"rle8.bmp", 0}, Variant{"rle4.bmp", 0},
        Variant{"rgb24-bottomup.bmp", 0}, Variant{"rgb24-topdown.bmp", 0}, Variant{"rgb16-555.bmp", 8},
        Variant{"bitfields16-565.bmp", 8}, Variant{"rgb32.bmp", 0}, Variant{"v5-bitfields32.bmp", 0}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.file); });

TEST(BmpWriter, FilesOpenInQtWithTheSamePixels)
{
    const std::string folder = testsupport::MakeFolder("written");
    // Two pictures are built and two decoded from files. The factors keep the channels within a
    // byte (12 * 19 = 228, 6 * 31 = 186), and the remainder by 3 stays inside the three-colour
    // palette.
    const platform::Bitmap pictures[] = {
        testsupport::MakePicture(13, 7, [](int x, int y) { return Bgr{std::uint8_t(x * 19), std::uint8_t(y * 31), 200}; }),
        testsupport::MakeIndexedPicture(5, 3, {{1, 2, 3, 0}, {250, 128, 7, 0}, {0, 255, 0, 0}},
            [](int x, int y) { return std::uint8_t((x + y) % 3); }),
        platform::DecodeBmp(testsupport::ReadFile(testsupport::TestDataDir() + "/bmp/pal4.bmp")),
        platform::DecodeBmp(testsupport::ReadFile(testsupport::TestDataDir() + "/bmp/pal1.bmp")),
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.BitsPerPixel);
        // Each round overwrites the same file, so Qt must read it before the next picture is
        // written.
        const std::string path = folder + "WallPaper.bmp";
        platform::WriteBmpFile(path, picture);
        const QImage theirs(QString::fromStdString(path));
        ASSERT_FALSE(theirs.isNull());
        EXPECT_EQ(LargestDifference(picture, theirs), 0);
    }
}

} // namespace
