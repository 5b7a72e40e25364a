// The version reader on outside bytes: a version block as it comes, and the
// same bytes as a whole file for the ELF reader.

#include "fuzz/ScratchFolder.h"
#include "platform/version/ElfFile.h"
#include "platform/version/VersionBlock.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto block = platform::VersionBlock::Parse(bytes)) {
        (void)block->Fixed();
        if (const auto translations = block->Translations())
            (void)translations->size();
        if (const auto text = block->Text("\\StringFileInfo\\040904b0\\FileVersion"))
            (void)text->size();
    }
    static const std::string path = ScratchFolder() + "program";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    (void)platform::IsElfProgram(path);
    if (const auto section = platform::ReadElfSection(path, platform::kVersionSection))
        (void)platform::VersionBlock::Parse(*section);
    return 0;
}
