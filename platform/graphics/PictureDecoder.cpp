/*
 * Turns a path or a block of bytes into a PictureDecoder. PictureFile reads the file and picks the
 * format from the path, and OpenDecoder passes the bytes to that format's opener. BMP has no
 * streaming decoder here: it is decoded whole and BitmapDecoder replays it row by row. Stopping
 * works through a per-thread pointer that DecodeStopScope sets and ThrowIfDecodeStopped polls.
 */
#include "platform/graphics/PictureDecoder.h"

#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Codecs.h"
#include "platform/graphics/FormatDecoders.h"

#include <vector>

namespace platform {

namespace {

// Null while no scope lives on this thread, and then nothing stops its decodes. The flag is
// borrowed, so it must outlive the scope that points here.
thread_local const std::atomic<bool>* t_stop = nullptr;

class BitmapDecoder : public PictureDecoder {
public:
    explicit BitmapDecoder(Bitmap picture) : m_picture(std::move(picture))
    {
        if (m_picture.Empty())
            throw PictureError("picture without pixels");
        m_header.Stored = {m_picture.Width, m_picture.Height};
    }

    // Ignores the size asked for, as the whole picture is already in memory, and sends full-size
    // rows. Rows of 24 bits go out straight from the bitmap; others are expanded into one buffer
    // that the next row overwrites, so a sink must use a row before Put returns.
    void Decode(RowSink& sink, PictureSize) override
    {
        sink.Start(m_picture.Width, m_picture.Height, RowFormat::Bgr);
        std::vector<std::uint8_t> row;
        if (m_picture.BitsPerPixel != 24)
            row.resize(static_cast<std::size_t>(m_picture.Width) * 3);
        for (int y = 0; y < m_picture.Height; ++y) {
            ThrowIfDecodeStopped();
            if (m_picture.BitsPerPixel == 24) {
                sink.Put(m_picture.Row(y));
                continue;
            }
            ExpandRowToBgr(m_picture, y, row.data());
            sink.Put(row.data());
        }
    }

private:
    Bitmap m_picture;
};

} // namespace

PictureSize Oriented(PictureSize stored, Orientation orientation)
{
    return SwapsSides(orientation) ? PictureSize{stored.Height, stored.Width} : stored;
}

void CheckDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels)
{
    // Keeps both sides within int, which PictureSize stores, and their product below 2^62, so the
    // multiplication that follows cannot overflow.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        throw PictureError("picture without a usable size");
    if (width * height > maxPixels)
        throw PictureError("picture too large");
}

std::unique_ptr<PictureDecoder> OpenDecoder(std::string_view bytes, PictureFormat format, std::uint64_t maxPixels)
{
    switch (format) {
    case PictureFormat::Jpeg: return OpenJpegDecoder(bytes, maxPixels);
    case PictureFormat::Png: return OpenPngDecoder(bytes, maxPixels);
    // Leaves the switch for the shared return at the end, which also serves a value outside the
    // enum.
    case PictureFormat::Bmp: break;
    case PictureFormat::Webp: return OpenWebpDecoder(bytes, maxPixels);
    case PictureFormat::Heif: return OpenHeifDecoder(bytes, maxPixels);
    case PictureFormat::Jxl: return OpenJxlDecoder(bytes, maxPixels);
    case PictureFormat::Tiff: return OpenTiffDecoder(bytes, maxPixels);
    case PictureFormat::Gif: return OpenGifDecoder(bytes, maxPixels);
    }
    return OpenBmpDecoder(bytes, maxPixels);
}

std::unique_ptr<PictureDecoder> DecoderOfBitmap(Bitmap picture)
{
    return std::make_unique<BitmapDecoder>(std::move(picture));
}

std::unique_ptr<PictureDecoder> OpenBmpDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return DecoderOfBitmap(DecodeBmp(bytes, maxPixels));
}

PictureFile::PictureFile(const std::string& path, std::uint64_t maxPixels) : m_format(PictureFormatOf(path))
{
    // Read, not mapped: another program cutting the file short while it is
    // decoded must not end ours.
    if (!ReadWholeFile(path, m_bytes))
        throw PictureError("no picture file: " + path);
    // The decoder reads from m_bytes, so that string must stay unchanged from here on. Being
    // declared after it, the decoder is also destroyed before it.
    m_decoder = OpenDecoder(m_bytes, m_format, maxPixels);
}

PictureFile::~PictureFile() = default;

// Remembers the flag in force so that scopes can nest. The inner flag replaces the outer one until
// the destructor puts it back, so scopes must end in reverse order, on the thread that made them.
DecodeStopScope::DecodeStopScope(const std::atomic<bool>& stop) : m_previous(t_stop)
{
    t_stop = &stop;
}

DecodeStopScope::~DecodeStopScope()
{
    t_stop = m_previous;
}

void ThrowIfDecodeStopped()
{
    if (t_stop != nullptr && t_stop->load(std::memory_order_relaxed))
        throw PictureError("decoding stopped");
}

} // namespace platform
