// Every format decoded from files its own tools made, upright as its
// orientation says, at reduced size where the format offers one, and refused
// past the pixel limit before anything is allocated.

#include "platform/graphics/Codecs.h"
#include "platform/graphics/Thumbnail.h"
#include "tests/support/Pictures.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using platform::Bitmap;
using platform::PictureError;
using testsupport::Bgr;
using testsupport::PixelAt;

namespace {

constexpr Bgr kRed{0, 0, 220}, kGreen{0, 220, 0}, kBlue{220, 0, 0}, kWhite{255, 255, 255};

// 64 x 32: red top left, green top right, blue bottom left, white bottom right.
Bitmap Quadrants(int width = 64, int height = 32)
{
    return testsupport::MakePicture(width, height, [=](int x, int y) {
        const bool left = 2 * x < width, top = 2 * y < height;
        return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
    });
}

bool Near(Bgr a, Bgr b, int tolerance = 40)
{
    return std::abs(a.Red - b.Red) <= tolerance && std::abs(a.Green - b.Green) <= tolerance
        && std::abs(a.Blue - b.Blue) <= tolerance;
}

// The colours inside each quadrant, clear of the edges lossy codecs blur.
void ExpectQuadrants(const Bitmap& picture, const Bgr (&corners)[4], const std::string& what)
{
    const int w = picture.Width, h = picture.Height;
    const int xs[2] = {w / 8, w - 1 - w / 8}, ys[2] = {h / 8, h - 1 - h / 8};
    for (int i = 0; i < 4; ++i) {
        const Bgr seen = PixelAt(picture, xs[i % 2], ys[i / 2]);
        EXPECT_TRUE(Near(seen, corners[i])) << what << " corner " << i << ": " << int(seen.Red) << ","
                                            << int(seen.Green) << "," << int(seen.Blue);
    }
}

class PictureFormats : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testsupport::MakeFolder("formats");
        const Bitmap picture = Quadrants();
        testsupport::WriteFile(m_folder + "q.png", testsupport::EncodePng(testsupport::PngOf(picture)));
        std::string ppm = "P6\n64 32\n255\n", rgb;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const Bgr c = PixelAt(picture, x, y);
                rgb += {char(c.Red), char(c.Green), char(c.Blue)};
            }
        testsupport::WriteFile(m_folder + "q.ppm", ppm + rgb);
        testsupport::WriteFile(m_folder + "q.rgb", rgb);
    }

    // Runs a format's own tool in the folder; fails the test when it fails.
    void Make(const std::string& command)
    {
        std::string errors;
        ASSERT_EQ(testsupport::RunProcess({"/bin/sh", "-c", "cd \"$1\" && " + command, "sh", m_folder}, {}, nullptr, &errors), 0)
            << command << ": " << errors;
    }

    std::string m_folder;
};

struct FormatCase {
    const char* file;
    const char* command;
    platform::PictureFormat format;
};

const FormatCase kFormats[] = {
    {"q.webp", "cwebp -quiet -q 95 q.png -o q.webp", platform::PictureFormat::Webp},
    {"lossless.webp", "cwebp -quiet -lossless q.png -o lossless.webp", platform::PictureFormat::Webp},
    {"q.heic", "heif-enc -q 95 q.png -o q.heic", platform::PictureFormat::Heif},
    {"q.avif", "heif-enc -A -q 95 q.png -o q.avif", platform::PictureFormat::Heif},
    {"q.jxl", "cjxl -q 95 q.png q.jxl 2>/dev/null", platform::PictureFormat::Jxl},
    {"lossless.jxl", "cjxl -d 0 q.png lossless.jxl 2>/dev/null", platform::PictureFormat::Jxl},
    {"q.tif", "ppm2tiff q.ppm q.tif", platform::PictureFormat::Tiff},
    {"q.gif", "gif2rgb -s 64 32 < q.rgb > q.gif", platform::PictureFormat::Gif},
};

TEST_F(PictureFormats, EachFormatDecodesFromItsOwnToolsFiles)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.file);
        Make(c.command);
        const std::string path = m_folder + c.file;
        platform::PictureFile file(path);
        EXPECT_EQ(file.Format(), c.format);
        EXPECT_EQ(file.Header().Shown(), (platform::PictureSize{64, 32}));
        ExpectQuadrants(platform::DecodeUpright(file.Decoder()), {kRed, kGreen, kBlue, kWhite}, c.file);

        // Scaled as it is decoded, and the thumbnail made from it.
        platform::PictureFile again(path);
        const Bitmap small = platform::RenderPicture(again.Decoder(), {{16, 8}, {0, 0, 16, 8}});
        ExpectQuadrants(small, {kRed, kGreen, kBlue, kWhite}, std::string(c.file) + " at 16 x 8");
        const auto thumbnail = platform::MakeThumbnail(path);
        ASSERT_TRUE(thumbnail.has_value());
        EXPECT_EQ(platform::DecodeJpeg(*thumbnail).Width, 64);

        // Past the limit: refused on the header alone.
        EXPECT_THROW(platform::PictureFile(path, 64 * 32 - 1), PictureError);
        // Cut short or damaged: an error, never a crash.
        const std::string bytes = testsupport::ReadFile(path);
        for (const std::size_t keep : {bytes.size() / 2, std::size_t{12}, std::size_t{0}}) {
            try {
                auto decoder = platform::OpenDecoder(std::string_view(bytes).substr(0, keep), c.format);
                platform::DecodeUpright(*decoder);
            } catch (const PictureError&) {
            }
        }
    }
}

TEST_F(PictureFormats, EmbeddedThumbnailsAndTheDcImageStandInForSmallSizes)
{
    // heif-enc writes a 16-pixel thumbnail; a list thumbnail that small
    // comes from it, the full size from the picture.
    Make("heif-enc -q 95 -t 16 q.png -o thumb.heic");
    platform::PictureFile heic(m_folder + "thumb.heic");
    const Bitmap small = platform::DecodeUpright(heic.Decoder(), {16, 8});
    EXPECT_EQ(small.Width, 16);
    ExpectQuadrants(small, {kRed, kGreen, kBlue, kWhite}, "thumbnail");

    // A JPEG XL picture needed at an eighth of its size comes from its DC image.
    testsupport::WriteFile(m_folder + "big.png", testsupport::EncodePng(testsupport::PngOf(Quadrants(512, 256))));
    Make("cjxl -q 90 big.png big.jxl 2>/dev/null");
    platform::PictureFile jxl(m_folder + "big.jxl");
    const Bitmap dc = platform::DecodeUpright(jxl.Decoder(), {64, 32});
    EXPECT_EQ(dc.Width, 64);
    EXPECT_EQ(dc.Height, 32);
    ExpectQuadrants(dc, {kRed, kGreen, kBlue, kWhite}, "DC image");
}

// Which stored quadrant each orientation shows at the top left, top right,
// bottom left and bottom right.
struct OrientationCase {
    int tag;
    Bgr corners[4];
};
const OrientationCase kOrientations[] = {
    {1, {kRed, kGreen, kBlue, kWhite}},
    {2, {kGreen, kRed, kWhite, kBlue}},
    {3, {kWhite, kBlue, kGreen, kRed}},
    {4, {kBlue, kWhite, kRed, kGreen}},
    {5, {kRed, kBlue, kGreen, kWhite}},
    {6, {kBlue, kRed, kWhite, kGreen}},
    {7, {kWhite, kGreen, kBlue, kRed}},
    {8, {kGreen, kWhite, kRed, kBlue}},
};

TEST_F(PictureFormats, AllEightOrientationsShowUpright)
{
    const std::string jpeg = platform::EncodeJpeg(Quadrants(), 95);
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(c.tag);
        const std::string path = m_folder + "o" + std::to_string(c.tag) + ".jpg";
        testsupport::WriteFile(path, testsupport::WithExifOrientation(jpeg, c.tag));
        const Bitmap upright = platform::DecodePicture(path);
        const bool turned = c.tag >= 5;
        EXPECT_EQ(upright.Width, turned ? 32 : 64);
        EXPECT_EQ(upright.Height, turned ? 64 : 32);
        ExpectQuadrants(upright, c.corners, "orientation " + std::to_string(c.tag));
        // Scaled as it is decoded, the same way up.
        platform::PictureFile file(path);
        const platform::PictureSize half {upright.Width / 2, upright.Height / 2};
        ExpectQuadrants(platform::RenderPicture(file.Decoder(), {half, {0, 0, half.Width, half.Height}}), c.corners,
            "scaled " + std::to_string(c.tag));
    }
    // The same tag in a TIFF's own field and a WebP's EXIF chunk.
    Make("ppm2tiff q.ppm six.tif && tiffset -s 274 6 six.tif");
    ExpectQuadrants(platform::DecodePicture(m_folder + "six.tif"), kOrientations[5].corners, "TIFF");
    testsupport::WriteFile(m_folder + "six.exif", testsupport::ExifOrientationBlock(6));
    Make("cwebp -quiet -q 95 q.png -o plain.webp && webpmux -set exif six.exif plain.webp -o six.webp");
    ExpectQuadrants(platform::DecodePicture(m_folder + "six.webp"), kOrientations[5].corners, "WebP");
}

TEST_F(PictureFormats, DecodingStopsWhenTheThreadIsAskedTo)
{
    Make("cwebp -quiet -q 95 q.png -o q.webp");
    std::atomic<bool> stop {true};
    const platform::DecodeStopScope scope(stop);
    for (const char* file : {"q.png", "q.webp"}) {
        platform::PictureFile picture(m_folder + file);
        EXPECT_THROW(platform::DecodeUpright(picture.Decoder()), PictureError) << file;
    }
}

} // namespace
