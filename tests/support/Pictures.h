#pragma once
// Pictures made by the tests themselves, and a desktop that records what it
// was handed.

#include "platform/desktop/Desktop.h"
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Bgr {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

// A 24-bit picture whose pixel (x, y) is colour(x, y).
platform::Bitmap MakePicture(int width, int height, const std::function<Bgr(int x, int y)>& colour);
// An 8-bit picture with the given palette and index(x, y) at each pixel.
platform::Bitmap MakeIndexedPicture(int width, int height, std::vector<platform::PaletteEntry> palette,
    const std::function<std::uint8_t(int x, int y)>& index);
// The colour at (x, y), whatever the depth.
Bgr PixelAt(const platform::Bitmap& picture, int x, int y);

// A JPEG file of the picture (quality 95) and a PNG file written by libpng
// with the given colour type, bit depth and raw rows (top row first), plus an
// optional tRNS chunk and palette.
void WriteJpegFile(const std::string& path, const platform::Bitmap& picture, int quality = 95);
// A JPEG of raw pixels in a TurboJPEG pixel format (TJPF_*) and chroma
// subsampling (TJSAMP_*): grey and CMYK pictures the encoder under test
// never writes.
std::string EncodeRawJpeg(int width, int height, int pixelFormat, const std::vector<std::uint8_t>& pixels,
    int subsampling, int quality = 95);
struct PngSpec {
    int Width = 0;
    int Height = 0;
    int ColourType = 2; // PNG_COLOR_TYPE_RGB
    int BitDepth = 8;
    bool Interlaced = false;
    std::vector<std::vector<std::uint8_t>> Rows{};
    std::vector<Bgr> Palette{};
    std::vector<std::uint8_t> Transparency{}; // tRNS bytes, as the chunk stores them
};
std::string EncodePng(const PngSpec& spec);
// The rows of a 24-bit picture as an RGB PngSpec.
PngSpec PngOf(const platform::Bitmap& picture);

// The JPEG file with an EXIF APP1 segment carrying the orientation tag
// (1 to 8) right after its start marker, as cameras write it.
std::string WithExifOrientation(const std::string& jpeg, int orientation);
// The EXIF block itself (a little-endian TIFF header and one directory
// entry), as PNG's eXIf and WebP's EXIF chunks hold it.
std::string ExifOrientationBlock(int orientation);

// A black RGB PNG of width x height written straight to `path` a row at a
// time, compressed as tightly as zlib goes: gigabytes of pixels in a file
// of a few hundred kilobytes, as a decompression bomb holds them.
void WriteBlackPng(const std::string& path, int width, int height);

// A 24-bit picture, left half `left` and right half `right` (0xRRGGBB).
platform::Bitmap TwoColourPicture(int width, int height, std::uint32_t left, std::uint32_t right);
// The same as 8-bit palette indexes.
platform::Bitmap TwoColourPalettePicture(int width, int height, std::uint32_t left, std::uint32_t right);

// Whether two 0xRRGGBB colours differ by at most `tolerance` in each
// channel, as a JPEG's rounding and a screen's depth may shift them.
bool NearColour(std::uint32_t actual, std::uint32_t expected, int tolerance = 12);

// One JPEG of a single colour (0xRRGGBB) per entry of `colours`, each
// `width` x `height`, in the test's folder "pictures"; their paths.
std::vector<std::string> WritePlainPictures(const std::vector<std::uint32_t>& colours, int width, int height);

// A complete baseline JPEG file of a colour gradient, quality 90.
std::vector<std::uint8_t> MakeJpeg(int width, int height);

class RecordingDesktop : public platform::Desktop {
public:
    struct Call {
        std::string Path;
        platform::WallpaperStyle Style;
        bool HadPicture = false;
        int Width = 0;
        int Height = 0;
        std::uint32_t Background = 0;
    };
    void SetWallpaper(const platform::WallpaperRequest& request) override;
    std::vector<Call> Calls;
    bool Fail = false; // throw DesktopError instead of recording
};

} // namespace testsupport
