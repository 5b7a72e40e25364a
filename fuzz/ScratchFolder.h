#pragma once
// A scratch folder of the fuzzer's own, removed when it ends. On tmpfs where
// there is one: the targets write files for every input, and a disk's syncs
// would make each run wait on the drive.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz.XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern + "/";
    }();
    static const bool removal = [] { return std::atexit([] { std::filesystem::remove_all(folder); }) == 0; }();
    (void)removal;
    return folder;
}

// An input taken as a picture file in the scratch folder: its first byte
// picks the extension (.jpg, .png or .bmp), the rest are the file's bytes.
// `size` is at least 1.
struct PictureInput {
    std::string Path;
    std::string_view Bytes;
};

inline PictureInput SplitPictureInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const kNames[] = {"picture.jpg", "picture.png", "picture.bmp"};
    return {ScratchFolder() + kNames[data[0] % 3], {reinterpret_cast<const char*>(data) + 1, size - 1}};
}
