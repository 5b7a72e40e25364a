#pragma once
// The two facts the version reader needs from an ELF file (32 or 64 bit,
// little-endian): whether it is a program, and the bytes of a named section.
// Outside bytes: every offset and size is checked against the file.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An executable (ET_EXEC, or ET_DYN with a program interpreter: a
// position-independent program, not a library).
bool IsElfProgram(const std::string& path);

// The contents of the section called `name` (at most 1 MiB); nullopt when
// the file is no readable ELF file or has no such section.
std::optional<std::string> ReadElfSection(const std::string& path, std::string_view name);

} // namespace platform
