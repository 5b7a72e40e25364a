#pragma once
// A program's version strings, read from its version block without the
// desktop's type database, so `--version` and the front of a program stay
// clear of the desktop libraries.

#include "platform/version/VersionBlock.h"

#include <optional>
#include <string>

namespace platform {

// The version block of the program at `path` (IsElfProgram), if it has one.
std::optional<VersionBlock> ReadProgramVersionBlock(const std::string& path);

// Where the strings of the block's first translation lie
// ("\StringFileInfo\<language><code page>\"), if it lists one.
std::optional<std::string> FirstTranslationPrefix(const VersionBlock& block);

// "FileVersion" of the program at `path`; empty when it has none.
std::string ReadProgramVersion(const std::string& path);

} // namespace platform
