/*
 * Folds letter case in UTF-8 text, so that names differing only in case compare equal.
 * NextCodePoint decodes one character and steps past it, and Lower maps it; the three public
 * functions run that pair along the text and differ in what they store. FoldCase puts an invalid
 * byte back as it was, while the other two keep its 0xDC00 + byte value.
 */
#include "common/TextCase.h"

#include "platform/text/AsciiCase.h"

#include <glib.h>

namespace {

// One code point from `text` at `i` (advancing it), or 0xDC00 + byte when
// the bytes there are not valid UTF-8.
char32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    const gunichar c = g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    // GLib gives -1 for an invalid sequence and -2 for one cut short by the end of the text.
    // Either way a single byte is consumed, so the callers' loops move on and decoding resumes at
    // the next byte.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
        ++i;
        return 0xDC00 + byte;
    }
    i += static_cast<std::size_t>(g_unichar_to_utf8(c, nullptr));
    return c;
}

char32_t Lower(char32_t c)
{
    if (c < 0x80)
        return static_cast<char32_t>(platform::AsciiLower(static_cast<char>(c)));
    if (c >= 0xDC80 && c <= 0xDCFF)
        return c;
    return g_unichar_tolower(c);
}

} // namespace

std::u32string FoldedCodePoints(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out.push_back(Lower(NextCodePoint(text, i)));
    return out;
}

std::string FoldedKey(std::string_view text)
{
    // Names are mostly ASCII: those bytes are written straight in.
    std::string out(text.size(), '\0');
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) {
        out[ascii] = platform::AsciiLower(text[ascii]);
        ++ascii;
    }
    out.resize(ascii);
    for (std::size_t i = ascii; i < text.size();) {
        const char32_t c = Lower(NextCodePoint(text, i));
        // A character beyond ASCII may fold into it: the Kelvin sign U+212A becomes k.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // The 0xDC80.. stand-ins for invalid bytes included: encoded like
            // any other code point, so they keep their place in the order.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            // A stray byte 0xFF is 0xDCFF here and comes out as ED B3 BF.
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string FoldCase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(text, i);
        if (c < 0x80) {
            out.push_back(static_cast<char>(Lower(c)));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(text[start]);
        } else {
            char encoded[6];
            const gint n = g_unichar_to_utf8(Lower(c), encoded);
            out.append(encoded, static_cast<std::size_t>(n));
        }
    }
    return out;
}
