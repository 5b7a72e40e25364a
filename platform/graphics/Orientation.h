#pragma once
// How a picture is meant to be turned: the EXIF orientation tag, which
// cameras and phones write instead of rotating the pixels they store.

#include <cstdint>
#include <string_view>

namespace platform {

// The tag's values. Each names where the stored rows and columns go on
// screen: Rotate90 (6) is a phone held upright, its rows shown as columns
// from the right.
enum class Orientation : std::uint8_t {
    Normal = 1,
    MirrorHorizontal = 2,
    Rotate180 = 3,
    MirrorVertical = 4,
    Transpose = 5,
    Rotate90 = 6,
    Transverse = 7,
    Rotate270 = 8,
};

// Whether stored rows become columns on screen (5 to 8): width and height swap.
inline bool SwapsSides(Orientation orientation)
{
    return static_cast<int>(orientation) >= 5;
}

// The orientation tag of an EXIF block: a TIFF header ("II*\0" or "MM\0*")
// and its first directory, as JPEG's APP1 segment (after "Exif\0\0"), PNG's
// eXIf chunk and WebP's EXIF chunk hold it. Normal when the block is
// damaged, has no tag or an unknown value. Never reads outside `exif`.
Orientation ReadExifOrientation(std::string_view exif);

// The same from a JPEG APP1 segment's payload: "Exif\0\0" and the block.
Orientation ReadJpegExifOrientation(std::string_view app1);

} // namespace platform
