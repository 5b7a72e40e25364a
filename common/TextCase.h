#pragma once
// Letter case ignored for file names and masks: each character mapped to its
// Unicode lower case. Text is UTF-8 bytes; a byte that is not valid UTF-8
// stands for itself and compares as it is.

#include <string>
#include <string_view>

// Lower-cased UTF-8 (invalid bytes kept), for comparing or hashing.
std::string FoldCase(std::string_view text);
// The same, as code points; an invalid byte b becomes 0xDC00 + b.
std::u32string FoldedCodePoints(std::string_view text);
// FoldedCodePoints encoded as UTF-8 (0xDC00 + b too): byte order is the
// order of the code points, and a name short enough needs no allocation.
std::string FoldedKey(std::string_view text);
