/*
 * Reads and writes entries of the desktop's shared thumbnail folder. An entry's path follows from
 * the picture's URI alone, so a changed picture maps to the same file, and the URI and time stored
 * inside decide whether it still holds. Reading checks the file size, then those texts, and
 * decodes the pixels last. Writing encodes the PNG in memory, puts it into a temporary file and
 * renames that over the entry.
 */
#include "platform/graphics/ThumbnailCache.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileStamp.h"
#include "platform/system/Paths.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Normal entries are at most 128 x 128; anything far beyond is not a
// thumbnail, whatever wrote it.
constexpr std::int64_t kMaxEntryBytes = 4 << 20;
constexpr std::uint64_t kMaxEntryPixels = 512 * 512;

// The whole text must be the number: "12a", " 12", "+12", an empty text and a value too large for
// Number all give nothing.
template <class Number>
std::optional<Number> ParseNumber(const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The first of several chunks with the same keyword wins. The pointer is into `chunks` and lasts
// only as long as that list is left alone.
const std::string* FindText(const std::vector<PngText>& chunks, std::string_view keyword)
{
    for (const PngText& chunk : chunks)
        if (chunk.Keyword == keyword)
            return &chunk.Text;
    return nullptr;
}

// The size the entry states for the picture; both sides or neither.
std::optional<PictureSize> StatedOriginal(const std::vector<PngText>& chunks)
{
    const std::string* width = FindText(chunks, "Thumb::Image::Width");
    const std::string* height = FindText(chunks, "Thumb::Image::Height");
    if (width == nullptr || height == nullptr)
        return std::nullopt;
    const auto w = ParseNumber<int>(*width);
    const auto h = ParseNumber<int>(*height);
    if (!w || !h || *w <= 0 || *h <= 0)
        return std::nullopt;
    return PictureSize{*w, *h};
}

} // namespace

std::string SharedThumbnailFolder()
{
    return CacheHome() + "/thumbnails/normal";
}

std::string SharedThumbnailPath(const std::string& uri)
{
    // GLib allocates the hex text, so it is copied into the path and then released with g_free.
    gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.data(), static_cast<gssize>(uri.size()));
    std::string path = SharedThumbnailFolder() + "/" + md5 + ".png";
    g_free(md5);
    return path;
}

bool InsideThumbnailCache(const std::string& absolutePath)
{
    const std::string cache = (std::filesystem::path(CacheHome()) / "thumbnails").lexically_normal().string();
    // The added slash keeps a neighbour such as "thumbnails-old" from matching. The comparison is
    // by text, so the path must be normalised already.
    return absolutePath.starts_with(cache + "/");
}

std::optional<SharedThumbnail> ReadSharedThumbnail(const std::string& uri, std::int64_t modifiedSeconds)
{
    const std::string path = SharedThumbnailPath(uri);
    const FileStamp stamp = FileStamp::OfPath(path);
    std::string bytes;
    // The size is tested before reading, so an oversized file is never loaded.
    if (!stamp.Exists || stamp.Size > kMaxEntryBytes || !ReadWholeFile(path, bytes))
        return std::nullopt;
    try {
        const std::vector<PngText> chunks = ReadPngText(bytes);
        const std::string* storedUri = FindText(chunks, "Thumb::URI");
        const std::string* storedTime = FindText(chunks, "Thumb::MTime");
        // A time that does not parse is an empty optional, which equals no number, so such an
        // entry counts as stale.
        if (storedUri == nullptr || *storedUri != uri || storedTime == nullptr
            || ParseNumber<std::int64_t>(*storedTime) != modifiedSeconds)
            return std::nullopt;
        SharedThumbnail entry;
        entry.Picture = DecodePng(bytes, kMaxEntryPixels);
        entry.Original = StatedOriginal(chunks).value_or(PictureSize{entry.Picture.Width, entry.Picture.Height});
        return entry;
    } catch (const PictureError&) {
        return std::nullopt;
    }
}

void WriteSharedThumbnail(const Bitmap& thumbnail, const SharedThumbnailFacts& facts)
{
    // Encoded before anything on disk is touched, so a picture that cannot be encoded leaves no
    // folder or file behind.
    const std::string png = EncodePng(thumbnail,
        {{"Thumb::URI", facts.Uri}, {"Thumb::MTime", std::to_string(facts.ModifiedSeconds)},
            {"Thumb::Size", std::to_string(facts.FileSize)}, {"Thumb::Mime", facts.Mime},
            {"Thumb::Image::Width", std::to_string(facts.Original.Width)},
            {"Thumb::Image::Height", std::to_string(facts.Original.Height)}, {"Software", "Vistrello"}});
    const std::string folder = SharedThumbnailFolder();
    if (!MakeFolders(folder, 0700))
        throw FileWriteError("cannot make " + folder);
    // Not the atomic writer: an entry is private (0600) whatever was there
    // before, and a link in its place is replaced, never followed.
    const std::string target = SharedThumbnailPath(facts.Uri);
    // Shared by all threads: the process id tells processes apart, the counter tells writes within
    // one apart. O_EXCL below refuses a name that is already taken.
    static std::atomic<unsigned> counter{0};
    // Built from the target's own path, so both lie in one folder and the rename can replace the
    // entry in a single step.
    const std::string temp = target + ".vistrello-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw FileWriteError("cannot create " + temp);
    // The umask may only have taken bits away; the entry gets exactly 0600.
    const bool written = ::fchmod(fd, 0600) == 0 && WriteAllBytes(fd, png);
    // The order matters: close comes first, so the descriptor is released even when writing
    // failed, and rename runs only if writing and closing both succeeded. After any failure the
    // old entry is still in place.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw FileWriteError("cannot store " + target);
    }
}

} // namespace platform
