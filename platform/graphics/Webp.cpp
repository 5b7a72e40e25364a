// WebP through libwebp: the container read by its demuxer (for the EXIF
// chunk and an animation's first frame), the frame decoded at the size
// asked for by libwebp's own scaler.

#include "platform/graphics/FormatDecoders.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// The constructor finds the frame and checks its size; Decode later works from m_frame and
// m_header alone. The input bytes are not copied, so they must outlive the decoder.
class WebpDecoder : public PictureDecoder {
public:
    WebpDecoder(std::string_view bytes, std::uint64_t maxPixels)
    {
        const WebPData data {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
        WebPDemuxer* demux = WebPDemux(&data);
        if (demux == nullptr)
            throw PictureError("not a WebP picture");
        const std::uint32_t canvasWidth = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
        const std::uint32_t canvasHeight = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
        WebPIterator frame {};
        // Frames count from 1; asking for 0 would give the last one.
        const bool found = WebPDemuxGetFrame(demux, 1, &frame) != 0;
        if (found) {
            // The fragment points into the caller's bytes, not into demuxer memory, so it stays
            // readable after the iterator and the demuxer are released. In an animation the frame
            // can be smaller than the canvas, and the frame's own size is the one kept.
            m_frame = {reinterpret_cast<const char*>(frame.fragment.bytes), frame.fragment.size};
            m_header.Stored = {frame.width, frame.height};
        }
        WebPDemuxReleaseIterator(&frame);
        if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) != 0) {
            WebPChunkIterator exif {};
            if (WebPDemuxGetChunk(demux, "EXIF", 1, &exif) != 0)
                m_header.Turn = ReadExifOrientation(
                    {reinterpret_cast<const char*>(exif.chunk.bytes), exif.chunk.size});
            WebPDemuxReleaseChunkIterator(&exif);
        }
        WebPDemuxDelete(demux);
        // The size checks wait until the demuxer is deleted, as it is a plain pointer that an
        // exception from them would leak. The frame is checked as well as the canvas because
        // Decode allocates by the frame's size.
        CheckDeclaredSize(canvasWidth, canvasHeight, maxPixels);
        if (!found)
            throw PictureError("WebP without a picture");
        CheckDeclaredSize(static_cast<std::uint64_t>(m_header.Stored.Width),
            static_cast<std::uint64_t>(m_header.Stored.Height), maxPixels);
    }

    void Decode(RowSink& sink, PictureSize atLeast) override
    {
        ThrowIfDecodeStopped();
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            throw PictureError("cannot start the WebP decoder");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_frame.data());
        if (WebPGetFeatures(bytes, m_frame.size(), &config.input) != VP8_STATUS_OK)
            throw PictureError("bad WebP data");
        const bool alpha = config.input.has_alpha != 0;
        const PictureSize size = ScaledSize(atLeast);
        if (size.Width != m_header.Stored.Width || size.Height != m_header.Stored.Height) {
            config.options.use_scaling = 1;
            config.options.scaled_width = size.Width;
            config.options.scaled_height = size.Height;
        }
        // Decoded into our buffer: the decoder keeps no copy of its own.
        const std::size_t channels = alpha ? 4 : 3;
        // Rows carry no padding: a picture 10 pixels wide takes 40 bytes a row with alpha and 30
        // without.
        const std::size_t stride = channels * static_cast<std::size_t>(size.Width);
        PixelBuffer pixels(stride * static_cast<std::size_t>(size.Height));
        config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data();
        config.output.u.RGBA.stride = static_cast<int>(stride);
        config.output.u.RGBA.size = pixels.size();
        const VP8StatusCode status = WebPDecode(bytes, m_frame.size(), &config);
        // With is_external_memory set this leaves `pixels` alone. It comes before the status check
        // so that a failed decode is cleaned up too.
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK)
            throw PictureError("bad WebP data");
        sink.Start(size.Width, size.Height, RowFormat::Bgr);
        // The sink is told to expect three bytes a pixel, so rows with alpha are blended into this
        // one buffer, which the next row overwrites.
        std::vector<std::uint8_t> bgr(alpha ? static_cast<std::size_t>(size.Width) * 3 : 0);
        for (int y = 0; y < size.Height; ++y) {
            // WebPDecode runs in one go, so a stop is noticed only before it and between these
            // rows.
            ThrowIfDecodeStopped();
            const std::uint8_t* row = pixels.data() + stride * static_cast<std::size_t>(y);
            if (alpha) {
                // Transparent parts show black, as in PNG pictures.
                for (int x = 0; x < size.Width; ++x) {
                    const unsigned a = row[4 * x + 3];
                    // Adding 127 rounds to the nearest value: colour 200 at alpha 130 gives (26000
                    // + 127) / 255 = 102, where plain division would give 101.
                    for (int c = 0; c < 3; ++c)
                        bgr[3 * x + c] = static_cast<std::uint8_t>((row[4 * x + c] * a + 127) / 255);
                }
                row = bgr.data();
            }
            sink.Put(row);
        }
    }

private:
    // The picture's proportions at the smallest size reaching `atLeast`.
    PictureSize ScaledSize(PictureSize atLeast) const
    {
        const PictureSize full = m_header.Stored;
        if (atLeast.Width <= 0 && atLeast.Height <= 0)
            return full;
        // The larger ratio wins so that both sides reach the request; a side of 0 or less has no
        // say. For a 4001 x 2000 picture and a request of 1000 x 1000 the ratios are about 0.25
        // and 0.5, which gives 2001 x 1000 after rounding up.
        const double scale = std::max(static_cast<double>(atLeast.Width) / full.Width,
            static_cast<double>(atLeast.Height) / full.Height);
        // A request that reaches the stored size on either side gets the full picture, so nothing
        // is enlarged.
        if (scale >= 1.0)
            return full;
        return {std::clamp(static_cast<int>(std::ceil(full.Width * scale)), 1, full.Width),
            std::clamp(static_cast<int>(std::ceil(full.Height * scale)), 1, full.Height)};
    }

    std::string_view m_frame;
};

} // namespace

std::unique_ptr<PictureDecoder> OpenWebpDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<WebpDecoder>(bytes, maxPixels);
}

} // namespace platform
