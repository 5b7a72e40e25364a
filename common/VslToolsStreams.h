#pragma once
// Strings in streams: how the list file stores a string.

#include <string>
#include <string_view>

namespace VslTools {

class ReadStream;
class WriteStream;

// ON-DISK: a 32-bit signed little-endian byte length, then the bytes as they
// are (no code-page conversion). Throws std::length_error for a string too
// long for the length field.
void WriteStreamString(WriteStream& stream, std::string_view text);
// The counterpart. A negative length, or one longer than what is left of the
// stream, is a short read: StreamReadError, and nothing is allocated for it.
std::string ReadStreamString(ReadStream& stream);

} // namespace VslTools
