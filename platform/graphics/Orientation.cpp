/*
 * Pulls the orientation value out of a TIFF-structured EXIF block held in memory.
 * ReadJpegExifOrientation strips the six-byte prefix and passes the rest to ReadExifOrientation,
 * which settles the byte order, follows the offset to the first directory and scans its 12-byte
 * entries for the tag. TiffBytes assembles the numbers but does not check bounds in U16 and U32,
 * so a range has to be proved first, by Has or by the size test at the top.
 */
#include "platform/graphics/Orientation.h"

#include <cstddef>

namespace platform {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes {
public:
    TiffBytes(std::string_view bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    // Compares by subtraction, because at + count could wrap around for a huge offset and pass.
    bool Has(std::size_t at, std::size_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }
    std::uint16_t U16(std::size_t at) const
    {
        const auto b0 = static_cast<std::uint8_t>(m_bytes[at]), b1 = static_cast<std::uint8_t>(m_bytes[at + 1]);
        return static_cast<std::uint16_t>(m_bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0));
    }
    std::uint32_t U32(std::size_t at) const
    {
        const std::uint32_t high = U16(at), low = U16(at + 2);
        return m_bigEndian ? (high << 16 | low) : (low << 16 | high);
    }

private:
    std::string_view m_bytes;
    bool m_bigEndian;
};

} // namespace

Orientation ReadExifOrientation(std::string_view exif)
{
    if (exif.size() < 8)
        return Orientation::Normal;
    const bool bigEndian = exif.substr(0, 4) == std::string_view("MM\0*", 4);
    if (!bigEndian && exif.substr(0, 4) != std::string_view("II*\0", 4))
        return Orientation::Normal;
    const TiffBytes tiff(exif, bigEndian);
    // Counted from the start of the block and taken from the data, so it can be any 32-bit value
    // until Has confirms it.
    const std::size_t directory = tiff.U32(4);
    if (!tiff.Has(directory, 2))
        return Orientation::Normal;
    const std::size_t entries = tiff.U16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // The entries follow the two-byte count: with the directory at 8, entry 0 starts at 10 and
        // entry 1 at 22.
        const std::size_t entry = directory + 2 + 12 * i;
        if (!tiff.Has(entry, 12))
            break;
        if (tiff.U16(entry) != kOrientationTag)
            continue;
        // One SHORT, held in the first two bytes of the value field.
        if (tiff.U16(entry + 2) != kShortType || tiff.U32(entry + 4) < 1)
            return Orientation::Normal;
        const std::uint16_t value = tiff.U16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Normal;
    }
    return Orientation::Normal;
}

Orientation ReadJpegExifOrientation(std::string_view app1)
{
    constexpr std::string_view kExifHeader("Exif\0\0", 6);
    if (!app1.starts_with(kExifHeader))
        return Orientation::Normal;
    return ReadExifOrientation(app1.substr(kExifHeader.size()));
}

} // namespace platform
