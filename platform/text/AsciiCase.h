#pragma once
// Letter case of ASCII letters only, whatever the process locale: names in
// files, extensions and keywords compare the same on every machine. Bytes
// outside A-Z and a-z (UTF-8 sequences included) stand for themselves.

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowercase(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part);
// A strict weak order for sets and maps keyed by such names.
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace platform
