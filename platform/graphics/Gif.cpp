// GIF through giflib: the first frame on the picture's logical screen.
// Pixels the frame leaves out and transparent ones show black, as the
// transparent parts of PNG pictures do.

#include "platform/graphics/FormatDecoders.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// A read cursor over the caller's bytes, which are not copied and so must outlive the decoder. At
// stays at or below Bytes.size(), since ReadSource advances it by no more than what is left.
struct Source {
    std::string_view Bytes;
    std::size_t At = 0;
};

// giflib's read callback. Near the end it returns fewer bytes than asked for, and 0 once nothing
// is left, which giflib takes as a failed read: with 10 bytes left, a request for 256 copies 10.
int ReadSource(GifFileType* gif, GifByteType* out, int size)
{
    auto* source = static_cast<Source*>(gif->UserData);
    if (size <= 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), source->Bytes.size() - source->At);
    std::memcpy(out, source->Bytes.data() + source->At, count);
    source->At += count;
    return static_cast<int>(count);
}

// DGifCloseFile also frees the GifFileType. Its error is dropped, as a deleter has nobody to
// report it to.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The constructor leaves giflib standing at the first frame's pixel data and Decode reads on from
// there. giflib moves forward through the bytes, so a decoder is good for one Decode.
class GifDecoder : public PictureDecoder {
public:
    GifDecoder(std::string_view bytes, std::uint64_t maxPixels) : m_source{bytes, 0}
    {
        int error = 0;
        // giflib keeps the address of m_source as UserData and reads the signature through it at
        // once, so m_source must be set up before this call and stay where it is afterwards.
        m_gif.reset(DGifOpen(&m_source, ReadSource, &error));
        if (!m_gif)
            throw PictureError("not a GIF picture");
        ReadUpToFirstFrame();
        const GifImageDesc& frame = m_gif->Image;
        // A screen of 0 (some writers leave it so) is the frame's own size.
        const int width = m_gif->SWidth > 0 ? m_gif->SWidth : frame.Left + frame.Width;
        // The frame's offset counts too: with a screen of 0, a frame 50 high at Top 10 gives a
        // height of 60, so that Draw and the row loop still place it correctly.
        const int height = m_gif->SHeight > 0 ? m_gif->SHeight : frame.Top + frame.Height;
        // A negative value would turn into a huge one in the unsigned cast, hence the clamp to 0.
        CheckDeclaredSize(static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(std::max(height, 0)),
            maxPixels);
        // The frame is checked apart from the screen because it may be larger, and Decode
        // allocates by the frame's size.
        CheckDeclaredSize(static_cast<std::uint64_t>(std::max(frame.Width, 0)),
            static_cast<std::uint64_t>(std::max(frame.Height, 0)), maxPixels);
        m_header.Stored = {width, height};
    }

    // Rows go out at the stored size whatever size the caller needs, so the second parameter is
    // not used.
    void Decode(RowSink& sink, PictureSize) override
    {
        const GifImageDesc& frame = m_gif->Image;
        // The frame's own colour table goes before the one shared by the whole file.
        const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : m_gif->SColorMap;
        if (colours == nullptr || colours->Colors == nullptr)
            throw PictureError("GIF without colours");
        const int width = m_header.Stored.Width, height = m_header.Stored.Height;
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        // Interlaced rows come in four passes: the frame's indexes are held.
        std::vector<GifPixelType> frameIndexes;
        bool readable = true;
        if (frame.Interlace) {
            frameIndexes.assign(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height), 0);
            // In a frame 10 rows high the passes bring rows 0 and 8, then 4, then 2 and 6, then 1,
            // 3, 5, 7 and 9. Each line is stored at its final place, so the loop below can go from
            // top to bottom.
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && readable; ++pass)
                for (int y = kStart[pass]; y < frame.Height && readable; y += kStep[pass]) {
                    ThrowIfDecodeStopped();
                    readable = ReadLine(frameIndexes.data() + static_cast<std::size_t>(y) * frame.Width);
                }
            if (!readable && !m_anyLine)
                throw PictureError("bad GIF data");
            readable = true;
        }
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3);
        sink.Start(width, height, RowFormat::Bgr);
        for (int y = 0; y < height; ++y) {
            ThrowIfDecodeStopped();
            std::fill(bgr.begin(), bgr.end(), 0);
            // From screen row to frame row: with Top 5, screen row 7 is frame row 2. Rows outside
            // the frame skip the block and go out black.
            const int frameY = y - frame.Top;
            if (frameY >= 0 && frameY < frame.Height) {
                const GifPixelType* indexes = nullptr;
                // In a frame that is not interlaced, lines are read as the screen rows reach them.
                // After the first failure readable stays false, giflib is not asked again and the
                // remaining rows stay black.
                if (frame.Interlace) {
                    indexes = frameIndexes.data() + static_cast<std::size_t>(frameY) * frame.Width;
                } else if (readable && (readable = ReadLine(line.data()))) {
                    indexes = line.data();
                } else if (!m_anyLine) {
                    throw PictureError("bad GIF data");
                }
                // A file cut short shows what it holds, the rest black.
                if (indexes != nullptr)
                    Draw(indexes, *colours, bgr.data());
            }
            sink.Put(bgr.data());
        }
    }

private:
    // Reads the extensions before the first frame (its transparent colour)
    // and the frame's descriptor.
    void ReadUpToFirstFrame()
    {
        // The limits here and on the blocks below end the search in a file that goes on with
        // extensions without reaching a frame.
        for (int records = 0; records < 4096; ++records) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(m_gif.get(), &type) != GIF_OK)
                break;
            if (type == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(m_gif.get()) != GIF_OK || m_gif->Image.Width <= 0 || m_gif->Image.Height <= 0)
                    break;
                // The next thing giflib reads is now the frame's first line, which is where Decode
                // needs it.
                return;
            }
            if (type != EXTENSION_RECORD_TYPE)
                break;
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(m_gif.get(), &code, &block) != GIF_OK)
                break;
            // block[0] is the length of the block and its data starts at block + 1. A later
            // control block replaces the value of an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock control {};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    m_transparent = control.TransparentColor;
            }
            int blocks = 0;
            // The extension's blocks must be read through until giflib returns null, or the next
            // record type would be read from the middle of them.
            while (block != nullptr && ++blocks < 65536)
                if (DGifGetExtensionNext(m_gif.get(), &block) != GIF_OK)
                    throw PictureError("bad GIF data");
        }
        // Each break out of the record loop ends here, as does running out of records.
        throw PictureError("GIF without a picture");
    }

    // Fills Width indexes at out. m_anyLine lets Decode tell a frame cut short, which is shown,
    // from one with no readable line, which is an error.
    bool ReadLine(GifPixelType* out)
    {
        if (DGifGetLine(m_gif.get(), out, m_gif->Image.Width) != GIF_OK)
            return false;
        m_anyLine = true;
        return true;
    }

    // Writes just the visible pixels. The row comes in black, so whatever is skipped stays black.
    void Draw(const GifPixelType* indexes, const ColorMapObject& colours, std::uint8_t* bgr) const
    {
        const GifImageDesc& frame = m_gif->Image;
        // Cuts the frame to the screen: a frame 20 wide at Left 90 on a screen 100 wide draws x
        // from 0 to 9. A frame wholly past the right edge gives last <= first and draws nothing.
        const int first = std::max(0, -frame.Left);
        const int last = std::min(frame.Width, m_header.Stored.Width - frame.Left);
        for (int x = first; x < last; ++x) {
            const int index = indexes[x];
            // An index beyond the colour table would read past its end.
            if (index == m_transparent || index >= colours.ColorCount)
                continue;
            const GifColorType& colour = colours.Colors[index];
            std::uint8_t* out = bgr + 3 * static_cast<std::size_t>(frame.Left + x);
            out[0] = colour.Blue;
            out[1] = colour.Green;
            out[2] = colour.Red;
        }
    }

    Source m_source;
    std::unique_ptr<GifFileType, GifCloser> m_gif;
    // NO_TRANSPARENT_COLOR is -1, which no pixel index equals.
    int m_transparent = NO_TRANSPARENT_COLOR;
    bool m_anyLine = false;
};

} // namespace

std::unique_ptr<PictureDecoder> OpenGifDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<GifDecoder>(bytes, maxPixels);
}

} // namespace platform
