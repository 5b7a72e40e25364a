// JPEG XL through libjxl. Pixels come back through a callback in pieces of
// rows, possibly from several threads and out of order; they are put
// together here and handed on row by row as each row is whole, so the full
// picture is never held. The orientation is kept and applied by the caller,
// as for the other formats. A picture needed at an eighth of its size or
// less comes from its DC image, which the file holds before the detail.

#include "platform/graphics/FormatDecoders.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Input is handed over in pieces so a stop request is seen between them.
constexpr std::size_t kInputPiece = std::size_t{1} << 20;

// libjxl's objects are released by functions of its own; the deleters see to it on every way out
// of Decode, thrown errors included.
struct DecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDeleter {
    void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDeleter>;

// Events and orientation have to be set before any input is processed. Keeping the orientation
// leaves the pixels as stored, so they match the Stored size and the Turn in the header.
Decoder NewDecoder(int events)
{
    Decoder decoder(JxlDecoderCreate(nullptr));
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS
        || JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
        throw PictureError("cannot start the JPEG XL decoder");
    return decoder;
}

// Pieces of rows in, whole rows out in order.
class RowAssembler {
public:
    // Holds just a reference: the sink must outlive the assembler.
    RowAssembler(RowSink& sink, int width, int height, int channels)
        : m_sink(sink), m_width(width), m_height(height), m_channels(channels)
    {
    }

    // Called from libjxl's worker threads. The lock covers the sink as well, so it gets one call
    // at a time and rows in order, though not necessarily on the thread that called Decode.
    void Piece(std::size_t x, std::size_t y, std::size_t count, const std::uint8_t* pixels)
    {
        const std::lock_guard lock(m_mutex);
        // Drops pieces after a failure, outside the picture, or of a row already handed on. The
        // width is compared as m_width - x, so that a huge count cannot overflow a sum.
        if (m_failure || y >= static_cast<std::size_t>(m_height) || x > static_cast<std::size_t>(m_width)
            || count > static_cast<std::size_t>(m_width) - x || static_cast<int>(y) < m_next)
            return;
        // The first piece of a row creates its entry and buffer; further pieces of the row may
        // come in any order.
        Pending& row = m_pending[static_cast<int>(y)];
        if (row.Bgr.empty())
            row.Bgr.resize(static_cast<std::size_t>(m_width) * 3);
        std::uint8_t* out = row.Bgr.data() + 3 * x;
        for (std::size_t i = 0; i < count; ++i, pixels += m_channels, out += 3) {
            // Transparent parts show black, as in PNG pictures.
            const unsigned a = m_channels == 4 ? pixels[3] : 255;
            out[0] = static_cast<std::uint8_t>((pixels[2] * a + 127) / 255);
            out[1] = static_cast<std::uint8_t>((pixels[1] * a + 127) / 255);
            out[2] = static_cast<std::uint8_t>((pixels[0] * a + 127) / 255);
        }
        // Counts pixels, not places, so each pixel of a row is expected once: at width 1000,
        // pieces of 256, 256, 256 and 232 make the row whole.
        row.Filled += count;
        try {
            // Hands on as many rows as are ready: if row 5 is whole while row 4 is not, it waits
            // in m_pending, and the last piece of row 4 sends out both.
            for (auto next = m_pending.find(m_next);
                 next != m_pending.end() && next->second.Filled >= static_cast<std::size_t>(m_width);
                 next = m_pending.find(m_next)) {
                // The sink is started with the first whole row, so data that fails earlier leaves
                // it untouched.
                if (m_next == 0)
                    m_sink.Start(m_width, m_height, RowFormat::Bgr);
                m_sink.Put(next->second.Bgr.data());
                m_pending.erase(next);
                ++m_next;
            }
        } catch (...) {
            // Nothing may leave through the library's frames: kept for Decode.
            m_failure = std::current_exception();
        }
    }

    // libjxl takes a plain function and an untyped pointer. The pointer must be a RowAssembler, so
    // Decode picks the two together.
    static void Callback(void* opaque, std::size_t x, std::size_t y, std::size_t count, const void* pixels)
    {
        static_cast<RowAssembler*>(opaque)->Piece(x, y, count, static_cast<const std::uint8_t*>(pixels));
    }

    // Reads m_failure without the lock, so it must be called when no piece is under way, as Decode
    // does after JxlDecoderProcessInput has returned.
    void ThrowIfFailed() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
    bool Complete() const { return m_next == m_height; }

private:
    struct Pending {
        std::vector<std::uint8_t> Bgr;
        std::size_t Filled = 0;
    };
    std::mutex m_mutex;
    RowSink& m_sink;
    int m_width;
    int m_height;
    int m_channels;
    int m_next = 0;
    std::map<int, Pending> m_pending;
    std::exception_ptr m_failure;
};

// The DC image an early flush draws at full size: one pixel from the middle
// of each 8 x 8 block is the block's own.
class DcSampler {
public:
    // A last block that is cut off counts as a whole one: 1001 pixels make 126 blocks.
    DcSampler(int width, int height, int channels)
        : m_width(width), m_height(height), m_channels(channels), m_smallWidth((width + 7) / 8)
        , m_smallHeight((height + 7) / 8), m_bgr(static_cast<std::size_t>(m_smallWidth) * 3 * m_smallHeight)
        , m_seen(static_cast<std::size_t>(m_smallWidth) * m_smallHeight, false)
    {
    }

    // Takes the sample row of each block row, 4, 12, 20 and so on, and ignores the others. Worker
    // threads call this too, and the lock is needed even for different blocks, since m_count is
    // shared and vector<bool> packs its flags together.
    void Piece(std::size_t x, std::size_t y, std::size_t count, const std::uint8_t* pixels)
    {
        const std::lock_guard lock(m_mutex);
        if (y >= static_cast<std::size_t>(m_height) || x > static_cast<std::size_t>(m_width)
            || count > static_cast<std::size_t>(m_width) - x || static_cast<int>(y) != SampleRow(static_cast<int>(y) / 8))
            return;
        const int blockY = static_cast<int>(y) / 8;
        // Starts at the block holding x. A piece of 10 pixels at x = 6 skips block 0, whose sample
        // is at 4, takes block 1 at 12 and stops at block 2, whose sample at 20 lies past the
        // piece.
        for (int blockX = static_cast<int>(x) / 8; blockX < m_smallWidth; ++blockX) {
            const std::size_t at = static_cast<std::size_t>(SampleColumn(blockX));
            if (at < x)
                continue;
            if (at >= x + count)
                break;
            // pixels begins at column x, not at the start of the row.
            const std::uint8_t* pixel = pixels + (at - x) * m_channels;
            const std::size_t index = static_cast<std::size_t>(blockY) * m_smallWidth + blockX;
            const unsigned a = m_channels == 4 ? pixel[3] : 255;
            for (int c = 0; c < 3; ++c)
                m_bgr[3 * index + c] = static_cast<std::uint8_t>((pixel[2 - c] * a + 127) / 255);
            // A block can arrive twice, once from a flush and again from the whole decode. The
            // later colour replaces the earlier, but the block is counted once, so Complete stays
            // right.
            if (!m_seen[index]) {
                m_seen[index] = true;
                ++m_count;
            }
        }
    }

    static void Callback(void* opaque, std::size_t x, std::size_t y, std::size_t count, const void* pixels)
    {
        static_cast<DcSampler*>(opaque)->Piece(x, y, count, static_cast<const std::uint8_t*>(pixels));
    }

    bool Complete() const { return m_count == m_seen.size(); }

    // Takes no lock, so it must wait until the decoder's call has returned. Blocks not seen would
    // go out black, hence the check of Complete before each use.
    void Deliver(RowSink& sink) const
    {
        sink.Start(m_smallWidth, m_smallHeight, RowFormat::Bgr);
        for (int y = 0; y < m_smallHeight; ++y)
            sink.Put(m_bgr.data() + static_cast<std::size_t>(y) * m_smallWidth * 3);
    }

private:
    // The limit keeps the sample inside a last block that is cut off: at width 1001, block 125
    // would ask for column 1004 and gets 1000.
    int SampleColumn(int block) const { return std::min(block * 8 + 4, m_width - 1); }
    int SampleRow(int block) const { return std::min(block * 8 + 4, m_height - 1); }

    std::mutex m_mutex;
    // The order matters: the constructor sizes m_bgr and m_seen from m_smallWidth and
    // m_smallHeight, which must be initialised before them.
    int m_width, m_height, m_channels, m_smallWidth, m_smallHeight;
    std::vector<std::uint8_t> m_bgr;
    std::vector<bool> m_seen;
    std::size_t m_count = 0;
};

// The header is read with a decoder of its own, which is then dropped. Decode makes a new one and
// starts again from the first byte, keeping its progress in local variables.
class JxlPictureDecoder : public PictureDecoder {
public:
    JxlPictureDecoder(std::string_view bytes, std::uint64_t maxPixels) : m_bytes(bytes)
    {
        const JxlSignature signature
            = JxlSignatureCheck(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER)
            throw PictureError("not a JPEG XL picture");
        // Subscribed to the basic information alone, so processing stops there and no pixels are
        // decoded.
        const Decoder decoder = NewDecoder(JXL_DEC_BASIC_INFO);
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        JxlDecoderCloseInput(decoder.get());
        if (JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO
            || JxlDecoderGetBasicInfo(decoder.get(), &m_info) != JXL_DEC_SUCCESS)
            throw PictureError("bad JPEG XL header");
        CheckDeclaredSize(m_info.xsize, m_info.ysize, maxPixels);
        m_header.Stored = {static_cast<int>(m_info.xsize), static_cast<int>(m_info.ysize)};
        const int orientation = static_cast<int>(m_info.orientation);
        // The cast relies on Orientation using the same numbers from 1 to 8; other values count as
        // not turned.
        m_header.Turn = orientation >= 1 && orientation <= 8 ? static_cast<Orientation>(orientation) : Orientation::Normal;
    }

    void Decode(RowSink& sink, PictureSize atLeast) override
    {
        const int width = m_header.Stored.Width, height = m_header.Stored.Height;
        // The DC image of a 4000 x 3000 picture is 500 x 375, enough for at least 480 x 360 but
        // not for 640 x 480. With no size asked for, the full picture is decoded.
        const bool fromDc = (atLeast.Width > 0 || atLeast.Height > 0) && (width + 7) / 8 >= atLeast.Width
            && (height + 7) / 8 >= atLeast.Height;
        const Decoder decoder
            = NewDecoder(JXL_DEC_FULL_IMAGE | (fromDc ? JXL_DEC_FRAME_PROGRESSION : 0));
        const std::unique_ptr<void, RunnerDeleter> runner(
            JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
        if (!runner || JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS)
            throw PictureError("cannot start the JPEG XL decoder");
        // The format and both receivers must agree on this number, as the receivers step through
        // the pixels by it.
        const int channels = m_info.alpha_bits > 0 ? 4 : 3;
        const JxlPixelFormat format {static_cast<std::uint32_t>(channels), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        RowAssembler rows(sink, width, height, channels);
        DcSampler dc(width, height, channels);
        bool sampling = fromDc;

        const auto* data = reinterpret_cast<const std::uint8_t*>(m_bytes.data());
        std::size_t offset = 0;
        std::size_t given = std::min(kInputPiece, m_bytes.size());
        JxlDecoderSetInput(decoder.get(), data, given);
        if (given == m_bytes.size())
            JxlDecoderCloseInput(decoder.get());
        for (;;) {
            ThrowIfDecodeStopped();
            const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
            // Comes before the status is looked at, so an exception from the sink reaches the
            // caller as it was and not as bad data.
            rows.ThrowIfFailed();
            switch (status) {
            case JXL_DEC_NEED_MORE_INPUT: {
                // The input must be released before new input is set. The bytes left unread are
                // handed over again: if 100 remain of the first 1048576, offset becomes 1048476
                // and the next piece holds 1048676 bytes, up to the 2 MiB mark.
                const std::size_t left = JxlDecoderReleaseInput(decoder.get());
                offset += given - left;
                // offset + left is the end of what was handed over. If that is the file's end and
                // more is wanted, the file was cut short.
                if (offset + left >= m_bytes.size())
                    throw PictureError("truncated JPEG XL picture");
                given = std::min(left + kInputPiece, m_bytes.size() - offset);
                JxlDecoderSetInput(decoder.get(), data + offset, given);
                if (offset + given == m_bytes.size())
                    JxlDecoderCloseInput(decoder.get());
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
                // The function and its object are chosen by the same flag, as each function casts
                // the pointer to its own class.
                if (JxlDecoderSetImageOutCallback(decoder.get(), &format,
                        sampling ? DcSampler::Callback : RowAssembler::Callback,
                        sampling ? static_cast<void*>(&dc) : static_cast<void*>(&rows))
                    != JXL_DEC_SUCCESS)
                    throw PictureError("bad JPEG XL data");
                break;
            case JXL_DEC_FRAME_PROGRESSION:
                // The flush draws what is decoded so far through the callback, filling dc before
                // Complete is asked. Returning here leaves the detail undecoded.
                if (sampling && JxlDecoderFlushImage(decoder.get()) == JXL_DEC_SUCCESS && dc.Complete()) {
                    dc.Deliver(sink);
                    return;
                }
                // No usable DC image: the pixels of the whole decode go to
                // the sampler all the same, whose output then stands.
                break;
            case JXL_DEC_FULL_IMAGE:
                // Reached when the flush did not give every block; the samples then come from the
                // finished pixels, at the same reduced size.
                if (sampling) {
                    if (!dc.Complete())
                        throw PictureError("bad JPEG XL data");
                    dc.Deliver(sink);
                    return;
                }
                if (!rows.Complete())
                    throw PictureError("bad JPEG XL data");
                // Returning at the first full image means that an animation shows its first frame.
                return;
            // An end of the data without a full image lands here too, as do the decoder's errors.
            default: throw PictureError("bad JPEG XL data");
            }
        }
    }

private:
    // Not a copy: the caller's bytes are read again in Decode and must still be there.
    std::string_view m_bytes;
    JxlBasicInfo m_info {};
};

} // namespace

std::unique_ptr<PictureDecoder> OpenJxlDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<JxlPictureDecoder>(bytes, maxPixels);
}

} // namespace platform
