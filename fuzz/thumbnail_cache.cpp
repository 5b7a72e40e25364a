// Shared thumbnail cache entries as any other program may have written them:
// the text chunks, the validity checks and the decoding take any bytes, and
// what they accept is a picture within a thumbnail's limits.

#include "fuzz/ScratchFolder.h"
#include "fuzz/TouchPicture.h"
#include "platform/fs/AtomicFile.h"
#include "platform/graphics/ThumbnailCache.h"
#include "platform/system/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    // The seeds' entries belong to this file, modified at this time.
    static const std::string uri = "file:///fuzz/picture.jpg";
    static const bool cacheReady = [] {
        ::setenv("XDG_CACHE_HOME", (ScratchFolder() + "cache").c_str(), 1);
        return platform::MakeFolders(platform::SharedThumbnailFolder(), 0700);
    }();
    if (!cacheReady)
        __builtin_trap();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        platform::ReadPngText(bytes);
    } catch (const platform::PictureError&) {
    }
    platform::WriteFileAtomically(platform::SharedThumbnailPath(uri), bytes, platform::Durability::Unsynced);
    if (const auto entry = platform::ReadSharedThumbnail(uri, 1'700'000'000)) {
        if (entry->Picture.Empty() || static_cast<std::uint64_t>(entry->Picture.Width) * entry->Picture.Height > 512 * 512
            || entry->Original.Width <= 0 || entry->Original.Height <= 0)
            __builtin_trap();
        TouchPicture(entry->Picture);
    }
    return 0;
}
