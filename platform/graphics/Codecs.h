#pragma once
// Readers and writers of picture files. Every decoder takes untrusted bytes:
// it fails with PictureError (never crashes, never leaks) on anything it
// cannot read, and refuses pictures of more than maxPixels pixels before
// allocating them.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureFiles.h"
#include "platform/graphics/PictureRender.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reads the regular file at `path` (a FIFO, device or folder fails) and
// decodes it by its extension, full size and upright (see PictureRender.h).
Bitmap DecodePicture(const std::string& path, std::uint64_t maxPixels = kMaxPicturePixels);

// BMP as Windows reads it: core, info and V4/V5 headers; 1/4/8 bits with
// palette (kept indexed), 16/32 bits with or without bit fields and 24 bits
// (turned into 24-bit BGR, alpha dropped), RLE4/RLE8, top-down or bottom-up.
Bitmap DecodeBmp(std::string_view bytes, std::uint64_t maxPixels = kMaxPicturePixels);

// ON-DISK (WallPaper.bmp): "BM", 40-byte info header, palette only for 8
// bits or fewer, rows bottom-up padded to 4 bytes, uncompressed.
std::string EncodeBmp(const Bitmap& picture);
// The same bytes through the atomic writer (platform/fs/AtomicFile), so
// nobody ever sees half a picture; not synced to disk, since the file is
// rebuilt on every change. Streams the rows: no second copy of the picture in
// memory. Throws PictureError; the old file is then untouched.
void WriteBmpFile(const std::string& path, const Bitmap& picture);

// JPEG as stored (its orientation not applied), full size or, with
// minWidth/minHeight, at the smallest DCT scale whose result is at least that
// large (each scaled pixel averages the block it stands for). Colour
// pictures give 24-bit BGR, greyscale ones 8-bit grey.
Bitmap DecodeJpeg(std::string_view bytes, std::uint64_t maxPixels = kMaxPicturePixels, int minWidth = 0,
    int minHeight = 0);
// The picture's size from its header, without decoding it.
PictureSize ReadJpegSize(std::string_view bytes);
// Whether the bytes start with a JPEG header the decoder accepts (a size
// and all), without decoding the pixels. Never throws.
bool HasJpegHeader(std::string_view bytes);
// Baseline JPEG (4:2:0) of the picture at the given quality.
std::string EncodeJpeg(const Bitmap& picture, int quality);

// PNG with the colour values as stored (its orientation not applied), 16-bit
// samples keeping their high byte, no gamma applied. Transparency (an alpha
// channel, a transparent colour or palette entry) is composited onto black.
// Opaque grey pictures give 8-bit grey bitmaps, the rest 24-bit BGR.
Bitmap DecodePng(std::string_view bytes, std::uint64_t maxPixels = kMaxPicturePixels);

// A PNG text chunk: keyword and text, Latin-1 as stored.
struct PngText {
    std::string Keyword;
    std::string Text;
    friend bool operator==(const PngText&, const PngText&) = default;
};
// The tEXt chunks of a PNG file in file order, read from its chunk structure
// without decoding the pixels. Throws PictureError unless the bytes are a
// PNG signature and whole chunks with good checksums up to IEND.
std::vector<PngText> ReadPngText(std::string_view bytes);
// 8-bit RGB PNG of the picture, with the text chunks ahead of the pixels,
// compressed for speed rather than size.
std::string EncodePng(const Bitmap& picture, const std::vector<PngText>& text);

} // namespace platform
