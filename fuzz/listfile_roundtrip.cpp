// The list file as the programs use it, from a file on disk: read what the
// bytes hold, write it back, read that again. The second read must give the
// entries the first one gave, and a second write the same bytes.

#include "common/ListFile.h"
#include "fuzz/ScratchFolder.h"
#include "platform/fs/AtomicFile.h"

#include <cstddef>
#include <cstdint>

namespace {

bool SameEntries(const WallpaperList& a, const WallpaperList& b, bool thumbnails)
{
    if (a.Count() != b.Count())
        return false;
    for (std::size_t i = 0; i < a.Count(); ++i) {
        const TListItemInfo& x = a.At(i).Info;
        const TListItemInfo& y = b.At(i).Info;
        if (x.FileName != y.FileName || x.FullPath != y.FullPath || (thumbnails && x.Thumbnail.Read() != y.Thumbnail.Read()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const std::string input = ScratchFolder() + "input.vrl";
    const std::string first = ScratchFolder() + "first.vrl";
    const std::string second = ScratchFolder() + "second.vrl";
    // The first byte picks the writer's options.
    const ListFileWriteOptions options {(data[0] & 1) != 0, static_cast<std::uint16_t>((data[0] & 2) != 0 ? 85 : 17)};
    platform::WriteFileAtomically(input, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
        platform::Durability::Unsynced);

    WallpaperList read;
    bool flag = false;
    try {
        LoadListFile(input, read, flag);
    } catch (const ListFileError&) {
        // What was read before the damage is still a list to write.
    }
    WriteListFile(first, read, options);
    WallpaperList again;
    LoadListFile(first, again, flag);
    if (!SameEntries(read, again, options.SaveImage))
        __builtin_trap();
    WriteListFile(second, again, options);
    std::string a, b;
    if (!platform::ReadWholeFile(first, a) || !platform::ReadWholeFile(second, b) || a != b)
        __builtin_trap();
    return 0;
}
