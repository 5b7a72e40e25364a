/*
 * Makes JPEG list thumbnails from picture files, on request by way of the desktop's shared cache.
 * A file is decoded once, upright and already reduced, and the list thumbnail is scaled from that
 * result. With the shared cache, a matching entry is tried first; otherwise one decode at the
 * larger shared size serves both the list and a new entry. Failures to read or encode a picture
 * end as an empty result, mostly with a line in the log.
 */
#include "platform/graphics/Thumbnail.h"

#include "platform/desktop/DesktopSession.h"
#include "platform/graphics/Halftone.h"
#include "platform/graphics/ThumbnailCache.h"
#include "platform/system/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform {

namespace {

Bitmap ScaleTo(const Bitmap& picture, PictureSize size)
{
    if (size.Width == picture.Width && size.Height == picture.Height)
        return picture;
    return StretchHalftone(picture, size.Width, size.Height);
}

struct Decoded {
    Bitmap Picture;
    // Target sizes are worked out from this, not from Picture, whose sides are already rounded.
    PictureSize Original; // upright
    std::string_view Mime;
};

// The picture file decoded once, upright, into the size that fits side x
// side, at the smallest scale its format offers that still covers it: a
// large photograph is never decoded at full size. Nothing (logged) when it
// cannot be read.
std::optional<Decoded> DecodeForThumbnails(const std::string& path, int side)
{
    try {
        PictureFile file(path);
        Decoded decoded;
        decoded.Mime = MimeTypeOf(path);
        decoded.Original = file.Header().Shown();
        const PictureSize fit = FitInto(decoded.Original.Width, decoded.Original.Height, side);
        // The area fills the whole canvas, so nothing is cut off and no black border appears.
        decoded.Picture = RenderPicture(file.Decoder(), {fit, {0, 0, fit.Width, fit.Height}});
        return decoded;
    } catch (const std::exception& error) {
        DebugLog("no thumbnail for " + path + ": " + error.what());
        return std::nullopt;
    }
}

std::optional<std::string> EncodeListThumbnail(const std::string& path, const Decoded& decoded)
{
    try {
        // Going by the original avoids rounding twice. A 1000 x 333 picture decoded to 128 x 43
        // gives 85 x 28 here; worked out from 128 x 43 it would be 85 x 29.
        const PictureSize size = ThumbnailSize(decoded.Original.Width, decoded.Original.Height);
        return EncodeJpeg(ScaleTo(decoded.Picture, size), kThumbnailQuality);
    } catch (const std::exception& error) {
        DebugLog("no thumbnail for " + path + ": " + error.what());
        return std::nullopt;
    }
}

// The list thumbnail from a valid shared entry that covers its size.
std::optional<std::string> ThumbnailFromSharedEntry(const std::string& uri, std::int64_t modifiedSeconds)
{
    const auto entry = ReadSharedThumbnail(uri, modifiedSeconds);
    if (!entry)
        return std::nullopt;
    const PictureSize size = ThumbnailSize(entry->Original.Width, entry->Original.Height);
    // A smaller entry would have to be enlarged. For a 4000 x 3000 picture the list needs 85 x 64,
    // so an entry of 64 x 48 is refused and the caller decodes the file.
    if (entry->Picture.Width < size.Width || entry->Picture.Height < size.Height)
        return std::nullopt;
    try {
        return EncodeJpeg(ScaleTo(entry->Picture, size), kThumbnailQuality);
    } catch (const PictureError&) {
        return std::nullopt;
    }
}

} // namespace

PictureSize FitInto(int width, int height, int side)
{
    if (width <= side && height <= side)
        return {width, height};
    // Product in integers, division in floating point, round half to even.
    auto scaled = [side](int other, int longer) {
        // The 64-bit product cannot overflow. For side 85, 30 x 340 gives 7.5 and so 8, 26 x 340
        // gives 6.5 and so 6, and 3 x 1000 gives 0, raised to 1 below.
        const long value = std::lrint(static_cast<double>(static_cast<std::int64_t>(other) * side) / longer);
        return std::max(1, static_cast<int>(value));
    };
    if (width > height)
        return {side, scaled(height, width)};
    return {scaled(width, height), side};
}

PictureSize ThumbnailSize(int width, int height)
{
    return FitInto(width, height, kThumbnailSide);
}

Bitmap ScaleToThumbnail(const Bitmap& picture)
{
    return ScaleTo(picture, ThumbnailSize(picture.Width, picture.Height));
}

std::optional<std::string> MakeThumbnail(const std::string& path)
{
    const auto decoded = DecodeForThumbnails(path, kThumbnailSide);
    return decoded ? EncodeListThumbnail(path, *decoded) : std::nullopt;
}

std::optional<std::string> MakeThumbnailWithSharedCache(const std::string& path, const FileStamp& stamp)
{
    std::error_code error;
    // Normalised by text alone, without following links, so that the cache test and the URI see no
    // "." or ".." parts.
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    // Without a stamp there is no time to match an entry against, and files of the cache itself
    // get no entries. Both still get a plain thumbnail.
    if (!stamp.Exists || error || InsideThumbnailCache(absolute))
        return MakeThumbnail(path);
    std::string uri;
    try {
        uri = FileUri(absolute);
    } catch (const std::exception&) {
        return MakeThumbnail(path);
    }
    // Whole seconds, rounded down also before 1970.
    const std::int64_t modifiedSeconds = stamp.ModifiedNanoseconds / 1'000'000'000
        - (stamp.ModifiedNanoseconds % 1'000'000'000 < 0 ? 1 : 0);
    if (auto thumbnail = ThumbnailFromSharedEntry(uri, modifiedSeconds))
        return thumbnail;
    const auto decoded = DecodeForThumbnails(path, kSharedThumbnailSide);
    if (!decoded)
        return std::nullopt;
    // Made before the entry is stored, so a picture that cannot be encoded for the list leaves
    // nothing in the cache.
    auto thumbnail = EncodeListThumbnail(path, *decoded);
    if (!thumbnail)
        return std::nullopt;
    try {
        // The same computation as in DecodeForThumbnails, so ScaleTo finds equal sizes and only
        // copies.
        const PictureSize size = FitInto(decoded->Original.Width, decoded->Original.Height, kSharedThumbnailSide);
        WriteSharedThumbnail(ScaleTo(decoded->Picture, size),
            {uri, modifiedSeconds, stamp.Size, std::string(decoded->Mime), decoded->Original});
    } catch (const std::exception& failure) {
        DebugLog("thumbnail of " + path + " not stored in the desktop's cache: " + failure.what());
    }
    return thumbnail;
}

} // namespace platform
