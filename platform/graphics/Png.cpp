// PNG through libpng. libpng reports errors by longjmp, so each step that can
// fail runs in a function of its own that holds no C++ object across the
// jump; the structures are freed by their owner whichever way it ends.

#include "platform/graphics/Codecs.h"
#include "platform/graphics/FormatDecoders.h"
#include "platform/graphics/PictureRender.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace platform {

namespace {

// The whole PNG in memory and how far libpng has read it. `at` never passes bytes.size(), so the
// subtraction in ReadFromSource cannot wrap. The bytes are viewed, not owned, and must outlive the
// decoder.
struct Source {
    std::string_view bytes;
    std::size_t at = 0;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Compared with what is left, not by adding to `at`, so a huge length cannot overflow.
    // png_error does not return: it ends in FailQuietly.
    if (length > source->bytes.size() - source->at)
        png_error(png, "truncated PNG");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

// libpng's own handlers print to stderr; failures are the caller's to report.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp)
{
    // Lands in the setjmp of the step now running. A libpng call that can fail therefore belongs
    // in a function that sets the jump buffer itself, since a frame that has returned is no valid
    // target.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

class Reader {
public:
    Reader()
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
        if (m_png != nullptr)
            m_info = png_create_info_struct(m_png);
        // m_info is null when either creation failed. The destructor does not run for a
        // constructor that throws, so the read structure is freed here first.
        if (m_info == nullptr) {
            png_destroy_read_struct(&m_png, nullptr, nullptr);
            throw PictureError("cannot start the PNG decoder");
        }
    }
    ~Reader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Filled by SetTransforms. `grey` and `alpha` are never both set: a grey picture with transparency
// goes the BGRA way.
struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool grey = false; // one byte per pixel after the transforms
    // Transparency of any kind (an alpha channel, a transparent colour or
    // palette entry): rows come as BGRA, to be composited onto black.
    bool alpha = false;
    bool interlaced = false;
    Orientation turn = Orientation::Normal;
};

// Reads the header and the chunks before the pixels. False when libpng failed.
bool ReadInfo(png_structp png, png_infop info, Source* source)
{
    // Zero on the first pass, non-zero when FailQuietly jumps back. Only the return follows the
    // jump, so no local changed in between is read again.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, ReadFromSource);
    // Both sides may be as large as an int holds; refusing big pictures is left to
    // CheckDeclaredSize. The next line caps the memory for one chunk at 8 MiB.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 8u << 20);
    // Stops at the first pixel data, so an eXIf chunk stored after the pixels is not seen.
    png_read_info(png, info);
    return true;
}

// Sets the transforms that keep the stored colour values of opaque pixels.
// `passes`: false to read an interlaced picture's passes as stored.
bool SetTransforms(png_structp png, png_infop info, Layout* layout, bool combinePasses, png_size_t* rowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    int depth = 0;
    int colourType = 0;
    int interlace = PNG_INTERLACE_NONE;
    png_get_IHDR(png, info, &layout->width, &layout->height, &depth, &colourType, &interlace, nullptr, nullptr);
    layout->interlaced = interlace != PNG_INTERLACE_NONE;
    layout->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png); // palettes to colours, low bit depths to 8, tRNS to alpha
    // Rows come out in one of three shapes: grey with 1 byte a pixel, BGR with 3, BGRA with 4. A
    // 4-bit grey picture ends as 1 byte a pixel; 16-bit grey with alpha ends as 4, because
    // compositing expects colour.
    if (layout->alpha || (colourType & PNG_COLOR_MASK_COLOR) != 0) {
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
    } else {
        layout->grey = true;
    }
    if (combinePasses)
        png_set_interlace_handling(png);
    // Has to follow all the transforms: only after it does png_get_rowbytes tell the size of a
    // transformed row.
    png_read_update_info(png, info);
    *rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

// The jump target is set anew for each row, as the one of the previous call died with its frame.
// The row buffer belongs to the caller, so a jump skips no destructor.
bool ReadOneRow(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

// Black shows around a centred picture, so a transparent pixel shows black
// too, not whatever colour happens to be stored under it.
std::uint8_t OverBlack(std::uint8_t value, std::uint8_t alpha)
{
    // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25727 / 255 = 100, at alpha 255
    // it stays 200, and at alpha 0 it is 0.
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

void CompositeRowOntoBlack(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        bgr[0] = OverBlack(bgra[0], bgra[3]);
        bgr[1] = OverBlack(bgra[1], bgra[3]);
        bgr[2] = OverBlack(bgra[2], bgra[3]);
    }
}

class PngDecoder : public PictureDecoder {
public:
    // Reads everything up to the pixels and leaves libpng there for Decode. The signature test
    // does not advance m_source, because libpng reads those 8 bytes again itself.
    PngDecoder(std::string_view bytes, std::uint64_t maxPixels) : m_source{bytes, 0}
    {
        if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
            throw PictureError("not a PNG picture");
        if (!ReadInfo(m_reader.Png(), m_reader.Info(), &m_source))
            throw PictureError("bad PNG header");
        png_uint_32 width = 0, height = 0;
        png_get_IHDR(m_reader.Png(), m_reader.Info(), &width, &height, nullptr, nullptr, nullptr, nullptr, nullptr);
        CheckDeclaredSize(width, height, maxPixels);
        // The limits set in ReadInfo keep both sides within an int, so the casts lose nothing.
        m_header.Stored = {static_cast<int>(width), static_cast<int>(height)};
        png_uint_32 exifSize = 0;
        png_bytep exif = nullptr;
        // The EXIF bytes stay libpng's and are only read here. The orientation is just recorded:
        // Decode delivers rows as stored.
        if (png_get_eXIf_1(m_reader.Png(), m_reader.Info(), &exifSize, &exif) != 0 && exif != nullptr)
            m_header.Turn = ReadExifOrientation({reinterpret_cast<const char*>(exif), exifSize});
    }

    // Goes on where the constructor stopped, and nothing rewinds the stream, so a decoder is good
    // for one call. After the transforms are set it takes one of three ways: first pass only,
    // whole interlaced picture, or row by row. Each calls sink.Start once and then Put for each
    // row from the top.
    void Decode(RowSink& sink, PictureSize atLeast) override
    {
        png_structp png = m_reader.Png();
        Layout layout;
        png_size_t rowBytes = 0;
        const int width = m_header.Stored.Width, height = m_header.Stored.Height;
        // An interlaced picture of at least 8 times the size needed: its
        // first pass alone holds every 8th pixel of every 8th row, and
        // nothing of the rest is read.
        const bool firstPassOnly = (atLeast.Width > 0 || atLeast.Height > 0) && width >= 8 && height >= 8
            && (width + 7) / 8 >= atLeast.Width && (height + 7) / 8 >= atLeast.Height;
        // With 500 x 375 wanted, an interlaced 4000 x 3000 picture needs its first pass only: 4007
        // / 8 = 500 and 3007 / 8 = 375. If 501 columns were wanted, all passes would be read. {0,
        // 0} asks for full size.
        bool interlaced = png_get_interlace_type(png, m_reader.Info()) != PNG_INTERLACE_NONE;
        if (!SetTransforms(png, m_reader.Info(), &layout, !(interlaced && firstPassOnly), &rowBytes))
            throw PictureError("bad PNG header");
        const std::size_t channels = layout.grey ? 1 : layout.alpha ? 4 : 3;
        // The code below steps through a row by `channels`, so a row of another size would be read
        // past its end or misread.
        if (rowBytes != channels * static_cast<std::size_t>(width))
            throw PictureError("unexpected PNG layout");
        const RowFormat format = layout.grey ? RowFormat::Grey : RowFormat::Bgr;
        std::vector<std::uint8_t> bgr(layout.alpha ? static_cast<std::size_t>(width) * 3 : 0);
        // Rows with alpha go to the sink from `bgr`, others from the buffer they were read into.
        // Row buffers are reused, so the sink must be done with a row when Put returns.
        const auto put = [&](std::uint8_t* row, std::size_t pixels) {
            if (layout.alpha) {
                CompositeRowOntoBlack(row, bgr.data(), pixels);
                row = bgr.data();
            }
            sink.Put(row);
        };

        if (interlaced && firstPassOnly) {
            const int passWidth = static_cast<int>(PNG_PASS_COLS(layout.width, 0));
            const int passHeight = static_cast<int>(PNG_PASS_ROWS(layout.height, 0));
            // Sized for the full width; a row of the first pass fills only its first passWidth
            // pixels.
            std::vector<std::uint8_t> row(rowBytes);
            sink.Start(passWidth, passHeight, format);
            for (int y = 0; y < passHeight; ++y) {
                ThrowIfDecodeStopped();
                if (!ReadOneRow(png, row.data()))
                    throw PictureError("bad PNG data");
                put(row.data(), static_cast<std::size_t>(passWidth));
            }
            // The other six passes stay unread, so damage in them goes unnoticed. Reader's
            // destructor frees libpng's structures in mid-stream too.
            return;
        }
        if (interlaced) {
            // Every row is spread over seven passes: the whole picture is held.
            PixelBuffer pixels(rowBytes * static_cast<std::size_t>(height));
            // libpng wants a pointer for each row; all of them point into the one block above,
            // which must outlive ReadRows.
            std::vector<png_bytep> rows(static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y)
                rows[y] = pixels.data() + rowBytes * static_cast<std::size_t>(y);
            if (!ReadRows(png, rows.data()))
                throw PictureError("bad PNG data");
            // Started only after all passes are read, so bad data throws before the sink has seen
            // anything. The two other ways can fail after some rows were delivered.
            sink.Start(width, height, format);
            for (int y = 0; y < height; ++y) {
                ThrowIfDecodeStopped();
                put(rows[y], static_cast<std::size_t>(width));
            }
            return;
        }
        std::vector<std::uint8_t> row(rowBytes);
        sink.Start(width, height, format);
        for (int y = 0; y < height; ++y) {
            // Called between libpng calls, so an exception thrown here passes through no libpng
            // frame.
            ThrowIfDecodeStopped();
            if (!ReadOneRow(png, row.data()))
                throw PictureError("bad PNG data");
            put(row.data(), static_cast<std::size_t>(width));
        }
    }

private:
    Reader m_reader;
    // libpng keeps this member's address from ReadInfo on, so a decoder must stay where it was
    // built. Reader's deleted copying rules out copies and moves.
    Source m_source;
};

// Each byte is widened before the shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit. The bytes 0, 0, 1, 2 give 258.
std::uint32_t BigEndian32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16
        | static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Needed although it does nothing: without a flush function libpng falls back on its own, which
// takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

class Writer {
public:
    Writer()
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
        if (m_png != nullptr)
            m_info = png_create_info_struct(m_png);
        // As in Reader: one test covers both failures, and what exists is freed before the throw
        // because the destructor will not run.
        if (m_info == nullptr) {
            png_destroy_write_struct(&m_png, nullptr);
            throw PictureError("cannot start the PNG encoder");
        }
    }
    ~Writer() { png_destroy_write_struct(&m_png, &m_info); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// False when libpng failed. `rows` are the picture's rows as BGR.
bool WritePng(png_structp png, png_infop info, std::string* out, const Bitmap& picture, std::vector<png_text>* text,
    std::uint8_t* bgrRow)
{
    // Everything that owns memory (the string, the row, the text list) lives in EncodePng, so a
    // jump back here skips no destructor.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendToString, FlushNothing);
    // Written on the way to something else (a list thumbnail): the fastest
    // settings cost a few percent in size and save two thirds of the time.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width), static_cast<png_uint_32>(picture.Height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!text->empty())
        png_set_text(png, info, text->data(), static_cast<int>(text->size()));
    png_write_info(png, info);
    // The header declares RGB while ExpandRowToBgr fills BGR, so libpng swaps the colours as it
    // writes.
    png_set_bgr(png);
    for (int y = 0; y < picture.Height; ++y) {
        ExpandRowToBgr(picture, y, bgrRow);
        png_write_row(png, bgrRow);
    }
    // Writes the closing IEND chunk, without which ReadPngText rejects the file.
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Walks the chunks without libpng, so lengths and checksums are checked here. The texts count only
// once IEND is reached; a damaged chunk on the way throws away what was found.
std::vector<PngText> ReadPngText(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw PictureError("not a PNG picture");
    std::vector<PngText> found;
    std::size_t at = 8;
    // Each chunk: length, type, data, CRC of type and data.
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = BigEndian32(data + at);
        // At least 12 bytes are left here, so the subtraction cannot wrap. With 20 left, a chunk
        // may hold at most 8 bytes of data.
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12)
            throw PictureError("truncated PNG chunk");
        const unsigned char* type = data + at + 4;
        const unsigned char* body = type + 4;
        // The inner call starts the checksum over the type, the outer one carries it on over the
        // data. An empty body, as in IEND, leaves the inner result.
        if (BigEndian32(body + length) != crc32(crc32(0, type, 4), body, length))
            throw PictureError("bad PNG chunk checksum");
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (name == "IEND")
            return found;
        if (name == "tEXt") {
            const std::string_view chunk(reinterpret_cast<const char*>(body), length);
            const auto separator = chunk.find('\0');
            // Keyword and text are parted by the first zero byte. A chunk without one, or with an
            // empty keyword, is skipped and not an error; an empty text is kept.
            if (separator != std::string_view::npos && separator > 0)
                found.push_back({std::string(chunk.substr(0, separator)), std::string(chunk.substr(separator + 1))});
        }
        // 12 is the length, type and checksum at 4 bytes each. The length test above keeps `at`
        // within the data.
        at += 12 + static_cast<std::size_t>(length);
    }
    throw PictureError("PNG without its end");
}

std::string EncodePng(const Bitmap& picture, const std::vector<PngText>& text)
{
    if (picture.Empty())
        throw PictureError("empty picture");
    // The entries point into the strings of `text`, which must stay unchanged until WritePng
    // returns. The casts are there because png_text has no const pointers.
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(text[i].Keyword.c_str());
        chunks[i].text = const_cast<char*>(text[i].Text.c_str());
        chunks[i].text_length = text[i].Text.size();
    }
    std::vector<std::uint8_t> bgrRow(static_cast<std::size_t>(picture.Width) * 3);
    Writer writer;
    std::string out;
    if (!WritePng(writer.Png(), writer.Info(), &out, picture, &chunks, bgrRow.data()))
        throw PictureError("cannot encode the PNG picture");
    return out;
}

std::unique_ptr<PictureDecoder> OpenPngDecoder(std::string_view bytes, std::uint64_t maxPixels)
{
    return std::make_unique<PngDecoder>(bytes, maxPixels);
}

// Any orientation in the file is ignored: the result has the stored sides.
Bitmap DecodePng(std::string_view bytes, std::uint64_t maxPixels)
{
    PngDecoder decoder(bytes, maxPixels);
    return DecodeAsStored(decoder);
}

} // namespace platform
