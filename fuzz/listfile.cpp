// The list file reader over arbitrary bytes: every entry field it fills in.

#include "common/ListFile.h"
#include "common/Stream.h"

#include <cstddef>
#include <cstdint>

// Feeds the input to LoadListFile from memory, then sums the fields it stored so that the
// sanitizers see each of them being read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    VslTools::MemoryReadStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    WallpaperList list;
    bool thumbnailFlag = false;
    std::size_t touched = 0;
    try {
        LoadListFile(stream, list, thumbnailFlag);
    } catch (const ListFileError& error) {
        // A ListFileError is an accepted outcome for damaged input; another exception type would
        // escape and count as a crash.
        touched += std::string_view(error.what()).size();
    }
    // Reached after a ListFileError too, so entries stored before the damage are read as well.
    for (const auto& entry : list.Entries()) {
        for (const char c : entry.Info.FileName)
            touched += static_cast<unsigned char>(c);
        for (const char c : entry.Info.FullPath)
            touched += static_cast<unsigned char>(c);
        for (const std::uint8_t b : entry.Info.Thumbnail.Read())
            touched += b;
        touched += entry.RowHeight + entry.RowState + entry.Alignment + entry.CheckState + entry.CheckType;
    }
    // Keeps the reads from being optimised away.
    if (touched + thumbnailFlag == SIZE_MAX)
        __builtin_trap();
    return 0;
}
