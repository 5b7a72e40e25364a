/*
 * Turns an English text into the current language by way of a cached table. A lookup passes
 * through Table(), which refreshes the cache when the file's bytes changed, then takes the value
 * from the window's section. The value is checked as UTF-8 and converted byte by byte from
 * Windows-1252 if it fails. The cache is mutable, so const lookups may still replace it.
 */
#include "main/logic/TextLookup.h"

#include <array>
#include <cstdint>

namespace {

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t codePoint;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; this also keeps the loop below
        // inside the view.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        constexpr std::array<std::uint32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by sequence length. E0 80 80 decodes to 0, below the 0x800 a
        // three-byte form must reach, so it is refused.
        if (codePoint < kSmallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// Writes at most three bytes, enough for code points up to 0xFFFF; the largest passed in here is
// 0x2122. For example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Windows-1252 is Latin-1 but for 0x80-0x9F; its five unassigned bytes are
// kept as the C1 controls of the same value.
std::string Utf8FromWindows1252(std::string_view text)
{
    static constexpr std::array<std::uint16_t, 32> kHighControls{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026,
        0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019,
        0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return out;
}

} // namespace

std::string TextLookup::LanguageFile() const
{
    return platform::FindSystemFile(m_folders, m_language + ".lng");
}

const platform::IniTable& TextLookup::Table() const
{
    static const platform::IniTable kNoFile;
    if (m_language.empty())
        return kNoFile;
    // Without new bytes the table parsed last stays in use. The reference returned is to that
    // cache, which a later lookup may overwrite, so callers copy values out.
    if (const auto bytes = m_file.ReadIfChanged(LanguageFile(), kMaxLanguageFileSize))
        m_table = platform::IniTable(*bytes);
    return m_table;
}

std::string TextLookup::TranslateText(std::string_view english, std::string_view window) const
{
    const std::string section = "WordList#" + std::string(window);
    // A missing key gives the English text less its trailing blanks, as the
    // INI rules give every default; a caption ending in blanks loses them then.
    std::string value = Table().ReadString(section, english, english);
    // A key present with an empty value counts as untranslated and gives the English text whole,
    // trailing blanks included.
    if (value.empty())
        return std::string(english);
    // Files written on Windows hold the writer's 8-bit code page.
    return IsValidUtf8(value) ? value : Utf8FromWindows1252(value);
}

std::string TextLookup::Locale() const
{
    return Table().ReadString(kLanguageSection, kLocaleKey, "");
}
