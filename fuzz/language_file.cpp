// A language file of arbitrary bytes through TranslateText: every key of
// every section it holds looked up, values decoded as UTF-8 or, failing
// that, as Windows-1252. Every translation must come out as UTF-8.

#include "fuzz/ScratchFolder.h"
#include "main/logic/TextLookup.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool IsUtf8(const std::string& text)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::WriteFileAtomically(ScratchFolder() + "Fuzz.lng", bytes, platform::Durability::Unsynced);
    TextLookup lookup(ScratchFolder());
    lookup.SetLanguage("Fuzz");
    const platform::IniText text(bytes);
    for (const std::string& section : text.SectionNames()) {
        if (section.rfind("WordList#", 0) != 0)
            continue;
        const std::string window = section.substr(9);
        for (const auto& [key, value] : text.SectionValues(section)) {
            // An empty value gives back the key: the program's own English.
            if (!value.empty() && !IsUtf8(lookup.TranslateText(key, window)))
                __builtin_trap();
        }
    }
    return 0;
}
