/*
 * Goes from a path to a version string in steps: check that the file is a program, read its
 * section, parse the block, then look up a string under the first translation. A step that finds
 * nothing ends the chain.
 */
#include "platform/version/ProgramVersion.h"

#include "platform/version/ElfFile.h"

#include <cstdio>

namespace platform {

std::optional<VersionBlock> ReadProgramVersionBlock(const std::string& path)
{
    if (!IsElfProgram(path))
        return std::nullopt;
    const auto bytes = ReadElfSection(path, kVersionSection);
    return bytes ? VersionBlock::Parse(*bytes) : std::nullopt;
}

std::optional<std::string> FirstTranslationPrefix(const VersionBlock& block)
{
    const auto translations = block.Translations();
    if (!translations)
        return std::nullopt;
    // Translations never returns an empty list, so front() is valid.
    const std::uint32_t first = translations->front();
    char table[9];
    // Language first, then code page: 0x04B00409 becomes "040904b0".
    std::snprintf(table, sizeof table, "%.4x%.4x", first & 0xFFFF, first >> 16);
    return std::string("\\StringFileInfo\\") + table + "\\";
}

std::string ReadProgramVersion(const std::string& path)
{
    const auto block = ReadProgramVersionBlock(path);
    const auto prefix = block ? FirstTranslationPrefix(*block) : std::nullopt;
    return prefix ? block->Text(*prefix + "FileVersion").value_or("") : "";
}

} // namespace platform
