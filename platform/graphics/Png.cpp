// PNG through libpng. libpng reports errors by longjmp, so each step that can
// fail runs in a function of its own that holds no C++ object across the
// jump; the structures are freed by their owner whichever way it ends.

#include "platform/graphics/Codecs.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace platform {

namespace {

struct Source {
    std::string_view bytes;
    std::size_t at = 0;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->bytes.size() - source->at)
        png_error(png, "truncated PNG");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

// libpng's own handlers print to stderr; failures are the caller's to report.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp)
{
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

struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    bool indexed = false; // palette or grey: one byte per pixel after the transforms
    // An alpha channel or a transparent colour: rows come as BGRA, to be
    // composited onto black. A palette's transparency goes into its colours.
    bool alpha = false;
    bool interlaced = false;
    png_size_t rowBytes = 0;
};

// Reads the header and sets the transforms that keep the stored colour
// values of opaque pixels. False when libpng failed.
bool ReadLayout(png_structp png, png_infop info, Source* source, Layout* layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, ReadFromSource);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    int depth = 0;
    int interlace = PNG_INTERLACE_NONE;
    png_get_IHDR(png, info, &layout->width, &layout->height, &depth, &layout->colourType, &interlace, nullptr, nullptr);
    layout->interlaced = interlace != PNG_INTERLACE_NONE;
    layout->alpha = (layout->colourType & PNG_COLOR_MASK_ALPHA) != 0
        || (layout->colourType != PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS) != 0);
    png_set_strip_16(png);
    png_set_packing(png);
    if (layout->alpha) {
        png_set_expand(png); // a transparent colour becomes an alpha channel
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
    } else if (layout->colourType == PNG_COLOR_TYPE_GRAY || layout->colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        layout->indexed = true;
    } else if (layout->colourType == PNG_COLOR_TYPE_PALETTE) {
        layout->indexed = true;
    } else {
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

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
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

void CompositeRowOntoBlack(const std::uint8_t* bgra, std::uint8_t* bgr, int width)
{
    for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        bgr[0] = OverBlack(bgra[0], bgra[3]);
        bgr[1] = OverBlack(bgra[1], bgra[3]);
        bgr[2] = OverBlack(bgra[2], bgra[3]);
    }
}

// Rows of a picture with alpha: one at a time, unless interlacing spreads
// every row over seven passes.
void ReadAlphaRows(png_structp png, const Layout& layout, Bitmap& picture)
{
    if (layout.rowBytes != 4 * static_cast<png_size_t>(picture.Width))
        throw PictureError("unexpected PNG layout");
    const int rowsHeld = layout.interlaced ? picture.Height : 1;
    PixelBuffer bgra(layout.rowBytes * static_cast<std::size_t>(rowsHeld));
    if (layout.interlaced) {
        std::vector<png_bytep> rows(static_cast<std::size_t>(picture.Height));
        for (int y = 0; y < picture.Height; ++y)
            rows[y] = bgra.data() + layout.rowBytes * static_cast<std::size_t>(y);
        if (!ReadRows(png, rows.data()))
            throw PictureError("bad PNG data");
        for (int y = 0; y < picture.Height; ++y)
            CompositeRowOntoBlack(rows[y], picture.Row(y), picture.Width);
        return;
    }
    for (int y = 0; y < picture.Height; ++y) {
        if (!ReadOneRow(png, bgra.data()))
            throw PictureError("bad PNG data");
        CompositeRowOntoBlack(bgra.data(), picture.Row(y), picture.Width);
    }
}

std::uint32_t BigEndian32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16
        | static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

class Writer {
public:
    Writer()
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
        if (m_png != nullptr)
            m_info = png_create_info_struct(m_png);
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
    png_set_bgr(png);
    for (int y = 0; y < picture.Height; ++y) {
        ExpandRowToBgr(picture, y, bgrRow);
        png_write_row(png, bgrRow);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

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
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12)
            throw PictureError("truncated PNG chunk");
        const unsigned char* type = data + at + 4;
        const unsigned char* body = type + 4;
        if (BigEndian32(body + length) != crc32(crc32(0, type, 4), body, length))
            throw PictureError("bad PNG chunk checksum");
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (name == "IEND")
            return found;
        if (name == "tEXt") {
            const std::string_view chunk(reinterpret_cast<const char*>(body), length);
            const auto separator = chunk.find('\0');
            if (separator != std::string_view::npos && separator > 0)
                found.push_back({std::string(chunk.substr(0, separator)), std::string(chunk.substr(separator + 1))});
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    throw PictureError("PNG without its end");
}

std::string EncodePng(const Bitmap& picture, const std::vector<PngText>& text)
{
    if (picture.Empty())
        throw PictureError("empty picture");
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

Bitmap DecodePng(std::string_view bytes, std::uint64_t maxPixels)
{
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        throw PictureError("not a PNG picture");
    Reader reader;
    Source source{bytes, 0};
    Layout layout;
    if (!ReadLayout(reader.Png(), reader.Info(), &source, &layout) || layout.width > 0x7FFFFFFF
        || layout.height > 0x7FFFFFFF)
        throw PictureError("bad PNG header");
    Bitmap picture = Bitmap::Create(static_cast<int>(layout.width), static_cast<int>(layout.height),
        layout.indexed ? 8 : 24, maxPixels);
    if (layout.alpha) {
        ReadAlphaRows(reader.Png(), layout, picture);
        return picture;
    }
    if (layout.rowBytes > picture.Stride())
        throw PictureError("unexpected PNG layout");
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(reader.Png(), reader.Info(), &colours, &count) != 0) {
            picture.Palette.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                picture.Palette[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
        }
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(reader.Png(), reader.Info(), &alphas, &alphaCount, nullptr) != 0) {
            for (int i = 0; i < alphaCount && i < count; ++i) {
                PaletteEntry& entry = picture.Palette[static_cast<std::size_t>(i)];
                entry = {OverBlack(entry.Blue, alphas[i]), OverBlack(entry.Green, alphas[i]),
                    OverBlack(entry.Red, alphas[i]), 0};
            }
        }
    } else if (layout.indexed) {
        picture.Palette = GreyPalette();
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.Height));
    for (int y = 0; y < picture.Height; ++y)
        rows[y] = picture.Row(y);
    if (!ReadRows(reader.Png(), rows.data()))
        throw PictureError("bad PNG data");
    return picture;
}

} // namespace platform
