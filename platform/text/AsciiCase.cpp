/*
 * Compares and folds text byte by byte through AsciiLower, so the result does not depend on the
 * locale.
 */
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace platform {

namespace {

bool SameLetter(char a, char b) { return AsciiLower(a) == AsciiLower(b); }

} // namespace

std::string AsciiLowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The size check comes first because std::equal reads a.size() bytes of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part)
{
    // In an empty text the search returns end() even for an empty part, hence the last test.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), SameLetter) != text.end() || part.empty();
}

bool LessIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII where char is signed.
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
    });
}

} // namespace platform
