/*
 * Checks the BMP writer and reader, and the choice of decoder by file extension. The helpers build
 * BMP files byte by byte, so the tests can compare the writer's output with a layout they made
 * themselves and feed the reader headers that the writer would not produce. Round trips then join
 * both directions. Bad input is a table of named byte strings, each of which must end in
 * PictureError.
 */
#include "platform/graphics/Codecs.h"

#include "tests/support/Pictures.h"
#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using platform::Bitmap;
using platform::DecodeBmp;
using platform::PictureError;
using testsupport::Bgr;
using testsupport::PixelAt;

namespace {

// Shifting puts the low byte first, as BMP wants it, whatever the byte order of the machine: 78
// gives 4E 00 00 00.
std::string Le32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string Le16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// File header and 40-byte info header; pixels start right after `extra`.
std::string BmpHead(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression = 0,
    std::string extra = "", std::uint32_t headerSize = 40, std::uint32_t coloursUsed = 0)
{
    // A negative height keeps its bit pattern in the cast, which is how BMP marks rows stored
    // top-down. The twelve zero bytes stand for the image size and the two resolutions.
    std::string info = Le32(headerSize) + Le32(static_cast<std::uint32_t>(width))
        + Le32(static_cast<std::uint32_t>(height)) + Le16(1) + Le16(static_cast<std::uint16_t>(bits))
        + Le32(compression) + std::string(12, '\0') + Le32(coloursUsed) + Le32(0);
    // At least 40 bytes are written even if the size field claims fewer, so a test can state a
    // wrong size and cut the bytes itself.
    info.resize(headerSize < 40 ? 40 : headerSize, '\0');
    // The pixels follow the 14-byte file header, the info header and the extra bytes: with a
    // palette of three colours, 14 + 40 + 12 = 66.
    const auto offset = static_cast<std::uint32_t>(14 + info.size() + extra.size());
    return "BM" + Le32(0) + Le32(0) + Le32(offset) + info + extra;
}

std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

// Palette entries take four bytes, blue, green, red and a zero, unlike the three bytes of a 24-bit
// pixel.
std::string Palette(std::initializer_list<Bgr> colours)
{
    std::string out;
    for (const Bgr& c : colours)
        out += std::string{static_cast<char>(c.Blue), static_cast<char>(c.Green), static_cast<char>(c.Red), '\0'};
    return out;
}

// A row of 3 pixels takes 9 bytes and is padded to 12, so two rows make 24, and with the 54 header
// bytes the file has 78. The row strings contain zero bytes, hence their explicit length of 12.
TEST(BmpWriter, WritesTheWallpaperLayoutByteForByte)
{
    const Bitmap picture = testsupport::MakePicture(3, 2, [](int x, int y) {
        return Bgr{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(10 + y), static_cast<std::uint8_t>(20)};
    });
    const std::string expected = "BM" + Le32(78) + Le32(0) + Le32(54) // file header
        + Le32(40) + Le32(3) + Le32(2) + Le16(1) + Le16(24) + Le32(0) + Le32(24) + Le32(0) + Le32(0) + Le32(0)
        + Le32(0)
        // bottom row first, each padded from 9 to 12 bytes
        + std::string("\x00\x0b\x14\x01\x0b\x14\x02\x0b\x14\0\0\0", 12)
        + std::string("\x00\x0a\x14\x01\x0a\x14\x02\x0a\x14\0\0\0", 12);
    EXPECT_EQ(platform::EncodeBmp(picture), expected);

    const std::string path = testsupport::MakeFolder("sys") + "WallPaper.bmp";
    platform::WriteBmpFile(path, picture);
    EXPECT_EQ(testsupport::ReadFile(path), expected);
}

TEST(BmpWriter, WritesThePaletteOnlyForIndexedPictures)
{
    const Bitmap picture = testsupport::MakeIndexedPicture(
        2, 1, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, [](int x, int) { return std::uint8_t(x + 1); });
    const std::string bytes = platform::EncodeBmp(picture);
    // Headers, three palette entries of 4 bytes, and one row of 2 pixels padded to 4 bytes: 70 in
    // all.
    ASSERT_EQ(bytes.size(), 14u + 40 + 12 + 4);
    EXPECT_EQ(bytes.substr(10, 4), Le32(66));                                 // pixels after 3 colours
    EXPECT_EQ(bytes.substr(28, 2), Le16(8));                                  // depth
    EXPECT_EQ(bytes.substr(46, 4), Le32(3));                                  // colours used
    EXPECT_EQ(bytes.substr(54, 12), Palette({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})); // B, G, R, 0
    EXPECT_EQ(bytes.substr(66), std::string("\x01\x02\0\0", 4));
}

TEST(BmpWriter, RoundTripsEveryDepthItWrites)
{
    std::vector<Bitmap> pictures;
    // Both widths give rows that are no multiple of 4 bytes, 15 and 7, so padding has to be added
    // by the writer and removed by the reader.
    pictures.push_back(testsupport::MakePicture(
        5, 3, [](int x, int y) { return Bgr{std::uint8_t(x * 40), std::uint8_t(y * 70), std::uint8_t(x ^ y)}; }));
    pictures.push_back(testsupport::MakeIndexedPicture(
        7, 2, platform::GreyPalette(), [](int x, int y) { return std::uint8_t(x * 30 + y); }));
    for (int bits : {1, 4}) {
        Bitmap picture = Bitmap::Create(11, 3, bits);
        // A full palette of 2 or 16 colours makes every possible index valid, so the pixel bytes
        // can be filled with an arbitrary pattern.
        picture.Palette.resize(std::size_t{1} << bits, {9, 8, 7, 0});
        for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
            picture.Pixels[i] = static_cast<std::uint8_t>(i * 37);
        pictures.push_back(picture);
    }
    for (const Bitmap& picture : pictures) {
        SCOPED_TRACE(picture.BitsPerPixel);
        const Bitmap read = DecodeBmp(platform::EncodeBmp(picture));
        EXPECT_EQ(read.Width, picture.Width);
        EXPECT_EQ(read.Height, picture.Height);
        EXPECT_EQ(read.BitsPerPixel, picture.BitsPerPixel);
        EXPECT_EQ(read.Pixels, picture.Pixels);
        EXPECT_EQ(read.Palette.size(), picture.Palette.size());
    }
}

TEST(BmpWriter, AFailedWriteLeavesTheOldFileAndNoLeftovers)
{
    const std::string folder = testsupport::MakeFolder("readonly");
    const std::string path = folder + "WallPaper.bmp";
    testsupport::WriteFile(path, "old");
    ::chmod(folder.c_str(), 0555);
    {
        // Permission checks normally do not stop root, so the write runs under this guard to make
        // the read-only folder count. The block ends it before the folder is examined.
        testsupport::ScopedFilePermissionsEnforced enforced;
        EXPECT_THROW(platform::WriteBmpFile(path, Bitmap::Create(4, 4, 24)), PictureError);
    }
    EXPECT_EQ(testsupport::ReadFile(path), "old");
    // The count must be exactly one, the old file; a temporary left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// The bytes are a std::string because most cases contain zero bytes, which would end a C string
// early.
struct BadBmp {
    const char* name;
    std::string bytes;
};

// GoogleTest prints parameters with this operator, so a failure shows the case's name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const BadBmp& c) { return os << c.name; }

class BmpRejects : public testing::TestWithParam<BadBmp> {};

TEST_P(BmpRejects, WithPictureError)
{
    EXPECT_THROW(DecodeBmp(GetParam().bytes), PictureError);
}

// The cases sit close to valid files. Four rows of 4 pixels at 24 bits need 48 bytes and get 47; a
// depth of 8 with no colour count means 256 palette entries, 1024 bytes, and gets 100. The last
// argument turns the names into test names, where GoogleTest accepts no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, BmpRejects,
    testing::Values(BadBmp{"empty", ""}, BadBmp{"gif", "GIF89a\x01\0\x01\0\0\0\0;" + std::string(40, '\0')},
        BadBmp{"truncated pixels", BmpHead(4, 4, 24) + std::string(47, '\0')},
        BadBmp{"truncated palette", BmpHead(1, 1, 8) + std::string(100, '\0')},
        BadBmp{"header of 20 bytes", BmpHead(1, 1, 24, 0, "", 20).substr(0, 34) + std::string(60, '\0')},
        BadBmp{"zero width", BmpHead(0, 1, 24) + std::string(4, '\0')},
        BadBmp{"RLE top-down", BmpHead(1, -1, 8, 1, Palette({{}})) + std::string(4, '\0')},
        BadBmp{"RLE8 with 4 bits", BmpHead(1, 1, 4, 1, Palette({{}})) + std::string(4, '\0')},
        BadBmp{"bit fields on 24 bits", BmpHead(1, 1, 24, 3, Le32(0xFF) + Le32(0xFF00) + Le32(0xFF0000)) + Zeros(4)},
        BadBmp{"JPEG inside", BmpHead(1, 1, 24, 4) + Zeros(4)},
        BadBmp{"depth 7", BmpHead(1, 1, 7) + Zeros(4)},
        BadBmp{"pixel offset past the end", BmpHead(1, 1, 24).replace(10, 4, Le32(5000)) + Zeros(4)},
        // 100000 x 100000 would need 30 GB: refused before allocating.
        BadBmp{"decompression bomb", BmpHead(100000, 100000, 8, 1, Palette({{}})) + std::string("\0\1", 2)}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

// The limit counts pixels and is inclusive: 10 x 10 passes at 100 and fails at 99.
TEST(BmpReader, HonoursTheCallersPixelLimit)
{
    const std::string bytes = platform::EncodeBmp(Bitmap::Create(10, 10, 24));
    EXPECT_NO_THROW(DecodeBmp(bytes, 100));
    EXPECT_THROW(DecodeBmp(bytes, 99), PictureError);
}

TEST(BmpReader, RleSkipsAreIndexZeroAndRunsStopAtTheRightEdge)
{
    // 4 x 2, RLE4: bottom row: delta 2 right, run of 2; top row: run of 6 (two past the edge).
    const std::string rle4 = std::string("\0\2\2\0\2\x11\0\0\6\x22\0\1", 12);
    // The stream reads: 0 2 2 0 moves two right, 2 11 draws two pixels of index 1, 0 0 ends the
    // row, 6 22 draws index 2 and 0 1 ends the picture. Each colour's red equals its index, so Red
    // shows which index was drawn.
    const Bitmap picture = DecodeBmp(BmpHead(4, 2, 4, 2, Palette({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), 40, 3) + rle4);
    // Listed from the top row down, though the file holds the bottom row first. The two skipped
    // pixels are 0, and the run of six fills four without spilling into another row.
    const std::uint8_t expected[] = {2, 2, 2, 2, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PixelAt(picture, i % 4, i / 4).Red, expected[i]) << i;

    // RLE8 whose stream ends without an end marker keeps what it drew.
    const Bitmap cut = DecodeBmp(BmpHead(3, 1, 8, 1, Palette({{0, 0, 0}, {5, 5, 5}}), 40, 2) + "\2\1");
    // The run covers the first two pixels; the third was not reached and keeps index 0.
    EXPECT_EQ(PixelAt(cut, 1, 0).Red, 5);
    EXPECT_EQ(PixelAt(cut, 2, 0).Red, 0);
}

TEST(BmpReader, ScalesBitFieldsToFullRange)
{
    // 16 bits 5-6-5: full red, half green (32 of 63), no blue.
    const std::string masks = Le32(0xF800) + Le32(0x07E0) + Le32(0x001F);
    // Green sits in bits 5 to 10, hence the shift. Two zero bytes pad the 2-byte row to 4.
    const Bitmap picture = DecodeBmp(BmpHead(1, 1, 16, 3, masks) + Le16(0xF800 | (32 << 5)) + Zeros(2));
    // Green is 32 * 255 / 63 = 129.5, rounded to 130; red is 31 of 31 and becomes 255. The order
    // here is blue, green, red.
    EXPECT_EQ(PixelAt(picture, 0, 0), (Bgr{0, 130, 255}));
    EXPECT_EQ(picture.BitsPerPixel, 24);
}

TEST(PictureFiles, DecodeByExtensionAndOnlyFromRegularFiles)
{
    const std::string folder = testsupport::MakeFolder("pictures");
    const Bitmap picture = testsupport::MakePicture(3, 2, [](int, int) { return Bgr{1, 2, 3}; });
    testsupport::WriteFile(folder + "a.BMP", platform::EncodeBmp(picture));
    testsupport::WriteFile(folder + "a.Jpeg", platform::EncodeJpeg(picture, 90));
    EXPECT_EQ(platform::DecodePicture(folder + "a.BMP").Pixels, picture.Pixels);
    // JPEG is lossy, so only the width is compared, while the BMP above must give back identical
    // pixels.
    EXPECT_EQ(platform::DecodePicture(folder + "a.Jpeg").Width, 3);
    EXPECT_THROW(platform::DecodePicture(folder + "missing.bmp"), PictureError);
    ASSERT_EQ(::mkfifo((folder + "fifo.jpg").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so the file's
    // kind has to be dealt with before any such wait.
    EXPECT_THROW(platform::DecodePicture(folder + "fifo.jpg"), PictureError); // and never blocks

    EXPECT_EQ(platform::PictureFormatOf("/x/y.JPG"), platform::PictureFormat::Jpeg);
    EXPECT_EQ(platform::PictureFormatOf("y.jpeg"), platform::PictureFormat::Jpeg);
    EXPECT_EQ(platform::PictureFormatOf("y.pNg"), platform::PictureFormat::Png);
    // The dot belongs to a folder, so the file itself has no extension and falls back to Bmp, as
    // the unknown "ico" does below.
    EXPECT_EQ(platform::PictureFormatOf("/x.png/y"), platform::PictureFormat::Bmp);
    EXPECT_EQ(platform::PictureFormatOf("y.ico"), platform::PictureFormat::Bmp);
}

} // namespace
