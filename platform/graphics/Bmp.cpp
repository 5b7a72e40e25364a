/*
 * Reads BMP bytes into a bitmap and writes a bitmap back as BMP. Decoding goes from the header
 * fields to the masks or palette and then to the pixels, comparing offsets with the input length
 * on the way; RLE data is drawn pixel by pixel, while other rows are copied or converted whole.
 * Both writers take their headers and palette from one function, so memory and file output agree.
 * Files usually hold the bottom row first and bitmaps the top row, so rows are flipped in both
 * directions unless the input is top-down.
 */
#include "platform/graphics/Codecs.h"

#include "platform/fs/AtomicFile.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

std::uint16_t U16(std::string_view b, std::size_t at)
{
    // Little-endian: bytes 34 12 (hex) give 0x1234. Each char passes through uint8_t first, or a
    // byte of 0x80 and above could be sign-extended over the other half. The caller must have
    // checked that the bytes exist.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// One colour channel of a 16- or 32-bit pixel, scaled so that the mask's
// full value is 255.
class BitField {
public:
    // The mask 0x03E0 gives shift 5 and, with five bits left, a maximum of 31. The maximum is
    // built in 64 bits because a mask of all 32 bits needs a shift by 32.
    explicit BitField(std::uint32_t mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0),
          m_max(mask ? (std::uint64_t{1} << std::bit_width(mask >> m_shift)) - 1 : 0)
    {
    }
    std::uint8_t Extract(std::uint32_t pixel) const
    {
        // An empty mask means the channel is absent: it reads as 0 and the division below is not
        // reached.
        if (m_max == 0)
            return 0;
        const std::uint64_t value = (pixel & m_mask) >> m_shift;
        // Adding half the maximum rounds to the nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
        return static_cast<std::uint8_t>((value * 255 + m_max / 2) / m_max);
    }

private:
    std::uint32_t m_mask;
    int m_shift;
    std::uint64_t m_max;
};

// Stores one palette index in an 8-bit or 4-bit row. Only x is clipped here, so the caller has to
// pass a y inside the picture.
void PutIndex(Bitmap& picture, int y, std::int64_t x, unsigned index)
{
    if (x < 0 || x >= picture.Width)
        return;
    std::uint8_t* row = picture.Row(y);
    if (picture.BitsPerPixel == 8) {
        row[x] = static_cast<std::uint8_t>(index);
        return;
    }
    // Two pixels share a byte, the even x in the high half; the other half has to survive the
    // write.
    const int shift = x % 2 == 0 ? 4 : 0;
    std::uint8_t& cell = row[x / 2];
    cell = static_cast<std::uint8_t>((cell & ~(0x0F << shift)) | ((index & 0x0F) << shift));
}

// RLE8/RLE4 as Windows draws them: rows bottom-up, skipped pixels index 0,
// whatever lies beyond the picture's edges ignored. A stream that ends
// without its end marker keeps what it drew.
void DecodeRle(std::string_view bytes, std::size_t at, Bitmap& picture)
{
    const bool four = picture.BitsPerPixel == 4;
    std::int64_t x = 0;
    std::int64_t row = 0;
    auto put = [&](unsigned index) {
        // The row is counted from the bottom of the picture, hence the flip. x moves on even when
        // nothing is drawn, so later pixels keep their place.
        if (row < picture.Height)
            PutIndex(picture, picture.Height - 1 - static_cast<int>(row), x, index);
        ++x;
    };
    // Each turn needs a whole byte pair; a lone last byte ends the drawing.
    while (at + 2 <= bytes.size() && row < picture.Height) {
        const auto count = static_cast<std::uint8_t>(bytes[at]);
        const auto value = static_cast<std::uint8_t>(bytes[at + 1]);
        at += 2;
        if (count > 0) {
            // Stopping at the right edge loses nothing: x can only grow until the next end of
            // line, so what follows on this row would be clipped anyway. At 4 bits the run
            // alternates the two halves of the value, high half first.
            for (int i = 0; i < count && x < picture.Width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta
            // The two offset bytes must be there before they are read; a cut stream keeps the
            // pixels drawn so far.
            if (at + 2 > bytes.size())
                return;
            // Both offsets are unsigned, so a delta moves only right and up. One that passes the
            // top row ends the loop.
            x += static_cast<std::uint8_t>(bytes[at]);
            row += static_cast<std::uint8_t>(bytes[at + 1]);
            at += 2;
        } else { // absolute run, padded to a 16-bit boundary
            // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, and the position then advances by 4 to
            // stay on the 16-bit boundary.
            const std::size_t dataBytes = four ? (value + 1u) / 2 : value;
            // Checks the data without its padding byte, so a last run whose padding was cut off is
            // still drawn; the loop condition then copes with a position past the end.
            if (at + dataBytes > bytes.size())
                return;
            for (int i = 0; i < value; ++i) {
                const auto byte = static_cast<std::uint8_t>(bytes[at + (four ? i / 2 : i)]);
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += (dataBytes + 1) & ~std::size_t{1};
        }
    }
}

// Builds everything ahead of the pixels and refuses a bitmap whose buffer is too small for its
// stated size, so that the writers can read each row without checks of their own.
std::string HeaderBytes(const Bitmap& picture, std::size_t& paletteCount)
{
    const int bits = picture.BitsPerPixel;
    if (picture.Empty() || (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        || picture.Pixels.size() < picture.Stride() * static_cast<std::size_t>(picture.Height))
        throw PictureError("no picture to write");
    paletteCount = 0;
    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        // An empty palette would read as a full one that is missing.
        paletteCount = picture.Palette.empty() ? full : std::min(picture.Palette.size(), full);
    }
    const std::uint64_t imageSize = static_cast<std::uint64_t>(picture.Stride()) * picture.Height;
    // With a full 8-bit palette the pixels start at 14 + 40 + 4 * 256 = 1078.
    const std::uint64_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * paletteCount;
    // The file size goes into a 32-bit field, so the sum is made in 64 bits and refused when it
    // does not fit.
    if (offset + imageSize > UINT32_MAX)
        throw PictureError("picture too large for a BMP file");

    std::string out;
    out.reserve(offset);
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(static_cast<std::uint32_t>(offset + imageSize));
    u32(0); // reserved
    u32(static_cast<std::uint32_t>(offset));
    u32(kInfoHeaderSize);
    u32(static_cast<std::uint32_t>(picture.Width));
    u32(static_cast<std::uint32_t>(picture.Height)); // positive: rows bottom-up
    u16(1);                                          // planes
    u16(static_cast<std::uint32_t>(bits));
    u32(kRgb);
    u32(static_cast<std::uint32_t>(imageSize));
    u32(0); // pixels per metre, x and y: unknown
    u32(0);
    u32(static_cast<std::uint32_t>(paletteCount));
    u32(0); // all colours important
    for (std::size_t i = 0; i < paletteCount; ++i) {
        // The default entry is used only for an empty palette, which is written as a full set of
        // black entries.
        const PaletteEntry c = i < picture.Palette.size() ? picture.Palette[i] : PaletteEntry{};
        out.push_back(static_cast<char>(c.Blue));
        out.push_back(static_cast<char>(c.Green));
        out.push_back(static_cast<char>(c.Red));
        out.push_back(0);
    }
    return out;
}

} // namespace

Bitmap DecodeBmp(std::string_view b, std::uint64_t maxPixels)
{
    // Enough bytes for the smaller header are required first, so the two reads below stay inside
    // the input.
    if (b.size() < kFileHeaderSize + kCoreHeaderSize || b[0] != 'B' || b[1] != 'M')
        throw PictureError("not a BMP file");
    const std::uint32_t pixelOffset = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    // Accepts a 12-byte header or one of at least 40 bytes, and only if all of it is present; the
    // field reads below rely on that.
    if ((headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) || kFileHeaderSize + headerSize > b.size())
        throw PictureError("unsupported BMP header");

    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::size_t paletteEntrySize = 4;
    if (headerSize == kCoreHeaderSize) {
        // The core header has 16-bit unsigned sizes, so it cannot express top-down rows, and its
        // palette entries are 3 bytes without a reserved one.
        width = U16(b, 18);
        height = U16(b, 20);
        bits = U16(b, 24);
        paletteEntrySize = 3;
    } else {
        width = static_cast<std::int32_t>(U32(b, 18));
        height = static_cast<std::int32_t>(U32(b, 22));
        bits = U16(b, 28);
        compression = U32(b, 30);
        coloursUsed = U32(b, 46);
    }
    const bool topDown = height < 0;
    // Negated in 64 bits, where even the lowest 32-bit value has a positive counterpart; that one,
    // 2147483648, then fails the INT_MAX test.
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        throw PictureError("BMP without pixels");

    std::size_t at = kFileHeaderSize + headerSize;
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F}; // red, green, blue: 16-bit default 5-5-5
    if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    switch (compression) {
    case kRgb:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            throw PictureError("unsupported BMP depth");
        break;
    case kRle8:
    case kRle4:
        // The row order inside RLE data is fixed as bottom-up, so a negative height is refused
        // along with a depth that does not match the compression.
        if (bits != (compression == kRle8 ? 8 : 4) || topDown)
            throw PictureError("bad RLE BMP");
        break;
    case kBitFields:
    case kAlphaBitFields: {
        if (bits != 16 && bits != 32)
            throw PictureError("bad bit-field BMP");
        // V4/V5 headers hold the masks; an info header is followed by them.
        std::size_t maskAt = kFileHeaderSize + kInfoHeaderSize;
        if (headerSize == kInfoHeaderSize)
            at += compression == kBitFields ? 12 : 16;
        if (maskAt + 12 > b.size())
            throw PictureError("truncated BMP");
        for (auto& mask : masks) {
            // Overwrites the defaults in red, green, blue order. The masks start at byte 54 in
            // either layout, just after the first 40 header bytes.
            mask = U32(b, maskAt);
            maskAt += 4;
        }
        break;
    }
    default:
        throw PictureError("unsupported BMP compression");
    }

    // Palette depths stay indexed and deeper ones become 24-bit. The pixel limit is applied here,
    // before the picture's memory is allocated.
    Bitmap picture = Bitmap::Create(static_cast<int>(width), static_cast<int>(height), bits <= 8 ? bits : 24, maxPixels);
    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        // Zero means a full palette, and a larger count than the depth can index is cut to it: 300
        // colours at 8 bits become 256.
        const std::size_t count = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        if (at + count * paletteEntrySize > b.size())
            throw PictureError("truncated BMP palette");
        picture.Palette.resize(count);
        for (auto& entry : picture.Palette) {
            entry = {static_cast<std::uint8_t>(b[at]), static_cast<std::uint8_t>(b[at + 1]),
                static_cast<std::uint8_t>(b[at + 2]), 0};
            at += paletteEntrySize;
        }
    }
    // The pixels are found by the header's offset, not by where the palette ended, so the offset
    // needs its own range check.
    if (pixelOffset < kFileHeaderSize + headerSize || pixelOffset > b.size())
        throw PictureError("bad BMP pixel offset");

    if (compression == kRle8 || compression == kRle4) {
        DecodeRle(b, pixelOffset, picture);
        return picture;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which gives 4 words or 16
    // bytes.
    const std::uint64_t sourceStride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    // One check covers the rows of the whole picture, so the loop below reads without further
    // tests.
    if (pixelOffset + sourceStride * static_cast<std::uint64_t>(height) > b.size())
        throw PictureError("truncated BMP pixels");
    const BitField red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int fileRow = 0; fileRow < picture.Height; ++fileRow) {
        const char* source = b.data() + pixelOffset + sourceStride * static_cast<std::uint64_t>(fileRow);
        std::uint8_t* row = picture.Row(topDown ? fileRow : picture.Height - 1 - fileRow);
        if (bits <= 8 || bits == 24) {
            // The depth is unchanged here, so file and memory rows have the same stride and are
            // copied with their padding.
            std::memcpy(row, source, picture.Stride());
            continue;
        }
        const std::string_view line(source, static_cast<std::size_t>(sourceStride));
        for (int x = 0; x < picture.Width; ++x) {
            const std::uint32_t pixel = bits == 16 ? U16(line, 2 * static_cast<std::size_t>(x))
                                                   : U32(line, 4 * static_cast<std::size_t>(x));
            // Memory order is blue, green, red, the reverse of the mask order.
            row[3 * x] = blue.Extract(pixel);
            row[3 * x + 1] = green.Extract(pixel);
            row[3 * x + 2] = red.Extract(pixel);
        }
    }
    return picture;
}

std::string EncodeBmp(const Bitmap& picture)
{
    std::size_t paletteCount = 0;
    std::string out = HeaderBytes(picture, paletteCount);
    const std::size_t stride = picture.Stride();
    // Reserved for headers and pixels together, so appending the rows does not reallocate.
    out.reserve(out.size() + stride * static_cast<std::size_t>(picture.Height));
    for (int y = picture.Height - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(picture.Row(y)), stride);
    return out;
}

void WriteBmpFile(const std::string& path, const Bitmap& picture)
{
    std::size_t paletteCount = 0;
    // Built before the file is opened, so a bitmap that cannot be written fails without touching
    // the path.
    const std::string header = HeaderBytes(picture, paletteCount);
    try {
        // Unsynced: the file is rebuilt on every change and the rename alone
        // keeps it whole for readers.
        AtomicFileWriter file(path, Durability::Unsynced);
        file.Write(header);
        // Rows go out bottom-up through a bounded buffer.
        const std::size_t stride = picture.Stride();
        // About 1 MiB at a time: a stride of 5760 gives 182 rows. A row longer than that still
        // goes out whole, as a chunk of one. The stride is not 0, since the header step refused
        // empty pictures.
        const std::size_t rowsPerChunk = std::max<std::size_t>(1, (std::size_t{1} << 20) / stride);
        std::string chunk;
        chunk.reserve(rowsPerChunk * stride);
        for (int y = picture.Height - 1; y >= 0;) {
            chunk.clear();
            for (std::size_t i = 0; i < rowsPerChunk && y >= 0; ++i, --y)
                chunk.append(reinterpret_cast<const char*>(picture.Row(y)), stride);
            file.Write(chunk);
        }
        // Comes after the last row, so a failed write leaves the block before anything is
        // committed.
        file.Commit();
    } catch (const FileWriteError& error) {
        // Callers of the picture code then have a single exception type to handle.
        throw PictureError(std::string("cannot write ") + path + ": " + error.what());
    }
}

} // namespace platform
