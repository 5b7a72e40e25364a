/*
 * Checks the JPEG and PNG codecs on pictures made in memory, by encoding, decoding and comparing
 * pixels. JPEG loses detail, so its colours are compared within a tolerance, while PNG results
 * must match exactly. Cut, altered or oversized data must end in a PictureError. To get past
 * simpler checks, the oversized cases patch the size inside an otherwise valid file.
 */
#include "platform/graphics/Codecs.h"

#include "tests/support/Pictures.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

using platform::Bitmap;
using platform::PictureError;
using testsupport::Bgr;
using testsupport::PixelAt;

namespace {

// Up to 64 x 48 no channel wraps: blue reaches 126, green 141, and red falls from 200 to 137. Such
// smooth shading survives JPEG almost unchanged. At 800 x 600 the channels do wrap, but the test
// using that size looks only at dimensions.
Bgr Gradient(int x, int y)
{
    return {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3), static_cast<std::uint8_t>(200 - x)};
}

// Returns the worst error over all pixels and channels, so swapped channels or a single bad corner
// cannot hide in an average. It goes by the picture's own size and gives 0 for an empty one, so
// callers must check the size themselves.
int LargestDifference(const Bitmap& picture, Bgr (*expected)(int, int))
{
    int largest = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const Bgr a = PixelAt(picture, x, y);
            const Bgr b = expected(x, y);
            largest = std::max({largest, std::abs(a.Blue - b.Blue), std::abs(a.Green - b.Green),
                                   std::abs(a.Red - b.Red)});
        }
    return largest;
}

TEST(Jpeg, DecodesColourToBgrAndGreyToEightBits)
{
    const Bitmap colour = platform::DecodeJpeg(platform::EncodeJpeg(testsupport::MakePicture(64, 48, Gradient), 95));
    EXPECT_EQ(colour.BitsPerPixel, 24);
    EXPECT_EQ(colour.Width, 64);
    EXPECT_EQ(colour.Height, 48);
    EXPECT_LE(LargestDifference(colour, Gradient), 6);

    std::vector<std::uint8_t> grey(40 * 30);
    // Each column has one level, 6 times its number, so column 20 must read about 120 in any row.
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint8_t>(i % 40 * 6);
    const Bitmap decoded = platform::DecodeJpeg(testsupport::EncodeRawJpeg(40, 30, TJPF_GRAY, grey, TJSAMP_GRAY));
    EXPECT_EQ(decoded.BitsPerPixel, 8);
    EXPECT_EQ(decoded.Palette.size(), 256u);
    EXPECT_NEAR(decoded.Row(5)[20], 120, 3);
}

TEST(Jpeg, DecodesCmykAsInvertedInk)
{
    // Stored CMYK of Adobe files is inverted: 255 is no ink, 0 full ink.
    std::vector<std::uint8_t> cmyk;
    for (int i = 0; i < 16 * 16; ++i)
        cmyk.insert(cmyk.end(), {255, 255, 0, 255}); // yellow ink only
    const Bitmap picture = platform::DecodeJpeg(testsupport::EncodeRawJpeg(16, 16, TJPF_CMYK, cmyk, TJSAMP_444, 100));
    const Bgr pixel = PixelAt(picture, 8, 8);
    EXPECT_NEAR(pixel.Red, 255, 3);
    EXPECT_NEAR(pixel.Green, 255, 3);
    EXPECT_NEAR(pixel.Blue, 0, 3);
}

TEST(Jpeg, ScaledDecodingPicksTheSmallestScaleThatCovers)
{
    const std::string jpeg = platform::EncodeJpeg(testsupport::MakePicture(800, 600, Gradient), 90);
    struct Case {
        // The decoder scales in eighths. 1/8 gives 100 x 75, which covers 85 x 64 but is one pixel
        // too narrow for 101, so that case takes 2/8. A height of 200 rules out 2/8 with its 150
        // rows and needs 3/8, 300 x 225. Zeros ask for the full size, and a minimum beyond the
        // original gives the original, not an enlargement.
        int minWidth, minHeight, width, height;
    } cases[] = {{0, 0, 800, 600}, {85, 64, 100, 75}, {101, 1, 200, 150}, {85, 200, 800 * 3 / 8, 600 * 3 / 8},
        {900, 700, 800, 600}};
    for (const Case& c : cases) {
        const Bitmap picture = platform::DecodeJpeg(jpeg, platform::kMaxPicturePixels, c.minWidth, c.minHeight);
        EXPECT_EQ(picture.Width, c.width) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(picture.Height, c.height) << c.minWidth << "x" << c.minHeight;
    }
    EXPECT_EQ(platform::ReadJpegSize(jpeg).Width, 800);
}

TEST(Jpeg, RefusesBadAndHugePicturesCleanly)
{
    const std::string jpeg = platform::EncodeJpeg(testsupport::MakePicture(32, 32, Gradient), 90);
    EXPECT_THROW(platform::DecodeJpeg(""), PictureError);
    EXPECT_THROW(platform::DecodeJpeg("GIF89a not a jpeg"), PictureError);
    EXPECT_THROW(platform::DecodeJpeg(jpeg.substr(0, 20)), PictureError);
    // The picture has 1024 pixels and the limit here is 1023.
    EXPECT_THROW(platform::DecodeJpeg(jpeg, 32 * 32 - 1), PictureError);

    // A frame header claiming 60000 x 60000 (3.6 gigapixels) is refused up front.
    std::string bomb = jpeg;
    const auto sof = bomb.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come two of length and one of precision, so height and width
    // start at offset 5, two bytes each. 0xEA60 is 60000.
    bomb.replace(sof + 5, 4, "\xEA\x60\xEA\x60");
    EXPECT_THROW(platform::DecodeJpeg(bomb), PictureError);

    // Cut short: a whole picture with the rest filled in, or a clean error.
    try {
        // Either outcome passes. What fails is another width or an exception of another type.
        const Bitmap cut = platform::DecodeJpeg(jpeg.substr(0, jpeg.size() / 2));
        EXPECT_EQ(cut.Width, 32);
    } catch (const PictureError&) {
    }
}

TEST(Jpeg, EncodesBaseline)
{
    const std::string jpeg = platform::EncodeJpeg(testsupport::MakePicture(20, 10, Gradient), 90);
    // FF C0 is the marker of a baseline frame, FF C2 that of a progressive one.
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
    EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
}

struct PngCase {
    const char* name;
    testsupport::PngSpec spec;
    int bitsPerPixel;
    // Blue first, unlike the sample rows of the spec, which hold red, green, blue as a PNG stores
    // them.
    std::vector<Bgr> pixels; // row by row
};

std::ostream& operator<<(std::ostream& os, const PngCase& c) { return os << c.name; }

class Png : public testing::TestWithParam<PngCase> {};

TEST_P(Png, KeepsOpaqueColourValuesAsStored)
{
    const PngCase& c = GetParam();
    const Bitmap picture = platform::DecodePng(testsupport::EncodePng(c.spec));
    // The size must be right before the loop uses it to index the expected pixels.
    ASSERT_EQ(picture.Width, c.spec.Width);
    ASSERT_EQ(picture.Height, c.spec.Height);
    EXPECT_EQ(picture.BitsPerPixel, c.bitsPerPixel);
    // Turns the running index into column and row: in a picture 2 wide, index 3 is column 1, row
    // 1.
    for (int i = 0; i < picture.Width * picture.Height; ++i)
        EXPECT_EQ(PixelAt(picture, i % picture.Width, i / picture.Width), c.pixels[i]) << "pixel " << i;
}

using Rows = std::vector<std::vector<std::uint8_t>>;

// Alpha scales a colour towards black: 60 at alpha 128 gives 60 * 128 / 255 = 30.1, so 30. Two-bit
// grey levels step by 85: 0x1B holds the levels 0, 1, 2, 3, and 0x70 starts with 1 and 3, the
// latter marked transparent. 16-bit samples are cut, not rounded, so 0xAB80 becomes 0xAB. Palette
// entries are given blue first, and an entry beyond the end of the transparency list is opaque.
// Pictures with transparency come out in 24 bits, even grey ones.
INSTANTIATE_TEST_SUITE_P(Cases, Png,
    testing::Values(
        PngCase{"rgb", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, Rows{{10, 20, 30, 40, 50, 60}}}, 24,
            {{30, 20, 10}, {60, 50, 40}}},
        // Transparency is composited onto black, the colour around a centred picture.
        PngCase{"alpha composited onto black",
            {3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, Rows{{255, 255, 255, 0, 40, 50, 60, 128, 1, 2, 3, 255}}}, 24,
            {{0, 0, 0}, {30, 25, 20}, {3, 2, 1}}},
        PngCase{"transparent colour shows black",
            {2, 1, PNG_COLOR_TYPE_RGB, 8, false, Rows{{10, 20, 30, 40, 50, 60}}, {}, {0, 10, 0, 20, 0, 30}}, 24,
            {{0, 0, 0}, {60, 50, 40}}},
        PngCase{"16-bit alpha",
            {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, Rows{{0xC8, 0, 0xC8, 0, 0xC8, 0, 0x80, 0}}}, 24, {{100, 100, 100}}},
        PngCase{"interlaced alpha",
            {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, Rows{{9, 9, 9, 255, 250, 250, 250, 0}, {250, 250, 250, 0, 7, 7, 7, 255}}},
            24, {{9, 9, 9}, {0, 0, 0}, {0, 0, 0}, {7, 7, 7}}},
        PngCase{"16 bits keep the high byte",
            {1, 1, PNG_COLOR_TYPE_RGB, 16, false, Rows{{0x12, 0xFF, 0x34, 0x00, 0xAB, 0x80}}}, 24,
            {{0xAB, 0x34, 0x12}}},
        PngCase{"grey 2 bits", {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, Rows{{0x1B}}}, 8,
            {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        PngCase{"grey with alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, Rows{{77, 255, 200, 0}}}, 24,
            {{77, 77, 77}, {0, 0, 0}}},
        PngCase{"grey 2 bits with a transparent level", {2, 1, PNG_COLOR_TYPE_GRAY, 2, false, Rows{{0x70}}, {}, {0, 3}},
            24, {{85, 85, 85}, {0, 0, 0}}},
        PngCase{"palette 4 bits with tRNS",
            {3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, Rows{{0x01, 0x20}}, {{1, 2, 3}, {200, 100, 50}, {7, 8, 9}},
                {255, 128}},
            24, {{1, 2, 3}, {100, 50, 25}, {7, 8, 9}}},
        PngCase{"interlaced",
            {3, 2, PNG_COLOR_TYPE_RGB, 8, true, Rows{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}}, 24,
            {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {7, 8, 9}, {4, 5, 6}, {1, 2, 3}}}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

// The CRC that PNG chunks carry, computed bit by bit, so that a patched header can be given a
// matching checksum.
std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    // Taking the bytes as unsigned matters: a negative char such as 0xC3 would be sign-extended
    // and flip the upper bits of the sum.
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1) is all ones if the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

TEST(PngReader, RefusesBadAndHugePicturesCleanly)
{
    testsupport::PngSpec spec{8, 8, PNG_COLOR_TYPE_RGB, 8, false, Rows(8, std::vector<std::uint8_t>(24, 7))};
    const std::string png = testsupport::EncodePng(spec);
    EXPECT_NO_THROW(platform::DecodePng(png));
    // The picture has 64 pixels, one more than allowed.
    EXPECT_THROW(platform::DecodePng(png, 63), PictureError);
    // Removes the closing IEND chunk, 12 bytes long, and 8 bytes of what precedes it.
    EXPECT_THROW(platform::DecodePng(png.substr(0, png.size() - 20)), PictureError);
    EXPECT_THROW(platform::DecodePng("\x89PNG\r\n\x1a\n garbage"), PictureError);
    std::string corrupt = png;
    corrupt[png.size() - 30] ^= 0x55; // inside the image data: the CRC no longer matches
    EXPECT_THROW(platform::DecodePng(corrupt), PictureError);

    // IHDR claiming 50000 x 50000 with a valid CRC: refused before allocating 7.5 GB.
    std::string bomb = png;
    // The explicit length is needed because the text begins with NUL bytes. 0xC350 is 50000, once
    // for the width and once for the height.
    const std::string size = std::string("\0\0\xC3\x50\0\0\xC3\x50", 8);
    // Width and height follow the 8-byte signature and the chunk's length and type, 4 bytes each,
    // so they start at 16.
    bomb.replace(16, 8, size);
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, but not the
    // length. It is stored right behind them at 29, highest byte first. It has to be computed
    // after the size is patched; otherwise the file could be refused for its checksum and the size
    // would go untested.
    const std::uint32_t crc = Crc32(std::string_view(bomb).substr(12, 17));
    bomb.replace(29, 4, std::string{char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)});
    EXPECT_THROW(platform::DecodePng(bomb), PictureError);
}

} // namespace
