/*
 * Makes images for tests, in memory and as files, and records the wallpaper requests handed to a
 * fake desktop. Bitmaps are filled pixel by pixel through the callbacks of MakePicture and
 * MakeIndexedPicture, on which the two-colour and gradient helpers are built. JPEG bytes come from
 * the platform encoder or straight from TurboJPEG; PNG bytes come from libpng through a PngSpec,
 * or from hand-written chunks when the picture is too large to hold. Bitmaps keep blue first while
 * PNG rows keep red first, so PngOf swaps the order.
 */
#include "tests/support/Pictures.h"

#include "platform/graphics/Codecs.h"
#include "tests/support/TestEnvironment.h"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

// Compares the low three bytes one at a time and ignores bits 24 and up. With tolerance 12,
// 0x102030 matches 0x10203C (difference 12) but not 0x10203D (13).
bool NearColour(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (const int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}

std::vector<std::string> WritePlainPictures(const std::vector<std::uint32_t>& colours, int width, int height)
{
    const std::string folder = MakeFolder("pictures");
    std::vector<std::string> paths;
    for (const std::uint32_t colour : colours) {
        // Named by what it shows: a second call never replaces a picture by another.
        char name[64];
        // The size is read before the push, so it is the entry's index and equal colours still get
        // files of their own: red twice at 4x2 gives plain0-ff0000-4x2.jpg and
        // plain1-ff0000-4x2.jpg.
        std::snprintf(name, sizeof name, "plain%zu-%06x-%dx%d.jpg", paths.size(), colour, width, height);
        paths.push_back(folder + name);
        WriteJpegFile(paths.back(), TwoColourPicture(width, height, colour, colour));
    }
    return paths;
}

platform::Bitmap MakePicture(int width, int height, const std::function<Bgr(int x, int y)>& colour)
{
    platform::Bitmap picture = platform::Bitmap::Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        // Each row's start is asked for anew, so the loop assumes nothing about the distance
        // between rows. Within a row, pixel x begins at byte 3 * x.
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            const Bgr c = colour(x, y);
            row[3 * x] = c.Blue;
            row[3 * x + 1] = c.Green;
            row[3 * x + 2] = c.Red;
        }
    }
    return picture;
}

platform::Bitmap MakeIndexedPicture(int width, int height, std::vector<platform::PaletteEntry> palette,
    const std::function<std::uint8_t(int x, int y)>& index)
{
    platform::Bitmap picture = platform::Bitmap::Create(width, height, 8);
    // The indexes written below are not compared with the palette's size; keeping them inside it
    // is up to the caller.
    picture.Palette = std::move(palette);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] = index(x, y);
    return picture;
}

Bgr PixelAt(const platform::Bitmap& picture, int x, int y)
{
    // A whole row is expanded to read one pixel, which spares this function any handling of depths
    // or palettes but makes each call cost as much as the picture is wide. x and y must lie inside
    // the picture.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width) * 3);
    platform::ExpandRowToBgr(picture, y, row.data());
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

void WriteJpegFile(const std::string& path, const platform::Bitmap& picture, int quality)
{
    WriteFile(path, platform::EncodeJpeg(picture, quality));
}

std::string EncodeRawJpeg(int width, int height, int pixelFormat, const std::vector<std::uint8_t>& pixels,
    int subsampling, int quality)
{
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The pitch of 0 tells TurboJPEG that rows are packed without padding, so `pixels` must hold
    // exactly width times the pixel size per row. A null buffer with size 0 makes the library
    // allocate the output, hence the tjFree below.
    const int result = tjCompress2(handle, pixels.data(), width, 0, height, pixelFormat, &jpeg, &size, subsampling,
        quality, 0);
    // Copied out before the buffer is freed. A failure becomes an empty string, so buffer and
    // handle are released before the throw.
    std::string out = result == 0 ? std::string(reinterpret_cast<const char*>(jpeg), size) : std::string();
    tjFree(jpeg);
    tjDestroy(handle);
    if (out.empty())
        throw std::runtime_error("TurboJPEG could not write the test picture");
    return out;
}

namespace {
// libpng's write callback: the io pointer is the std::string that EncodePng registered, and it
// grows with every piece.
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Must exist although it does nothing: given a null flush function, libpng would use its default,
// which treats the io pointer as a FILE*.
void NoFlush(png_structp) {}
} // namespace

std::string EncodePng(const PngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, spec.Width, spec.Height, spec.BitDepth, spec.ColourType,
        spec.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Bgr& c : spec.Palette)
        palette.push_back({c.Red, c.Green, c.Blue});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    std::vector<png_byte> alpha(spec.Transparency.begin(), spec.Transparency.end());
    png_color_16 transparentColour{};
    if (!alpha.empty()) {
        if (spec.ColourType == PNG_COLOR_TYPE_PALETTE) {
            // One alpha byte per palette entry, in order; entries beyond the last byte stay
            // opaque.
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        } else {
            // Grey: gray; RGB: red, green, blue, each 16 bits big-endian.
            auto at = [&](std::size_t i) {
                // Reads the i-th big-endian pair, or 0 where the bytes run out: {0x01, 0x02} gives
                // at(0) = 0x0102 and at(1) = 0.
                return static_cast<png_uint_16>(alpha.size() > 2 * i + 1 ? alpha[2 * i] << 8 | alpha[2 * i + 1] : 0);
            };
            // Grey and red both take the first value, because libpng writes only the fields that
            // fit the colour type.
            transparentColour.gray = at(0);
            transparentColour.red = at(0);
            transparentColour.green = at(1);
            transparentColour.blue = at(2);
            png_set_tRNS(png, info, nullptr, 0, &transparentColour);
        }
    }
    // The header, palette and transparency set above are only stored until this call writes them,
    // so they have to be complete by now.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& row : spec.Rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // Takes all rows at once, which lets libpng make the Adam7 passes itself. It reads Height
    // pointers, so spec.Rows needs that many rows, each long enough for the width, colour type and
    // depth.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

PngSpec PngOf(const platform::Bitmap& picture)
{
    // Only the size is given; the defaults of PngSpec supply RGB, 8 bits and no interlacing.
    PngSpec spec{picture.Width, picture.Height};
    for (int y = 0; y < picture.Height; ++y) {
        spec.Rows.emplace_back();
        for (int x = 0; x < picture.Width; ++x) {
            const Bgr c = PixelAt(picture, x, y);
            spec.Rows.back().insert(spec.Rows.back().end(), {c.Red, c.Green, c.Blue});
        }
    }
    return spec;
}

void WriteBlackPng(const std::string& path, int width, int height)
{
    const auto bigEndian = [](std::uint32_t v) {
        return std::string {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string file = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&](const std::string& type, const std::string& body) {
        // The checksum covers type and body, but the length counts the body alone: the empty IEND
        // chunk has length 0 and a checksum over its four letters.
        const std::string typed = type + body;
        file += bigEndian(static_cast<std::uint32_t>(body.size())) + typed
            + bigEndian(static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
    };
    // The explicit length 5 keeps the zero bytes, at which a plain string literal would end.
    chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x02\0\0\0", 5));
    z_stream z {};
    ::deflateInit(&z, Z_BEST_COMPRESSION);
    // The same row is fed for every line, so memory holds one row and the compressed data, never
    // the pixels. A width of 4 makes 13 bytes.
    const std::vector<Bytef> row(1 + 3 * static_cast<std::size_t>(width), 0); // filter byte "none", then black
    std::vector<Bytef> out(1 << 16);
    std::string idat;
    // Runs one round more than there are rows: for height 2, rounds 0 and 1 feed rows and round 2
    // has no input but finishes the stream.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A completely filled output buffer may mean that more is pending, so deflate is called
        // again until it leaves room.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            ::deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    ::deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", "");
    WriteFile(path, file);
}

std::string ExifOrientationBlock(int orientation)
{
    // "II*\0", the first directory at 8: one entry, tag 0x0112, SHORT, count 1.
    std::string exif("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    // The value is a little-endian SHORT, so its low byte comes first: orientation 6 is stored as
    // 06 00, and the whole block is 26 bytes.
    exif += static_cast<char>(orientation);
    exif += std::string(3, '\0'); // the value field's other bytes
    exif += std::string(4, '\0'); // no next directory
    return exif;
}

std::string WithExifOrientation(const std::string& jpeg, int orientation)
{
    const std::string payload = std::string("Exif\0\0", 6) + ExifOrientationBlock(orientation);
    // A segment's length counts its own two bytes but not the marker: 6 + 26 bytes of payload give
    // 34, stored high byte first as 00 22.
    const std::size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    // The first two bytes are the start marker, which must stay in front; input shorter than that
    // makes substr throw.
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

void RecordingDesktop::SetWallpaper(const platform::WallpaperRequest& request)
{
    // Checked before anything is recorded, so a refused request leaves no entry in Calls.
    if (Fail)
        throw platform::DesktopError("the desktop refused");
    Call call{request.Path, request.Style, request.Picture != nullptr};
    call.Background = request.Background;
    // Only the size is kept, not the picture; without a picture both sizes stay 0.
    if (request.Picture != nullptr) {
        call.Width = request.Picture->Width;
        call.Height = request.Picture->Height;
    }
    Calls.push_back(call);
}

namespace {

// Splits 0xRRGGBB from the low byte up: 0x112233 becomes 0x33, 0x22, 0x11 and a zero.
platform::PaletteEntry Entry(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb >> 16), 0};
}

} // namespace

platform::Bitmap TwoColourPicture(int width, int height, std::uint32_t left, std::uint32_t right)
{
    const auto l = Entry(left), r = Entry(right);
    return MakePicture(width, height, [&](int x, int) {
        // The half is rounded down, so an odd width gives the right side the extra column: of 5
        // columns, 0 and 1 are left and 2 to 4 right.
        const auto& e = x < width / 2 ? l : r;
        return Bgr{e.Blue, e.Green, e.Red};
    });
}

platform::Bitmap TwoColourPalettePicture(int width, int height, std::uint32_t left, std::uint32_t right)
{
    return MakeIndexedPicture(width, height, {Entry(left), Entry(right)},
        [&](int x, int) { return static_cast<std::uint8_t>(x < width / 2 ? 0 : 1); });
}

std::vector<std::uint8_t> MakeJpeg(int width, int height)
{
    const auto gradient = MakePicture(width, height, [](int x, int y) {
        // Channels wrap at 256 instead of saturating: x = 100 gives red 300 - 256 = 44.
        return Bgr{static_cast<std::uint8_t>((x * y) & 0xFF), static_cast<std::uint8_t>(y * 3), static_cast<std::uint8_t>(x * 3)};
    });
    const std::string bytes = platform::EncodeJpeg(gradient, 90);
    return {bytes.begin(), bytes.end()};
}

} // namespace testsupport
