// JPEG through the TurboJPEG API: its error handling returns control to us
// with the handle still valid, so a corrupt file never ends the program.

#include "platform/graphics/Codecs.h"

#include <turbojpeg.h>

#include <memory>
#include <optional>

namespace platform {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle NewDecompressor()
{
    Handle handle(tjInitDecompress());
    if (!handle)
        throw PictureError("cannot start the JPEG decoder");
    return handle;
}

// Corrupt-data warnings still leave a whole picture, as other viewers show it.
void Check(int result, void* handle)
{
    if (result != 0 && tjGetErrorCode(handle) != TJERR_WARNING)
        throw PictureError(std::string("JPEG: ") + tjGetErrorStr2(handle));
}

struct Header {
    int Width = 0;
    int Height = 0;
    int Colourspace = TJCS_YCbCr;
};

std::optional<Header> TryReadHeader(void* handle, std::string_view bytes)
{
    Header header;
    int subsampling = 0;
    if (bytes.empty()
        || tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()), &header.Width, &header.Height, &subsampling,
               &header.Colourspace)
            != 0
        || header.Width <= 0 || header.Height <= 0)
        return std::nullopt;
    return header;
}

Header ReadHeader(void* handle, std::string_view bytes)
{
    if (const auto header = TryReadHeader(handle, bytes))
        return *header;
    throw PictureError("not a JPEG picture");
}

tjscalingfactor ChooseScale(const Header& header, int minWidth, int minHeight)
{
    tjscalingfactor best{1, 1};
    if (minWidth <= 0 && minHeight <= 0)
        return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        const int w = TJSCALED(header.Width, f);
        const int h = TJSCALED(header.Height, f);
        if (w >= minWidth && h >= minHeight && w < TJSCALED(header.Width, best))
            best = f;
    }
    return best;
}

} // namespace

PictureSize ReadJpegSize(std::string_view bytes)
{
    const Handle handle = NewDecompressor();
    const Header header = ReadHeader(handle.get(), bytes);
    return {header.Width, header.Height};
}

bool HasJpegHeader(std::string_view bytes)
{
    const Handle handle(tjInitDecompress());
    return handle && TryReadHeader(handle.get(), bytes).has_value();
}

Bitmap DecodeJpeg(std::string_view bytes, std::uint64_t maxPixels, int minWidth, int minHeight)
{
    const Handle handle = NewDecompressor();
    const Header header = ReadHeader(handle.get(), bytes);
    if (static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height) > maxPixels)
        throw PictureError("picture too large");
    const tjscalingfactor scale = ChooseScale(header, minWidth, minHeight);
    const int width = TJSCALED(header.Width, scale);
    const int height = TJSCALED(header.Height, scale);
    const auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    // A progressive file of endless scans would take forever to decode.
    constexpr int flags = TJFLAG_LIMITSCANS;

    if (header.Colourspace == TJCS_GRAY) {
        Bitmap picture = Bitmap::Create(width, height, 8, maxPixels);
        picture.Palette = GreyPalette();
        Check(tjDecompress2(handle.get(), source, size, picture.Pixels.data(), width,
                  static_cast<int>(picture.Stride()), height, TJPF_GRAY, flags),
            handle.get());
        return picture;
    }
    Bitmap picture = Bitmap::Create(width, height, 24, maxPixels);
    if (header.Colourspace != TJCS_CMYK && header.Colourspace != TJCS_YCCK) {
        Check(tjDecompress2(handle.get(), source, size, picture.Pixels.data(), width,
                  static_cast<int>(picture.Stride()), height, TJPF_BGR, flags),
            handle.get());
        return picture;
    }
    // The decoder gives CMYK as stored, which for the Adobe files that carry
    // it means inverted ink: each colour is its channel times the black.
    std::vector<unsigned char> cmyk(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
    Check(tjDecompress2(handle.get(), source, size, cmyk.data(), width, width * 4, height, TJPF_CMYK, flags),
        handle.get());
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = cmyk.data() + static_cast<std::size_t>(y) * width * 4;
        std::uint8_t* out = picture.Row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned k = in[3];
            out[0] = static_cast<std::uint8_t>((in[2] * k + 127) / 255);
            out[1] = static_cast<std::uint8_t>((in[1] * k + 127) / 255);
            out[2] = static_cast<std::uint8_t>((in[0] * k + 127) / 255);
        }
    }
    return picture;
}

std::string EncodeJpeg(const Bitmap& picture, int quality)
{
    if (picture.Empty())
        throw PictureError("no picture to encode");
    const Bitmap* bgr = &picture;
    Bitmap converted;
    if (picture.BitsPerPixel != 24) {
        converted = ToBgr24(picture);
        bgr = &converted;
    }
    Handle handle(tjInitCompress());
    if (!handle)
        throw PictureError("cannot start the JPEG encoder");
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // No TJFLAG_PROGRESSIVE: the result is baseline.
    const int result = tjCompress2(handle.get(), bgr->Pixels.data(), bgr->Width, static_cast<int>(bgr->Stride()),
        bgr->Height, TJPF_BGR, &jpeg, &size, TJSAMP_420, quality, 0);
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    if (result != 0)
        throw PictureError(std::string("JPEG: ") + tjGetErrorStr2(handle.get()));
    return std::string(reinterpret_cast<const char*>(jpeg), size);
}

} // namespace platform
