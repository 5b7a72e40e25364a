// A language file of arbitrary bytes through TranslateText: the keys of its
// WordList# sections looked up as the windows look them up, values decoded
// as UTF-8 or, failing that, as Windows-1252. Every translation must come
// out as UTF-8.

#include "fuzz/ScratchFolder.h"
#include "main/logic/TextLookup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/AsciiCase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The windows ask with their own English texts, always UTF-8; a key the file
// lacks comes back as it was asked.
void LookUp(const TextLookup& lookup, std::string_view window, std::string_view key)
{
    if (!IsUtf8(key))
        return;
    if (!IsUtf8(lookup.TranslateText(key, window)))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::WriteFileAtomically(ScratchFolder() + "Fuzz.lng", bytes, platform::Durability::Unsynced);
    TextLookup lookup(ScratchFolder());
    lookup.SetLanguage("Fuzz");
    // The key of each key line of a WordList# section, as the windows ask
    // for their captions: one pass over the lines, so the target's own cost
    // stays linear whatever the file holds.
    std::string_view window;
    bool wordList = false;
    std::size_t lookups = 0;
    for (std::size_t start = 0; start < bytes.size() && lookups < 512;) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = Trim(bytes.substr(start, end - start));
        start = end + 1;
        if (const auto close = line.rfind(']'); line.starts_with('[') && close != std::string_view::npos && close > 0) {
            const std::string_view section = Trim(line.substr(1, close - 1));
            wordList = section.size() >= 9 && platform::EqualsIgnoringAsciiCase(section.substr(0, 9), "WordList#");
            window = wordList ? section.substr(9) : std::string_view();
        } else if (const auto equals = line.find('='); wordList && equals != std::string_view::npos) {
            LookUp(lookup, window, line.substr(0, equals));
            ++lookups;
        }
    }
    LookUp(lookup, kMainForm, "sec");
    if (lookup.Locale().size() > platform::kIniMaxValueLength)
        __builtin_trap();
    return 0;
}
