#pragma once
// A scratch folder of the fuzzer's own, removed when it ends. On tmpfs where
// there is one: the targets write files for every input, and a disk's syncs
// would make each run wait on the drive.

#include <cstdlib>
#include <filesystem>
#include <string>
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
