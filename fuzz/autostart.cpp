// The autostart entry reader over arbitrary bytes.

#include "platform/registry/AutostartEntry.h"
#include "platform/system/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

char g_folder[] = "/tmp/vistrello-fuzz-XXXXXX";

void RemoveFolder()
{
    std::remove(platform::AutostartEntryPath("Vistrello").c_str());
    std::remove(platform::AutostartFolder().c_str());
    std::remove(g_folder);
}

// A config folder of the fuzzer's own, made once and removed at exit.
const std::string& EntryPath()
{
    static const std::string path = [] {
        if (::mkdtemp(g_folder) == nullptr)
            std::abort();
        ::setenv("XDG_CONFIG_HOME", g_folder, 1);
        platform::MakeFolders(platform::AutostartFolder());
        std::atexit(RemoveFolder);
        return platform::AutostartEntryPath("Vistrello");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::FILE* file = std::fopen(EntryPath().c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const auto value = platform::ReadAutostartEntry("Vistrello");
    std::size_t touched = 0;
    for (const char c : value.value_or(""))
        touched += static_cast<unsigned char>(c);
    // Every byte read is touched; a disabled entry reads as none.
    if (value && touched == SIZE_MAX)
        __builtin_trap();
    return 0;
}
