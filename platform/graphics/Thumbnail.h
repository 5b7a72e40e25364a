#pragma once
// List thumbnails: the picture scaled to fit 85 x 85, stored as JPEG data.
// Safe on any thread: nothing here is shared.

#include "platform/fs/FileStamp.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Codecs.h"

#include <optional>
#include <string>

namespace platform {

inline constexpr int kThumbnailSide = 85;
inline constexpr int kThumbnailQuality = 90;

// A picture of at most side x side keeps its size. Otherwise the longer side
// becomes `side` and the other round(other * side / longer), halves to even;
// a side that would be 0 is 1.
PictureSize FitInto(int width, int height, int side);
// The list thumbnail's size: FitInto 85.
PictureSize ThumbnailSize(int width, int height);

// An unscaled copy for small pictures, else the halftone stretch of the whole
// picture to ThumbnailSize.
Bitmap ScaleToThumbnail(const Bitmap& picture);

// The thumbnail of the picture file as baseline JPEG bytes at quality 90, or
// nothing when the file is missing, not a regular file or not decodable.
// JPEG files are decoded at the smallest DCT scale that still covers the
// thumbnail, so a large photograph is never decoded at full size.
std::optional<std::string> MakeThumbnail(const std::string& path);

// The same thumbnail through the desktop's shared thumbnail cache (see
// ThumbnailCache.h), for a file stamped just before: scaled down from its
// cached thumbnail when a valid one covers the list's size; otherwise
// decoded once as above, which also stores the file's shared thumbnail for
// the file manager. Failing to store it is only logged.
std::optional<std::string> MakeThumbnailWithSharedCache(const std::string& path, const FileStamp& stamp);

} // namespace platform
