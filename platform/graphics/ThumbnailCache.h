#pragma once
// The thumbnail cache desktops share ($XDG_CACHE_HOME/thumbnails): file
// managers and viewers look there before decoding a picture, and so do we.
// Entries are PNG files named by the MD5 of the picture's file URI (spelt
// by FileUri of platform/desktop/DesktopSession.h, as file managers spell
// it), valid while their Thumb::URI and Thumb::MTime text chunks match the
// picture. Other programs write there, so everything read from it is
// untrusted.
// Safe on any thread.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Codecs.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The longest side of a "normal" shared thumbnail.
inline constexpr int kSharedThumbnailSide = 128;

// The folder of normal thumbnails: $XDG_CACHE_HOME/thumbnails/normal, or
// ~/.cache/... when the variable is unset or relative.
std::string SharedThumbnailFolder();
// The entry for a URI: the lower-case hex MD5 of it and ".png" in that folder.
std::string SharedThumbnailPath(const std::string& uri);
// Whether the absolute path lies inside the thumbnail cache (any size):
// such files get no thumbnails of their own.
bool InsideThumbnailCache(const std::string& absolutePath);

struct SharedThumbnail {
    Bitmap Picture;
    // The picture's size the entry states (Thumb::Image::Width/Height),
    // else the thumbnail's own.
    PictureSize Original;
};

// The entry for `uri` when it is valid for a file last modified at
// `modifiedSeconds` (whole seconds): its URI and modification time match
// and it decodes within a thumbnail's size limits. Missing, stale, broken
// or oversized entries give nothing.
std::optional<SharedThumbnail> ReadSharedThumbnail(const std::string& uri, std::int64_t modifiedSeconds);

struct SharedThumbnailFacts {
    std::string Uri;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t FileSize = 0;
    std::string Mime;
    PictureSize Original;
};

// Stores the entry for facts.Uri: a PNG with the thumbnail and its facts,
// written to a temporary file of mode 0600 in the cache folder (made 0700
// where missing) and renamed into place, so no reader ever sees half of it.
// Throws FileWriteError (nothing is left behind) or PictureError.
void WriteSharedThumbnail(const Bitmap& thumbnail, const SharedThumbnailFacts& facts);

} // namespace platform
