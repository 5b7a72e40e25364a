// TIFF through libtiff's RGBA interface, which reads every photometric kind
// the library knows (grey, palette, RGB, CMYK, YCbCr, ...). Rows are read a
// strip or a tile row at a time; the first directory is the picture.

#include "platform/graphics/FormatDecoders.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// No single allocation of the library's may pass this, whatever the file
// says its strips hold.
constexpr tmsize_t kMaxAllocation = tmsize_t{256} << 20;
// The most the rows read at once may take.
constexpr std::uint64_t kMaxBand = std::uint64_t{32} << 20;

struct Source {
    std::string_view Bytes;
    toff_t At = 0;
};

tmsize_t ReadSource(thandle_t handle, void* out, tmsize_t size)
{
    auto* source = static_cast<Source*>(handle);
    if (size <= 0 || source->At >= source->Bytes.size())
        return 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), source->Bytes.size() - source->At);
    std::memcpy(out, source->Bytes.data() + source->At, count);
    source->At += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekSource(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<Source*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->At;
    else if (whence == SEEK_END)
        base = source->Bytes.size();
    if (offset > ~toff_t{0} - base)
        return ~toff_t{0};
    source->At = base + offset;
    return source->At;
}

int CloseNothing(thandle_t)
{
    return 0;
}

toff_t SizeOfSource(thandle_t handle)
{
    return static_cast<Source*>(handle)->Bytes.size();
}

// The bytes are in memory already: the library reads them in place.
int MapSource(thandle_t handle, void** base, toff_t* size)
{
    auto* source = static_cast<Source*>(handle);
    *base = const_cast<char*>(source->Bytes.data());
    *size = source->Bytes.size();
    return 1;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// The library's messages would go to stderr; failures are the caller's to report.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

class TiffDecoder : public PictureDecoder {
public:
    TiffDecoder(std::string_view bytes, std::uint64_t maxPixels) : m_source{bytes, 0}
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr)
            throw PictureError("cannot start the TIFF decoder");
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
        m_tiff.reset(TIFFClientOpenExt("picture", "r", &m_source, ReadSource, WriteNothing, SeekSource, CloseNothing,
            SizeOfSource, MapSource, UnmapNothing, options));
        TIFFOpenOptionsFree(options);
        if (!m_tiff)
            throw PictureError("not a TIFF picture");
        std::uint32_t width = 0, height = 0;
        if (TIFFGetField(m_tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1
            || TIFFGetField(m_tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1)
            throw PictureError("TIFF without a size");
        CheckDeclaredSize(width, height, maxPixels);
        m_header.Stored = {static_cast<int>(width), static_cast<int>(height)};
        std::uint16_t orientation = ORIENTATION_TOPLEFT;
        if (TIFFGetField(m_tiff.get(), TIFFTAG_ORIENTATION, &orientation) == 1 && orientation >= 1 && orientation <= 8)
            m_header.Turn = static_cast<Orientation>(orientation);
    }

    void Decode(RowSink& sink, PictureSize) override
    {
        char message[1024] = {};
        TIFFRGBAImage image {};
        if (TIFFRGBAImageOK(m_tiff.get(), message) != 1 || TIFFRGBAImageBegin(&image, m_tiff.get(), 0, message) != 1)
            throw PictureError(std::string("TIFF: ") + message);
        struct Ender {
            TIFFRGBAImage* image;
            ~Ender() { TIFFRGBAImageEnd(image); }
        } ender {&image};
        // Rows as stored: the orientation is the caller's to apply.
        image.orientation = ORIENTATION_TOPLEFT;
        image.req_orientation = ORIENTATION_TOPLEFT;
        const int width = m_header.Stored.Width, height = m_header.Stored.Height;
        if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)
            throw PictureError("unexpected TIFF layout");
        // A strip of the whole picture would be read again for each band;
        // that is slower, but holding it whole could take gigabytes.
        const int band = std::clamp(BandHeight(), 1,
            std::clamp(static_cast<int>(kMaxBand / (4 * static_cast<std::uint64_t>(width))), 1, height));
        std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * static_cast<std::size_t>(band));
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3);
        sink.Start(width, height, RowFormat::Bgr);
        for (int top = 0; top < height; top += band) {
            ThrowIfDecodeStopped();
            const int rows = std::min(band, height - top);
            image.row_offset = top;
            image.col_offset = 0;
            if (TIFFRGBAImageGet(&image, raster.data(), static_cast<std::uint32_t>(width),
                    static_cast<std::uint32_t>(rows))
                != 1)
                throw PictureError("bad TIFF data");
            for (int y = 0; y < rows; ++y) {
                // Alpha comes premultiplied: the colour is the picture over black.
                const std::uint32_t* in = raster.data() + static_cast<std::size_t>(y) * width;
                for (int x = 0; x < width; ++x) {
                    bgr[3 * x] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
                    bgr[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
                    bgr[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
                }
                sink.Put(bgr.data());
            }
        }
    }

private:
    // A strip's rows, or a tile's: the library decodes whole ones.
    int BandHeight() const
    {
        std::uint32_t rows = 0;
        if (TIFFIsTiled(m_tiff.get()) != 0) {
            if (TIFFGetField(m_tiff.get(), TIFFTAG_TILELENGTH, &rows) == 1)
                return static_cast<int>(std::min<std::uint32_t>(rows, 0x7FFFFFFF));
            return 1;
        }
        if (TIFFGetFieldDefaulted(m_tiff.get(), TIFFTAG_ROWSPERSTRIP, &rows) == 1)
            return static_cast<int>(std::min<std::uint32_t>(rows, 0x7FFFFFFF));
        return 1;
    }

    Source m_source;
    std::unique_ptr<TIFF, TiffCloser> m_tiff;
};

} // namespace

std::unique_ptr<PictureDecoder> OpenTiffDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<TiffDecoder>(bytes, maxPixels);
}

} // namespace platform
