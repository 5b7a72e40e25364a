// JPEG: decoding through libjpeg's scanline interface (row by row, at the
// DCT scale asked for), encoding through the TurboJPEG API. libjpeg reports
// errors by longjmp, so each step that can fail runs in a function of its
// own that holds no C++ object across the jump.

#include "platform/graphics/Codecs.h"
#include "platform/graphics/FormatDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <turbojpeg.h>

namespace platform {

namespace {

// A progressive file of endless scans would take forever to decode.
constexpr int kMaxScans = 500;

// Base must stay the first member: libjpeg hands back a pointer to it, and FailQuietly casts that
// to the whole struct.
struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

// libjpeg requires that error_exit does not return. The jump goes to the latest setjmp on Jump,
// whose function must still be running, so ReadHeader, Start and ReadRow each set it anew.
[[noreturn]] void FailQuietly(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->Jump, 1);
}

// Corrupt-data warnings still leave a whole picture, as other viewers show it.
void IgnoreMessage(j_common_ptr, int) {}

// libjpeg calls this as its progress monitor while it works through the data. Too many scans end
// like any other error, in the setjmp of the running step.
void LimitScans(j_common_ptr info)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans)
        FailQuietly(info);
}

// The steps run in a fixed order: ReadHeader in the constructor, then in Decode the output
// colours, ChooseScale, Start and one ReadRow for each row. libjpeg holds pointers to members of
// this object, so it must not be copied or moved.
class JpegDecoder : public PictureDecoder {
public:
    JpegDecoder(std::string_view bytes, std::uint64_t maxPixels) : m_bytes(bytes)
    {
        // Must be in place before jpeg_create_decompress, which can already report an error.
        // jpeg_std_error fills in all the handlers, so the two replacements come after it.
        m_info.err = jpeg_std_error(&m_errors.Base);
        m_errors.Base.error_exit = FailQuietly;
        m_errors.Base.emit_message = IgnoreMessage;
        m_progress.progress_monitor = LimitScans;
        if (bytes.empty() || !ReadHeader())
            throw PictureError("not a JPEG picture");
        CheckDeclaredSize(m_info.image_width, m_info.image_height, maxPixels);
        m_header.Stored = {static_cast<int>(m_info.image_width), static_cast<int>(m_info.image_height)};
        // A file may hold several APP1 markers, some of them not Exif, so the search goes on until
        // one gives a turn. The turn is just reported in the header; the rows stay as stored.
        for (jpeg_saved_marker_ptr marker = m_info.marker_list; marker != nullptr; marker = marker->next)
            if (marker->marker == JPEG_APP0 + 1) {
                const Orientation turn = ReadJpegExifOrientation(
                    {reinterpret_cast<const char*>(marker->data), marker->data_length});
                if (turn != Orientation::Normal) {
                    m_header.Turn = turn;
                    break;
                }
            }
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    void Decode(RowSink& sink, PictureSize atLeast) override
    {
        const bool grey = m_info.jpeg_color_space == JCS_GRAYSCALE;
        const bool cmyk = m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK;
        // Grey stays at one byte a pixel. libjpeg does not convert CMYK to BGR, so those pictures
        // come out as CMYK and are converted below.
        m_info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
        // Scale and colours must be set before Start, which fixes the output size from them;
        // output_width and the others are read after it.
        ChooseScale(atLeast);
        if (!Start())
            throw PictureError("bad JPEG data");
        const int width = static_cast<int>(m_info.output_width);
        const int height = static_cast<int>(m_info.output_height);
        const int components = m_info.output_components;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
        std::vector<std::uint8_t> bgr(cmyk ? static_cast<std::size_t>(width) * 3 : 0);
        sink.Start(width, height, grey ? RowFormat::Grey : RowFormat::Bgr);
        for (int y = 0; y < height; ++y) {
            ThrowIfDecodeStopped();
            if (!ReadRow(row.data()))
                throw PictureError("bad JPEG data");
            if (!cmyk) {
                sink.Put(row.data());
                continue;
            }
            // The decoder gives CMYK as stored, which for the Adobe files that
            // carry it means inverted ink: each colour is its channel times the black.
            const std::uint8_t* in = row.data();
            std::uint8_t* out = bgr.data();
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                // With the inverted ink, 255 in all four channels is white, and a black channel of
                // 0 makes the pixel black whatever the others hold.
                const unsigned k = in[3];
                out[0] = static_cast<std::uint8_t>((in[2] * k + 127) / 255);
                out[1] = static_cast<std::uint8_t>((in[1] * k + 127) / 255);
                out[2] = static_cast<std::uint8_t>((in[0] * k + 127) / 255);
            }
            sink.Put(bgr.data());
        }
    }

private:
    bool ReadHeader()
    {
        if (setjmp(m_errors.Jump))
            return false;
        jpeg_create_decompress(&m_info);
        // Tells Decompressor that there is something to destroy; if creating fails, the flag stays
        // false.
        m_jpeg.Created = true;
        // Set after the creation, which clears the struct apart from err and client_data.
        m_info.progress = &m_progress;
        // The bytes are read in place, so the caller must keep them until the last row is decoded.
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char*>(m_bytes.data()),
            static_cast<unsigned long>(m_bytes.size()));
        // Must come before the header is read, or marker_list would stay empty and the orientation
        // be lost. 0xFFFF keeps a marker of any length whole.
        jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xFFFF);
        return jpeg_read_header(&m_info, TRUE) == JPEG_HEADER_OK && m_info.image_width > 0
            && m_info.image_height > 0;
    }

    // The smallest of the n/8 scales whose result still reaches `atLeast`.
    void ChooseScale(PictureSize atLeast)
    {
        // Full size stands when no size is asked for or no smaller scale reaches it.
        m_info.scale_num = 8;
        m_info.scale_denom = 8;
        for (unsigned n = 1; n < 8; ++n) {
            // Rounds up as libjpeg does: 1001 pixels at 1/8 give 126. For a 4000 x 3000 picture
            // and at least 640 x 480, n = 1 gives 500 x 375, too small, and n = 2 gives 1000 x
            // 750, which is taken.
            const auto scaled = [n](JDIMENSION side) { return (static_cast<std::uint64_t>(side) * n + 7) / 8; };
            if (scaled(m_info.image_width) >= static_cast<std::uint64_t>(std::max(atLeast.Width, 1))
                && scaled(m_info.image_height) >= static_cast<std::uint64_t>(std::max(atLeast.Height, 1))
                && (atLeast.Width > 0 || atLeast.Height > 0)) {
                m_info.scale_num = n;
                return;
            }
        }
    }

    bool Start()
    {
        if (setjmp(m_errors.Jump))
            return false;
        return jpeg_start_decompress(&m_info) != 0;
    }

    bool ReadRow(std::uint8_t* row)
    {
        // Set again for each row, as the jump target is void once the function that set it has
        // returned.
        if (setjmp(m_errors.Jump))
            return false;
        JSAMPROW rows[1] = {row};
        return jpeg_read_scanlines(&m_info, rows, 1) == 1;
    }

    // Destroyed with the decoder, also when its constructor throws (a
    // destructor of the decoder's own would not run then).
    struct Decompressor {
        jpeg_decompress_struct Info {};
        bool Created = false;
        Decompressor() = default;
        Decompressor(const Decompressor&) = delete;
        Decompressor& operator=(const Decompressor&) = delete;
        ~Decompressor()
        {
            if (Created)
                jpeg_destroy_decompress(&Info);
        }
    };

    std::string_view m_bytes;
    ErrorManager m_errors {};
    jpeg_progress_mgr m_progress {};
    // Declared after m_errors and m_progress, which libjpeg points to, so it is destroyed before
    // them; and before m_info, which refers into it.
    Decompressor m_jpeg;
    jpeg_decompress_struct& m_info = m_jpeg.Info;
};

} // namespace

std::unique_ptr<PictureDecoder> OpenJpegDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<JpegDecoder>(bytes, maxPixels);
}

// The size is the one before any turn in the Exif data. The limit is the largest there is, as no
// pixels are decoded.
PictureSize ReadJpegSize(std::string_view bytes)
{
    return JpegDecoder(bytes, ~std::uint64_t{0}).Header().Stored;
}

// True means that the header could be read; the pixel data may still be bad. Exceptions other than
// PictureError pass through.
bool HasJpegHeader(std::string_view bytes)
{
    try {
        JpegDecoder decoder(bytes, ~std::uint64_t{0});
        return true;
    } catch (const PictureError&) {
        return false;
    }
}

Bitmap DecodeJpeg(std::string_view bytes, std::uint64_t maxPixels, int minWidth, int minHeight)
{
    JpegDecoder decoder(bytes, maxPixels);
    return DecodeAsStored(decoder, {minWidth, minHeight});
}

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

} // namespace

std::string EncodeJpeg(const Bitmap& picture, int quality)
{
    if (picture.Empty())
        throw PictureError("no picture to encode");
    const Bitmap* bgr = &picture;
    // Declared outside the if, so that bgr still points to a living picture when the encoder reads
    // it.
    Bitmap converted;
    if (picture.BitsPerPixel != 24) {
        converted = ToBgr24(picture);
        bgr = &converted;
    }
    Handle handle(tjInitCompress());
    if (!handle)
        throw PictureError("cannot start the JPEG encoder");
    // A null buffer makes TurboJPEG allocate one of the right size, which has to be freed with
    // tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // No TJFLAG_PROGRESSIVE: the result is baseline.
    const int result = tjCompress2(handle.get(), bgr->Pixels.data(), bgr->Width, static_cast<int>(bgr->Stride()),
        bgr->Height, TJPF_BGR, &jpeg, &size, TJSAMP_420, quality, 0);
    // Takes the buffer before the result is checked, so that it is freed when the throw below is
    // reached.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    if (result != 0)
        throw PictureError(std::string("JPEG: ") + tjGetErrorStr2(handle.get()));
    // Copied by length, as JPEG data contains zero bytes. The encoder's buffer is freed on return,
    // after the copy.
    return std::string(reinterpret_cast<const char*>(jpeg), size);
}

} // namespace platform
